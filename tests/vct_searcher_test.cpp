// The searcher object: value and combined-code tables, line neighbours,
// defaults, text helpers and candidate ordering.
#include <set>

#include "vct_support.h"

namespace tessel::vcttest {
namespace {

using vct::CellValueTable;
using vct::CombinedCodeTable;

constexpr int32_t kCodes[9] = {0, 1, 5, 21, 85, 341, 1365, 5461, 21845};

// Each case indexes both tables by the sum of four direction codes alone; for example, two codes
// of 1365 add up to 2730, whose entries are the value 2800 and the combined code 5461, while one
// 1365 and one 341 keep the combined code 1365 and are worth 2020.
TEST(VctTables, CellValuesOfKnownCombinations) {
  struct Case {
    int32_t a, b, c, d, value, combined;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},
      {341, 0, 0, 0, 120, 341},
      {1365, 0, 0, 0, 100, 1365},  // a four alone is worth less than a three
      {1365, 341, 0, 0, 2020, 1365},
      {341, 341, 0, 0, 840, 341},
      {1365, 1365, 0, 0, 2800, 5461},
      {5461, 0, 0, 0, 3000, 5461},
      {21845, 0, 0, 0, 15000, 21845},
      {21845, 21845, 21845, 21845, 60000, 21845},
      {21845, 5461, 0, 0, 18000, 21845},
      {85, 21, 5, 1, 100 + 70 + 30 + 10 + 50 + 30 + 8 + 18 + 6 + 4, 0},
      {1365, 341, 341, 0, 100 + 240 + 1800 * 2 + 600, 1365},
  };
  // The sum is the only index, so the direction each code came from, and their order, cannot
  // affect the lookup.
  for (const Case& k : cases) {
    const int sum = k.a + k.b + k.c + k.d;
    EXPECT_EQ(CellValueTable[sum], k.value) << k.a << " " << k.b << " " << k.c << " " << k.d;
    EXPECT_EQ(CombinedCodeTable[sum], k.combined) << sum;
  }
}

// The nine codes are 0 and then 4·previous+1, which keeps sums of four codes apart: 495 distinct
// sums is the number of multisets of four from nine, C(12,4), so each sum names one combination.
TEST(VctTables, OnlySumsOfFourCodesHaveEntries) {
  std::set<int> sums;
  for (int32_t a : kCodes)
    for (int32_t b : kCodes)
      for (int32_t c : kCodes)
        for (int32_t d : kCodes) sums.insert(a + b + c + d);
  EXPECT_EQ(sums.size(), 495u);
  // The largest sum, 4·21845 = 87380, is the last index, so kCodeSumCount is 87381.
  EXPECT_EQ(*sums.rbegin(), vct::kCodeSumCount - 1);
  // Indices no four codes can sum to must stay zero in both tables, so a stray sum reads as
  // nothing.
  for (int i = 0; i < vct::kCodeSumCount; ++i) {
    if (sums.count(i)) continue;
    ASSERT_EQ(CellValueTable[i], 0) << i;
    ASSERT_EQ(CombinedCodeTable[i], 0) << i;
  }
  // Every entry agrees with the direct combination, whatever the order.
  for (int32_t a : kCodes)
    for (int32_t b : kCodes)
      for (int32_t c : kCodes)
        for (int32_t d : kCodes)
          ASSERT_EQ(CombinedCodeTable[a + b + c + d], vct::CombineDirectionCodes(d, c, b, a));
}

// Two 1365s in different directions raise the result to 5461; codes of 85 and below combine to 0;
// a 21845 anywhere dominates whatever else is present.
TEST(VctTables, CombineDirectionCodes) {
  EXPECT_EQ(vct::CombineDirectionCodes(1365, 0, 0, 1365), 5461);
  EXPECT_EQ(vct::CombineDirectionCodes(5461, 0, 0, 0), 5461);
  EXPECT_EQ(vct::CombineDirectionCodes(1365, 341, 341, 0), 1365);
  EXPECT_EQ(vct::CombineDirectionCodes(341, 85, 0, 0), 341);
  EXPECT_EQ(vct::CombineDirectionCodes(85, 21, 5, 1), 0);
  EXPECT_EQ(vct::CombineDirectionCodes(1365, 5461, 1365, 21845), 21845);
}

TEST(VctTables, LineNeighbours) {
  // The declarations are reset first because the neighbour fit depends on board size and blocked
  // cells, as the later tests show.
  decl::InitDeclarations();
  vct::FitLineNeighbours();
  const auto& n = vct::LineNeighbours;
  // Directions 1 to 4 are indexed from 1; at most four cells on each side are listed, so a full
  // line gives 8.
  const int corner = CellIndex(1, 1);
  EXPECT_EQ(n[corner][1].count, 4);
  EXPECT_EQ(n[corner][2].count, 4);
  EXPECT_EQ(n[corner][3].count, 4);
  EXPECT_EQ(n[corner][4].count, 0);  // x + y = 2: a diagonal of one cell
  const int other = CellIndex(20, 1);
  // At (20,1) direction 3 runs off the board at once, while direction 4 reaches (16,5), listed
  // first as the farthest cell on the lower-x side.
  EXPECT_EQ(n[other][3].count, 0);
  EXPECT_EQ(n[other][4].count, 4);
  EXPECT_EQ(n[other][4].cell[0], CellIndex(16, 5));  // k = -4 first
  // A diagonal of exactly five cells has neighbours; one of four has none.
  EXPECT_EQ(n[CellIndex(1, 5)][4].count, 4);
  // The diagonal through (1,4) holds only (1,4)..(4,1), four cells, so no five fits and it gets no
  // neighbours.
  EXPECT_EQ(n[CellIndex(1, 4)][4].count, 0);
  EXPECT_EQ(n[CellIndex(16, 1)][3].count, 4);
  // (16,1)..(20,5) is five cells; (17,1)..(20,4) is four.
  EXPECT_EQ(n[CellIndex(17, 1)][3].count, 0);
  const int centre = CellIndex(10, 10);
  const int16_t expected[8] = {CellIndex(6, 14), CellIndex(7, 13), CellIndex(8, 12),
                               CellIndex(9, 11), CellIndex(11, 9), CellIndex(12, 8),
                               CellIndex(13, 7), CellIndex(14, 6)};
  ASSERT_EQ(n[centre][4].count, 8);
  // Neighbours run from the far lower-x end to the far upper-x end, skipping the cell itself.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(n[centre][4].cell[k], expected[k]);
}

TEST(VctText, Helpers) {
  // Two-character names are padded to width 3 with a trailing space; index 0 still names column A,
  // row 0, matching CellToXY(0).
  EXPECT_EQ(vct::CellName(1), "A1 ");
  EXPECT_EQ(vct::CellName(400), "T20");
  EXPECT_EQ(vct::CellName(0), "A0 ");
  EXPECT_EQ(vct::CellName(CellIndex(9, 11)), "I11");
  EXPECT_EQ(vct::RightAlignedNumber(7, 3), "  7");
  // A number wider than the width is printed whole, not cut.
  EXPECT_EQ(vct::RightAlignedNumber(1234, 2), "1234");
  EXPECT_EQ(vct::RightAlignedNumber(-5, 3), " -5");
  // Space counts are clamped to 0..255.
  EXPECT_EQ(vct::SpacesString(-1), "");
  EXPECT_EQ(vct::SpacesString(300).size(), 255u);
  EXPECT_EQ(vct::CellToXY(0), (XY{1, 0}));
  EXPECT_EQ(vct::CellToXY(400), (XY{20, 20}));
  // Coordinates off the 20 by 20 board give index 0.
  EXPECT_EQ(vct::CellIndexOrZero(21, 1), 0);
  EXPECT_EQ(vct::CellIndexOrZero(20, 20), 400);
}

using VctSearcherTest = VctTest;

// A searcher made for a smaller game sees only its cells, and no line there
// shorter than five cells.
TEST_F(VctSearcherTest, LineNeighboursFitTheAnnouncedSize) {
  // A reference, so each read sees the refit done by the latest constructor.
  const auto& n = vct::LineNeighbours;
  decl::SetGameSize(15, 15);
  { vct::TVctSearcher small(*player); }
  // (15,8) has only (11..14,8) on one side, four cells ending at (14,8).
  EXPECT_EQ(n[CellIndex(15, 8)][1].count, 4);  // the row ends at column 15
  EXPECT_EQ(n[CellIndex(15, 8)][1].cell[3], CellIndex(14, 8));
  EXPECT_EQ(n[CellIndex(13, 2)][3].count, 0);  // (12, 1)..(15, 4): four cells
  EXPECT_EQ(n[CellIndex(11, 1)][3].count, 4);  // (11, 1)..(15, 5): five
  EXPECT_EQ(n[CellIndex(16, 1)][1].count, 0);  // outside
  decl::SetGameSize(20, 3);
  { vct::TVctSearcher strip(*player); }
  // On a 20 by 3 board rows are full, but columns of three cells can never hold a five.
  EXPECT_EQ(n[CellIndex(10, 2)][1].count, 8);
  EXPECT_EQ(n[CellIndex(10, 2)][2].count, 0);  // columns of three cells
  EXPECT_EQ(n[CellIndex(10, 2)][3].count, 0);
  decl::SetGameSize(20, 20);
  { vct::TVctSearcher whole(*player); }
  // Back at full size, (13,2) on direction 3 has (12,1) behind it and (14,3)..(17,6) ahead: 1 + 4
  // = 5.
  EXPECT_EQ(n[CellIndex(13, 2)][3].count, 5);
  EXPECT_EQ(n[CellIndex(10, 2)][2].count, 5);
}

// Blocked cells end the neighbours as the edge does: three cells between two
// blocked ones hold no five. A searcher made after they are gone sees the
// whole lines again, on a board of the same size.
TEST_F(VctSearcherTest, LineNeighboursEndAtBlockedCells) {
  const auto& n = vct::LineNeighbours;
  // Blocking (10,10) and (10,14) leaves three free cells between them in column 10.
  decl::Board(10, 10) = kBlocked;
  decl::Board(10, 14) = kBlocked;
  // The line records are rebuilt before the searcher is made, since the fit reads the blocks
  // through them.
  decl::BuildLineRecords();
  { vct::TVctSearcher blocked(*player); }
  // Going right, the row stops at (9,10) before the blocked cell; going left, it reaches (4,10).
  EXPECT_EQ(n[CellIndex(8, 10)][1].count, 5);  // (4, 10)..(9, 10)
  EXPECT_EQ(n[CellIndex(8, 10)][1].cell[4], CellIndex(9, 10));
  EXPECT_EQ(n[CellIndex(10, 12)][2].count, 0);
  // Below (10,15) the block stops the column; above it, four cells remain out of (10,16)..(10,20).
  EXPECT_EQ(n[CellIndex(10, 15)][2].count, 4);  // (10, 15)..(10, 20)
  // A blocked cell itself gets no neighbours.
  EXPECT_EQ(n[CellIndex(10, 10)][3].count, 0);
  // Clearing the blocks only takes effect after the records are rebuilt and a new searcher refits.
  decl::Board(10, 10) = decl::Board(10, 14) = kEmpty;
  decl::BuildLineRecords();
  { vct::TVctSearcher open(*player); }
  EXPECT_EQ(n[CellIndex(8, 10)][1].count, 8);
  EXPECT_EQ(n[CellIndex(10, 12)][2].count, 8);
  EXPECT_EQ(n[CellIndex(10, 10)][3].count, 8);
}

TEST_F(VctSearcherTest, NewSearcherDefaults) {
  const vct::TVctSearcher& s = *searcher;
  EXPECT_EQ(s.Owner, player.get());
  EXPECT_EQ(s.Flag, 1);
  EXPECT_EQ(s.GetName(), "VCT");
  EXPECT_EQ(s.CutFlag, 1);
  EXPECT_EQ(s.LastIterationNodes, -1);
  EXPECT_EQ(s.Max.melyseg, 20);
  EXPECT_EQ(s.Max.nodesszam, 100000);
  EXPECT_EQ(s.EllenFourLinkSzam, 3);
  EXPECT_EQ(s.HarmasSzam, 7);
  EXPECT_EQ(s.LinkSzam, 1);
  EXPECT_EQ(s.QuietMoveBudget, 1);
  EXPECT_EQ(s.VcfConfirmDepth, 4);
  EXPECT_EQ(s.VcfConfirmLinks, 0);
  EXPECT_EQ(s.BlockMoveIsLast, 1);
  EXPECT_EQ(s.ForcedQuietMoveIsLast, 0);
  EXPECT_EQ(s.QuietCandidateLimit, 8);
  EXPECT_EQ(s.BlockQuietPlyLimit, 6);
  // Budget arrays are read from index 1; index 0 is not checked.
  const int32_t rank[11] = {0, 100, 2, 2, 2, 2, 0, 0, 1, 0, 1};
  const int32_t vcfRank[11] = {0, 100, 2, 1, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(s.RankBudget[i], rank[i]);
    EXPECT_EQ(s.VcfRankBudget[i], vcfRank[i]);
  }
  EXPECT_EQ(hash::UseHash, 1);
  EXPECT_EQ(hash::HashingDepth[kWhite], 12);
  // The ring counts are a 5 by 5 and a 7 by 7 square minus the centre, 24 and 48; at cell 1, the
  // corner, the 5 by 5 square is clipped to 3 by 3, leaving 8.
  EXPECT_EQ(s.SearchRingCells2[CellIndex(10, 10)].count, 24);
  EXPECT_EQ(s.SearchRingCells3[CellIndex(10, 10)].count, 48);
  EXPECT_EQ(s.SearchRingCells2[1].count, 8);
  EXPECT_EQ(s.SearchRingCells2[CellIndex(10, 10)].cells[0], CellIndex(9, 9));
}

TEST_F(VctSearcherTest, AttackerIsTheSideToMoveAtConstruction) {
  // The attacker is copied from SideToMove when the searcher is built, not from the player.
  decl::SideToMove = kWhite;
  vct::TVctSearcher other(*player);
  EXPECT_EQ(other.AttackerColour, kWhite);
}

TEST_F(VctSearcherTest, ConstructionEmptiesTheTables) {
  // A filled slot and a non-zero key are planted so the test can tell whether construction clears
  // them.
  hash::SetSlotResult(hash::HashHeaders[0][17], kBlack);
  hash::PositionKey.Primary = 99;
  vct::TVctSearcher other(*player);
  EXPECT_EQ(hash::SlotResult(hash::HashHeaders[0][17]), hash::kEmptySlot);
  EXPECT_EQ(hash::PositionKey.Primary, 0);
}

TEST_F(VctSearcherTest, DescribeListsTheStatistics) {
  searcher->CurrentDepth = 2;
  searcher->DepthNodes[1] = 5;
  searcher->DepthNodes[2] = 123456;
  searcher->TotalNodes = 123456;
  platform::TextLines form;
  form.lines.push_back("stale");
  // Describe replaces the form's lines rather than adding to them, so "stale" must be gone.
  searcher->Describe(form);
  // After the settings come one line per depth up to CurrentDepth: the depth right-aligned in 3
  // columns, then the node count in 10.
  const std::vector<std::string> expected = {
      "Max.m\xE9lys\xE9g : 20",   "Max.nodessz\xE1m : 100000", "H\xE1rmasSz\xE1m : 7",
      "LinkSz\xE1m : 1",          "Aktu\xE1lis m\xE9lys\xE9g : 2", "NodesSz\xE1m : 123456",
      "  1         5",            "  2    123456"};
  EXPECT_EQ(form.lines, expected);
}

// Ordering: a stable sort by decreasing key, cells moving with their keys.
TEST(VctOrdering, StableDecreasing) {
  // Arrays are used from index 1. In {5, 5, 7} the 7 moves to the front and the equal 5s keep
  // their order, giving 3, 1, 2.
  struct Case {
    std::vector<int32_t> keys;
    std::vector<int16_t> expected;  // cells are numbered 1..n by their start position
  } cases[] = {
      {{}, {}},
      {{4}, {1}},
      {{5, 5, 7}, {3, 1, 2}},
      {{5, 7, 7}, {2, 3, 1}},
      {{9, 8, 7, 1}, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, {4, 3, 2, 1}},
      {{3, 1, 3, 1, 3}, {1, 3, 5, 2, 4}},
      {{0, 7, 0, 7, 0, 7, 2}, {2, 4, 6, 7, 1, 3, 5}},
  };
  for (const Case& k : cases) {
    const int n = static_cast<int>(k.keys.size());
    int16_t cells[16];
    int32_t keys[16];
    for (int i = 1; i <= n; ++i) cells[i] = static_cast<int16_t>(i), keys[i] = k.keys[i - 1];
    vct::OrderByKeys(cells, keys, n);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(cells[i], k.expected[i - 1]) << "case of " << n;
    for (int i = 2; i <= n; ++i) EXPECT_GE(keys[i - 1], keys[i]);
  }
}

// The exchange sequences for two to four entries equal the stable order,
// for every pattern of keys.
TEST(VctOrdering, MatchesFixedExchangeSequences) {
  const std::vector<std::vector<std::pair<int, int>>> sequences = {
      {},
      {},
      {{1, 2}},
      {{1, 2}, {2, 3}, {1, 2}},
      {{1, 2}, {3, 4}, {2, 3}, {1, 2}, {3, 4}, {2, 3}},
  };
  // Every pattern of n keys drawn from 0..n-1 is tried, n^n of them, 256 for n = 4.
  for (int n = 2; n <= 4; ++n) {
    int total = 1;
    for (int i = 0; i < n; ++i) total *= n;
    for (int code = 0; code < total; ++code) {
      int32_t keys[5], keysB[5];
      int16_t cells[5], cellsB[5];
      // The pattern number is read in base n, one digit per entry.
      for (int i = 1, c = code; i <= n; ++i, c /= n) {
        keys[i] = keysB[i] = c % n;
        cells[i] = cellsB[i] = static_cast<int16_t>(i);
      }
      vct::OrderByKeys(cells, keys, n);
      for (auto [i, j] : sequences[n])
        if (keysB[j] > keysB[i]) std::swap(keysB[i], keysB[j]), std::swap(cellsB[i], cellsB[j]);
      for (int i = 1; i <= n; ++i) ASSERT_EQ(cells[i], cellsB[i]) << n << " " << code;
    }
  }
}

TEST(VctOrdering, ListIndex) {
  const int16_t list[] = {0, 7, 3, 7};
  // Search is 1-based over the first count entries and returns the first match; 7 at position 3 is
  // never reached.
  EXPECT_EQ(vct::ListIndex(7, list, 3), 1);
  EXPECT_EQ(vct::ListIndex(3, list, 3), 2);
  EXPECT_EQ(vct::ListIndex(9, list, 3), 0);
  // A count of 0 finds nothing.
  EXPECT_EQ(vct::ListIndex(7, list, 0), 0);
}

TEST_F(VctSearcherTest, CounterFoursOrderByBothColoursValues) {
  // Cell a: black (the defender) 100, white 120; cell b: black 175, white 0.
  const int a = CellIndex(5, 5), b = CellIndex(8, 8);
  // Black's 1365 is worth 100 and white's 341 is worth 120 by the tables above.
  searcher->Book[kBlack].cell[a].codeSum = 1365;
  searcher->Book[kWhite].cell[a].codeSum = 341;
  searcher->Book[kBlack].cell[b].codeSum = 21 + 21;
  ASSERT_EQ(searcher->CellValue(kBlack, b), 175);
  // b is placed first so the ordering must move a ahead of it.
  int16_t cells[3] = {0, static_cast<int16_t>(b), static_cast<int16_t>(a)};
  int32_t keys[3];
  // Taken together, both colours' values put a first, although black's value alone, 175 against
  // 100, would favour b.
  vct::OrderByCounterFourValue<kWhite>(*searcher, cells, keys, 2);
  EXPECT_EQ(cells[1], a);
  EXPECT_EQ(cells[2], b);
}

}  // namespace
}  // namespace tessel::vcttest
