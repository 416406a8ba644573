// Boards smaller than 20 x 20 through the real executable: beyond the
// announced size a line reads as beyond the board's edge, and every answer
// lands inside the announced board. 20 x 20 plays the same shapes against the
// real edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "brain/types.h"
#include "tests/support/engine_pipe.h"

namespace tessel::test {
namespace {

// A stone of the engine (own) or of its opponent, 1-based.
struct Stone {
  XY at;
  bool own;
};

std::string ProtocolCell(XY c) { return std::to_string(c.x - 1) + "," + std::to_string(c.y - 1); }

// The stones as a "board" block. Colours follow the order of the lines, black
// first, so the engine's and the opponent's stones alternate with the colour
// the engine plays; far-away filler stones even out the counts so that the
// engine is to move. Fillers keep three cells from every other stone.
std::string BoardBlock(const std::vector<Stone>& stones, bool engine_black, int size) {
  std::vector<XY> own, theirs;
  for (const Stone& s : stones) (s.own ? own : theirs).push_back(s.at);
  std::vector<XY> used;
  for (const Stone& s : stones) used.push_back(s.at);
  const auto filler = [&] {
    for (int x = 1; x <= size; ++x)
      for (int y = 1; y <= size; ++y) {
        const bool far = std::all_of(used.begin(), used.end(), [&](XY u) {
          return std::max(std::abs(u.x - x), std::abs(u.y - y)) >= 3;
        });
        if (far) {
          used.push_back(XY{x, y});
          return XY{x, y};
        }
      }
    ADD_FAILURE() << "no room for a filler stone";
    return XY{1, 1};
  };
  std::vector<XY>& black = engine_black ? own : theirs;
  std::vector<XY>& white = engine_black ? theirs : own;
  // Black moves when the counts are equal, white when black has one more.
  const std::size_t lead = engine_black ? 0 : 1;
  while (black.size() < white.size() + lead) black.push_back(filler());
  while (black.size() > white.size() + lead) white.push_back(filler());
  const char* own_who = ",1\r\n";
  const char* their_who = ",2\r\n";
  std::string block = "board\r\n";
  for (std::size_t i = 0; i < black.size(); ++i) {
    block += ProtocolCell(black[i]) + (engine_black ? own_who : their_who);
    if (i < white.size()) block += ProtocolCell(white[i]) + (engine_black ? their_who : own_who);
  }
  return block + "done\r\n";
}

// The move lines of a transcript ("x,y"), in order.
std::vector<std::string> Moves(const std::string& out) {
  std::vector<std::string> moves;
  for (const std::string& line : SplitCrLf(out)) {
    int x = 0, y = 0;
    char rest = 0;
    if (std::sscanf(line.c_str(), "%d,%d%c", &x, &y, &rest) == 2) moves.push_back(line);
  }
  return moves;
}

struct Position {
  std::string name;
  std::vector<Stone> stones;
  XY answer;
};

// Plays each position on one engine (a "board" block starts a new game) and
// checks each answer; the engine never needs its free-cell fallback.
void ExpectAnswers(int size, bool engine_black, const std::vector<Position>& positions,
                   const std::string& value_line = "") {
  std::string input = "start " + std::to_string(size) + "\r\n";
  for (const Position& p : positions) input += BoardBlock(p.stones, engine_black, size);
  const EngineRun run = RunEngine(input + "end\r\n");
  ASSERT_FALSE(run.timed_out) << run.out;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> moves = Moves(run.out);
  ASSERT_EQ(moves.size(), positions.size()) << run.out;
  for (std::size_t i = 0; i < positions.size(); ++i)
    EXPECT_EQ(moves[i], ProtocolCell(positions[i].answer)) << positions[i].name;
  if (!value_line.empty()) {
    std::size_t values = 0;
    for (const std::string& line : SplitCrLf(run.out)) values += line.find(value_line) != std::string::npos;
    EXPECT_EQ(values, positions.size()) << run.out;
  }
}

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

struct SizeAndColour {
  int size;
  bool engine_black;
};

void PrintTo(const SizeAndColour& p, std::ostream* os) {
  *os << p.size << " x " << p.size << (p.engine_black ? ", engine black" : ", engine white");
}

std::string CaseName(const ::testing::TestParamInfo<SizeAndColour>& info) {
  return "Size" + std::to_string(info.param.size) + (info.param.engine_black ? "Black" : "White");
}

class SmallBoard : public ::testing::TestWithParam<SizeAndColour> {};

TEST_P(SmallBoard, CompletesAndBlocksFivesOnTheLastRowAndColumn) {
  const int size = GetParam().size;
  std::vector<Position> positions;
  for (const EdgeFour& f : kEdgeFours) {
    const XY win = f.win(size);
    positions.push_back({std::string("OwnFive") + f.name, FourTowards(f, win, true), win});
    positions.push_back({std::string("Block") + f.name, FourTowards(f, win, false), win});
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
                {{"FourToLastColumn", row, XY{s - 1, 4}}, {"FourToLastRow", column, XY{4, s - 1}}},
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
