// Blocked cells through the real executable: a blocked cell ends a line as the
// board's edge does, for both colours, so the engine completes its own five
// and blocks the opponent's four whatever blocked cell lies near the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brain/types.h"
#include "tests/support/board_block.h"
#include "tests/support/engine_pipe.h"

namespace tessel::test {
namespace {

// A line of four stones towards its five point; the five point lies where
// every reach of the table below stays on a 15 x 15 board.
struct Line {
  const char* name;
  int dx, dy;  // from the four towards the five point
  XY five;
};

const Line kLines[] = {
    {"Row", 1, 0, {10, 8}},
    {"Column", 0, 1, {8, 10}},
    {"Diagonal", 1, 1, {10, 10}},
    {"AntiDiagonal", 1, -1, {10, 6}},
};

XY Step(const Line& l, XY from, int k) { return XY{from.x + k * l.dx, from.y + k * l.dy}; }

std::vector<Stone> Four(const Line& l, bool own) {
  std::vector<Stone> stones;
  for (int k = 1; k <= 4; ++k) stones.push_back({Step(l, l.five, -k), own});
  return stones;
}

// For the engine's own four and the opponent's, the blocked cell 1..4 cells
// beyond the five point (the cell behind the four taken by the other side),
// and 1..4 cells before the four (the cells between left empty: from two
// cells on, the cell before the four completes five as well).
std::vector<Position> Table() {
  std::vector<Position> positions;
  for (const Line& l : kLines)
    for (const bool own : {true, false}) {
      const std::string name = std::string(own ? "OwnFive" : "BlockFour") + l.name;
      for (int k = 1; k <= 4; ++k) {
        std::vector<Stone> closed = Four(l, own);
        closed.push_back({Step(l, l.five, -5), !own});
        positions.push_back({name + "BlockedBeyond" + std::to_string(k), closed, {l.five}, {Step(l, l.five, k)}});
        std::vector<XY> answers = {l.five};
        if (k >= 2) answers.push_back(Step(l, l.five, -5));
        positions.push_back({name + "BlockedBefore" + std::to_string(k), Four(l, own), answers,
                             {Step(l, l.five, -4 - k)}});
      }
    }
  return positions;
}

// The five point beside the announced edge, the blocked cell between them.
std::vector<Position> NextToTheEdge(int size) {
  std::vector<Position> positions;
  const Line toLastColumn = {"ToLastColumn", 1, 0, {size - 1, 4}};
  const Line toLastRow = {"DiagonalToLastRow", 1, 1, {7, size - 1}};
  for (const Line& l : {toLastColumn, toLastRow})
    for (const bool own : {true, false}) {
      std::vector<Stone> closed = Four(l, own);
      closed.push_back({Step(l, l.five, -5), !own});
      positions.push_back({std::string(own ? "OwnFive" : "BlockFour") + l.name, closed, {l.five},
                           {Step(l, l.five, 1)}});
    }
  return positions;
}

class BlockedCells : public ::testing::TestWithParam<SizeAndColour> {};

TEST_P(BlockedCells, ReadAsTheEdgeBeyondAndBeforeAFour) {
  ExpectAnswers(GetParam().size, GetParam().engine_black, Table());
}

TEST_P(BlockedCells, ReadAsTheEdgeNextToTheAnnouncedEdge) {
  ExpectAnswers(GetParam().size, GetParam().engine_black, NextToTheEdge(GetParam().size));
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlockedCells,
                         ::testing::Values(SizeAndColour{20, true}, SizeAndColour{20, false},
                                           SizeAndColour{15, true}, SizeAndColour{15, false}),
                         CaseName);

// A game's blocked cells go with it: the next game's five on the cell that
// was blocked is seen.
TEST(BlockedCellsLifetime, ANewGameForgetsThem) {
  const XY five{10, 4};
  const std::vector<Stone> blocking = {{{6, 12}, false}, {{7, 12}, false}, {{8, 12}, false},
                                       {{9, 12}, false}, {{5, 12}, true}};
  const std::vector<Stone> winning = {{{6, 4}, true}, {{7, 4}, true}, {{8, 4}, true}, {{9, 4}, true}, {{5, 4}, false}};
  ExpectAnswers(20, true, {{"BlockWithTheCellBlocked", blocking, {{10, 12}}, {five}}, {"OwnFive", winning, {five}}});
}

// Taking back a blocked cell opens the lines through it again.
TEST(BlockedCellsLifetime, TakebackOpensTheLine) {
  const std::vector<Stone> four = {{{6, 4}, true}, {{7, 4}, true}, {{8, 4}, true}, {{9, 4}, true}, {{5, 4}, false}};
  const std::string input = "start 20\r\n" + BoardBlock(four, true, 20, {{10, 4}}) + "takeback " +
                            ProtocolCell({10, 4}) + "\r\nturn " + ProtocolCell({20, 20}) + "\r\nend\r\n";
  const EngineRun run = RunEngine(input);
  const std::vector<std::string> moves = Moves(run.out);
  ASSERT_EQ(moves.size(), 2u) << run.out;
  EXPECT_EQ(moves[1], ProtocolCell({10, 4})) << run.out;
  EXPECT_NE(run.out.find("\r\nOK\r\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
}

// A four at 4..7,4 whose five point 8,4 has a blocked cell two cells beyond
// it, as reported: the block in played order makes the four the opponent's,
// to be blocked at 8,4; listed by field, the four is the engine's, to be
// completed there.
TEST(BlockedCellsReported, TwoCellsBeyondTheFivePoint) {
  const char* played_order = "3,4,2\r\n4,4,1\r\n4,10,2\r\n5,4,1\r\n6,12,2\r\n6,4,1\r\n10,10,2\r\n7,4,1\r\n";
  const char* by_field = "4,4,1\r\n5,4,1\r\n6,4,1\r\n7,4,1\r\n3,4,2\r\n4,10,2\r\n6,12,2\r\n10,10,2\r\n";
  for (const char* stones : {played_order, by_field}) {
    const EngineRun run = RunEngine(std::string("START 20\r\nBOARD\r\n") + stones + "10,4,3\r\nDONE\r\nEND\r\n");
    const std::vector<std::string> moves = Moves(run.out);
    ASSERT_EQ(moves.size(), 1u) << run.out;
    EXPECT_EQ(moves[0], "8,4") << stones;
    EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace tessel::test
