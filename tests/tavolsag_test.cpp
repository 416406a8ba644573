#include "players/tavolsag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/util.h"
#include "players/player.h"

namespace tessel {
namespace {

std::vector<int> Candidates(uint8_t mode) {
  tavolsag::CellList list;
  int32_t count = -1;
  tavolsag::CandidateCells(mode, list, count);
  return std::vector<int>(list + 1, list + 1 + count);
}

class CandidateCellsTest : public ::testing::Test {
 protected:
  void SetUp() override { decl::InitDeclarations(); }
};

TEST_F(CandidateCellsTest, EmptyBoardAndUnknownModesGiveNothing) {
  for (int mode : {0, 1, 2, 3, 255}) EXPECT_TRUE(Candidates(static_cast<uint8_t>(mode)).empty()) << mode;
  util::PutStone(10, 10, 1);
  for (int mode : {3, 4, 255}) EXPECT_TRUE(Candidates(static_cast<uint8_t>(mode)).empty()) << mode;
}

TEST_F(CandidateCellsTest, OneStoneByModeNeighboursFirstThenTwoStepsAlongTheLines) {
  struct Case {
    XY stone;
    std::vector<int> one_step;
    std::vector<int> two_step;
  };
  const Case cases[] = {
      {{1, 1}, {2, 21, 22}, {3, 41, 43}},
      {{20, 20}, {379, 380, 399}, {358, 360, 398}},
      // No wrap from the first row to the last column of the previous x.
      {{2, 1}, {1, 2, 22, 41, 42}, {23, 61, 63}},
      // Knight cells such as (8, 9) are not two steps along a line.
      {{10, 10},
       {CellIndex(9, 9), CellIndex(9, 10), CellIndex(9, 11), CellIndex(10, 9), CellIndex(10, 11),
        CellIndex(11, 9), CellIndex(11, 10), CellIndex(11, 11)},
       {CellIndex(8, 8), CellIndex(8, 10), CellIndex(8, 12), CellIndex(10, 8), CellIndex(10, 12),
        CellIndex(12, 8), CellIndex(12, 10), CellIndex(12, 12)}},
  };
  for (const Case& c : cases) {
    for (int32_t state : {kBlack, kWhite, kBlocked}) {
      decl::InitDeclarations();
      decl::Board(c.stone.x, c.stone.y) = state;
      std::vector<int> both = c.one_step;
      both.insert(both.end(), c.two_step.begin(), c.two_step.end());
      EXPECT_EQ(Candidates(0), c.one_step) << c.stone.x << "," << c.stone.y << " state " << state;
      EXPECT_EQ(Candidates(1), both) << c.stone.x << "," << c.stone.y << " state " << state;
      EXPECT_EQ(Candidates(2), c.two_step) << c.stone.x << "," << c.stone.y << " state " << state;
    }
  }
}

TEST_F(CandidateCellsTest, ACellNextToOneStoneAndTwoFromAnotherIsListedOnceInTheFirstGroup) {
  util::PutStone(5, 5, 1);
  util::PutStone(5, 8, 2);
  const std::vector<int> all = Candidates(1);
  EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), all.size());
  const std::vector<int> first = Candidates(0);
  const std::vector<int> second = Candidates(2);
  for (int m : {CellIndex(5, 6), CellIndex(5, 7)}) {
    EXPECT_EQ(std::count(first.begin(), first.end(), m), 1) << m;
    EXPECT_EQ(std::count(second.begin(), second.end(), m), 0) << m;
  }
  EXPECT_EQ(all.size(), first.size() + second.size());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin()));
}

TEST_F(CandidateCellsTest, OccupiedCellsAreNeverListed) {
  util::PutStone(5, 5, 1);
  util::PutStone(5, 6, 2);
  decl::Board(5, 7) = kBlocked;
  util::PutStone(6, 6, 1);
  for (int m : Candidates(1)) EXPECT_EQ(decl::Cells[m], kEmpty) << m;
  EXPECT_EQ(Candidates(0).front(), CellIndex(4, 4));
}

class NearEvaluatorTest : public ::testing::Test {
 protected:
  class Owner : public TPlayer {
   public:
    void Evaluate() override {}
  };
  void SetUp() override { decl::InitDeclarations(); }
  Owner player;
  TNearDistanceEvaluator near{player};
};

TEST_F(NearEvaluatorTest, Defaults) {
  EXPECT_EQ(near.Owner, &player);
  EXPECT_EQ(near.Flag, 1);
  EXPECT_EQ(near.SpreadRadius, 3);
  EXPECT_EQ(near.SpreadWeight, 0.1f);
  EXPECT_EQ(near.SpreadMode, 2);
  EXPECT_EQ(near.OwnFactor, 1.0f);
  EXPECT_FALSE(near.EdgeValues);
  EXPECT_EQ(near.FarValue, -20.0f);
  EXPECT_EQ(near.GetName(), "T\xE1v.k\xF6zel");
}

TEST_F(NearEvaluatorTest, AnEmptyBoardAddsTheFarValueEverywhere) {
  player.ValueTable(4, 4) = 1.5f;
  near.Evaluate();
  for (int m = 1; m <= kCellCount; ++m)
    EXPECT_EQ(player.ValueTable.cell(m), m == CellIndex(4, 4) ? -18.5f : -20.0f) << m;
}

TEST_F(NearEvaluatorTest, EachCellTakesTheLargestValueOfTheStonesAround) {
  near.Ertek1S = 3.0f;  // next to a stone of the side to move
  near.Ertek1 = 2.0f;
  util::PutStone(5, 5, 1);
  util::PutStone(5, 7, 2);
  decl::Board(15, 15) = kBlocked;
  decl::SideToMove = 1;
  near.Evaluate();
  struct Case {
    XY cell;
    float value;
  };
  const Case cases[] = {
      {{5, 6}, 3.0f},     // next to both: the larger
      {{4, 4}, 3.0f},     // own stone only
      {{4, 8}, 2.0f},     // opponent only
      {{16, 16}, 2.0f},   // a blocked cell counts as the opponent's
      {{5, 5}, -20.0f},   // a stone's own cell is left to its neighbours
      {{5, 3}, -20.0f},   // two away: no ring by default
      {{1, 20}, -20.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(player.ValueTable(c.cell.x, c.cell.y), c.value) << c.cell.x << "," << c.cell.y;

  // White to move: the split follows the side to move.
  Owner other;
  TNearDistanceEvaluator white_view(other);
  white_view.Ertek1S = 3.0f;
  decl::SideToMove = 2;
  white_view.Evaluate();
  EXPECT_EQ(other.ValueTable(4, 4), 2.0f);
  EXPECT_EQ(other.ValueTable(4, 8), 3.0f);
}

TEST_F(NearEvaluatorTest, TheRingReachesTheWholeBorderOfTheFiveByFiveSquare) {
  near.UseRing2 = true;
  near.Ertek1 = near.Ertek1S = 1.0f;
  near.Ertek2S = 0.7f;
  near.Ertek2 = 0.5f;
  util::PutStone(5, 5, 1);
  util::PutStone(5, 7, 2);
  util::PutStone(1, 1, 1);  // its ring runs off the board
  decl::SideToMove = 1;
  near.Evaluate();
  EXPECT_EQ(player.ValueTable(5, 3), 0.7f);
  EXPECT_EQ(player.ValueTable(3, 4), 0.7f);  // a knight cell is on the ring
  EXPECT_EQ(player.ValueTable(5, 9), 0.5f);
  EXPECT_EQ(player.ValueTable(5, 6), 1.0f);  // the ring does not lower a neighbour
  EXPECT_EQ(player.ValueTable(3, 3), 0.7f);
  EXPECT_EQ(player.ValueTable(8, 8), -20.0f);
}

TEST_F(NearEvaluatorTest, EdgeValuesComeBeforeTheGrid) {
  near.EdgeValues = true;
  util::PutStone(1, 20, 1);
  near.Evaluate();
  struct Case {
    XY cell;
    double edge;
  };
  const Case cases[] = {{{1, 1}, -0.30}, {{1, 2}, -0.22}, {{2, 2}, -0.14}, {{10, 1}, -0.15},
                        {{10, 19}, -0.07}, {{10, 10}, 0.0}, {{20, 20}, -0.30}};
  for (const Case& c : cases)
    EXPECT_NEAR(player.ValueTable(c.cell.x, c.cell.y), c.edge - 20.0, 1e-5) << c.cell.x << "," << c.cell.y;
  EXPECT_EQ(player.ValueTable(1, 20), -20.0f);  // occupied: no edge value
  EXPECT_NEAR(player.ValueTable(2, 19), -0.14 + 2.0, 1e-6);
}

// On a smaller game the cells beyond it are blocked, yet they are its edge:
// they raise no neighbour, and the edge values follow the announced size.
TEST_F(NearEvaluatorTest, TheAnnouncedEdgeIsTheBoardsEdge) {
  decl::SetGameSize(15, 12);
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y)
      if (!decl::InGame(x, y)) decl::Board(x, y) = kBlocked;
  near.EdgeValues = true;
  near.Evaluate();
  struct Case {
    XY cell;
    double edge;
  };
  const Case cases[] = {{{15, 12}, -0.30}, {{14, 11}, -0.14}, {{8, 12}, -0.15}, {{15, 6}, -0.15}, {{8, 6}, 0.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(player.ValueTable(c.cell.x, c.cell.y), c.edge - 20.0, 1e-5) << c.cell.x << "," << c.cell.y;
  decl::SetGameSize(20, 20);
}

TEST_F(NearEvaluatorTest, SpreadOnAnEmptyBoardSetsOneCell) {
  near.CallTavOs = true;
  near.EdgeValues = true;
  player.ValueTable(8, 8) = 3.0f;
  near.Evaluate();
  EXPECT_FLOAT_EQ(player.ValueTable(8, 8), 10.0f - 20.0f);
  EXPECT_FLOAT_EQ(player.ValueTable(1, 1), -0.3f - 20.0f);
}

TEST_F(NearEvaluatorTest, SquareSpreadReachesOnlyEmptyCellsInsideTheSquare) {
  util::PutStone(1, 1, 1);
  util::PutStone(20, 20, 2);
  near.SpreadRadius = 3;
  near.Spread();
  int reached = 0;
  for (int x = 1; x <= 4; ++x)
    for (int y = 1; y <= 4; ++y)
      if (x + y > 2) {
        ++reached;
        EXPECT_FLOAT_EQ(player.ValueTable(x, y), static_cast<float>(0.1 / (x - 1 + y - 1))) << x << "," << y;
      }
  EXPECT_EQ(reached, 15);
  EXPECT_EQ(player.ValueTable(1, 1), 0.0f);
  EXPECT_EQ(player.ValueTable(5, 1), 0.0f);
  EXPECT_FLOAT_EQ(player.ValueTable(19, 19), 0.05f);
}

TEST_F(NearEvaluatorTest, SpreadWeighsTheSideToMovesStonesByOwnFactor) {
  util::PutStone(1, 1, 1);    // black: to move after two stones
  util::PutStone(20, 20, 2);
  near.OwnFactor = 2.0f;
  near.SpreadRadius = 1;
  near.Spread();
  EXPECT_FLOAT_EQ(player.ValueTable(2, 2), 0.1f);    // 0.1 * 2 / 2
  EXPECT_FLOAT_EQ(player.ValueTable(19, 19), 0.05f);  // 0.1 / 2

  // From the board instead of the move list: the colour decides, and a
  // blocked cell spreads like the opponent's stone.
  Owner board_player;
  board_player.IgnoreMoveHistory = true;
  TNearDistanceEvaluator from_board(board_player);
  from_board.OwnFactor = 2.0f;
  from_board.SpreadRadius = 1;
  decl::Board(10, 10) = kBlocked;
  decl::SideToMove = 1;
  from_board.Spread();
  EXPECT_FLOAT_EQ(board_player.ValueTable(2, 2), 0.1f);
  EXPECT_FLOAT_EQ(board_player.ValueTable(11, 10), 0.1f);
}

TEST_F(NearEvaluatorTest, SpreadModes) {
  util::PutStone(10, 10, 1);
  util::PutStone(10, 12, 2);  // on a line of the first stone: skipped, the walk goes on
  struct Case {
    int mode;
    XY cell;
    double value;  // the first stone's share, then the second's
  };
  const Case cases[] = {
      {3, {10, 11}, 1.3 / 1 + 1.3 / 1},
      {3, {10, 14}, 1.3 / 4 + 1.3 / 2},
      {3, {14, 14}, 1.3 / 8},
      {3, {11, 12}, 1.3 / 1},   // off the first stone's lines
      {3, {15, 10}, 0.0},       // five cells away
      {1, {1, 1}, 0.9 / 18 + 0.9 / 20},
      {2, {14, 14}, 1.0 / 8 + 1.0 / 6},
      {2, {15, 10}, 0.0},
      {4, {11, 10}, 0.65 / 1 + 0.65 / 1 + 0.65 / 3},  // square and line both
      {4, {14, 6}, 0.65 / 8 + 0.65 / 8},              // corner of the square, on the diagonal
  };
  for (const Case& c : cases) {
    Owner p;
    TNearDistanceEvaluator spread(p);
    spread.SpreadWeight = 1.0f;
    spread.SpreadRadius = 4;
    spread.SpreadMode = c.mode;
    spread.Spread();
    EXPECT_FLOAT_EQ(p.ValueTable(c.cell.x, c.cell.y), static_cast<float>(c.value))
        << "mode " << c.mode << " at " << c.cell.x << "," << c.cell.y;
  }
}

TEST_F(NearEvaluatorTest, SpreadNeverDividesByZeroOnATakenBackStone) {
  util::PutStone(5, 5, 1);
  util::PutStone(6, 6, 2);
  decl::Board(5, 5) = kEmpty;  // taken back; the move list keeps it
  near.Spread();
  for (float v : player.ValueTable.v) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(NearEvaluatorTest, DescribeClearsThenListsTheValues) {
  platform::TextLines form{{"stale"}};
  near.Describe(form);
  EXPECT_EQ(form.lines, (std::vector<std::string>{"Ertek1:2.000", "Ertek1S:2.000", "Ertek2:0.000", "Ertek2S:0.000"}));
  near.Ertek1 = 12.34567f;
  near.Ertek1S = 123.4567f;  // five significant digits, then three decimals
  near.Ertek2 = -123456.0f;
  near.CallTavOs = true;
  near.Describe(form);
  EXPECT_EQ(form.lines, (std::vector<std::string>{"Ertek1:12.346", "Ertek1S:123.460", "Ertek2:-1.2346E+005",
                                                  "Ertek2S:0.000", "Megh\xEDvja a TavOs-t is."}));
}

}  // namespace
}  // namespace tessel
