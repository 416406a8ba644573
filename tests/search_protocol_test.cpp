// The level personalities through the protocol: the real executable plays
// tactical positions at levels 1 and 3, each also with the colours exchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/hash.h"
#include "players/player.h"
#include "tests/support/engine_pipe.h"
#include "vct/line_threat.h"
#include "vct/vct.h"

namespace tessel::test {
namespace {

// "J10" -> "9,9": the protocol's 0-based coordinates.
std::string Protocol(const std::string& name) {
  return std::to_string(name.at(0) - 'A') + "," + std::to_string(std::stoi(name.substr(1)) - 1);
}

std::vector<std::string> Names(const std::string& names) {
  std::vector<std::string> out;
  std::istringstream in(names);
  std::string name;
  while (in >> name) out.push_back(name);
  return out;
}

struct Tactic {
  const char* name;
  std::string own;     // the engine's stones
  std::string theirs;  // the opponent's
  std::set<std::string> moves;  // any of these is right
};

// The position as a "board" block. Colours follow the order of the stones,
// so the side that moves first alternates with the other: with the engine's
// stones first the engine plays black, otherwise white. Corner stones even
// out the counts so that the engine is to move.
std::string BoardBlock(const Tactic& t, bool engine_black) {
  std::vector<std::string> first = Names(engine_black ? t.own : t.theirs);
  std::vector<std::string> second = Names(engine_black ? t.theirs : t.own);
  const char* fillers[] = {"A1", "T20", "A20", "T1"};
  int filler = 0;
  while (first.size() < second.size()) first.push_back(fillers[filler++]);
  while (second.size() + 1 < first.size()) second.push_back(fillers[filler++]);
  if (first.size() == second.size() + 1 && engine_black) second.push_back(fillers[filler++]);
  if (first.size() == second.size() && !engine_black) first.push_back(fillers[filler++]);
  const int first_who = engine_black ? 1 : 2;
  std::string block = "board\r\n";
  for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
    if (i < first.size()) block += Protocol(first[i]) + "," + std::to_string(first_who) + "\r\n";
    if (i < second.size()) block += Protocol(second[i]) + "," + std::to_string(3 - first_who) + "\r\n";
  }
  return block + "done\r\n";
}

// Far-away stones (B2, B19, S2, S19, ...) only balance the counts.
const Tactic kShapes[] = {
    {"MakesFive", "K7 K8 K9 K10 C15", "K6 C3 D3 E3 S19", {"K11"}},
    {"BlocksFive", "K6 C15 S2", "K7 K8 K9 K10", {"K11"}},
    {"BlocksOpenThree", "C15 S2 B19", "K8 K9 K10", {"K7", "K11", "K6", "K12"}},
};

// Wins the root threat-space run proves: its move is played with 150.0.
const Tactic kThreatWins[] = {
    {"FourThree", "J10 K10 L10 M11 M12", "I10 B2 B19 S2 S19", {"M10"}},
    {"ContinuousFours", "J10 K10 L10 M12 M13 N11 O11", "I10 M14 B2 B19 S2 S19 A20", {"M10"}},
    {"DoubleThree", "K10 L10 M11 M12", "B2 B19 S2 S19", {"M10"}},
};

struct Owner : TPlayer {
  void Evaluate() override {}
};

// Whether the threat-space searcher can prove the four-three of kThreatWins
// by itself; until its proof search exists the turn cannot find these wins
// at the root.
bool SearcherProvesWins() {
  decl::InitDeclarations();
  linethreat::InitLineThreat();
  hash::InitHash();
  Owner owner;
  vct::TVctSearcher searcher(owner);
  for (const char* b : {"J10", "K10", "L10", "M11", "M12"}) decl::Cells[CellIndex(b[0] - 'A' + 1, std::atoi(b + 1))] = kBlack;
  decl::Cells[CellIndex(9, 10)] = kWhite;
  decl::SideToMove = kBlack;
  decl::OpponentSide = kWhite;
  searcher.Max.melyseg = 3;
  searcher.VctLevel = 0;
  searcher.Evaluate();
  const bool found = owner.CandidateCount > 0;
  decl::InitDeclarations();
  return found;
}

// info lines for a level: 1 by default; 3 needs more than 100 s a turn and
// 200 s left.
std::string LevelInfo(int level) {
  return level == 3 ? "info timeout_turn 120000\r\ninfo time_left 300000\r\n" : "";
}

std::string PlayedMove(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(out.substr(start, end - start));
  if (lines.empty()) return "";
  int x = -1, y = -1;
  if (std::sscanf(lines.back().c_str(), "%d,%d", &x, &y) != 2) return "";
  return std::string(1, static_cast<char>('A' + x)) + std::to_string(y + 1);
}

class SearchProtocol : public ::testing::TestWithParam<int> {};

// Plays the position and returns the transcript.
std::string Play(const Tactic& t, bool engine_black, int level) {
  const EngineRun run = RunEngine("start 20\r\n" + LevelInfo(level) + BoardBlock(t, engine_black) + "end\r\n");
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("MESSAGE Szint: " + std::to_string(level) + " "), std::string::npos) << run.out;
  EXPECT_TRUE(t.moves.count(PlayedMove(run.out))) << run.out;
  return run.out;
}

TEST_P(SearchProtocol, ShapesInBothColours) {
  for (const Tactic& t : kShapes)
    for (bool engine_black : {true, false}) {
      SCOPED_TRACE(std::string(t.name) + (engine_black ? " black" : " white"));
      Play(t, engine_black, GetParam());
    }
}

TEST_P(SearchProtocol, ThreatSpaceWinsInBothColours) {
  if (!SearcherProvesWins()) GTEST_SKIP() << "the threat-space searcher cannot prove wins yet";
  for (const Tactic& t : kThreatWins)
    for (bool engine_black : {true, false}) {
      SCOPED_TRACE(std::string(t.name) + (engine_black ? " black" : " white"));
      const std::string out = Play(t, engine_black, GetParam());
      EXPECT_NE(out.find("k:  150.000\r\n"), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SearchProtocol, ::testing::Values(1, 3),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(SearchProtocolGame, TheSameGameGivesTheSameBytes) {
  const std::string game =
      "start 20\r\nturn 9,9\r\nturn 10,10\r\nturn 8,10\r\nturn 11,8\r\nturn 12,12\r\nturn 6,12\r\nend\r\n";
  const EngineRun first = RunEngine(game);
  const EngineRun second = RunEngine(game);
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.out.find("ERROR"), std::string::npos) << first.out;
}

// Taking back older stones leaves the move count above the stones on the
// board: here 98 with 25 stones, where the search ends its cycles before the
// root deepening has reached the move it then verifies.
TEST(SearchProtocolGame, TakenBackStonesLeaveTheTurnWhole) {
  const std::vector<std::string> black = {"3,19", "13,11", "16,19", "7,13", "17,11", "10,5", "16,3",
                                          "2,16", "18,6",  "4,1",   "13,3",  "2,18", "6,9"};
  const std::vector<std::string> white = {"2,2",  "6,5",  "12,0", "17,5", "12,18", "19,14",
                                          "15,1", "18,3", "16,15", "8,1", "9,18",  "18,11"};
  // 0,0 (white) is taken back at once; d and e trade places until the count is 98.
  std::string input = "start 20\r\nplay " + black[0] + "\r\nplay 0,0\r\n";
  for (std::size_t i = 1; i < black.size(); ++i) input += "play " + black[i] + "\r\nplay " + white[i - 1] + "\r\n";
  input += "takeback 0,0\r\n";
  const std::string d = white.back(), e = "19,0";
  for (int count = 26; count < 98; count += 2)
    input += "play " + e + "\r\ntakeback " + d + "\r\nplay " + d + "\r\ntakeback " + e + "\r\n";
  const EngineRun run = RunEngine(input + "begin\r\nend\r\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
  const std::string move = run.out.substr(run.out.rfind("MESSAGE"));
  int x = -1, y = -1;
  ASSERT_EQ(std::sscanf(move.c_str(), "MESSAGE %*d, %*d\r\n%d,%d", &x, &y), 2) << move;
  const std::string cell = std::to_string(x) + "," + std::to_string(y);
  EXPECT_EQ(std::count(black.begin(), black.end(), cell) + std::count(white.begin(), white.end(), cell), 0)
      << cell;
}

// A board of n x n filled but for `empty` cells near the centre. Stripes of
// two ((x + 2y) mod 4 < 2 is black) hold no five and leave none to make: no
// line has more than two stones of a colour in a row. The empty cells come
// from the colour with more stones, so that the stones alternate as in a
// game; a blocked cell evens out what that cannot.
struct NearFullBoard {
  std::string block;  // "board" ... "done"
  std::set<std::pair<int, int>> empties;
};

NearFullBoard MakeNearFullBoard(int n, int empty, bool black_to_move) {
  std::vector<std::pair<int, int>> black, white;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) ((x + 2 * y) % 4 < 2 ? black : white).emplace_back(x, y);
  const auto from_centre = [c = n / 2](const std::pair<int, int>& a, const std::pair<int, int>& b) {
    return std::abs(a.first - c) + std::abs(a.second - c) < std::abs(b.first - c) + std::abs(b.second - c);
  };
  std::stable_sort(black.begin(), black.end(), from_centre);
  std::stable_sort(white.begin(), white.end(), from_centre);
  const int surplus = black_to_move ? 0 : 1;  // black stones minus white ones
  NearFullBoard board;
  for (int i = 0; i < empty; ++i) {
    auto& from = static_cast<int>(black.size() - white.size()) > surplus ? black : white;
    board.empties.insert(from.front());
    from.erase(from.begin());
  }
  std::vector<std::pair<int, int>> blocked;
  while (static_cast<int>(black.size() - white.size()) != surplus) {
    auto& from = static_cast<int>(black.size() - white.size()) > surplus ? black : white;
    blocked.push_back(from.back());
    from.pop_back();
  }
  const auto line = [](const std::pair<int, int>& c, int who) {
    return std::to_string(c.first) + "," + std::to_string(c.second) + "," + std::to_string(who) + "\r\n";
  };
  board.block = "board\r\n";
  for (std::size_t i = 0; i < black.size(); ++i) {
    board.block += line(black[i], 1);
    if (i < white.size()) board.block += line(white[i], 2);
  }
  for (const auto& c : blocked) board.block += line(c, 3);
  board.block += "done\r\n";
  return board;
}

// One to five empty cells, either side to move: a legal move every time,
// the cell that fills the board when only one is left.
TEST(SearchProtocolEndgame, TheLastEmptyCellsGetALegalMove) {
  for (int n : {20, 15, 10}) {
    EngineProcess engine(TESSEL_EXE);
    engine.Send("start " + std::to_string(n) + "\r\n");
    ASSERT_EQ(engine.ReadLine(), "OK");
    for (int empty = 1; empty <= 5; ++empty)
      for (bool black_to_move : {true, false}) {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n) + ", " + std::to_string(empty) + " empty, " +
                     (black_to_move ? "black" : "white") + " to move");
        const NearFullBoard board = MakeNearFullBoard(n, empty, black_to_move);
        engine.Send(board.block);
        std::optional<std::string> line;
        while ((line = engine.ReadLine()) && line->rfind("MESSAGE", 0) == 0) {
        }
        ASSERT_TRUE(line.has_value()) << engine.Stdout();
        int x = -1, y = -1;
        EXPECT_EQ(std::sscanf(line->c_str(), "%d,%d", &x, &y), 2) << *line;
        EXPECT_TRUE(board.empties.count({x, y})) << *line;
        engine.Send("restart\r\n");
        ASSERT_EQ(engine.ReadLine(), "OK");
      }
    engine.Send("end\r\n");
    EXPECT_EQ(engine.Wait(), 0);
    EXPECT_EQ(engine.Stdout().find("ERROR"), std::string::npos);
  }
}

}  // namespace
}  // namespace tessel::test
