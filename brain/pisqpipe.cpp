#include "brain/pisqpipe.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "brain/pbrain.h"
#include "brain/types.h"
#include "platform/text_encoding.h"
#include "platform/thread.h"

namespace tessel::pisqpipe {

std::atomic<int32_t> BoardWidth;
std::atomic<int32_t> BoardHeight;
std::atomic<int32_t> TimeoutTurn;
std::atomic<int32_t> TimeoutMatch;
std::atomic<int32_t> TimeLeft;
std::atomic<int32_t> MaxMemory;
std::atomic<int32_t> GameType;
std::atomic<int32_t> RuleBit0;
std::atomic<int32_t> RuleBit1;
std::string InfoFolder;
TurnSettings TurnStart;
std::string InputLine;
std::atomic<int32_t> StopFlag;

namespace {

constexpr std::size_t kMaxRest = 255;

std::atomic<platform::ReplySink*> g_sink{nullptr};

// Read by the worker after StartEvent, written by the reader while it is idle.
std::function<void()>& Turn() {
  static auto* turn = new std::function<void()>();
  return *turn;
}

bool g_worker_started = false;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

// One line, without a line break that would split it in two for the manager.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// The cause in UTF-8.
void ReportTurnFailure(const std::string& cause) noexcept {
  try {
    WriteReplyLineUtf8(OneLine("ERROR the turn failed: " + cause));
  } catch (...) {
  }
}

void RunOneTurn() {
  struct SignalDoneOnExit {
    ~SignalDoneOnExit() { DoneEvent().Set(); }
  } signal_done;
  try {
    if (const auto& turn = Turn())
      turn();
    else
      pbrain::ThinkAndPlay();
  } catch (const AssertionFailure& e) {
    // The engine's own text; any other error's is the runtime's, which may
    // name a table's path, UTF-8 already.
    ReportTurnFailure(platform::Cp1250ToUtf8(e.what()) + " (" + e.module + ", line " + std::to_string(e.line) + ")");
  } catch (const std::exception& e) {
    ReportTurnFailure(e.what());
  } catch (...) {
    ReportTurnFailure("unknown error");
  }
}

void EnsureWorker() {
  if (g_worker_started) return;
  StartEvent();
  platform::StartDetachedThread([] { WorkerLoop(); }, platform::kWorkerStackBytes);
  DoneEvent();
  g_worker_started = true;
}

void HandleInfo(const std::string& rest) {
  static constexpr struct {
    const char* key;
    std::atomic<int32_t>* target;
  } kIntegerKeys[] = {
      {"max_memory", &MaxMemory}, {"timeout_match", &TimeoutMatch}, {"timeout_turn", &TimeoutTurn},
      {"time_left", &TimeLeft},   {"game_type", &GameType},
  };
  std::string value;
  int32_t number = 0;
  for (const auto& k : kIntegerKeys)
    // A value that is not an integer is ignored: "info" has no reply, and an
    // unasked-for ERROR line would pass for the answer to the next command.
    if (MatchCommand(k.key, rest, value) && ParseInteger(value, number)) k.target->store(number);
  if (MatchCommand("rule", rest, value) && ParseInteger(value, number)) {
    RuleBit0 = number & 1;
    RuleBit1 = (number >> 1) & 1;
  }
  if (MatchCommand("folder", rest, value)) InfoFolder = value;
}

// Sizes above the engine's board are refused instead of played half off the
// board, and a side of 0 or below leaves no cell to play; the caller answers
// at once, without waiting for the worker.
bool SupportedSize(int32_t width, int32_t height) {
  return width >= 1 && width <= kMaxBoardSize && height >= 1 && height <= kMaxBoardSize;
}

// "w,h": two integers of any sign at the first comma.
bool ParseSizes(std::string_view text, int32_t& width, int32_t& height) {
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && ParseInteger(text.substr(0, comma), width) &&
         ParseInteger(text.substr(comma + 1), height);
}

// The first waiting command before any size plays on 20 x 20. It answers
// only for itself: a second line would put every later answer out of step.
void EnsureSize() {
  if (BoardWidth == 0) {
    BoardWidth = BoardHeight = kMaxBoardSize;
    pbrain::SetDataFolder();
  }
}

// A new game of that size, once the pattern tables have been found readable:
// a game that would forfeit its first move is refused when it starts. The
// size is stored only once the worker is idle: a running turn plays on the
// board it started with.
void AcceptSize(int32_t width, int32_t height) {
  WaitForWorker();
  if (!pbrain::CheckPatternTables()) return;
  BoardWidth = width;
  BoardHeight = height;
  pbrain::NewGame();
  pbrain::SetDataFolderAndAck();
}

// The block imposes a whole position. It is read to its end first, since the
// colours may depend on every stone in it; then the game is cleared and the
// cells placed. A cell listed twice, or a block that "done" does not end, is
// answered with one ERROR line (the first error) instead of a move; the cells
// the block could place stay.
Flow HandleBoardBlock(platform::LineSource& input) {
  std::vector<pbrain::BlockLine> lines;  // distinct cells only, so 400 at most
  bool listed[kMaxBoardSize][kMaxBoardSize] = {};
  bool refused = false;
  int32_t x = 0, y = 0, who = 0;
  for (;;) {
    if (!input.ReadLine(InputLine)) return Flow::kEnd;
    ParseBoardTriple(std::string_view(InputLine).substr(0, kMaxRest), x, y, who);
    if (who < 1 || who > 3) break;
    if (!listed[x][y]) {
      listed[x][y] = true;
      lines.push_back({x, y, who});
    } else if (!refused) {
      pbrain::ReportTakenCell({x, y, who});
      refused = true;
    }
  }
  if (!refused && !EqualsIgnoringCase(InputLine, "done")) {
    WriteReplyLine("ERROR x,y,who or DONE expected after BOARD");
    refused = true;
  }
  pbrain::SetUpPosition(lines);
  if (!refused) StartThinking();
  return Flow::kContinue;
}

}  // namespace

platform::Event& StartEvent() {
  static auto* event = new platform::Event(platform::Event::ResetMode::kAutomatic, false);
  return *event;
}

platform::Event& DoneEvent() {
  static auto* event = new platform::Event(platform::Event::ResetMode::kManual, true);
  return *event;
}

void WriteReplyLineUtf8(std::string_view text) {
  platform::ReplySink* sink = g_sink.load();
  (sink ? *sink : platform::StdoutReplies()).WriteLine(platform::CutUtf8(text, platform::kMaxReplyLength));
}

// Cut before it is converted: a code page 1250 byte is one character.
void WriteReplyLine(std::string_view text) {
  WriteReplyLineUtf8(platform::Cp1250ToUtf8(text.substr(0, platform::kMaxReplyLength)));
}

void WriteReplyFmt(const char* format, ...) {
  char buf[platform::kMaxReplyLength + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) return;
  WriteReplyLine(std::string_view(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1)));
}

platform::ReplySink* SetReplySink(platform::ReplySink* sink) { return g_sink.exchange(sink); }

bool ParseInteger(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Hexadecimal is a 32-bit pattern; decimal must fit the signed range.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
  uint64_t v = 0;
  bool good = i < text.size();
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], base);
    const uint64_t next = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (d < 0 || next > limit) {
      good = false;
      break;
    }
    v = next;
  }
  uint32_t bits = static_cast<uint32_t>(v);
  if (good && negative) bits = 0u - bits;
  value = static_cast<int32_t>(bits);
  return good;
}

bool ParsePair(std::string_view text, int32_t& a, int32_t& b) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    ParseInteger(text, a);
    return false;
  }
  const bool good_a = ParseInteger(text.substr(0, comma), a);
  const bool good_b = ParseInteger(text.substr(comma + 1, kMaxRest), b);
  return good_a && good_b && a >= 0 && b >= 0;
}

bool ParseBoardCoords(std::string_view text, int32_t& x, int32_t& y) {
  return ParsePair(text, x, y) && x < BoardWidth && y < BoardHeight;
}

void ParseBoardTriple(std::string_view text, int32_t& x, int32_t& y, int32_t& who) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || !ParseInteger(text.substr(0, comma), x) ||
      !ParsePair(text.substr(comma + 1), y, who) || x < 0 || y < 0 || x >= BoardWidth ||
      y >= BoardHeight)
    who = 0;
}

bool MatchCommand(std::string_view word, std::string_view line, std::string& rest) {
  if (line.size() < word.size() || !EqualsIgnoringCase(line.substr(0, word.size()), word)) return false;
  std::size_t i = word.size();
  while (i < line.size() && line[i] == ' ') ++i;
  rest.assign(line.substr(i, kMaxRest));
  return true;
}

void ReplyPlayedMove(int x, int y) {
  if (pbrain::PlaceOwnStone(x, y)) WriteReplyFmt("%d,%d", x, y);
}

void StartThinking() {
  TurnStart = TurnSettings{TimeoutTurn, TimeLeft, InfoFolder};
  StopFlag = 0;
  // Done must be reset before Start is set, or a waiting command could pass
  // while the worker is already running.
  DoneEvent().Reset();
  StartEvent().Set();
}

void WaitForWorker() {
  StopFlag = 1;
  DoneEvent().Wait();
}

void PrepareCommand() {
  WaitForWorker();
  EnsureSize();
}

Flow DispatchCommand(platform::LineSource& input) {
  const std::string_view line = InputLine;
  std::string rest;
  int32_t x = 0, y = 0;
  if (MatchCommand("info", line, rest)) {
    HandleInfo(rest);
  } else if (MatchCommand("start", line, rest)) {
    int32_t size = 0;
    if (!ParseInteger(rest, size))
      WriteReplyLine("ERROR bad START parameters");
    else if (!SupportedSize(size, size))
      WriteReplyLine("ERROR unsupported board size");
    else
      AcceptSize(size, size);
  } else if (MatchCommand("rectstart", line, rest)) {
    // A refused size keeps the previous one: the game goes on as it was.
    if (!ParseSizes(rest, x, y))
      WriteReplyLine("ERROR bad RECTSTART parameters");
    else if (!SupportedSize(x, y))
      WriteReplyLine("ERROR unsupported board size");
    else
      AcceptSize(x, y);
  } else if (MatchCommand("restart", line, rest)) {
    PrepareCommand();
    pbrain::ClearBoardAndAck();
  } else if (MatchCommand("turn", line, rest)) {
    PrepareCommand();
    if (!ParseBoardCoords(rest, x, y)) {
      WriteReplyLine("ERROR bad coordinates");
    } else if (pbrain::PlaceOpponentStone(x, y)) {
      StartThinking();
    }
  } else if (MatchCommand("play", line, rest)) {
    PrepareCommand();
    if (!ParseBoardCoords(rest, x, y))
      WriteReplyLine("ERROR bad coordinates");
    else
      ReplyPlayedMove(x, y);
  } else if (MatchCommand("begin", line, rest)) {
    PrepareCommand();
    StartThinking();
  } else if (MatchCommand("about", line, rest)) {
    WriteReplyFmt("%s", pbrain::AboutText.c_str());
  } else if (MatchCommand("end", line, rest)) {
    return Flow::kEnd;
  } else if (MatchCommand("board", line, rest)) {
    PrepareCommand();
    return HandleBoardBlock(input);
  } else if (MatchCommand("takeback", line, rest)) {
    PrepareCommand();
    if (!ParseBoardCoords(rest, x, y) || pbrain::RemoveStone(x, y) != 0)
      WriteReplyLine("ERROR bad coordinates");
    else
      WriteReplyLine("OK");
  } else {
    WriteReplyLine("UNKNOWN command");
  }
  return Flow::kContinue;
}

int RunProtocolLoop(platform::LineSource& input) {
  EnsureWorker();
  while (input.ReadLine(InputLine))
    if (DispatchCommand(input) == Flow::kEnd) break;
  // "end" and the end of input alike: a running turn finishes and prints first.
  WaitForWorker();
  pbrain::DisposePlayer();
  return 0;
}

void WorkerLoop() {
  for (;;) {
    StartEvent().Wait();
    RunOneTurn();
  }
}

void SetTurn(std::function<void()> turn) { Turn() = std::move(turn); }

void InitProtocol() {
  BoardWidth = 0;
  BoardHeight = 0;
  TimeoutTurn = 30000;
  TimeoutMatch = 1000000000;
  TimeLeft = 1000000000;
  MaxMemory = 0;
  GameType = 1;
  RuleBit0 = 0;
  RuleBit1 = 0;
  InfoFolder.clear();
  TurnStart = TurnSettings{};
  InputLine.clear();
  StopFlag = 0;
}

void DoneProtocol() {
  InputLine.clear();
  InputLine.shrink_to_fit();
}

}  // namespace tessel::pisqpipe
