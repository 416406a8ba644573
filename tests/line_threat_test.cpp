/*
 * Checks the line threat classifier for both colours: the code it returns for a line around a
 * centre cell and which key cells it writes. Each test fills the line through oracle::BoardLine,
 * then runs either the template Classify, which returns a LineThreat struct, or the named entry
 * points, which return the code and write the globals KeyOffset1..3, KeyCount and ThreeKeyOffset.
 * Sentinels preloaded into those globals show which ones a call wrote. Results are checked against
 * exhaustive enumerations, an independent oracle, the line shape classes, fixed counts and
 * hand-drawn pictures. SetUp must initialise the declarations and the threat tables before every
 * test.
 */
#include "vct/line_threat.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "brain/declarations.h"
#include "players/line_shape.h"
#include "tests/threat_lines_oracle.h"

namespace tessel {
namespace {

using linethreat::LineThreat;
using oracle::B;
using oracle::E;
using oracle::O;
using oracle::X;

constexpr int32_t kKept = 99;  // sentinel in the key cells: "not written"

// Picks the template instance at run time, so the loops below can run one body for both colours.
LineThreat ClassifyAs(int colour, const decl::TLineRecord& r) {
  return colour == kBlack ? linethreat::Classify<kBlack>(r) : linethreat::Classify<kWhite>(r);
}

// Runs the named entry point with sentinels in the key cells.
int32_t ClassifyWithSentinels(int colour, const decl::TLineRecord& r) {
  // Each of the five cells starts at 99 so that any cell the call leaves alone still reads 99
  // afterwards; this is how the tests tell a written key from a kept one.
  linethreat::KeyOffset1 = linethreat::KeyOffset2 = linethreat::KeyOffset3 = kKept;
  linethreat::KeyCount = linethreat::ThreeKeyOffset = kKept;
  return colour == kBlack ? linethreat::ClassifyLineThreatBlack(r)
                          : linethreat::ClassifyLineThreatWhite(r);
}

// The key cells as the named entry point leaves them, for an expectation.
std::array<int32_t, 5> ExpectedKeys(const oracle::Threat& t) {
  // Each oracle flag (k1, k2, k3, kc, kt) says whether that cell is written; an unwritten cell
  // must still hold the sentinel.
  return {t.k1 ? t.key1 : kKept, t.k2 ? t.key2 : kKept, t.k3 ? t.key3 : kKept,
          t.kc ? t.count : kKept, t.kt ? t.threeKey : kKept};
}
// Same order as ExpectedKeys, so the two arrays compare element by element.
std::array<int32_t, 5> KeyCells() {
  return {linethreat::KeyOffset1, linethreat::KeyOffset2, linethreat::KeyOffset3,
          linethreat::KeyCount, linethreat::ThreeKeyOffset};
}

class LineThreatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    linethreat::InitLineThreat();
  }
  // Shared by the tests; each Put or Draw overwrites the cells it names, so a loop can reuse it
  // without clearing it.
  oracle::BoardLine line;
};

TEST_F(LineThreatTest, CodeDistributionOverAllLines) {
  // The nine counts sum to 6561, so every line must land on one of these codes and no other code
  // may appear. Each nonzero code is four times the one below it plus one: 1, 5, 21, 85, and so
  // on.
  const std::map<int32_t, int> published = {{0, 3652},  {1, 419},    {5, 156},
                                            {21, 850},  {85, 27},    {341, 222},
                                            {1365, 796}, {5461, 142}, {21845, 297}};
  for (int colour : {kBlack, kWhite}) {
    std::map<int32_t, int> counts;
    // 6561 = 3^8. idx is read as eight base-3 digits, and digit i goes to kThreatOffset[i]. For
    // example, idx 7 = 1 + 2·3 puts 1 at the first offset, 2 at the second and 0 at the rest.
    for (int idx = 0; idx < 6561; ++idx) {
      for (int i = 0, rest = idx; i < 8; ++i, rest /= 3)
        line.Put(oracle::kThreatOffset[i], rest % 3, colour);
      ++counts[ClassifyAs(colour, line.record()).code];
    }
    EXPECT_EQ(counts, published) << "colour " << colour;
  }
}

// The threat code of a line follows its shape class (and, for open threes,
// whether the sub-code can become a straight four).
TEST_F(LineThreatTest, CodeFollowsTheLineShapeClass) {
  for (int colour : {kBlack, kWhite}) {
    for (int idx = 0; idx < 6561; ++idx) {
      for (int i = 0, rest = idx; i < 8; ++i, rest /= 3)
        line.Put(oracle::kThreatOffset[i], rest % 3, colour);
      const lineshape::Shape shape = colour == kBlack ? lineshape::Classify<kBlack>(line.record())
                                                      : lineshape::Classify<kWhite>(line.record());
      // Shape classes 0..9 map to threat codes; classes 0, 8 and 9 give no threat.
      static constexpr int32_t kCodeOfClass[10] = {0, 21845, 5461, 1365, 341, 21, 5, 1, 0, 0};
      int32_t want = kCodeOfClass[shape.cls];
      // Class 4 normally gives 341, but a sub-code above 36 gives 85 instead.
      if (shape.cls == 4 && shape.sub > 36) want = 85;
      ASSERT_EQ(ClassifyAs(colour, line.record()).code, want)
          << "colour " << colour << " line " << idx << " sub-code " << shape.sub;
    }
  }
}

// Every content of -4..+6 against the rules: code, the key cells written and
// the ones kept. Also the three-table counts over these lines.
TEST_F(LineThreatTest, EveryLineFollowsTheRules) {
  for (int colour : {kBlack, kWhite}) {
    int threes = 0, twoRows = 0;
    std::map<std::pair<int, int>, int> rowPairs;
    // 59049 = 3^10 covers the ten cells at -4..+6 apart from the centre, with the lowest digit
    // going to -4.
    for (int idx = 0; idx < 59049; ++idx) {
      std::array<int, 11> cells{};  // [k + 4], k = -4..+6
      for (int k = -4, rest = idx; k <= 6; ++k) {
        if (k == 0) continue;
        cells[k + 4] = rest % 3;
        rest /= 3;
        line.Put(k, cells[k + 4], colour);
      }
      oracle::Line9 a{};
      // The oracle takes the nine cells -4..+4 with the centre forced to X, and takes +5 and +6
      // separately.
      for (int k = -4; k <= 4; ++k) a[k + 4] = k == 0 ? X : cells[k + 4];
      const oracle::Threat want = oracle::ThreatOf(a, cells[9], cells[10]);

      const int32_t code = ClassifyWithSentinels(colour, line.record());
      ASSERT_EQ(code, want.code) << "colour " << colour << " line " << idx;
      ASSERT_EQ(KeyCells(), ExpectedKeys(want)) << "colour " << colour << " line " << idx;
      // After classification the border cell holds the opponent colour, so off-board cells read
      // like opponent stones.
      ASSERT_EQ(decl::BorderCell(), OpponentOf(colour));

      // For each three, collects the 1-based rows of ThreeTable that the window fits. For example,
      // ".xx.X.xx." fits rows 1 and 4.
      if (code == 341) {
        ++threes;
        std::vector<int> fit;
        for (size_t r = 0; r < oracle::ThreeTable().size(); ++r)
          if (oracle::FitsRow(oracle::ThreeTable()[r], a)) fit.push_back(static_cast<int>(r) + 1);
        ASSERT_FALSE(fit.empty()) << "a three that fits no row, line " << idx;
        if (fit.size() == 2) {
          ++twoRows;
          ++rowPairs[{fit[0], fit[1]}];
        }
        EXPECT_LE(fit.size(), 2u);
      }
    }
    // Each colour has 1998 threes, and 63 of them fit two rows. Every such pair lies three rows
    // apart.
    EXPECT_EQ(threes, 1998);
    EXPECT_EQ(twoRows, 63);
    for (const auto& [pair, n] : rowPairs)
      EXPECT_EQ(pair.second, pair.first + 3) << "rows " << pair.first << " and " << pair.second;
  }
}

// Blocked cells anywhere: a blocked cell that the reading order reaches gives
// 0 with nothing written; one it never reaches changes nothing. The +5/+6
// variants cover the naming stone of the X.xx.x three.
TEST_F(LineThreatTest, BlockedCellsFollowTheReadingOrder) {
  oracle::ThreatOracle expect;
  const std::array<std::pair<int, int>, 4> beyond = {{{E, E}, {X, E}, {X, B}, {B, E}}};
  for (int colour : {kBlack, kWhite}) {
    int ended = 0;
    // 65536 = 4^8: each cell takes one of four states, one of which is blocked. Every idx is then
    // run with the four +5/+6 pairs in beyond.
    for (int idx = 0; idx < 65536; ++idx) {
      std::array<int, 11> cells{};
      oracle::PutThreatCells(line, idx, colour, cells, 4);
      for (auto [p5, p6] : beyond) {
        cells[9] = p5;
        cells[10] = p6;
        line.Put(5, p5, colour);
        line.Put(6, p6, colour);
        const oracle::Threat want = expect.Expect(cells);
        const int32_t code = ClassifyWithSentinels(colour, line.record());
        ASSERT_EQ(code, want.code) << "colour " << colour << " line " << idx;
        ASSERT_EQ(KeyCells(), ExpectedKeys(want)) << "colour " << colour << " line " << idx;
        // The struct path must give the same code as the named entry point for the same line.
        const LineThreat t = ClassifyAs(colour, line.record());
        ASSERT_EQ(t.code, code);
        // Counts cases with idx above 0 whose expected code is 0. The final check shows that
        // blocked cells do cut off some reads.
        ended += want.code == 0 && idx != 0;
      }
    }
    EXPECT_GT(ended, 0);
  }
}

struct Example {
  const char* picture;  // from offset -4; X the centre
  int32_t code;
  std::array<int32_t, 5> keys;  // KeyOffset1..3, KeyCount, ThreeKeyOffset; kKept if not written
};

TEST_F(LineThreatTest, PublishedExamples) {
  // For example, ".xxxX...." gives 5461 with keys -4 and +1 and a count of 2: the two empty cells
  // that each complete five.
  const Example examples[] = {
      {"....X....", 0, {kKept, kKept, kKept, kKept, kKept}},
      {"...oXo...", 0, {kKept, kKept, kKept, kKept, kKept}},
      {"xxxxXxxxx", 21845, {kKept, kKept, kKept, kKept, kKept}},
      {"...xXxxxx", 21845, {kKept, kKept, kKept, kKept, kKept}},
      {".xxxX....", 5461, {-4, 1, kKept, 2, kKept}},
      {"oxxxX....", 1365, {1, kKept, kKept, kKept, kKept}},
      {"xxx.X.xxx", 5461, {-1, 1, kKept, 2, kKept}},
      {"..xxX....", 341, {-3, 1, kKept, 2, -1}},
      {".xx.X.xx.", 341, {-4, -1, 1, 3, -2}},  // rows 1 and 4 fit; row 1 wins
      {"....X.xx.x.", 341, {4, 1, -1, 3, 3}},  // +5 own, +6 empty: the second three names it
      {"....X.xx.xx", 341, {4, 1, -1, 3, 2}},
      {"....X.xx.x#", 341, {4, 1, -1, 3, 2}},  // blocked at +6: neither own nor empty
      {"....X.xx.#.", 341, {4, 1, -1, 3, 2}},
      {"x.x.X.x.x", 85, {kKept, kKept, kKept, kKept, kKept}},
      {"xxxxX#xxx", 0, {kKept, kKept, kKept, kKept, kKept}},  // blocked at +1 is read first
      {"..#oXo#..", 0, {kKept, kKept, kKept, kKept, kKept}},
      // A blocked cell the reader never needs changes nothing...
      {"xxxxX...#", 21845, {kKept, kKept, kKept, kKept, kKept}},
      // ...except in the lines where it reads one cell more.
      {"#..xX.x..", 0, {kKept, kKept, kKept, kKept, kKept}},
      {"...xX.x.#", 341, {-2, 1, 3, 3, 0}},
      {"#..xX.xx.", 0, {kKept, kKept, kKept, kKept, kKept}},
      {"...xX.xx#", 1365, {1, kKept, kKept, kKept, kKept}},
      {"..x.Xx..#", 0, {kKept, kKept, kKept, kKept, kKept}},
      {"#.x.X.xx.x.", 0, {kKept, kKept, kKept, kKept, kKept}},
      {"..x.X.xx.x.", 341, {4, 1, -1, 3, 3}},
  };
  for (int colour : {kBlack, kWhite}) {
    for (const Example& ex : examples) {
      line.Draw(ex.picture, -4, colour);
      EXPECT_EQ(ClassifyWithSentinels(colour, line.record()), ex.code)
          << ex.picture << " colour " << colour;
      EXPECT_EQ(KeyCells(), ex.keys) << ex.picture << " colour " << colour;
    }
  }
}

TEST_F(LineThreatTest, BoardEdgeBlocksLikeAnOpponent) {
  for (int colour : {kBlack, kWhite}) {
    decl::InitDeclarations();
    // InitDeclarations restores the initial border value, so the later check shows that the
    // classifier itself sets the border cell.
    ASSERT_EQ(decl::BorderCell(), decl::kBorderInitial);
    // Cell (1, 10) along x: offset -1 is off the board.
    const decl::TLineRecord& edge = decl::LineRecords[CellIndex(1, 10)][1];
    // Stones at x = 2..4 sit at offsets +1..+3. Offset -1 is off the board, so only +4 completes
    // the line: code 1365 with KeyOffset1 4, mirroring "oxxxX....".
    for (int x = 2; x <= 4; ++x) decl::Board(x, 10) = colour;
    EXPECT_EQ(ClassifyWithSentinels(colour, edge), 1365);
    EXPECT_EQ(linethreat::KeyOffset1, 4);
    EXPECT_EQ(decl::BorderCell(), OpponentOf(colour));

    // X.xx.x with +6 off the board: the naming stone stays +2.
    decl::InitDeclarations();
    const decl::TLineRecord& near = decl::LineRecords[CellIndex(15, 10)][1];
    // Stones at offsets +2, +3 and +5 from x = 15. Offset +6 is x = 21, beyond the board, so the
    // edge acts like the blocked +6 in the examples and the naming stone stays at +2.
    for (int x : {17, 18, 20}) decl::Board(x, 10) = colour;
    EXPECT_EQ(ClassifyWithSentinels(colour, near), 341);
    EXPECT_EQ(linethreat::ThreeKeyOffset, 2);
  }
}

TEST_F(LineThreatTest, CentreCellIsNotRead) {
  for (int colour : {kBlack, kWhite}) {
    line.Draw(".xx.X.xx.", -4, colour);
    // Each of the four states is written into the centre, and the result must stay the same.
    for (int centre : {kEmpty, kBlack, kWhite, kBlocked}) {
      decl::Cells[line.centre] = centre;
      const LineThreat t = ClassifyAs(colour, line.record());
      EXPECT_EQ(t.code, 341);
      EXPECT_EQ(t.keyOffset1, -4);
      EXPECT_EQ(t.threeKeyOffset, -2);
    }
  }
}

TEST_F(LineThreatTest, StructResultNamesTheFieldsItWrites) {
  line.Draw("..xxX....", -4, kBlack);
  const LineThreat three = linethreat::Classify<kBlack>(line.record());
  // A three writes two keys, the count and the three key. A four with one completion writes only
  // key 1, and code 85 writes nothing.
  EXPECT_EQ(three.written, linethreat::kWroteKey1 | linethreat::kWroteKey2 |
                               linethreat::kWroteCount | linethreat::kWroteThreeKey);
  line.Draw("oxxxX....", -4, kWhite);
  const LineThreat four = linethreat::Classify<kWhite>(line.record());
  EXPECT_EQ(four.written, linethreat::kWroteKey1);
  EXPECT_EQ(four.keyOffset1, 1);
  line.Draw("x.x.X.x.x", -4, kBlack);
  EXPECT_EQ(linethreat::Classify<kBlack>(line.record()).written, 0u);
}

}  // namespace
}  // namespace tessel
