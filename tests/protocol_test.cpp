// The line protocol as a game manager sees it: the real executable over pipes,
// compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/engine_pipe.h"

namespace tessel::test {
namespace {

const std::string kAbout =
    "name=\"Tessel demo\", author=\"Tessel team\", version=\"2.0 demo\", country=\"Hungary\", www=\"\"";

// Stands for the reply of one started turn in an expected transcript.
const std::string kTurn = "<turn>";

// How many reply lines a started turn writes from the given line on: its
// MESSAGE lines and the move, or one "ERROR " line when it cannot move.
std::size_t TurnReplyLength(const std::vector<std::string>& lines, std::size_t at) {
  if (at >= lines.size()) return 0;
  if (lines[at].rfind("ERROR ", 0) == 0) return 1;
  if (lines[at].rfind("MESSAGE Szint: ", 0) != 0) return 0;
  std::size_t n = 1;
  while (at + n < lines.size() && lines[at + n].rfind("MESSAGE ", 0) == 0) ++n;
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
    {"AcceptedTurnWithHexPlacesThatCell", {"start 20", "turn $A,3", "turn 10,3", "about"},
     {"OK", kTurn, "ERROR opponent's move [11,4]", kAbout}},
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
     {"ERROR unsupported board size", "ERROR bad coordinates", "19,19"}},
    {"RefusedSizeKeepsThePreviousOne",
     {"start 15", "start 21", "start -1", "start 0", "start $0", "play 14,14", "play 15,0"},
     {"OK", "ERROR unsupported board size", "ERROR unsupported board size", "ERROR unsupported board size",
      "ERROR unsupported board size", "14,14", "ERROR bad coordinates"}},
    {"NonIntegerStartIsRefused",
     {"start 15", "start x", "start", "start 16 ", "start 1,2", "start 16x", "play 14,14", "play 15,0"},
     {"OK", "ERROR bad START parameters", "ERROR bad START parameters", "ERROR bad START parameters",
      "ERROR bad START parameters", "ERROR bad START parameters", "14,14", "ERROR bad coordinates"}},
    // A side of 0 leaves no cell to play: refused, and the first waiting
    // command after it sets 20 x 20 without a reply of its own.
    {"StartZeroIsRefused", {"start 0", "play 19,19"}, {"ERROR unsupported board size", "19,19"}},
    {"StartTakesHexadecimal", {"start $10", "play 15,15", "play 16,0"}, {"OK", "15,15", "ERROR bad coordinates"}},
    {"RectStartSetsBothSizes", {"rectstart 10,12", "play 9,11", "play 10,0", "play 0,12"},
     {"OK", "9,11", "ERROR bad coordinates", "ERROR bad coordinates"}},
    {"RectStartWithASideOfZeroIsRefused", {"rectstart 0,10", "rectstart 5,0", "play 19,19"},
     {"ERROR unsupported board size", "ERROR unsupported board size", "19,19"}},
    // Two integers are a size, which may be unsupported; anything else is a
    // malformed parameter.
    {"RefusedRectStartKeepsSizes",
     {"start 15", "rectstart 15,x", "rectstart -5,10", "rectstart -1,5", "rectstart 10", "rectstart 21,10",
      "rectstart 10,21", "rectstart 5 ,5", "rectstart 5,5,5", "play 14,14", "play 15,0"},
     {"OK", "ERROR bad RECTSTART parameters", "ERROR unsupported board size", "ERROR unsupported board size",
      "ERROR bad RECTSTART parameters", "ERROR unsupported board size", "ERROR unsupported board size",
      "ERROR bad RECTSTART parameters", "ERROR bad RECTSTART parameters", "14,14", "ERROR bad coordinates"}},
    {"RefusedRectStartFirstLeavesNoSize", {"rectstart 5,x", "play 19,19"}, {"ERROR bad RECTSTART parameters", "19,19"}},
    {"StartDuringAGameBeginsANewOne", {"start 20", "play 3,3", "start 15", "play 3,3", "rectstart 10,8", "play 3,3"},
     {"OK", "3,3", "OK", "3,3", "OK", "3,3"}},
    {"RefusedSizeKeepsTheGame",
     {"start 15", "play 3,3", "start 21", "rectstart 5,x", "rectstart 5,30", "start 0", "play 3,3"},
     {"OK", "3,3", "ERROR unsupported board size", "ERROR bad RECTSTART parameters", "ERROR unsupported board size",
      "ERROR unsupported board size", "ERROR my move [4,4]"}},
};
INSTANTIATE_TEST_SUITE_P(Sizes, Transcript, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// Before any size the first command that touches the game plays on 20 x 20
// and answers only for itself.
const Case kFirstCommand[] = {
    {"Restart", {"restart"}, {"OK"}},
    {"Begin", {"begin"}, {kTurn}},
    {"RefusedTurn", {"turn 3"}, {"ERROR bad coordinates"}},
    {"Turn", {"turn 19,19"}, {kTurn}},
    {"Play", {"play 19,19"}, {"19,19"}},
    {"Takeback", {"takeback 0,0"}, {"ERROR bad coordinates"}},
    {"Board", {"board", "19,19,2", "done"}, {kTurn}},
    {"AboutNeedsNoGame", {"about", "restart"}, {kAbout, "OK"}},
    {"InfoNeedsNoGame", {"info timeout_turn 5000", "restart"}, {"OK"}},
    {"End", {"end"}, {}},
};
INSTANTIATE_TEST_SUITE_P(FirstCommand, Transcript, ::testing::ValuesIn(kFirstCommand),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused stone is the command's one reply: a turn onto a taken cell starts
// no turn, a play onto one writes no move.
const Case kGame[] = {
    {"TurnOntoATakenCellStartsNoTurn", {"start 20", "turn 0,0", "turn 0,0", "about"},
     {"OK", kTurn, "ERROR opponent's move [1,1]", kAbout}},
    {"TurnOntoABlockedCellStartsNoTurn", {"start 20", "board", "4,4,3", "done", "turn 4,4", "about"},
     {"OK", kTurn, "ERROR opponent's move [5,5]", kAbout}},
    {"PlayOntoATakenCellWritesNoMove", {"start 20", "play 0,0", "play 0,0", "about"},
     {"OK", "0,0", "ERROR my move [1,1]", kAbout}},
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

// A block with an error answers one ERROR line, its first, and no move; the
// cells it could place stay.
const Case kBoard[] = {
    {"BlockPlacesStonesAndBlockedCells", {"start 20", "board", "5,5,1", "6,6,2", "7,7,3", "done", "play 5,5",
                                          "play 6,6", "play 7,7"},
     {"OK", kTurn, "ERROR my move [6,6]", "ERROR my move [7,7]", "ERROR my move [8,8]"}},
    {"DoneIgnoresCase", {"start 20", "board", "1,1,2", "Done"}, {"OK", kTurn}},
    {"DoneWithTrailingBlankIsAnError", {"start 20", "board", "1,1,2", "done ", "play 1,1", "play 2,2"},
     {"OK", "ERROR x,y,who or DONE expected after BOARD", "ERROR my move [2,2]", "2,2"}},
    {"UnknownWhoEndsTheBlock", {"start 20", "board", "3,3,1", "1,2,4", "play 1,2", "play 3,3"},
     {"OK", "ERROR x,y,who or DONE expected after BOARD", "1,2", "ERROR my move [4,4]"}},
    {"StoneOutsideTheSizeEndsTheBlock", {"start 10", "board", "1,1,1", "10,1,1", "play 1,1"},
     {"OK", "ERROR x,y,who or DONE expected after BOARD", "ERROR my move [2,2]"}},
    {"CellListedTwiceAnswersTheFirstErrorOnly",
     {"start 20", "board", "5,5,1", "5,5,2", "5,5,3", "6, 6,1", "7,7,9", "play 6,6", "play 5,5"},
     {"OK", "ERROR opponent's move [6,6]", "ERROR my move [7,7]", "ERROR my move [6,6]"}},
    {"BlockedCellListedTwice", {"start 20", "board", "4,4,3", "4,4,1", "done", "play 4,4"},
     {"OK", "ERROR my move [5,5]", "ERROR my move [5,5]"}},
    {"BlockedCellCanBeTakenBack", {"start 20", "board", "4,4,3", "done", "takeback 4,4", "play 4,4"},
     {"OK", kTurn, "OK", "4,4"}},
    {"BlockClearsTheGameFirst", {"start 20", "play 5,5", "board", "5,5,1", "6,6,3", "done", "play 6,6"},
     {"OK", "5,5", kTurn, "ERROR my move [7,7]"}},
};
INSTANTIATE_TEST_SUITE_P(Board, Transcript, ::testing::ValuesIn(kBoard),
                         [](const auto& info) { return std::string(info.param.name); });

// Stones of a "board" block in any order: field 1 is the engine's, 2 the
// opponent's. The engine's four on row 7 ends in a five at 2,7 or 7,7.
struct BlockStone {
  int x, y;
  bool own;
};

const std::vector<BlockStone> kFour = {{3, 7, true}, {4, 7, true}, {5, 7, true}, {6, 7, true}};
const std::vector<BlockStone> kScattered = {
    {10, 10, false}, {10, 12, false}, {12, 10, false}, {14, 14, false}, {16, 16, false}};

std::string BlockLineOf(const BlockStone& s, int who) {
  return std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(who) + "\r\n";
}

// Played order, black first: the engine is black when the counts are equal.
std::vector<BlockStone> PlayedOrder(bool engine_black) {
  const std::vector<BlockStone> theirs(kScattered.begin(), kScattered.end() - (engine_black ? 1 : 0));
  const std::vector<BlockStone>& first = engine_black ? kFour : theirs;
  const std::vector<BlockStone>& second = engine_black ? theirs : kFour;
  std::vector<BlockStone> stones;
  for (std::size_t i = 0; i < first.size(); ++i) {
    stones.push_back(first[i]);
    if (i < second.size()) stones.push_back(second[i]);
  }
  return stones;
}

// How a client lists the stones.
enum class Listing { kPlayedOrder, kOwnFirst, kOpponentFirst, kByCoordinate, kBlackMarkedOne };

std::string Block(bool engine_black, Listing listing) {
  std::vector<BlockStone> stones = PlayedOrder(engine_black);
  if (listing == Listing::kOwnFirst || listing == Listing::kOpponentFirst)
    std::stable_partition(stones.begin(), stones.end(),
                          [&](const BlockStone& s) { return s.own == (listing == Listing::kOwnFirst); });
  if (listing == Listing::kByCoordinate)
    std::sort(stones.begin(), stones.end(),
              [](const BlockStone& a, const BlockStone& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  // A blocked cell takes no part in the order of the stones.
  std::string block = "board\r\n" + BlockLineOf({0, 19, false}, 3);
  for (std::size_t i = 0; i < stones.size(); ++i) {
    // This client marks the stones of the first player 1, whoever the engine is.
    const bool marked_own = listing == Listing::kBlackMarkedOne ? i % 2 == 0 : stones[i].own;
    block += BlockLineOf(stones[i], marked_own ? 1 : 2);
    if (i == 2) block += BlockLineOf({19, 0, false}, 3);
  }
  return block + "done\r\n";
}

struct OrderCase {
  const char* name;
  bool engine_black;
  Listing listing;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class BoardOrder : public ::testing::TestWithParam<OrderCase> {};

// The block answers as the same stones in played order do, byte for byte.
TEST_P(BoardOrder, AnswersAsPlayedOrder) {
  const OrderCase& c = GetParam();
  const EngineRun played = RunEngine("start 20\r\n" + Block(c.engine_black, Listing::kPlayedOrder));
  const std::vector<std::string> lines = SplitCrLf(played.out);
  ASSERT_EQ(lines.size(), 4u) << played.out;
  EXPECT_TRUE(lines[3] == "2,7" || lines[3] == "7,7") << played.out;
  const EngineRun listed = RunEngine("start 20\r\n" + Block(c.engine_black, c.listing));
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_EQ(listed.out, played.out);
}

const OrderCase kOrders[] = {
    {"BlackOwnFirst", true, Listing::kOwnFirst},
    {"BlackOpponentFirst", true, Listing::kOpponentFirst},
    {"BlackByCoordinate", true, Listing::kByCoordinate},
    {"BlackMarkedOne", true, Listing::kBlackMarkedOne},
    {"WhiteOwnFirst", false, Listing::kOwnFirst},
    {"WhiteOpponentFirst", false, Listing::kOpponentFirst},
    {"WhiteByCoordinate", false, Listing::kByCoordinate},
    {"WhiteWithBlackMarkedOne", false, Listing::kBlackMarkedOne},
};
INSTANTIATE_TEST_SUITE_P(Colours, BoardOrder, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts no game can reach are played as set up: each stone the colour its
// field names, the engine the side to move by the number of stones.
TEST(BoardOrder, ImpossibleCountsArePlayedAsSetUp) {
  const Case cases[] = {
      {"FiveOwnOneOpponent", {"start 20", "board", "3,7,1", "4,7,1", "5,7,1", "6,7,1", "15,15,1", "10,10,2", "done"},
       {"OK", kTurn}},
      {"OneOwnFourOpponent", {"start 20", "board", "2,7,1", "3,7,2", "4,7,2", "5,7,2", "6,7,2", "done"},
       {"OK", kTurn}},
  };
  const std::string answers[] = {"2,7 7,7", "7,7"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const EngineRun run = RunEngine(Input(cases[i].input));
    EXPECT_EQ(run.exit_code, 0) << cases[i].name;
    EXPECT_EQ(run.out, ExpectedBytes(run.out, cases[i].expected)) << cases[i].name;
    const std::vector<std::string> lines = SplitCrLf(run.out);
    ASSERT_FALSE(lines.empty()) << cases[i].name;
    EXPECT_NE(answers[i].find(lines.back()), std::string::npos) << cases[i].name << ": " << run.out;
  }
}

// A board scan can alternate its fields by chance. Such a block is read by
// its fields, as the same stones grouped by field are, except 1, 2, ..., 1,
// which only a client marking black 1 sends (BoardOrder.AnswersAsPlayedOrder).
TEST(BoardOrder, FieldsThatAlternateByChanceKeepTheirColours) {
  struct AlternateCase {
    const char* name;
    const char* start;
    std::vector<BlockStone> stones;  // as listed; fields alternate
    std::vector<std::string> moves;  // the engine's five points
  };
  // Both sides hold a diagonal four; the engine, black to move, has the five.
  const auto diagonal_fours = [](int shift) {
    std::vector<BlockStone> stones;
    for (int i = 0; i < 4; ++i) {
      stones.push_back({2 + i + shift, 3 + i + shift, false});
      stones.push_back({3 + i + shift, 3 + i + shift, true});
    }
    return stones;
  };
  std::vector<BlockStone> white_to_move = {{10, 10, false}};
  for (std::size_t i = 0; i < kFour.size(); ++i) {
    white_to_move.push_back(kFour[i]);
    white_to_move.push_back(kScattered[i + 1]);
  }
  const AlternateCase cases[] = {
      {"OpponentFirst15", "start 15", diagonal_fours(0), {"2,2", "7,7"}},
      {"OpponentFirstShifted20", "start 20", diagonal_fours(9), {"11,11", "16,16"}},
      {"OpponentAheadEngineWhite", "start 20", white_to_move, {"2,7", "7,7"}},
  };
  for (const AlternateCase& c : cases) {
    std::string listed = std::string(c.start) + "\r\nboard\r\n";
    std::string grouped = listed;
    for (const BlockStone& s : c.stones) listed += BlockLineOf(s, s.own ? 1 : 2);
    for (const bool own : {true, false})
      for (const BlockStone& s : c.stones)
        if (s.own == own) grouped += BlockLineOf(s, own ? 1 : 2);
    const EngineRun run = RunEngine(listed + "done\r\n");
    const std::vector<std::string> lines = SplitCrLf(run.out);
    ASSERT_EQ(lines.size(), 4u) << c.name << "\n" << run.out;
    EXPECT_NE(std::find(c.moves.begin(), c.moves.end(), lines[3]), c.moves.end()) << c.name << "\n" << run.out;
    EXPECT_EQ(run.out, RunEngine(grouped + "done\r\n").out) << c.name;
  }
}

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
  ExpectTranscript(Input({"begin"}), {kTurn});
  ExpectTranscript(Input({"start 20", "turn 9,9"}), {"OK", kTurn});
}

TEST(Protocol, EndOfInputInsideABoardBlockEndsTheEngine) {
  ExpectTranscript(Input({"start 20", "board", "5,5,1"}), {"OK"});
}

TEST(Protocol, LinesMayEndWithLineFeedOnlyOrNothing) {
  ExpectTranscript(Input({"about", "start 20", "board", "1,1,1", "DONE"}, "\n"), {kAbout, "OK", kTurn});
  ExpectTranscript("start 20\r\nabout", {"OK", kAbout});
}

// The reader keeps only what a command can read of a line; the answer is the
// one the whole line gets.
TEST(Protocol, VeryLongLinesAnswerAsWhole) {
  const std::string q(1 << 20, 'q'), blanks(1 << 20, ' '), zeros(1 << 20, '0');
  ExpectTranscript(Input({q, "info folder " + q, "start 20", "play 3," + blanks + "4", "play " + zeros + "5,6",
                          "turn" + blanks + "7,8", "board", "9,9,1" + blanks, "board", "done" + blanks,
                          "board", "9,9,1", "done" + q, "about"}),
                   {"UNKNOWN command", "OK", "ERROR bad coordinates", "ERROR bad coordinates", kTurn,
                    "ERROR x,y,who or DONE expected after BOARD", "ERROR x,y,who or DONE expected after BOARD",
                    "ERROR x,y,who or DONE expected after BOARD", kAbout});
}

TEST(Protocol, StartedTurnAnswersAndTheEngineStaysResponsive) {
  EngineProcess engine(TESSEL_EXE);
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
  // The 401st stone is refused; a turn has no stone to answer with either.
  input.insert(input.end(), {"takeback 0,0", "play 0,0", "begin", "turn 5,5"});
  expected.insert(expected.end(), {"OK", "ERROR my move [1,1]", "ERROR no room for another move: 400 stones placed",
                                   "ERROR opponent's move [6,6]"});
  ExpectTranscript(Input(input), expected);
}

TEST(Protocol, ManagerGoneEndsTheEngine) {
  EngineProcess engine(TESSEL_EXE);
  engine.CloseOutput();
  engine.Send("about\r\nabout\r\n");
  // Not killed by SIGPIPE and not left running: a failed write ends it.
  EXPECT_EQ(engine.Wait(), 1);
}

}  // namespace
}  // namespace tessel::test
