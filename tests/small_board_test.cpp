// Boards smaller than 20 x 20 through the real executable: beyond the
// announced size a line reads as beyond the board's edge, and every answer
// lands inside the announced board. 20 x 20 plays the same shapes against the
// real edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brain/types.h"
#include "tests/support/board_block.h"
#include "tests/support/engine_pipe.h"

namespace tessel::test {
namespace {

// A four whose only free end lies on the edge of the announced board.
struct EdgeFour {
  const char* name;
  int dx, dy;       // from the four towards the winning cell
  XY (*win)(int);  // the winning cell on a board of that size
};

const EdgeFour kEdgeFours[] = {
    {"RowToLastColumn", 1, 0, [](int s) { return XY{s, 4}; }},
    {"RisingDiagonalToLastColumn", 1, 1, [](int s) { return XY{s, 7}; }},
    {"FallingDiagonalToLastColumn", 1, -1, [](int s) { return XY{s, 3}; }},
    {"AlongLastColumn", 0, 1, [](int s) { return XY{s, s}; }},
    {"ColumnToLastRow", 0, 1, [](int s) { return XY{4, s}; }},
    {"RisingDiagonalToLastRow", 1, 1, [](int s) { return XY{7, s}; }},
    {"FallingDiagonalToLastRow", -1, 1, [](int s) { return XY{3, s}; }},
    {"AlongLastRow", 1, 0, [](int s) { return XY{s, s}; }},
    {"DiagonalToTheCorner", 1, 1, [](int s) { return XY{s, s}; }},
};

// Four stones before the winning cell, the cell behind them taken by the
// other side, so the edge cell is the only one that completes five.
std::vector<Stone> FourTowards(const EdgeFour& f, XY win, bool own) {
  std::vector<Stone> stones;
  for (int k = 1; k <= 4; ++k) stones.push_back({XY{win.x - k * f.dx, win.y - k * f.dy}, own});
  stones.push_back({XY{win.x - 5 * f.dx, win.y - 5 * f.dy}, !own});
  return stones;
}

class SmallBoard : public ::testing::TestWithParam<SizeAndColour> {};

TEST_P(SmallBoard, CompletesAndBlocksFivesOnTheLastRowAndColumn) {
  const int size = GetParam().size;
  std::vector<Position> positions;
  for (const EdgeFour& f : kEdgeFours) {
    const XY win = f.win(size);
    positions.push_back({std::string("OwnFive") + f.name, FourTowards(f, win, true), {win}});
    positions.push_back({std::string("Block") + f.name, FourTowards(f, win, false), {win}});
  }
  ExpectAnswers(size, GetParam().engine_black, positions);
}

// A four-three whose four completes on the edge: the threat-space search
// proves the win at the root (value 150).
TEST_P(SmallBoard, ThreatSpaceWinCompletesOnTheEdge) {
  const int s = GetParam().size;
  const std::vector<Stone> row = {{{s - 4, 4}, true}, {{s - 3, 4}, true}, {{s - 2, 4}, true},
                                  {{s - 5, 4}, false}, {{s - 1, 5}, true}, {{s - 1, 6}, true}};
  std::vector<Stone> column;
  for (const Stone& st : row) column.push_back({XY{st.at.y, st.at.x}, st.own});
  ExpectAnswers(s, GetParam().engine_black,
                {{"FourToLastColumn", row, {XY{s - 1, 4}}}, {"FourToLastRow", column, {XY{4, s - 1}}}},
                "k:  150.000");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallBoard,
                         ::testing::Values(SizeAndColour{10, true}, SizeAndColour{10, false},
                                           SizeAndColour{15, true}, SizeAndColour{15, false},
                                           SizeAndColour{20, true}, SizeAndColour{20, false}),
                         CaseName);

// The accented letters in UTF-8, as standard output carries them.
const std::string kLevel1Zero = "MESSAGE Szint: 1 \xC3\x89rt\xC3\xA9k:    0.000";

struct Opening {
  const char* name;
  std::string input;
  XY answer;  // 1-based
};

// The centre of an empty board, and the cell next to a single first stone:
// one step up, or one step down from the last row; when that cell is taken,
// the nearest free cell around the stone.
TEST(SmallBoardOpening, FixedAnswersStayOnTheAnnouncedBoard) {
  const Opening cases[] = {
      {"CentreOfFifteen", "start 15\r\nbegin\r\n", {8, 8}},
      {"CentreOfTen", "start 10\r\nbegin\r\n", {6, 6}},
      {"CentreOfARectangle", "rectstart 20,10\r\nbegin\r\n", {11, 6}},
      {"CentreOfOneRow", "rectstart 20,1\r\nbegin\r\n", {11, 1}},
      {"BlockedCentre", "start 10\r\nboard\r\n5,5,3\r\ndone\r\n", {5, 5}},
      {"FirstStoneOnTheLastRow", "start 15\r\nturn 7,14\r\n", {8, 14}},
      {"FirstStoneOnTheLastColumn", "start 15\r\nturn 14,7\r\n", {15, 9}},
      {"FirstStoneInTheCorner", "start 10\r\nturn 9,9\r\n", {10, 9}},
      {"FirstStoneInTheOtherCorner", "start 10\r\nturn 9,0\r\n", {10, 2}},
      {"FirstStoneOnOneRow", "rectstart 20,1\r\nturn 4,0\r\n", {4, 1}},
      {"AnswerCellBlocked", "start 10\r\nboard\r\n4,4,2\r\n4,5,3\r\ndone\r\n", {4, 4}},
  };
  for (const Opening& c : cases) {
    const EngineRun run = RunEngine(c.input + "end\r\n");
    EXPECT_EQ(run.out, CrLfLines({"OK", kLevel1Zero,
                                  "MESSAGE " + std::to_string(c.answer.x) + ", " + std::to_string(c.answer.y),
                                  ProtocolCell(c.answer)}))
        << c.name;
    EXPECT_EQ(run.err, "") << c.name;
  }
}

}  // namespace
}  // namespace tessel::test
