// Managers keep one engine for many games: through the real executable, a
// game that "start", "rectstart" or a "board" block begins owes nothing to
// the games before it, and what arrives during a turn waits for the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_pipe.h"

namespace tessel::test {
namespace {

struct Game {
  const char* name;
  std::string input;
};

const Game kTwenty = {"Twenty", "start 20\r\nturn 9,9\r\nturn 10,10\r\nturn 8,10\r\n"};
const Game kFifteen = {"Fifteen", "start 15\r\nturn 7,7\r\nturn 14,14\r\nturn 2,12\r\n"};
const Game kRectangle = {"TenByTwelve", "rectstart 10,12\r\nturn 4,5\r\nturn 9,11\r\n"};
const Game kBoardGame = {"Board", "start 20\r\nboard\r\n9,9,2\r\n10,10,1\r\n9,10,2\r\ndone\r\nturn 11,11\r\n"};

// The transcript of a run that ends normally, answers no ERROR line and never
// has to replace a move that left the board.
std::string Output(const std::string& input) {
  EngineRun run = RunEngine(input + "end\r\n");
  EXPECT_FALSE(run.timed_out) << run.out;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  return run.out;
}

struct GamePair {
  Game first, second;
};

void PrintTo(const GamePair& p, std::ostream* os) { *os << p.first.name << " then " << p.second.name; }

class TwoGames : public ::testing::TestWithParam<GamePair> {};

TEST_P(TwoGames, OneProcessAnswersAsTwo) {
  const GamePair& p = GetParam();
  EXPECT_EQ(Output(p.first.input + p.second.input), Output(p.first.input) + Output(p.second.input));
}

INSTANTIATE_TEST_SUITE_P(NewGame, TwoGames,
                         ::testing::Values(GamePair{kTwenty, kTwenty}, GamePair{kTwenty, kFifteen},
                                           GamePair{kFifteen, kTwenty}, GamePair{kBoardGame, kRectangle},
                                           GamePair{kRectangle, kBoardGame}),
                         [](const auto& info) {
                           return std::string(info.param.first.name) + "Then" + info.param.second.name;
                         });

// The block lists cells the game before it had used.
TEST(NewGame, BoardBlockAfterAGameAnswersAsAFreshEngine) {
  const std::string block = "board\r\n9,9,1\r\n10,10,2\r\n11,11,1\r\n8,10,2\r\n9,10,3\r\ndone\r\n";
  const std::string fresh = Output("start 20\r\n" + block);
  ASSERT_EQ(fresh.rfind("OK\r\n", 0), 0u);
  EXPECT_EQ(Output(kTwenty.input + block), Output(kTwenty.input) + fresh.substr(4));
}

// Six stones on the board give level 2 with these limits, unless the turn
// already runs. The positions hold a five for the side to move, so even a
// level-2 turn is quick.
const std::string kPosition = "board\r\n5,5,1\r\n0,0,2\r\n6,5,1\r\n0,2,2\r\n7,5,1\r\n0,4,2\r\n8,5,1\r\n0,6,2\r\ndone\r\n";
const std::string kLevel2 = "info timeout_turn 60000\r\ninfo time_left 150000\r\n";

std::vector<std::string> Levels(const std::string& out) {
  std::vector<std::string> levels;
  for (std::size_t at = 0; (at = out.find("MESSAGE Szint: ", at)) != std::string::npos; at += 15)
    levels.push_back(out.substr(at + 15, out.find(' ', at + 15) - at - 15));
  return levels;
}

TEST(SettingsDuringATurn, InfoCountsFromTheNextTurn) {
  // Written at once: the "info" lines are read while the first turn runs.
  EXPECT_EQ(Levels(Output("start 20\r\n" + kPosition + kLevel2 + kPosition)),
            (std::vector<std::string>{"1", "2"}));
  // The first turn's time, lowered to the 10 s left, is its own.
  EXPECT_EQ(Levels(Output("start 20\r\ninfo time_left 10000\r\n" + kPosition + kLevel2 + kPosition)),
            (std::vector<std::string>{"1", "2"}));
}

struct LimitsCase {
  const char* name;
  std::string input;
  std::vector<std::string> levels;
};

// A turn lowers its turn time to the time left for itself only; a time left of
// 0 is no match limit, one below 0 a clock run out (the fastest answer).
TEST(TimeLimits, LoweringHoldsForItsTurnOnly) {
  const std::string turn_time = "info timeout_turn 60000\r\n";
  const std::string plenty = "info time_left 900000\r\n";
  const LimitsCase cases[] = {
      {"Fresh", turn_time + plenty + "start 20\r\n" + kPosition, {"2"}},
      {"AfterAShortClock", turn_time + "start 20\r\ninfo time_left 300\r\nbegin\r\nstart 20\r\n" + plenty + kPosition,
       {"1", "2"}},
      {"AfterAClockRunOut", turn_time + "start 20\r\ninfo time_left -1\r\n" + kPosition + plenty + kPosition,
       {"1", "2"}},
      {"NoMatchLimit", turn_time + "info time_left 0\r\nstart 20\r\n" + kPosition + kPosition, {"2", "2"}},
  };
  for (const LimitsCase& c : cases) EXPECT_EQ(Levels(Output(c.input)), c.levels) << c.name;
}

TEST(SettingsDuringATurn, SizeAnnouncedDuringATurnWaitsForTheMove) {
  const std::string game = "start 5\r\nplay 0,0\r\nplay 1,1\r\nplay 2,2\r\nplay 0,4\r\nplay 4,0\r\nplay 3,1\r\nbegin\r\n";
  const std::string next = "rectstart 5,1\r\nbegin\r\n";
  EXPECT_EQ(Output(game + next), Output(game) + Output(next));
}

}  // namespace
}  // namespace tessel::test
