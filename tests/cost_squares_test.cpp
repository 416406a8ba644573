/*
 * Checks the cost-square search for a line against an oracle, published counts and hand-drawn
 * examples. Each test builds an eleven-cell line, offsets -5..+5 around the centre, in
 * oracle::BoardLine. Its record goes either to FindCostSquares<colour>, which returns offsets with
 * a count, or to the named entry points, which leave their answer in the shared ThreeCostOffsets
 * (from index 1) and ThreeCostCount. Both depend on global declarations and zone stamps, so the
 * fixture re-initialises them before every test.
 */
#include "vct/cost_squares.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <type_traits>
#include <vector>

#include "brain/declarations.h"
#include "tests/threat_lines_oracle.h"

namespace tessel {
namespace {

using oracle::B;
using oracle::E;
using oracle::O;
using oracle::X;

std::vector<int> Squares(int colour, const decl::TLineRecord& r) {
  // Any colour other than kBlack takes the white instantiation.
  const costsquares::CostSquares s = colour == kBlack ? costsquares::FindCostSquares<kBlack>(r)
                                                      : costsquares::FindCostSquares<kWhite>(r);
  return std::vector<int>(s.offsets, s.offsets + s.count);
}

// The named entry point; returns ThreeCostOffsets[1..ThreeCostCount].
std::vector<int> NamedSquares(int colour, const decl::TLineRecord& r) {
  if (colour == kBlack) costsquares::ThreeCostSquaresBlack(r);
  else costsquares::ThreeCostSquaresWhite(r);
  return std::vector<int>(costsquares::ThreeCostOffsets + 1,
                          costsquares::ThreeCostOffsets + 1 + costsquares::ThreeCostCount);
}

class CostSquaresTest : public ::testing::Test {
 protected:
  // Tests change the global board, so each one starts from freshly initialised declarations and
  // stamps.
  void SetUp() override {
    decl::InitDeclarations();
    costsquares::InitZoneStamps();
  }
  oracle::BoardLine line;
};

TEST_F(CostSquaresTest, CountDistributionOverAllLines) {
  // The counts add up to 59049 = 3^10, one per line, and no line yields exactly one square.
  const std::map<int, int> published = {{0, 51273}, {2, 6336}, {3, 1200}, {4, 240}};
  for (int colour : {kBlack, kWhite}) {
    std::map<int, int> counts;
    for (int idx = 0; idx < 59049; ++idx) {
      std::array<int, 11> cells{};  // [k + 5]
      // idx is read as ten base-3 digits, the lowest at -5: idx 4 = 1 + 3 puts value 1 at -5 and
      // at -4. The centre, k 0, is skipped and stays 0.
      for (int k = -5, rest = idx; k <= 5; ++k) {
        if (k == 0) continue;
        cells[k + 5] = rest % 3;
        rest /= 3;
        line.Put(k, cells[k + 5], colour);
      }
      const std::vector<int> got = NamedSquares(colour, line.record());
      ASSERT_EQ(got, oracle::CostSquaresOf(cells)) << "colour " << colour << " line " << idx;
      // The call leaves the border value set to the opponent of the side that was searched.
      ASSERT_EQ(decl::BorderCell(), OpponentOf(colour));
      ++counts[static_cast<int>(got.size())];
    }
    EXPECT_EQ(counts, published) << "colour " << colour;
  }
}

// A blocked cell at -4..+4 that the reader reaches ends the search with no
// squares; at -5 or +5 it only counts as "not own".
TEST_F(CostSquaresTest, BlockedCellsFollowTheReadingOrder) {
  oracle::CostOracle expect;
  for (int colour : {kBlack, kWhite}) {
    int ended = 0;
    for (int idx = 0; idx < 65536; ++idx) {
      std::array<int, 11> cells{};
      oracle::PutThreatCells(line, idx, colour, cells, 5);
      for (int ends = 0; ends < 4; ++ends) {
        // Bit 0 chooses the -5 end and bit 1 the +5 end, each either an own stone or blocked: ends
        // 2 gives blocked at -5 and own at +5.
        cells[0] = ends & 1 ? X : B;
        cells[10] = ends & 2 ? X : B;
        line.Put(-5, cells[0], colour);
        line.Put(5, cells[10], colour);
        const std::vector<int> want = expect.Expect(cells);
        ASSERT_EQ(Squares(colour, line.record()), want) << "colour " << colour << " line " << idx;
        std::array<int, 11> open = cells;  // the same line without blocked cells
        for (int& v : open) v = v == B ? E : v;
        // Counts the lines where a blocked cell emptied an answer that the same line without
        // blocks would have had. A positive total shows that the early end was reached for each
        // colour.
        ended += want.empty() && !oracle::CostSquaresOf(open).empty();
      }
    }
    EXPECT_GT(ended, 0);
  }
}

// The examples fit this reading: a window of five that holds the centre and three own stones makes
// its empty cells cost squares. For ...xxX....., the windows -4..0, -3..+1 and -2..+2 give -4 and
// -3, -3 and +1, and +1 and +2, so the answer is {-4, -3, 1, 2}. Pictures are drawn for the side
// under test, so both colours expect the same offsets.
TEST_F(CostSquaresTest, PublishedExamples) {
  const struct {
    const char* picture;  // offsets -5..+5, X the centre
    std::vector<int> squares;
  } examples[] = {
      {".....X.....", {}},
      {"...xxX.....", {-4, -3, 1, 2}},
      {"....xXx....", {-3, -2, 2, 3}},
      {"....xXx..x.", {-3, -2, 2}},  // the windows -1..+3 and 0..+4 touch +4 from outside
      {"..oxxX.....", {1, 2}},
      {"..xxxX.....", {}},  // a four
      {".xxxxXx....", {}},  // six in a row: no valid window
      {"...xxX#....", {}},  // blocked at +1, read first
      {".#oxxX.....", {1, 2}},  // -4 behind an opponent stone is never read
      {"#..xxX.....", {-4, -3, 1, 2}},  // -5 blocked counts as not own
      {"x..xxX.....", {-3, 1, 2}},
  };
  for (int colour : {kBlack, kWhite}) {
    for (const auto& ex : examples) {
      line.Draw(ex.picture, -5, colour);
      // The named entry point and the template must agree on every example.
      EXPECT_EQ(NamedSquares(colour, line.record()), ex.squares) << ex.picture << " colour " << colour;
      EXPECT_EQ(Squares(colour, line.record()), ex.squares) << ex.picture << " colour " << colour;
    }
  }
}

TEST_F(CostSquaresTest, BoardEdgeBlocksLikeAnOpponent) {
  for (int colour : {kBlack, kWhite}) {
    // Re-initialised so the stones placed for the previous colour are gone.
    decl::InitDeclarations();
    // Cell (1, 10) along x, own stones at +1 and +2: only the window 0..+4
    // stays open.
    decl::Board(2, 10) = decl::Board(3, 10) = colour;
    // Direction 1 runs along x. Offsets below 0 leave the board at x 0 and block like an opponent,
    // which rules out every window but 0..+4, leaving +3 and +4.
    EXPECT_EQ(Squares(colour, decl::LineRecords[CellIndex(1, 10)][1]), (std::vector<int>{3, 4}));
    EXPECT_EQ(decl::BorderCell(), OpponentOf(colour));
    // Cell (16, 10): +5 lies off the board and is not an own stone.
    decl::InitDeclarations();
    decl::Board(17, 10) = decl::Board(18, 10) = colour;
    // At x 16 the window 0..+4 ends on x 20, and +5 beyond it is off the board but not own, so
    // that window stays valid.
    EXPECT_EQ(Squares(colour, decl::LineRecords[CellIndex(16, 10)][1]),
              (std::vector<int>{-2, -1, 3, 4}));
  }
}

TEST_F(CostSquaresTest, EntriesBeyondTheCountKeepEarlierValues) {
  // The preset values 41..44 show that a call writes only its first count entries and clears
  // nothing after them.
  for (int i = 1; i <= 4; ++i) costsquares::ThreeCostOffsets[i] = 40 + i;
  line.Draw("..oxxX.....", -5, kWhite);
  costsquares::ThreeCostSquares<kWhite>(line.record());
  EXPECT_EQ(costsquares::ThreeCostCount, 2);
  EXPECT_EQ(std::vector<int>(costsquares::ThreeCostOffsets + 1, costsquares::ThreeCostOffsets + 5),
            (std::vector<int>{1, 2, 43, 44}));
  // A four gives a count of 0 and leaves all four entries as the previous call left them.
  line.Draw("..xxxX.....", -5, kWhite);
  costsquares::ThreeCostSquares<kWhite>(line.record());
  EXPECT_EQ(costsquares::ThreeCostCount, 0);
  EXPECT_EQ(std::vector<int>(costsquares::ThreeCostOffsets + 1, costsquares::ThreeCostOffsets + 5),
            (std::vector<int>{1, 2, 43, 44}));
}

TEST_F(CostSquaresTest, ZoneStampsStartClearAndAreWide) {
  // The counter must be 64 bits wide; 2^40 would not fit in 32.
  static_assert(std::is_same_v<decltype(costsquares::ZoneStampCounter), int64_t>);
  costsquares::ZoneStampCounter = int64_t{1} << 40;
  costsquares::ZoneStamp[0] = costsquares::ZoneStamp[400] = costsquares::ZoneStampCounter;
  costsquares::InitZoneStamps();
  EXPECT_EQ(costsquares::ZoneStampCounter, 0);
  // InitZoneStamps zeroes the counter and every stamp, and FinalizeZoneStamps leaves the counter
  // at zero.
  for (int64_t stamp : costsquares::ZoneStamp) ASSERT_EQ(stamp, 0);
  costsquares::FinalizeZoneStamps();
  EXPECT_EQ(costsquares::ZoneStampCounter, 0);
}

}  // namespace
}  // namespace tessel
