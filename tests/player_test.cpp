/*
 * Tests TPlayer::Think and TPlayer::ChooseCandidate through a stub personality whose Evaluate hook
 * each test fills in. Think reads the shared board state in decl and first checks the stone count
 * for fixed answers to the first two moves. Otherwise it starts the value table afresh, calls
 * Evaluate, and builds a candidate list from the cells near the best value, unless Evaluate
 * already listed some. It then keeps or picks a ChosenIndex and writes decl::BestMove. Each
 * fixture reinitialises decl before a test, and the ChooseCandidate fixture also seeds
 * rnd::OwnRandom so that roulette draws repeat from run to run.
 */
#include "players/player.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/random.h"
#include "brain/util.h"
#include "tests/support/captured_boxes.h"

namespace tessel {
namespace {

// A personality whose valuation each test writes.
class StubPlayer : public TPlayer {
 public:
  // Counts its calls so tests can check whether Think skipped the valuation; the opening answers
  // expect zero calls.
  void Evaluate() override {
    ++evaluations;
    if (evaluate) evaluate(*this);
  }
  // Set per test. When it is empty, Evaluate leaves the value table as Think prepared it.
  std::function<void(StubPlayer&)> evaluate;
  int evaluations = 0;
};

// A list the personality built itself: (1,1), (2,2), (3,3) valued 1, 5, 3,
// so the highest value is the second.
void ListThreeCandidates(StubPlayer& p) {
  // A nonzero CandidateCount after Evaluate tells Think the list is already built, so it keeps the
  // list instead of building one from ValueTable. Slots are 1-based and slot 0 is unused.
  p.CandidateCount = 3;
  p.Candidates[1] = {1, 1};
  p.Candidates[2] = {2, 2};
  p.Candidates[3] = {3, 3};
  p.CandidateValues[1] = 1.0f;
  p.CandidateValues[2] = 5.0f;
  p.CandidateValues[3] = 3.0f;
}

class ThinkTest : public ::testing::Test {
 protected:
  // decl holds global engine state shared by every test, so it is reinitialised to an empty board
  // before each one.
  void SetUp() override { decl::InitDeclarations(); }

  // A stone of each colour: past the fixed answers of the first two moves,
  // so the valuation decides.
  static void PastTheOpening() {
    // With a stone of colour 1 and one of colour 2, StonesOnBoard reaches 2, which is past both
    // fixed-answer rules.
    util::PutStone(10, 10, 1);
    util::PutStone(10, 11, 2);
  }

  // Candidates is 1-based, so the loop runs from 1 up to and including CandidateCount.
  std::vector<XY> CandidateCells() const {
    std::vector<XY> cells;
    for (int i = 1; i <= player.CandidateCount; ++i) cells.push_back(player.Candidates[i]);
    return cells;
  }

  StubPlayer player;
};

TEST_F(ThinkTest, FixedAnswersOfTheFirstTwoMoves) {
  struct Case {
    std::vector<XY> stones;
    XY expected;
    int32_t chosen;
  };
  // An empty board is answered at the centre (11,11) with no list, so ChosenIndex is -1. One stone
  // is answered one step along y: (5,7) gives (5,8), (20,1) gives (20,2), and (9,20) on row 20
  // steps back to (9,19).
  const Case cases[] = {
      {{}, {11, 11}, -1},
      {{{5, 7}}, {5, 8}, 1},
      {{{9, 20}}, {9, 19}, 1},   // last row: one step back
      {{{20, 1}}, {20, 2}, 1},
  };
  for (const Case& c : cases) {
    // Each case needs its own empty board; stones left over from the previous case would change
    // StonesOnBoard.
    decl::InitDeclarations();
    StubPlayer p;
    p.ValueTable(3, 3) = 7.0f;  // must be reset when the first-stone rule runs
    for (const XY& s : c.stones) util::PutStone(s.x, s.y, 1);
    EXPECT_TRUE(p.Think());
    EXPECT_EQ(decl::BestMove, c.expected) << c.stones.size();
    EXPECT_EQ(p.ChosenIndex, c.chosen);
    EXPECT_EQ(p.evaluations, 0);
    EXPECT_FALSE(decl::EngineBusy);
    // Only the one-stone rule builds a one-entry list, valued 0, and clears the table. The
    // empty-board rule leaves both untouched.
    if (c.chosen == 1) {
      EXPECT_EQ(p.CandidateCount, 1);
      EXPECT_EQ(p.CandidateValues[1], 0.0f);
      EXPECT_EQ(p.ValueTable(3, 3), 0.0f);
    }
  }
}

TEST_F(ThinkTest, StonesOnBoardNotMoveCountSelectsTheRule) {
  util::PutStone(5, 7, 1);
  util::PutStone(6, 7, 2);
  // The board holds two stones but the counter says one, so answering (5,7) with (5,8) proves
  // Think chooses its rule from StonesOnBoard.
  decl::StonesOnBoard = 1;  // as after taking back the second stone
  player.Think();
  EXPECT_EQ(decl::BestMove, (XY{5, 8}));
}

TEST_F(ThinkTest, IgnoringTheMoveHistoryEvaluatesTheFirstStone) {
  util::PutStone(5, 7, 1);
  player.IgnoreMoveHistory = true;
  player.evaluate = [](StubPlayer& p) { p.ValueTable(12, 3) = 1.0f; };
  player.Think();
  EXPECT_EQ(player.evaluations, 1);
  EXPECT_EQ(decl::BestMove, (XY{12, 3}));
}

// The two 5.0 cells tie. The x-major scan reaches (2,9) before (3,4) because x=2 comes first.
// (1,1) at 4.7 lies within 0.35 of 5.0, so it is listed too, and the list follows scan order.
TEST_F(ThinkTest, TiesPickTheFirstCellInXMajorOrder) {
  PastTheOpening();
  player.evaluate = [](StubPlayer& p) {
    p.ValueTable(3, 4) = 5.0f;
    p.ValueTable(2, 9) = 5.0f;
    p.ValueTable(1, 1) = 4.7f;  // inside the window, lower value
  };
  ASSERT_TRUE(player.Think());
  EXPECT_EQ(CandidateCells(), (std::vector<XY>{{1, 1}, {2, 9}, {3, 4}}));
  // Index 2 is the first entry holding the highest value.
  EXPECT_EQ(player.ChosenIndex, 2);
  EXPECT_EQ(decl::BestMove, (XY{2, 9}));
}

TEST_F(ThinkTest, TheValueTableStartsFromTheInitialTableEveryThink) {
  PastTheOpening();
  player.ValueTable(1, 1) = 99.0f;  // left over from an earlier think
  player.evaluate = [](StubPlayer& p) { p.ValueTable(4, 4) += 1.0f; };
  player.Think();
  EXPECT_EQ(decl::BestMove, (XY{4, 4}));
  EXPECT_EQ(player.ValueTable(4, 4), 1.0f);
}

// (10,10) holds a stone from PastTheOpening and (1,1) is blocked. If their 50s set the maximum,
// (4,4) at 1.0 would fall outside the window.
TEST_F(ThinkTest, OccupiedCellsNeitherSetTheMaximumNorBecomeCandidates) {
  PastTheOpening();
  decl::Board(1, 1) = kBlocked;
  player.evaluate = [](StubPlayer& p) {
    p.ValueTable(10, 10) = 50.0f;
    p.ValueTable(1, 1) = 50.0f;
    p.ValueTable(4, 4) = 1.0f;
  };
  player.Think();
  EXPECT_EQ(CandidateCells(), (std::vector<XY>{{4, 4}}));
}

// The window is the float32 0.35 and the threshold is computed in double.
TEST_F(ThinkTest, CandidateWindowBoundary) {
  struct Case {
    float best;
    float other;
    bool included;
    const char* why;
  };
  // Only (5,5) and (6,6) rise above the -100 floor. included says whether the second cell enters
  // the window measured from the first.
  const Case cases[] = {
      {1.0f, 0.66f, true, "well inside"},
      {0.5f, 0.15f, true, "exactly on the float32 threshold"},
      {0.35f, 0.0f, true, "exactly on the threshold at zero"},
      {0.35f, -1e-9f, false, "inside a double 0.35 window only"},
      {1.0f, 0.65f, false, "inside a threshold rounded to float32 only"},
  };
  PastTheOpening();
  for (const Case& c : cases) {
    StubPlayer p;
    p.evaluate = [&c](StubPlayer& s) {
      // Flooring every cell keeps initial-table values from entering the window.
      for (float& v : s.ValueTable.v) v = -100.0f;
      s.ValueTable(5, 5) = c.best;
      s.ValueTable(6, 6) = c.other;
    };
    p.Think();
    // Two entries mean (6,6) was inside the window; (5,5) is played either way.
    EXPECT_EQ(p.CandidateCount, c.included ? 2 : 1) << c.why;
    EXPECT_EQ(decl::BestMove, (XY{5, 5})) << c.why;
  }
}

TEST_F(ThinkTest, APrefilledListIsKeptAndAPresetIndexIsPlayed) {
  PastTheOpening();
  player.evaluate = [](StubPlayer& p) {
    p.ValueTable(1, 1) = 500.0f;  // ignored: the list is already there
    p.CandidateCount = 1;
    p.Candidates[1] = {7, 7};
    p.CandidateValues[1] = 150.0f;
  };
  player.Think();
  EXPECT_EQ(player.CandidateCount, 1);
  EXPECT_EQ(decl::BestMove, (XY{7, 7}));

  player.evaluate = [](StubPlayer& p) {
    ListThreeCandidates(p);
    // A preset index inside 1..CandidateCount is played even though index 2 holds the higher
    // value.
    p.ChosenIndex = 3;  // the search chose, not by value
  };
  player.Think();
  EXPECT_EQ(player.ChosenIndex, 3);
  EXPECT_EQ(decl::BestMove, (XY{3, 3}));
}

TEST_F(ThinkTest, AnIndexOutsideTheListIsChosenAgain) {
  PastTheOpening();
  // Zero, values above 3 and negatives all fall outside 1..3, so Think picks again by value and
  // lands on index 2, which holds 5.0.
  for (int32_t stale : {0, 4, 400, 401, -7, 1 << 30}) {
    player.evaluate = [stale](StubPlayer& p) {
      ListThreeCandidates(p);
      p.ChosenIndex = stale;
    };
    ASSERT_TRUE(player.Think()) << stale;
    EXPECT_EQ(player.ChosenIndex, 2) << stale;
    EXPECT_EQ(decl::BestMove, (XY{2, 2})) << stale;
  }
}

TEST_F(ThinkTest, AStaleIndexBeyondABuiltListIsChosenAgain) {
  PastTheOpening();
  player.evaluate = [](StubPlayer& p) {
    p.ValueTable(6, 6) = 3.0f;
    // A ChosenIndex of 7 is beyond the one-entry list built from (6,6), so Think picks again and
    // gets index 1.
    p.ChosenIndex = 7;  // set for a list that BuildCandidates then replaced
  };
  ASSERT_TRUE(player.Think());
  EXPECT_EQ(player.CandidateCount, 1);
  EXPECT_EQ(player.ChosenIndex, 1);
  EXPECT_EQ(decl::BestMove, (XY{6, 6}));
}

TEST_F(ThinkTest, AFullBoardHasNoMove) {
  // Both window settings must reach the same no-move result.
  for (bool all_in_window : {true, false}) {
    decl::InitDeclarations();
    // Every seventh cell is blocked and the others alternate between colours 1 and 2, so no cell
    // is empty.
    for (int m = 1; m <= kCellCount; ++m) decl::Cells[m] = m % 7 == 0 ? kBlocked : 1 + m % 2;
    // 340 stones puts the position well past the opening rules.
    decl::MoveCount = decl::StonesOnBoard = 340;
    // The nonzero start value shows that Think overwrites BestMove with (0,0) when it finds no
    // move.
    decl::BestMove = {5, 5};
    StubPlayer p;
    p.AllInWindow = all_in_window;
    EXPECT_FALSE(p.Think());
    EXPECT_EQ(p.CandidateCount, 0);
    EXPECT_EQ(p.ChosenIndex, -1);
    EXPECT_EQ(decl::BestMove, (XY{0, 0}));
    EXPECT_FALSE(decl::EngineBusy);
  }
}

TEST_F(ThinkTest, WithoutTheWindowOnlyTheFirstBestCellIsACandidate) {
  PastTheOpening();
  // Without the window, only the first cell in x-major order reaching the maximum is listed, so
  // (1,1) at 4.9 stays out even though it lies within 0.35 of 5.0.
  player.AllInWindow = false;
  player.evaluate = [](StubPlayer& p) {
    p.ValueTable(3, 4) = 5.0f;
    p.ValueTable(2, 9) = 5.0f;
    p.ValueTable(1, 1) = 4.9f;
  };
  player.Think();
  EXPECT_EQ(CandidateCells(), (std::vector<XY>{{2, 9}}));
  EXPECT_EQ(player.CandidateValues[1], 5.0f);
}

// x=21 lies past the last column. Think shows a message for it and still returns true and plays
// the cell.
TEST_F(ThinkTest, AnOffBoardCandidateIsReportedAndStillPlayed) {
  PastTheOpening();
  player.evaluate = [](StubPlayer& p) {
    p.CandidateCount = 1;
    p.Candidates[1] = {21, 5};
  };
  test::CapturedBoxes boxes;
  const bool moved = player.Think();
  EXPECT_TRUE(moved);
  EXPECT_EQ(decl::BestMove, (XY{21, 5}));
  // The expected text is compared byte for byte, non-ASCII bytes included.
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"A t\xE1" "bla mell\xE9" " fog l\xE9pni !\n2. 21,5\nAlternativa sz\xE1m:1"}));
}

class ChooseCandidateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    // A fixed seed with nextCount at 0, so tests can count how many numbers each pick draws.
    rnd::OwnRandom = rnd::OwnRandomState{{32134, 3342990, 172, 321, 29}, 0, 0};
  }
  void SetValues(std::vector<float> values) {
    player.CandidateCount = static_cast<int32_t>(values.size());
    // CandidateValues is 1-based, like Candidates.
    for (std::size_t i = 0; i < values.size(); ++i) player.CandidateValues[i + 1] = values[i];
  }
  std::vector<int> Draws(int n) {
    // Slot 0 is unused. Out-of-range picks fail the expectations but are not counted, so the index
    // into hits stays in bounds.
    std::vector<int> hits(player.CandidateCount + 1, 0);
    for (int k = 0; k < n; ++k) {
      const int32_t i = player.ChooseCandidate();
      EXPECT_GE(i, 1);
      EXPECT_LE(i, player.CandidateCount);
      if (i >= 1 && i <= player.CandidateCount) ++hits[i];
    }
    return hits;
  }
  StubPlayer player;
};

TEST_F(ChooseCandidateTest, BestTakesTheFirstHighestAndAnEmptyListGivesZero) {
  // Indices 2 and 4 both hold 3.0; the first of them wins.
  SetValues({1.0f, 3.0f, 2.0f, 3.0f});
  EXPECT_EQ(player.ChooseCandidate(), 2);
  SetValues({-2000000.0f, -3000000.0f});  // nothing above the start value
  EXPECT_EQ(player.ChooseCandidate(), 2);
  SetValues({});
  // An empty list has no index to return, so the result is 0.
  EXPECT_EQ(player.ChooseCandidate(), 0);
}

TEST_F(ChooseCandidateTest, ASingleCandidateIsTakenWithoutADraw) {
  decl::ChooseBest = false;
  SetValues({-5.0f});
  // A one-entry list returns 1 without drawing a random number, so nextCount stays at 0.
  EXPECT_EQ(player.ChooseCandidate(), 1);
  EXPECT_EQ(rnd::OwnRandom.nextCount, 0);
}

TEST_F(ChooseCandidateTest, RouletteDrawsByValueAboveTheMinimumPlusOffset) {
  decl::ChooseBest = false;
  // Weights 0.1 and 1.1: the second is drawn 11 times in 12.
  SetValues({1.0f, 2.0f});
  const std::vector<int> skewed = Draws(1200);
  EXPECT_GT(skewed[2], 1030);
  EXPECT_LT(skewed[2], 1170);
  // Each pick draws exactly one random number.
  EXPECT_EQ(rnd::OwnRandom.nextCount, 1200);

  // Equal values: equal weights.
  SetValues({4.0f, 4.0f, 4.0f});
  const std::vector<int> even = Draws(3000);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_GT(even[i], 850) << i;
    EXPECT_LT(even[i], 1150) << i;
  }
}

}  // namespace
}  // namespace tessel
