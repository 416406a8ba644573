// The protocol loop inside the test process: number forms, command matching,
// the game state behind the replies, and the hand-off to the worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "brain/declarations.h"
#include "brain/pbrain.h"
#include "brain/pisqpipe.h"
#include "platform/files.h"
#include "tests/support/protocol_harness.h"

namespace tessel::test {
namespace {

using pisqpipe::ParseInteger;

struct NumberCase {
  const char* text;
  bool good;
  int32_t value;  // for a bad number: what was read before the bad character
};

// ParseInteger accepts optional leading spaces, then a sign, then decimal digits or hex digits
// after "$", "x", "X", "0x" or "0X"; the whole text must be consumed. Hex wraps into 32 bits, so
// "$80000000" gives INT32_MIN and "$FFFFFFFF" gives -1, and leading zeros do not count toward the
// limit. A ninth significant hex digit fails: "$100000000" stops at 0x10000000 = 268435456. On
// failure the value holds the magnitude read so far, without its sign ("-12a" leaves 12). A tab is
// not a leading blank.
TEST(ProtocolNumbers, OneIntegerForm) {
  const NumberCase cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"   7", true, 7},
      {"+7", true, 7},
      {"-7", true, -7},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 214748364},
      {"-2147483649", false, 214748364},
      {"$7fffffff", true, 2147483647},
      {"$80000000", true, INT32_MIN},
      {"$FFFFFFFF", true, -1},
      {"-$1", true, -1},
      {"$000000010", true, 16},
      {"$100000000", false, 268435456},
      {"x1F", true, 31},
      {"X1f", true, 31},
      {"0x10", true, 16},
      {"0X10", true, 16},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"7 ", false, 7},
      {"-12a", false, 12},
      {"1.5", false, 1},
      {"\t3", false, 0},
      {"- 3", false, 0},
      {"$g", false, 0},
      {"12$", false, 12},
  };
  for (const NumberCase& c : cases) {
    // The value starts away from every expected result, so a case that expects 0 shows that
    // ParseInteger wrote it even on failure.
    int32_t value = 12345;
    EXPECT_EQ(ParseInteger(c.text, value), c.good) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

// ParsePair wants two non-negative numbers joined by a comma, and a space may follow the comma but
// not precede it. ParseBoardCoords also requires the zero-based x below BoardWidth and y below
// BoardHeight, so 14,9 fits a 15 by 10 board but 15,9 and 14,10 do not.
TEST(ProtocolNumbers, PairsAndTriples) {
  // The coordinate and triple parsers check against these globals, so they must be set before
  // parsing.
  pisqpipe::BoardWidth = 15;
  pisqpipe::BoardHeight = 10;
  int32_t a = 0, b = 0, who = 0;
  EXPECT_TRUE(pisqpipe::ParsePair("3, 4", a, b));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  EXPECT_FALSE(pisqpipe::ParsePair("3 ,4", a, b));
  EXPECT_FALSE(pisqpipe::ParsePair("-1,4", a, b));
  EXPECT_FALSE(pisqpipe::ParsePair("34", a, b));
  EXPECT_TRUE(pisqpipe::ParseBoardCoords("14,9", a, b));
  EXPECT_FALSE(pisqpipe::ParseBoardCoords("15,9", a, b));
  EXPECT_FALSE(pisqpipe::ParseBoardCoords("14,10", a, b));
  // ParseBoardTriple reports a rejected line only by leaving who at 0. A bad or out-of-range
  // coordinate, a missing, negative or non-numeric third field, and the "done" line all give 0. A
  // third field of 4 still passes through, so its range is not checked here.
  struct {
    const char* text;
    int32_t who;
  } triples[] = {{"14,9,2", 2},  {"1, 2,3", 3}, {"15,9,1", 0}, {"14,10,1", 0}, {"1,2", 0},
                 {"1,2,-1", 0}, {"1,2,x", 0},  {"x,2,1", 0},  {"done", 0},   {"1,2,4", 4}};
  for (const auto& t : triples) {
    // The return value is not checked; who alone carries the outcome.
    pisqpipe::ParseBoardTriple(t.text, a, b, who);
    EXPECT_EQ(who, t.who) << t.text;
  }
}

// MatchCommand compares case-insensitively from the first character and needs no word boundary, so
// "ending" matches "end" with rest "ing". Spaces after the word are skipped but a tab is kept in
// the rest. A leading space or a shorter line fails.
TEST(ProtocolMatching, PrefixWithoutWordBoundary) {
  struct {
    const char* word;
    const char* line;
    bool match;
    const char* rest;
  } cases[] = {
      {"turn", "turn 3,4", true, "3,4"},   {"turn", "TuRn   3,4", true, "3,4"}, {"turn", "turnx 1,2", true, "x 1,2"},
      {"turn", " turn 3,4", false, ""},    {"turn", "tur", false, ""},          {"turn", "turn", true, ""},
      {"turn", "turn\t3", true, "\t3"},    {"end", "ending", true, "ing"},      {"info", "information", true, "rmation"},
      {"timeout_turn", "TIMEOUT_TURN 5", true, "5"},
  };
  for (const auto& c : cases) {
    // The rest starts as a marker text and is compared only on a match, because a failed match
    // leaves no promised value.
    std::string rest = "unchanged";
    EXPECT_EQ(pisqpipe::MatchCommand(c.word, c.line, rest), c.match) << c.line;
    if (c.match) {
      EXPECT_EQ(rest, c.rest) << c.line;
    }
  }
  std::string rest;
  // The rest is cut to 255 characters: 300 'f' after "folder " leave 255.
  ASSERT_TRUE(pisqpipe::MatchCommand("folder", "folder " + std::string(300, 'f'), rest));
  EXPECT_EQ(rest.size(), 255u);
}

// An integer key is stored only when its whole value parses. "timeout_turn 7 " with a trailing
// space is therefore refused and 5000 stays, and "time_left x" leaves $100 = 256. Rule 6 is binary
// 110, giving bit 0 = 0 and bit 1 = 1. The folder keeps the rest of the line, spaces included. A
// key with no value, an unknown key and a bare "info" change nothing.
TEST(ProtocolInfo, KeysStoreIntegerValuesAndIgnoreTheRest) {
  RunProtocolLines({"info timeout_turn 5000", "info time_left $100", "info max_memory 83886080",
                    "info timeout_match -1", "info game_type 0", "info rule 6", "info folder /tmp/games x",
                    "info timeout_turn 7 ", "info time_left x", "info game_type", "info foo 3", "info"});
  EXPECT_EQ(pisqpipe::TimeoutTurn, 5000);
  EXPECT_EQ(pisqpipe::TimeLeft, 256);
  EXPECT_EQ(pisqpipe::MaxMemory, 83886080);
  EXPECT_EQ(pisqpipe::TimeoutMatch, -1);
  EXPECT_EQ(pisqpipe::GameType, 0);
  EXPECT_EQ(pisqpipe::RuleBit0, 0);
  EXPECT_EQ(pisqpipe::RuleBit1, 1);
  EXPECT_EQ(pisqpipe::InfoFolder, "/tmp/games x");
}

// With no lines, RunProtocolLines shows the state the reset leaves: no board size yet and these
// timeouts, game type and level.
TEST(ProtocolInfo, DefaultsBeforeAnyInfo) {
  RunProtocolLines({});
  EXPECT_EQ(pisqpipe::BoardWidth, 0);
  EXPECT_EQ(pisqpipe::TimeoutTurn, 30000);
  EXPECT_EQ(pisqpipe::TimeoutMatch, 1000000000);
  EXPECT_EQ(pisqpipe::TimeLeft, 1000000000);
  EXPECT_EQ(pisqpipe::GameType, 1);
  EXPECT_EQ(pbrain::CurrentLevel, -1);
}

// Cells is indexed from 1 to kCellCount, so index 0 is never counted.
int CountCells(int32_t state) {
  int n = 0;
  for (int m = 1; m <= kCellCount; ++m) n += decl::Cells[m] == state;
  return n;
}

// Walks the full kBoardSize square in 1-based coordinates. A cell must be blocked exactly when it
// lies right of width or below height, so a stray block inside or a free cell outside both fail.
bool BlockedExactlyOutside(int width, int height) {
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y)
      if ((decl::Board(x, y) == kBlocked) != (x > width || y > height)) return false;
  return true;
}

// "start n" blocks outside an n by n square, and "rectstart w,h" uses width 10 and height 12
// independently.
TEST(BoardSize, CellsBeyondASmallerSizeAreBlocked) {
  RunProtocolLines({"start 15"});
  EXPECT_TRUE(BlockedExactlyOutside(15, 15));
  EXPECT_EQ(decl::MoveCount, 0);
  RunProtocolLines({"rectstart 10,12"});
  EXPECT_TRUE(BlockedExactlyOutside(10, 12));
}

// The board block adds a stone and "restart" clears the game. The ring of blocked cells must be
// rebuilt by the clear, not lost with the stones.
TEST(BoardSize, BlockedAgainWhenTheBoardIsCleared) {
  RunProtocolLines({"start 10", "play 9,9", "board", "0,0,3", "done", "restart"});
  EXPECT_TRUE(BlockedExactlyOutside(10, 10));
  EXPECT_EQ(CountCells(kBlack), 0);
}

// A second accepted size starts over, dropping both played stones and the counters.
TEST(BoardSize, AcceptedSizeBeginsANewGame) {
  RunProtocolLines({"start 10", "play 2,2", "play 3,3", "start 12"});
  EXPECT_EQ(CountCells(kBlack) + CountCells(kWhite), 0);
  EXPECT_EQ(decl::MoveCount, 0);
  EXPECT_EQ(decl::StonesOnBoard, 0);
  EXPECT_TRUE(BlockedExactlyOutside(12, 12));
  // Lines end at the announced edge.
  EXPECT_EQ(decl::LineRecords[CellIndex(12, 5)][1].c[7], CellIndex(12, 5));
  EXPECT_EQ(decl::LineRecords[CellIndex(12, 5)][1].c[8], 0);
  // After "start 20" no cell is blocked, and slot 8 of the record again holds its neighbour
  // (13,5).
  RunProtocolLines({"start 10", "start 20"});  // back to the whole board
  EXPECT_EQ(CountCells(kBlocked), 0);
  EXPECT_EQ(decl::LineRecords[CellIndex(12, 5)][1].c[8], CellIndex(13, 5));
}

// A size that parses but is too large or negative gets "unsupported board size", and one that does
// not parse gets the command's "bad parameters" error. Neither touches the board: it stays 15 by
// 15 with the stone "play 1,1" put on 1-based (2,2).
TEST(BoardSize, RefusedSizesChangeNothing) {
  const auto replies = RunProtocolLines({"start 15", "play 1,1", "start 25", "start x", "rectstart 15,x",
                                         "rectstart 21,3", "start -3"});
  EXPECT_EQ(replies, (std::vector<std::string>{"OK", "1,1", "ERROR unsupported board size",
                                               "ERROR bad START parameters", "ERROR bad RECTSTART parameters",
                                               "ERROR unsupported board size", "ERROR unsupported board size"}));
  EXPECT_EQ(pisqpipe::BoardWidth, 15);
  EXPECT_EQ(pisqpipe::BoardHeight, 15);
  EXPECT_TRUE(BlockedExactlyOutside(15, 15));
  EXPECT_EQ(decl::Board(2, 2), kBlack);
  EXPECT_EQ(decl::MoveCount, 1);
}

// One board block: the lines sent between "board" and "done", the colours expected on 1-based
// cells, and the move list it must leave.
struct BlockCase {
  const char* name;
  std::vector<std::string> lines;  // between "board" and "done"
  std::vector<XY> black, white;    // 1-based
  std::vector<XY> moves;           // the move list the block leaves
};

// Each stone is its field's colour, the engine's own the side to move, and the
// move list takes the colours in turn, surplus stones last; fields 1, 2, ...,
// 1 alone are played order, coloured by the count whatever they say.
TEST(Callbacks, BoardBlockColoursAndMoveList) {
  // The board lines use zero-based coordinates, so "5,5,1" lands on 1-based (6,6).
  const BlockCase cases[] = {
      {"PlayedOrder", {"5,5,1", "6,6,2", "7,7,3", "8,8,1"}, {{6, 6}, {9, 9}}, {{7, 7}}, {{6, 6}, {7, 7}, {9, 9}}},
      {"PlayedOrderBlackMarkedOne", {"5,5,1", "6,6,2", "7,7,1"}, {{6, 6}, {8, 8}}, {{7, 7}},
       {{6, 6}, {7, 7}, {8, 8}}},
      {"AlternatingOpponentFirst", {"5,5,2", "6,6,1", "7,7,2", "8,8,1"}, {{7, 7}, {9, 9}}, {{6, 6}, {8, 8}},
       {{7, 7}, {6, 6}, {9, 9}, {8, 8}}},
      {"AlternatingOpponentAhead", {"5,5,2", "6,6,1", "7,7,2"}, {{6, 6}, {8, 8}}, {{7, 7}},
       {{6, 6}, {7, 7}, {8, 8}}},
      {"OwnFirstEngineBlack", {"5,5,1", "6,6,1", "7,7,2", "8,8,2"}, {{6, 6}, {7, 7}}, {{8, 8}, {9, 9}},
       {{6, 6}, {8, 8}, {7, 7}, {9, 9}}},
      {"OpponentFirstEngineWhite", {"5,5,2", "6,6,2", "7,7,1"}, {{6, 6}, {7, 7}}, {{8, 8}},
       {{6, 6}, {8, 8}, {7, 7}}},
      {"OnlyOwnStones", {"5,5,1", "6,6,1", "7,7,1"}, {}, {{6, 6}, {7, 7}, {8, 8}}, {{6, 6}, {7, 7}, {8, 8}}},
      {"SurplusLast", {"1,1,2", "2,2,2", "3,3,2", "4,4,1"}, {{5, 5}}, {{2, 2}, {3, 3}, {4, 4}},
       {{5, 5}, {2, 2}, {3, 3}, {4, 4}}},
  };
  for (const BlockCase& c : cases) {
    // Each case begins with "start 20", so stones from the previous case are gone.
    std::vector<std::string> input = {"start 20", "board"};
    input.insert(input.end(), c.lines.begin(), c.lines.end());
    input.push_back("done");
    RunProtocolLines(input);
    for (XY b : c.black) EXPECT_EQ(decl::Board(b.x, b.y), kBlack) << c.name << " " << b.x << "," << b.y;
    for (XY w : c.white) EXPECT_EQ(decl::Board(w.x, w.y), kWhite) << c.name << " " << w.x << "," << w.y;
    const int n = static_cast<int>(c.moves.size());
    // MoveList is 1-based, and only the first n entries come from the block.
    for (int i = 1; i <= n; ++i) EXPECT_EQ(decl::MoveList[i], c.moves[i - 1]) << c.name << " move " << i;
    // The block ends with the engine's turn, of the colour the count gives.
    ASSERT_EQ(decl::MoveCount, n + 1) << c.name;
    // With n moves in the block, the engine's stone is number n + 1 and takes the count's colour.
    // For example, PlayedOrder has n = 3, so it is white.
    EXPECT_EQ(decl::Board(decl::MoveList[n + 1].x, decl::MoveList[n + 1].y), n % 2 == 0 ? kBlack : kWhite) << c.name;
  }
}

// "play 0,0" lands on (1,1), so the three plays fill (1,1), (2,2) and (3,3). Taking back the
// newest stone, (3,3), lowers the count. The following play is again the third stone, black, and
// the list ends at (4,4).
TEST(Callbacks, TakebackOfTheLatestStoneUndoesItsCount) {
  RunProtocolLines({"start 20", "play 0,0", "play 1,1", "play 2,2", "takeback 2,2", "play 3,3"});
  EXPECT_EQ(decl::Board(3, 3), kEmpty);
  EXPECT_EQ(decl::Board(4, 4), kBlack);  // the third stone again, so black
  EXPECT_EQ(decl::MoveCount, 3);
  EXPECT_EQ(decl::StonesOnBoard, 3);
  EXPECT_EQ(decl::MoveList[3], (XY{4, 4}));
}

// Taking back the first stone empties (1,1) but keeps the count at 3. The next play is the fourth
// stone, white, and MoveCount reaches 4.
TEST(Callbacks, TakebackOfAnOlderStoneOnlyClearsItsCell) {
  RunProtocolLines({"start 20", "play 0,0", "play 1,1", "play 2,2", "takeback 0,0", "play 3,3"});
  EXPECT_EQ(decl::Board(1, 1), kEmpty);
  EXPECT_EQ(decl::Board(4, 4), kWhite);
  EXPECT_EQ(decl::MoveCount, 4);
}

// "restart" sets the count to 0 without clearing MoveList. "play 5,5" overwrites entry 1 with
// (6,6), while entry 2 still holds (2,2) from the earlier game.
TEST(Callbacks, RestartKeepsOldMoveListEntries) {
  RunProtocolLines({"start 20", "play 0,0", "play 1,1", "restart", "play 5,5"});
  EXPECT_EQ(decl::MoveCount, 1);
  EXPECT_EQ(decl::MoveList[1], (XY{6, 6}));
  EXPECT_EQ(decl::MoveList[2], (XY{2, 2}));
  EXPECT_EQ(decl::Board(6, 6), kBlack);
}

TEST(Callbacks, FirstGameCommandSetsTheDataFolder) {
  CapturingSink sink;
  ResetProtocolState(sink);
  // Set after the reset, so that only the game command can bring it back.
  decl::DataFolder = "elsewhere/";
  QueueLineSource source({"restart"});
  pisqpipe::RunProtocolLoop(source);
  // The sink is detached before it goes out of scope, so no later reply reaches it.
  pisqpipe::SetReplySink(nullptr);
  EXPECT_EQ(decl::DataFolder, platform::ExecutableFolder() + "TesselData/");
}

// The engine's texts leave as UTF-8, the system's as they are; both are cut
// to 255 characters, the engine's before they are converted.
TEST(Replies, EngineTextConvertedSystemTextAsItIs) {
  // 254 characters put the 255 cut on the special letters. Engine text is cut to 255 bytes in code
  // page 1250 and then converted, so one letter survives as two UTF-8 bytes and the line is 256
  // bytes long. UTF-8 text is cut to 255 characters, so the first whole two-byte letter stays.
  const std::string c254(254, 'c');
  const struct {
    void (*write)(std::string_view);
    std::string text, line;
  } cases[] = {
      {pisqpipe::WriteReplyLine, "MESSAGE Szint: 1 \xC9rt\xE9k:    0.000", "MESSAGE Szint: 1 \xC3\x89rt\xC3\xA9k:    0.000"},
      {pisqpipe::WriteReplyLine, std::string(300, 'b'), std::string(255, 'b')},
      {pisqpipe::WriteReplyLine, c254 + "\xC9\xE9", c254 + "\xC3\x89"},
      {pisqpipe::WriteReplyLineUtf8, "in /\xC3\xA9kezet-\xC5\x91/", "in /\xC3\xA9kezet-\xC5\x91/"},
      {pisqpipe::WriteReplyLineUtf8, c254 + "\xC3\xA9\xC5\x91", c254 + "\xC3\xA9"},
  };
  CapturingSink sink;
  // No protocol loop runs here, so the sink is installed directly without a reset.
  pisqpipe::SetReplySink(&sink);
  for (const auto& c : cases) c.write(c.text);
  pisqpipe::SetReplySink(nullptr);
  const std::vector<std::string> lines = sink.Lines();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].line) << i;
}

// Whatever escapes the turn becomes one ERROR line, with the newline in the text replaced by a
// space. Both "begin" and "turn" fail this way, yet "restart" and "about" are still answered and
// the loop returns 0. The second loop runs without a reset, so the same sink collects its lines.
// The assertion's code page 1250 text is converted, and its unit and line number are appended.
TEST(Worker, ErrorEscapingTheTurnBecomesOneErrorLine) {
  CapturingSink sink;
  ResetProtocolState(sink);
  // The runtime's text may name a path: UTF-8, passed on as it is.
  pisqpipe::SetTurn([] { throw std::runtime_error("cannot read \xC3\xA9kezet/M1Ertek.dat\nline 3"); });
  QueueLineSource source({"start 20", "begin", "turn 1,1", "restart", "about"});
  EXPECT_EQ(pisqpipe::RunProtocolLoop(source), 0);
  // An assertion's text is the engine's own, code page 1250.
  pisqpipe::SetTurn([] { throw AssertionFailure("Assertion failure \xE9", "Util", 143); });
  QueueLineSource second({"begin", "restart"});
  pisqpipe::RunProtocolLoop(second);
  pisqpipe::SetReplySink(nullptr);
  // An empty function puts back the engine's own turn for later tests.
  pisqpipe::SetTurn({});
  EXPECT_EQ(sink.Lines(), (std::vector<std::string>{
                              "OK",
                              "ERROR the turn failed: cannot read \xC3\xA9kezet/M1Ertek.dat line 3",
                              "ERROR the turn failed: cannot read \xC3\xA9kezet/M1Ertek.dat line 3",
                              "OK",
                              pbrain::AboutText,
                              "ERROR the turn failed: Assertion failure \xC3\xA9 (Util, line 143)",
                              "OK",
                          }));
  // The done event is set after a failed turn, so later game commands do not wait forever.
  EXPECT_TRUE(pisqpipe::DoneEvent().IsSignalled());
}

TEST(Worker, TheEngineTurnAnswersTwoMessagesAndTheMove) {
  // With a fresh state the engine's own turn answers "begin" with two MESSAGE lines and then the
  // move. The second message shows each coordinate one higher than the move line.
  const auto replies = RunProtocolLines({"begin"});
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].rfind("MESSAGE Szint: 1 ", 0), 0u);
  EXPECT_EQ(replies[1], "MESSAGE 11, 11");
  EXPECT_EQ(replies[2], "10,10");
}

// While the worker thinks, lines that do not touch the game are answered at
// once; the first one that does waits for the move.
TEST(Worker, CommandsWaitForARunningTurn) {
  CapturingSink sink;
  ResetProtocolState(sink);
  std::promise<void> started, release;
  std::shared_future<void> release_turn = release.get_future().share();
  std::atomic<int> turns{0};
  // Only the first call signals started. Every call blocks on the shared release, then replies
  // "7,7".
  pisqpipe::SetTurn([&] {
    if (turns++ == 0) started.set_value();
    release_turn.wait();
    pisqpipe::ReplyPlayedMove(7, 7);
  });
  QueueLineSource source;
  // The loop blocks on an empty source, so it runs on its own thread and lines are pushed one by
  // one.
  std::thread reader([&] { pisqpipe::RunProtocolLoop(source); });
  source.Push("start 20");
  source.Push("begin");
  // Once the worker is inside its turn, every line below arrives while it thinks.
  started.get_future().wait();
  source.Push("about");
  source.Push("xyzzy");
  source.Push("rectstart 1,x");
  source.Push("info timeout_turn 5000");
  source.Push("restart");
  source.Push("about");
  // The stop flag goes up when "restart" begins to wait; every line before it
  // has been handled by then.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The flag is polled for up to 60 seconds, so a hang fails the test instead of blocking it.
  while (pisqpipe::StopFlag == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(pisqpipe::StopFlag, 1);
  // The pause gives the reader time to wrongly answer "restart" or the last "about", which the
  // next check would catch.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"OK", pbrain::AboutText, "UNKNOWN command",
                                                    "ERROR bad RECTSTART parameters"}));
  EXPECT_EQ(pisqpipe::TimeoutTurn, 5000);
  // Releasing the turn lets the move go out first, and only then are "restart" and the held
  // "about" answered.
  release.set_value();
  source.Close();
  reader.join();
  pisqpipe::SetReplySink(nullptr);
  pisqpipe::SetTurn({});
  EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"OK", pbrain::AboutText, "UNKNOWN command",
                                                    "ERROR bad RECTSTART parameters", "7,7", "OK",
                                                    pbrain::AboutText}));
  EXPECT_EQ(decl::MoveCount, 0);  // the restart came after the move
}

// The turn reads the settings the reader copied when it handed the turn over;
// an "info" read meanwhile counts from the next turn.
TEST(Worker, TurnReadsTheSettingsOfItsStart) {
  CapturingSink sink;
  ResetProtocolState(sink);
  std::promise<void> started, release;
  std::shared_future<void> release_turn = release.get_future().share();
  std::vector<pisqpipe::TurnSettings> seen;
  // seen is written only on the worker's thread and read after reader.join(), when the turn is
  // over.
  pisqpipe::SetTurn([&] {
    seen.push_back(pisqpipe::TurnStart);
    if (seen.size() == 1) {
      started.set_value();
      release_turn.wait();
    }
  });
  QueueLineSource source;
  std::thread reader([&] { pisqpipe::RunProtocolLoop(source); });
  source.Push("start 20");
  source.Push("info folder /first");
  source.Push("begin");
  started.get_future().wait();
  source.Push("info timeout_turn 5000");
  source.Push("info folder /second");
  source.Push("info time_left 7000");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waiting until TimeLeft reads 7000 shows that all three info lines were handled during the
  // first turn.
  while (pisqpipe::TimeLeft != 7000 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  release.set_value();
  // This "begin" waits for the first turn if it still runs, and then starts a turn from the
  // settings read meanwhile.
  source.Push("begin");
  source.Close();
  reader.join();
  pisqpipe::SetReplySink(nullptr);
  pisqpipe::SetTurn({});
  ASSERT_EQ(seen.size(), 2u);
  // The first turn keeps the defaults and "/first", though the globals changed while it ran.
  EXPECT_EQ(seen[0].TimeoutTurn, 30000);
  EXPECT_EQ(seen[0].TimeLeft, 1000000000);
  EXPECT_EQ(seen[0].Folder, "/first");
  EXPECT_EQ(seen[1].TimeoutTurn, 5000);
  EXPECT_EQ(seen[1].TimeLeft, 7000);
  EXPECT_EQ(seen[1].Folder, "/second");
}

TEST(Worker, EndWaitsForTheRunningTurn) {
  CapturingSink sink;
  ResetProtocolState(sink);
  std::atomic<bool> finished{false};
  // The turn writes its reply only after 50 ms, so "end" must wait for it.
  pisqpipe::SetTurn([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pisqpipe::WriteReplyLine("9,9");
    finished = true;
  });
  QueueLineSource source({"start 20", "begin", "end"});
  pisqpipe::RunProtocolLoop(source);
  // The loop returned after "end", so finished shows that the turn ran to its end first. "end"
  // adds no reply of its own.
  EXPECT_TRUE(finished);
  pisqpipe::SetReplySink(nullptr);
  pisqpipe::SetTurn({});
  EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"OK", "9,9"}));
}

}  // namespace
}  // namespace tessel::test
