// Threat bookkeeping: the incremental repair after every stone must agree with
// a classification from scratch, and unwinding must restore it.
#include <algorithm>
#include <cstring>
#include <random>

#include "vct_support.h"

namespace tessel::vcttest {
namespace {

using vct::TThreatBook;
using vct::TVctSearcher;

using PairSet = std::vector<std::pair<int, int>>;

template <int Cap>
PairSet Pairs(const vct::TPairList<Cap>& list) {
  PairSet out;
  for (int i = 1; i <= list.count; ++i) out.emplace_back(list.cells[i], list.dirs[i]);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int> Fours(const TThreatBook& b) {
  std::vector<int> out(b.FoursList.cells + 1, b.FoursList.cells + 1 + b.FoursList.count);
  std::sort(out.begin(), out.end());
  return out;
}

template <class T>
bool HasDuplicates(const std::vector<T>& sorted) {
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// A stone placed or taken back by a search, followed by both bookkeepings.
int32_t Place(TVctSearcher& s, int colour, int c) {
  decl::Cells[c] = colour;
  const int32_t mine = colour == kBlack ? s.UpdateThreats<kBlack>(c, 0) : s.UpdateThreats<kWhite>(c, 0);
  if (colour == kBlack) {
    s.UpdateThreats<kWhite>(c, 0);
  } else {
    s.UpdateThreats<kBlack>(c, 0);
  }
  return mine;
}

void Remove(TVctSearcher& s, int c) {
  const int colour = decl::Cells[c];
  decl::Cells[c] = kEmpty;
  s.UpdateThreats<kBlack>(c, colour);
  s.UpdateThreats<kWhite>(c, colour);
}

class VctThreatsTest : public VctTest {
 protected:
  void SetUp() override {
    VctTest::SetUp();
    reference = std::make_unique<TVctSearcher>(*player);
  }

  // The incremental bookkeeping of colour x against a rebuild from the board.
  void ExpectMatchesRebuild(int x, const std::string& where) {
    reference->AttackerColour = kBlack;
    reference->AnalyseBoard();
    const TThreatBook& inc = searcher->Book[x];
    const TThreatBook& ref = reference->Book[x];
    for (int m = 1; m <= kCellCount; ++m) {
      if (decl::Cells[m] != kEmpty) continue;
      const vct::TCellThreat& a = inc.cell[m];
      const vct::TCellThreat& b = ref.cell[m];
      for (int d = 0; d < 4; ++d) {
        ASSERT_EQ(a.code[d], b.code[d]) << where << " colour " << x << " cell " << m << " dir " << d + 1;
        if (a.code[d] == vct::kCodeFour) {
          ASSERT_EQ(a.defence[d], b.defence[d]) << where;
        }
      }
      ASSERT_EQ(a.combined, b.combined) << where << " cell " << m;
      ASSERT_EQ(a.codeSum, b.codeSum) << where << " cell " << m;
    }
    const auto fours = Fours(inc);
    ASSERT_FALSE(HasDuplicates(fours)) << where;
    ASSERT_EQ(fours, Fours(ref)) << where << " colour " << x;
    // A stone on a cell where x makes five leaves that cell's three-threats
    // listed until it goes again (the forced block of a four does this).
    auto threats = Pairs(inc.ThreeThreatList);
    ASSERT_FALSE(HasDuplicates(threats)) << where;
    std::erase_if(threats, [&](std::pair<int, int> p) {
      const vct::TCellThreat& ct = inc.cell[p.first];
      if (decl::Cells[p.first] == kEmpty) return false;
      EXPECT_EQ(ct.combined, vct::kCodeFive) << where << " occupied " << p.first;
      EXPECT_EQ(ct.code[p.second - 1], vct::kCodeThree) << where;
      return true;
    });
    ASSERT_EQ(threats, Pairs(ref.ThreeThreatList)) << where << " colour " << x;
    // A board three is known by the stone that names it, and different
    // stones of a line may see it differently (one sees a four where a
    // neighbour sees a three), so the list need not equal the rebuild's. But
    // every entry is named so by the line through its key or through one of
    // x's stones beside the key.
    for (int i = 1; i <= inc.BoardThreeList.count; ++i) {
      const int key = inc.BoardThreeList.cells[i];
      const int d = inc.BoardThreeList.dirs[i];
      ASSERT_TRUE(d >= 1 && d <= 4) << where;
      bool named = false;
      for (int k = -4; k <= 4 && !named; ++k) {
        const int q = decl::LineRecords[key][d].c[7 + k];
        if (q == 0 || (k != 0 && decl::Cells[q] != x)) continue;
        const auto t = x == kBlack ? linethreat::Classify<kBlack>(decl::LineRecords[q][d])
                                   : linethreat::Classify<kWhite>(decl::LineRecords[q][d]);
        named = t.code == vct::kCodeThree && decl::LineRecords[q][d].c[7 + t.threeKeyOffset] == key;
      }
      ASSERT_TRUE(named) << where << " colour " << x << " three " << key << "/" << d;
    }
  }

  std::unique_ptr<TVctSearcher> reference;
  test::CapturedBoxes boxes;
};

// Random stones near an edge or in the middle, placed and taken back in
// last-in first-out order as the searches do; checked after every step.
TEST_F(VctThreatsTest, RandomPlaceAndRemoveMatchesRebuild) {
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 40; ++trial) {
    std::fill(decl::Cells + 1, decl::Cells + kCellCount + 1, kEmpty);
    const int x0 = std::uniform_int_distribution<int>(1, 12)(rng);
    const int y0 = std::uniform_int_distribution<int>(1, 12)(rng);
    const int size = trial % 3 == 0 ? 7 : 9;
    std::uniform_int_distribution<int> coord(0, size - 1);
    auto randomEmpty = [&]() {
      for (;;) {
        const int m = CellIndex(x0 + coord(rng), y0 + coord(rng));
        if (decl::Cells[m] == kEmpty) return m;
      }
    };
    const int initial = std::uniform_int_distribution<int>(6, size * 2)(rng);
    for (int i = 0; i < initial; ++i) decl::Cells[randomEmpty()] = 1 + i % 2;
    if (trial % 4 == 1) decl::Cells[randomEmpty()] = kBlocked;

    searcher->AttackerColour = kBlack;
    searcher->AnalyseBoard();
    const TThreatBook start[2] = {searcher->Book[kBlack], searcher->Book[kWhite]};

    std::vector<int> placed;
    for (int step = 0; step < 120; ++step) {
      const std::string where = "trial " + std::to_string(trial) + " step " + std::to_string(step);
      const bool push = placed.empty() || (placed.size() < 24 && rng() % 100 < 60);
      if (push) {
        const int c = randomEmpty();
        const int colour = 1 + static_cast<int>(rng() % 2);
        if (Place(*searcher, colour, c) == vct::kCodeOpenFour) {
          // The mover's own lists stay stale until this stone goes again.
          Remove(*searcher, c);
        } else {
          placed.push_back(c);
        }
      } else {
        Remove(*searcher, placed.back());
        placed.pop_back();
      }
      ExpectMatchesRebuild(kBlack, where);
      ExpectMatchesRebuild(kWhite, where);
      if (HasFatalFailure()) return;
    }
    while (!placed.empty()) {
      Remove(*searcher, placed.back());
      placed.pop_back();
    }
    for (int x = kBlack; x <= kWhite; ++x) {
      const TThreatBook& now = searcher->Book[x];
      const TThreatBook& was = start[x - 1];
      // Every cell's codes are back; defence cells count only under a four.
      for (int m = 1; m <= kCellCount; ++m) {
        const vct::TCellThreat& a = now.cell[m];
        const vct::TCellThreat& b = was.cell[m];
        for (int d = 0; d < 4; ++d) {
          ASSERT_EQ(a.code[d], b.code[d]) << "trial " << trial << " cell " << m;
          if (a.code[d] == vct::kCodeFour) {
            ASSERT_EQ(a.defence[d], b.defence[d]) << "trial " << trial << " cell " << m;
          }
        }
        ASSERT_EQ(a.combined, b.combined);
        ASSERT_EQ(a.codeSum, b.codeSum);
      }
      ASSERT_EQ(Fours(now), Fours(was));
      ASSERT_EQ(Pairs(now.ThreeThreatList), Pairs(was.ThreeThreatList));
      ASSERT_EQ(Pairs(now.BoardThreeList), Pairs(was.BoardThreeList));
    }
  }
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_FALSE(searcher->BookkeepingOverflow);
}

// The searches repair both colours in one walk; it must leave exactly what
// the two repairs one after the other leave, list order and all.
TEST_F(VctThreatsTest, BothColoursInOneWalkEqualTwoRepairs) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(5, 14);
  auto randomEmpty = [&]() {
    for (;;) {
      const int m = CellIndex(coord(rng), coord(rng));
      if (decl::Cells[m] == kEmpty) return m;
    }
  };
  for (int trial = 0; trial < 12; ++trial) {
    std::fill(decl::Cells + 1, decl::Cells + kCellCount + 1, kEmpty);
    for (int i = 0; i < 16 + trial; ++i) decl::Cells[randomEmpty()] = 1 + i % 2;
    searcher->AttackerColour = kBlack;
    searcher->AnalyseBoard();
    reference->AttackerColour = kBlack;
    reference->AnalyseBoard();
    std::vector<int> placed;
    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE("trial " + std::to_string(trial) + " step " + std::to_string(step));
      const int a = 1 + static_cast<int>(rng() % 2);  // the attacker of this repair
      const bool push = placed.empty() || rng() % 100 < 60;
      const int c = push ? randomEmpty() : placed.back();
      const int mode = push ? 0 : decl::Cells[c];
      decl::Cells[c] = push ? 1 + static_cast<int>(rng() % 2) : kEmpty;
      const vct::TThreatRepair both =
          a == kBlack ? searcher->UpdateBothThreats<kBlack>(c, mode) : searcher->UpdateBothThreats<kWhite>(c, mode);
      const int32_t first =
          a == kBlack ? reference->UpdateThreats<kBlack>(c, mode) : reference->UpdateThreats<kWhite>(c, mode);
      const int32_t second =
          a == kBlack ? reference->UpdateThreats<kWhite>(c, mode) : reference->UpdateThreats<kBlack>(c, mode);
      ASSERT_EQ(both.first, first);
      ASSERT_EQ(both.second, second);
      for (int x = kBlack; x <= kWhite; ++x)
        ASSERT_EQ(std::memcmp(&searcher->Book[x], &reference->Book[x], sizeof(TThreatBook)), 0) << "colour " << x;
      if (push)
        placed.push_back(c);
      else
        placed.pop_back();
    }
  }
}

TEST_F(VctThreatsTest, OwnStoneOnOpenFourCellReturnsAtOnce) {
  Load({"J10 K10 L10", "B2 B19"});
  searcher->AnalyseBoard();
  const TThreatBook before = searcher->Book[kBlack];
  const int m10 = Cell("M10");
  ASSERT_EQ(searcher->CombinedCode(kBlack, m10), vct::kCodeOpenFour);
  EXPECT_EQ(Place(*searcher, kBlack, m10), vct::kCodeOpenFour);
  // The neighbours still describe the board without the stone.
  EXPECT_EQ(searcher->CombinedCode(kBlack, Cell("I10")), vct::kCodeOpenFour);
  Remove(*searcher, m10);
  EXPECT_EQ(0, std::memcmp(before.cell, searcher->Book[kBlack].cell, sizeof before.cell));
  EXPECT_EQ(Fours(before), Fours(searcher->Book[kBlack]));
  EXPECT_EQ(Pairs(before.ThreeThreatList), Pairs(searcher->Book[kBlack].ThreeThreatList));
}

TEST_F(VctThreatsTest, PlacementResultsAndBoardThrees) {
  Load({"J10 K10 M12", "B2"});
  searcher->AnalyseBoard();
  EXPECT_EQ(searcher->Book[kBlack].BoardThreeList.count, 0);
  // Black L10 makes a three, registered once under its middle stone.
  EXPECT_EQ(Place(*searcher, kBlack, Cell("L10")), vct::kCodeThree);
  const auto& threes = searcher->Book[kBlack].BoardThreeList;
  ASSERT_EQ(threes.count, 1);
  EXPECT_EQ(threes.cells[1], Cell("K10"));
  EXPECT_EQ(threes.dirs[1], 1);
  // A white stone at one end leaves a dead three: black's list drops it.
  // White's own update of that stone reports nothing.
  EXPECT_EQ(Place(*searcher, kWhite, Cell("M10")), 0);
  EXPECT_EQ(threes.count, 0);
  ExpectMatchesRebuild(kBlack, "after M10");
}

TEST_F(VctThreatsTest, FiveCellIsNoFourCell) {
  // Black makes five at N10 and a four on the column at the same cell.
  Load({"J10 K10 L10 M10 N11 N12 N13", "I10 B2 B19 S2 S19"});
  searcher->AnalyseBoard();
  const int n10 = Cell("N10");
  EXPECT_EQ(searcher->CombinedCode(kBlack, n10), vct::kCodeFive);
  const auto fours = Fours(searcher->Book[kBlack]);
  EXPECT_FALSE(std::binary_search(fours.begin(), fours.end(), n10));
  // A stone that makes five reports nothing.
  EXPECT_EQ(Place(*searcher, kBlack, n10), 0);
}

TEST_F(VctThreatsTest, FindFourThree) {
  // M10: a four on row 10 and a three on column M.
  Load({"J10 K10 L10 M11 M12", "I10 B2 B19 S2 S19"});
  searcher->AnalyseBoard();
  EXPECT_EQ(searcher->FindFourThree<kBlack>(), Cell("M10"));
  EXPECT_EQ(searcher->FindFourThree<kWhite>(), 0);
  // When the forced block at N10 gives white a four, it is no win.
  Load({"J10 K10 L10 M12 M13 R6", "I10 O9 P8 Q7 B2 S19"});
  searcher->AnalyseBoard();
  EXPECT_EQ(searcher->FindFourThree<kBlack>(), 0);
  Load({"J10 K10 L10 M12 M13 R6", "I10 O9 P8 B2 S19"});
  searcher->AnalyseBoard();
  EXPECT_EQ(searcher->FindFourThree<kBlack>(), Cell("M10"));
  // An open-four cell always wins, first in list order.
  Load({"J10 K10 L10", "B2 B19"});
  searcher->AnalyseBoard();
  EXPECT_EQ(searcher->FindFourThree<kBlack>(), Cell("I10"));
}

// A lattice of stones makes far more than 400 three-threats: the list holds
// them all and keeps agreeing with the rebuild.
TEST_F(VctThreatsTest, ManyThreeThreatsFitTheList) {
  std::fill(decl::Cells + 1, decl::Cells + kCellCount + 1, kEmpty);
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y)
      if ((x + y) % 3 == 0) decl::Cells[CellIndex(x, y)] = kBlack;
  searcher->AttackerColour = kWhite;
  searcher->AnalyseBoard();
  EXPECT_GT(searcher->Book[kBlack].ThreeThreatList.count, 400);
  EXPECT_TRUE(boxes.texts.empty());
  // Fill the gaps one by one and take them back.
  std::vector<int> placed;
  for (int y = 2; y <= kBoardSize; y += 5)
    for (int x = 1; x <= kBoardSize; x += 4) {
      const int c = CellIndex(x, y);
      if (decl::Cells[c] != kEmpty) continue;
      if (Place(*searcher, kBlack, c) == vct::kCodeOpenFour) {
        Remove(*searcher, c);
        continue;
      }
      placed.push_back(c);
      ExpectMatchesRebuild(kBlack, "cell " + std::to_string(c));
    }
  while (!placed.empty()) {
    Remove(*searcher, placed.back());
    placed.pop_back();
  }
  ExpectMatchesRebuild(kBlack, "unwound");
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_FALSE(searcher->BookkeepingOverflow);
}

// A full list takes no more entries: the stone's three is dropped, the
// neighbouring memory stays untouched, one "Baj Van: " message is shown and
// the run publishes nothing.
TEST_F(VctThreatsTest, FullListDropsTheEntryAndVoidsTheRun) {
  Load({"J10 K10 M12", "B2"});
  searcher->AnalyseBoard();
  auto& threes = searcher->Book[kBlack].BoardThreeList;
  threes.count = vct::kBoardThreeCapacity;  // direction 0: entries nothing re-checks
  const TThreatBook white = searcher->Book[kWhite];
  Place(*searcher, kBlack, Cell("L10"));
  Place(*searcher, kBlack, Cell("M13"));  // a second append is dropped silently
  EXPECT_EQ(threes.count, vct::kBoardThreeCapacity);
  EXPECT_EQ(0, std::memcmp(&white, &searcher->Book[kWhite], sizeof white));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Baj Van: Tul sok Fekete harmas van a tablan!");
  EXPECT_TRUE(searcher->BookkeepingOverflow);

  searcher->WinCell = Cell("N10");
  searcher->PublishWin();
  EXPECT_EQ(player->CandidateCount, 0);
  // The next run starts clean.
  Remove(*searcher, Cell("M13"));
  Remove(*searcher, Cell("L10"));
  searcher->AnalyseBoard();
  EXPECT_FALSE(searcher->BookkeepingOverflow);
  searcher->PublishWin();
  EXPECT_EQ(player->CandidateCount, 1);
}

}  // namespace
}  // namespace tessel::vcttest
