// The line protocol as a game manager sees it: the real executable over pipes,
// compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_pipe.h"

namespace tessel::test {
namespace {

const std::string kAbout =
    "name=\"Tessel demo\", author=\"Tessel team\", version=\"2.0 demo\", country=\"Hungary\", www=\"\"";

// Stands for the reply of one started turn in an expected transcript.
const std::string kTurn = "<turn>";

// How many reply lines a started turn writes from the given line on. For now a
// turn answers one "ERROR " line, because the engine cannot choose a move yet.
// A turn answers two MESSAGE lines and the move; an "ERROR my move" line may
// come between them, and a turn that cannot move answers one "ERROR " line.
std::size_t TurnReplyLength(const std::vector<std::string>& lines, std::size_t at) {
  if (at >= lines.size()) return 0;
  if (lines[at].rfind("ERROR ", 0) == 0) return 1;
  if (lines[at].rfind("MESSAGE Szint: ", 0) != 0) return 0;
  std::size_t n = 1;
  while (at + n < lines.size() &&
         (lines[at + n].rfind("MESSAGE ", 0) == 0 || lines[at + n].rfind("ERROR my move", 0) == 0))
    ++n;
  return at + n < lines.size() ? n + 1 : n;
}

// The expected bytes, with each turn marker replaced by the turn's actual
// lines, so that EXPECT_EQ compares every other byte exactly.
std::string ExpectedBytes(const std::string& actual, const std::vector<std::string>& expected) {
  const std::vector<std::string> got = SplitCrLf(actual);
  std::string bytes;
  std::size_t at = 0;
  for (const std::string& line : expected) {
    const std::size_t n = line == kTurn ? TurnReplyLength(got, at) : 0;
    if (line == kTurn && n == 0) {
      bytes += kTurn + "\r\n";
      ++at;
    } else if (line == kTurn) {
      for (std::size_t i = 0; i < n; ++i) bytes += got[at++] + "\r\n";
    } else {
      bytes += line + "\r\n";
      ++at;
    }
  }
  return bytes;
}

std::string Input(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

// A line that does not wait (about, info, an unknown command) right after a
// started turn may be answered before the turn's lines; the cases put a
// waiting command there to keep the transcript fixed.
struct Case {
  const char* name;
  std::vector<std::string> input;     // sent with CR LF, then the input ends
  std::vector<std::string> expected;  // reply lines; kTurn for a started turn
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void ExpectTranscript(const std::string& input, const std::vector<std::string>& expected) {
  const EngineRun run = RunEngine(input);
  ASSERT_FALSE(run.timed_out) << "engine hung; output so far:\n" << run.out;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, ExpectedBytes(run.out, expected));
}

class Transcript : public ::testing::TestWithParam<Case> {};

TEST_P(Transcript, RepliesExactly) { ExpectTranscript(Input(GetParam().input), GetParam().expected); }

const Case kMatching[] = {
    {"CommandsIgnoreCase", {"About", "START 20", "TURN 3,4", "turn 15,16", "end"}, {kAbout, "OK", kTurn, kTurn}},
    {"LeadingBlankIsUnknownCommand", {" about", "start 20", " turn 3,4"}, {"UNKNOWN command", "OK", "UNKNOWN command"}},
    {"EmptyLineIsUnknownCommand", {"", "about"}, {"UNKNOWN command", kAbout}},
    {"UnknownWordsAreAnsweredAndIgnored", {"hello", "abort", "about"}, {"UNKNOWN command", "UNKNOWN command", kAbout}},
    {"WordNeedsNoBlankAfterIt", {"aboutness", "start 20", "turnx 1,2", "playing 1,2"},
     {kAbout, "OK", "ERROR bad coordinates", "ERROR bad coordinates"}},
    {"TabIsNotABlank", {"start 20", "play\t1,2", "play 1,\t2"}, {"OK", "ERROR bad coordinates", "ERROR bad coordinates"}},
    {"WordsLongerThanTheLineDoNotMatch", {"abou", "en", "about"}, {"UNKNOWN command", "UNKNOWN command", kAbout}},
    {"AnyLineBeginningWithEndEndsTheEngine", {"endgame", "about"}, {}},
    {"InformationIsAnInfoLine", {"information", "about"}, {kAbout}},
};
INSTANTIATE_TEST_SUITE_P(Matching, Transcript, ::testing::ValuesIn(kMatching),
                         [](const auto& info) { return std::string(info.param.name); });

// "play" answers the coordinates it read, which shows how each number parsed.
const Case kNumbers[] = {
    {"BlankAfterCommaIsSkipped", {"start 20", "play 3, 4", "play 5,   6"}, {"OK", "3,4", "5,6"}},
    {"BlankBeforeCommaIsRefused", {"start 20", "play 3 ,4"}, {"OK", "ERROR bad coordinates"}},
    {"TrailingBlankIsRefused", {"start 20", "play 3,4 "}, {"OK", "ERROR bad coordinates"}},
    {"HexadecimalForms", {"start 20", "play $A,3", "play x5,X6", "play 0xf,0XE", "play $0000000B,$c"},
     {"OK", "10,3", "5,6", "15,14", "11,12"}},
    {"SignsAreAccepted", {"start 20", "play +3,-0", "play -1,2", "play 1,-$1"},
     {"OK", "3,0", "ERROR bad coordinates", "ERROR bad coordinates"}},
    {"AllOnesHexIsMinusOne", {"start 20", "play $FFFFFFFF,1"}, {"OK", "ERROR bad coordinates"}},
    {"MalformedNumbers",
     {"start 20", "play 3", "play 3,x", "play ,4", "play 3,", "play $,3", "play 0x,3", "play 1.0,3", "play 3,4,5",
      "play 3a,4", "play +,4", "play 99999999999,1"},
     {"OK", "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates",
      "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates",
      "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates"}},
    {"CoordinatesStayInsideTheSize", {"start 20", "play 19,19", "turn 20,5", "play 5,20"},
     {"OK", "19,19", "ERROR bad coordinates", "ERROR bad coordinates"}},
    {"RefusedTurnStartsNoTurn", {"start 20", "turn 3", "turn 3,x", "turn -1,2", "turn 3 ,4", "about"},
     {"OK", "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates",
      kAbout}},
    {"AcceptedTurnWithHexPlacesThatCell", {"start 20", "turn $A,3", "turn 10,3"},
     {"OK", kTurn, "ERROR opponent's move [11,4]", kTurn}},
    // The parameter text is cut to 255 characters before it is read.
    {"ParameterIsCutTo255Characters", {"start " + std::string(253, '0') + "15junk", "play 14,14", "play 15,0"},
     {"OK", "14,14", "ERROR bad coordinates"}},
};
INSTANTIATE_TEST_SUITE_P(Numbers, Transcript, ::testing::ValuesIn(kNumbers),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kSizes[] = {
    {"SmallerSizeBoundsCoordinates", {"start 15", "turn 16,2", "play 14,14", "play 15,0", "play 0,15"},
     {"OK", "ERROR bad coordinates", "14,14", "ERROR bad coordinates", "ERROR bad coordinates"}},
    {"SizeAboveTwentyIsRefused", {"start 25", "turn 22,2", "play 19,19"},
     {"ERROR unsupported board size", "OK", "ERROR bad coordinates", "19,19"}},
    {"RefusedSizeKeepsThePreviousOne", {"start 15", "start 21", "start -1", "play 14,14", "play 15,0"},
     {"OK", "ERROR unsupported board size", "ERROR unsupported board size", "14,14", "ERROR bad coordinates"}},
    {"NonIntegerStartIsRefused",
     {"start 15", "start x", "start", "start 16 ", "start 1,2", "start 16x", "play 14,14", "play 15,0"},
     {"OK", "ERROR bad START parameters", "ERROR bad START parameters", "ERROR bad START parameters",
      "ERROR bad START parameters", "ERROR bad START parameters", "14,14", "ERROR bad coordinates"}},
    {"StartZeroSetsTwentyAndAnswersTwice", {"start 0", "play 19,19"}, {"OK", "OK", "19,19"}},
    {"StartTakesHexadecimal", {"start $10", "play 15,15", "play 16,0"}, {"OK", "15,15", "ERROR bad coordinates"}},
    {"RectStartSetsBothSizes", {"rectstart 10,12", "play 9,11", "play 10,0", "play 0,12"},
     {"OK", "9,11", "ERROR bad coordinates", "ERROR bad coordinates"}},
    {"RectStartWithZeroWidthAnswersTwice", {"rectstart 0,10", "play 19,19"}, {"OK", "OK", "19,19"}},
    {"RefusedRectStartKeepsSizes",
     {"start 15", "rectstart 15,x", "rectstart -5,10", "rectstart 10", "rectstart 21,10", "rectstart 10,21",
      "play 14,14", "play 15,0"},
     {"OK", "ERROR bad RECTSTART parameters", "ERROR bad RECTSTART parameters", "ERROR bad RECTSTART parameters",
      "ERROR unsupported board size", "ERROR unsupported board size", "14,14", "ERROR bad coordinates"}},
    {"RefusedRectStartFirstLeavesNoSize", {"rectstart 5,x", "play 19,19"},
     {"ERROR bad RECTSTART parameters", "OK", "19,19"}},
    {"StartDuringAGameBeginsANewOne", {"start 20", "play 3,3", "start 15", "play 3,3", "rectstart 10,8", "play 3,3"},
     {"OK", "3,3", "OK", "3,3", "OK", "3,3"}},
    {"RefusedSizeKeepsTheGame", {"start 15", "play 3,3", "start 21", "rectstart 5,x", "rectstart 5,30", "play 3,3"},
     {"OK", "3,3", "ERROR unsupported board size", "ERROR bad RECTSTART parameters", "ERROR unsupported board size",
      "ERROR my move [4,4]", "3,3"}},
};
INSTANTIATE_TEST_SUITE_P(Sizes, Transcript, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kFirstCommand[] = {
    {"Restart", {"restart"}, {"OK", "OK"}},
    {"Begin", {"begin"}, {"OK", kTurn}},
    {"RefusedTurn", {"turn 3"}, {"OK", "ERROR bad coordinates"}},
    {"Play", {"play 0,0"}, {"OK", "0,0"}},
    {"Takeback", {"takeback 0,0"}, {"OK", "ERROR bad coordinates"}},
    {"Board", {"board", "done"}, {"OK", kTurn}},
    {"AboutNeedsNoGame", {"about", "restart"}, {kAbout, "OK", "OK"}},
    {"InfoNeedsNoGame", {"info timeout_turn 5000", "restart"}, {"OK", "OK"}},
    {"End", {"end"}, {}},
};
INSTANTIATE_TEST_SUITE_P(FirstCommand, Transcript, ::testing::ValuesIn(kFirstCommand),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kGame[] = {
    {"OccupiedCellIsReportedAndTheTurnStillStarts", {"start 20", "turn 0,0", "turn 0,0"},
     {"OK", kTurn, "ERROR opponent's move [1,1]", kTurn}},
    {"PlayOnOccupiedCellStillAnswersTheMove", {"start 20", "play 0,0", "play 0,0"},
     {"OK", "0,0", "ERROR my move [1,1]", "0,0"}},
    {"RestartEmptiesTheBoard", {"start 20", "play 0,0", "restart", "play 0,0"}, {"OK", "0,0", "OK", "0,0"}},
    {"InfoIsNeverAnswered",
     {"info timeout_turn 5000", "info time_left 100000", "info max_memory 0", "info timeout_match 3",
      "info game_type 1", "info rule 1", "info folder /tmp/x", "info foo 3", "info", "info timeout_turn x",
      "info timeout_turn 5000 ", "about"},
     {kAbout}},
    {"TakebackOfAStone", {"start 20", "play 19,3", "takeback 19,3", "play 19,3"}, {"OK", "19,3", "OK", "19,3"}},
    {"TakebackOfAnEmptyOrOutsideCell", {"start 10", "play 9,9", "takeback 5,5", "takeback 10,0", "takeback 9,9"},
     {"OK", "9,9", "ERROR bad coordinates", "ERROR bad coordinates", "OK"}},
    {"AboutAnswersOneLine", {"about"}, {kAbout}},
};
INSTANTIATE_TEST_SUITE_P(Game, Transcript, ::testing::ValuesIn(kGame),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kBoard[] = {
    {"BlockPlacesStonesAndBlockedCells", {"start 20", "board", "5,5,1", "6,6,2", "7,7,3", "done", "play 5,5",
                                          "play 6,6", "play 7,7"},
     {"OK", kTurn, "ERROR my move [6,6]", "5,5", "ERROR my move [7,7]", "6,6", "ERROR my move [8,8]", "7,7"}},
    {"DoneIgnoresCase", {"start 20", "board", "1,1,2", "Done"}, {"OK", kTurn}},
    {"DoneWithTrailingBlankIsAnError", {"start 20", "board", "1,1,2", "done "},
     {"OK", "ERROR x,y,who or DONE expected after BOARD", kTurn}},
    {"UnknownWhoEndsTheBlock", {"start 20", "board", "1,2,4", "play 1,2"},
     {"OK", "ERROR x,y,who or DONE expected after BOARD", kTurn, "1,2"}},
    {"StoneOutsideTheSizeEndsTheBlock", {"start 10", "board", "1,1,1", "10,1,1", "play 1,1"},
     {"OK", "ERROR x,y,who or DONE expected after BOARD", kTurn, "ERROR my move [2,2]", "1,1"}},
    {"OccupiedCellsInTheBlockAreReported", {"start 20", "board", "5,5,1", "5,5,2", "5,5,3", "6, 6,1", "done"},
     {"OK", "ERROR opponent's move [6,6]", "ERROR winning move [6,6]", kTurn}},
    {"BlockedCellCanBeTakenBack", {"start 20", "board", "4,4,3", "done", "takeback 4,4", "play 4,4"},
     {"OK", kTurn, "OK", "4,4"}},
    {"BlockClearsTheGameFirst", {"start 20", "play 5,5", "board", "5,5,1", "6,6,3", "done", "play 6,6"},
     {"OK", "5,5", kTurn, "ERROR my move [7,7]", "6,6"}},
};
INSTANTIATE_TEST_SUITE_P(Board, Transcript, ::testing::ValuesIn(kBoard),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Protocol, EndIsSilentAndIgnoresLaterLines) {
  const EngineRun run = RunEngine(Input({"start 20", "END", "about", "restart"}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "OK\r\n");
  EXPECT_EQ(run.err, "");
}

TEST(Protocol, EndOfInputEndsTheEngine) {
  ExpectTranscript(Input({"start 20", "about"}), {"OK", kAbout});
  ExpectTranscript("", {});
}

TEST(Protocol, EndOfInputAfterATurnLetsTheTurnAnswerFirst) {
  ExpectTranscript(Input({"begin"}), {"OK", kTurn});
  ExpectTranscript(Input({"start 20", "turn 9,9"}), {"OK", kTurn});
}

TEST(Protocol, EndOfInputInsideABoardBlockEndsTheEngine) {
  ExpectTranscript(Input({"start 20", "board", "5,5,1"}), {"OK"});
}

TEST(Protocol, LinesMayEndWithLineFeedOnlyOrNothing) {
  ExpectTranscript(Input({"about", "start 20", "board", "1,1,1", "DONE"}, "\n"), {kAbout, "OK", kTurn});
  ExpectTranscript("start 20\r\nabout", {"OK", kAbout});
}

TEST(Protocol, VeryLongLinesAreRead) {
  const std::string long_line(1 << 20, 'q');
  ExpectTranscript(Input({long_line, "info folder " + long_line, "about"}), {"UNKNOWN command", kAbout});
}

TEST(Protocol, StartedTurnAnswersAndTheEngineStaysResponsive) {
  EngineProcess engine;
  engine.Send("start 20\r\nbegin\r\n");
  EXPECT_EQ(engine.ReadLine(), "OK");
  const std::optional<std::string> turn = engine.ReadLine();
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->rfind("MESSAGE Szint: ", 0), 0u) << *turn;
  EXPECT_EQ(engine.ReadLine(), "MESSAGE 11, 11");
  EXPECT_EQ(engine.ReadLine(), "10,10");
  engine.Send("restart\r\nabout\r\n");
  EXPECT_EQ(engine.ReadLine(), "OK");
  EXPECT_EQ(engine.ReadLine(), kAbout);
  engine.Send("end\r\n");
  EXPECT_EQ(engine.Wait(), 0);
}

// Taking back stones other than the latest ones keeps counting the moves; the
// count must stop at the 400 entries of the move list.
TEST(Protocol, MoveCountNeverPassesTheMoveList) {
  std::vector<std::string> input = {"start 20", "play 0,0", "play 1,0"};
  std::vector<std::string> expected = {"OK", "0,0", "1,0"};
  for (int moves = 2; moves < 400; ++moves) {
    const std::string cell = moves % 2 == 0 ? "0,0" : "1,0";  // the older of the two stones
    input.insert(input.end(), {"takeback " + cell, "play " + cell});
    expected.insert(expected.end(), {"OK", cell});
  }
  input.insert(input.end(), {"takeback 0,0", "play 0,0"});
  expected.insert(expected.end(), {"OK", "ERROR my move [1,1]", "0,0"});
  ExpectTranscript(Input(input), expected);
}

TEST(Protocol, ManagerGoneEndsTheEngine) {
  EngineProcess engine;
  engine.CloseOutput();
  engine.Send("about\r\nabout\r\n");
  // Not killed by SIGPIPE and not left running: a failed write ends it.
  EXPECT_EQ(engine.Wait(), 1);
}

}  // namespace
}  // namespace tessel::test
