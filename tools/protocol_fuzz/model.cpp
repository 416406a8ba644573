/*
 * Predicts, line by line, what a correct engine must answer to manager input. ProtocolModel keeps
 * the board, the move count, the stones in order and the INFO settings. Line takes one complete
 * line and returns the expected replies, together with whether a turn starts, its time limit, or
 * the end of input. After BOARD, lines go to BlockLine until a line that is not a stone, and then
 * SetUp imposes the listed position. When a turn ends, TurnMoved records or rejects the engine's
 * move and TurnFailed judges an error answer. LineSplitter cuts the incoming bytes into those
 * lines.
 */
#include "tools/protocol_fuzz/model.h"

#include <algorithm>
#include <cstdio>

namespace tessel::fuzz {

namespace {

// Command arguments longer than this are judged only on their first 255 characters, the same as
// block lines.
constexpr std::size_t kRestLimit = 255;  // the engine keeps this much of a command's rest
constexpr const char* kNoRoom = "ERROR no room for another move: 400 stones placed";

// Only ASCII A to Z are folded, and the lengths must match, so "Done" equals "DONE" but "DONE "
// does not equal "done".
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char p, char q) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(p) == lower(q);
  });
}

// The command word at the start of the line (any case); rest is what follows
// it and its blanks.
bool Command(std::string_view word, std::string_view line, std::string_view& rest) {
  // This is a prefix match. The word need not be followed by a blank, so "TURN5,5" matches "turn"
  // with rest "5,5".
  if (line.size() < word.size() || !SameLetters(line.substr(0, word.size()), word)) return false;
  std::size_t i = word.size();
  while (i < line.size() && line[i] == ' ') ++i;
  rest = line.substr(i, kRestLimit);
  return true;
}

// Two numbers at the first comma, both good and not negative.
bool Pair(std::string_view text, int32_t& a, int32_t& b) {
  // ParseNumber allows blanks before a number but not after it, so "3, 4" is a pair and "3 ,4" is
  // not.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, comma), a) && ParseNumber(text.substr(comma + 1), b) && a >= 0 &&
         b >= 0;
}

// The colour the count gives the next stone: black first.
Stone Next(int move_count) { return move_count % 2 == 0 ? Stone::kBlack : Stone::kWhite; }

// Coordinates are printed one-based: x = 0, y = 4 gives "ERROR ... [1,5]".
std::string Bracketed(const char* error, int x, int y) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s [%d,%d]", error, x + 1, y + 1);
  return buf;
}

}  // namespace

// Accepts leading blanks, an optional sign, and a hex prefix of '$', 'x' or "0x". Decimal goes up
// to 2147483647, or to 2147483648 after '-'. Hex goes up to 0xFFFFFFFF and wraps into int32, so
// "$FFFFFFFF" gives -1. A lone sign or prefix, any trailing blank and any other character all
// fail.
bool ParseNumber(std::string_view text, int32_t& value) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  const bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  std::string_view digits = text.substr(i);
  bool hex = false;
  if (!digits.empty() && (digits[0] == '$' || digits[0] == 'x' || digits[0] == 'X')) {
    hex = true;
    digits.remove_prefix(1);
  } else if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    hex = true;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return false;
  const uint64_t most = hex ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
  uint64_t v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Checking after every digit keeps v below 2^33, so the multiply never overflows uint64.
    if (v > most) return false;
  }
  const uint32_t bits = static_cast<uint32_t>(negative ? 0 - v : v);
  value = static_cast<int32_t>(bits);
  return true;
}

// Returns only complete lines, except that after closing an unterminated tail is returned once.
// One trailing '\r' is dropped, so "a\r\n" gives "a".
bool LineSplitter::Next(std::string& line) {
  const std::size_t lf = buffer_.find('\n', start_);
  if (lf == std::string::npos && !(closed_ && start_ < buffer_.size())) return false;
  const std::size_t end = lf == std::string::npos ? buffer_.size() : lf;
  line.assign(buffer_, start_, end - start_);
  start_ = lf == std::string::npos ? buffer_.size() : lf + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The bounds are the declared board clipped to kSide, since the cells array only has kSide
// columns.
bool ProtocolModel::Playable(int x, int y) const {
  return x >= 0 && y >= 0 && x < std::min(width_, kSide) && y < std::min(height_, kSide) &&
         cells_[x][y] == Stone::kFree;
}

int ProtocolModel::PlayableCount() const {
  int n = 0;
  for (int x = 0; x < kSide; ++x)
    for (int y = 0; y < kSide; ++y) n += Playable(x, y);
  return n;
}

// With timeout_turn 1000: time_left 300 gives 300, time_left -5 gives 0, and time_left 0 gives
// 1000.
int32_t ProtocolModel::TurnLimit() const {
  // A time left of 0 is no match limit, one below 0 a clock already run out;
  // a turn time of 0 or less asks for the fastest answer.
  return time_left_ != 0 ? std::min(timeout_turn_, std::max(time_left_, 0)) : timeout_turn_;
}

// When no START or RECTSTART has been accepted yet, commands that need a board get a square of
// side kSide, and no reply says so.
void ProtocolModel::Prepare() {
  if (width_ == 0) width_ = height_ = kSide;  // silently
}

void ProtocolModel::Clear() {
  for (auto& column : cells_) column.fill(Stone::kFree);
  move_count_ = 0;
}

// Sizes must be 1 to kSide on both sides, and START passes its one number as both. A refused size
// leaves the board and the game as they were.
void ProtocolModel::Accept(int32_t width, int32_t height, std::vector<std::string>& replies) {
  if (width < 1 || width > kSide || height < 1 || height > kSide) {
    replies.emplace_back("ERROR unsupported board size");
    return;
  }
  width_ = width;
  height_ = height;
  Clear();  // a new game, as "restart"
  replies.emplace_back("OK");
}

// Only the kSide bounds are checked here; callers check the declared size and non-negative
// coordinates. moves_ is one-based: the first stone goes in moves_[1].
bool ProtocolModel::Place(int x, int y, Stone colour, const char* error, std::vector<std::string>& replies) {
  if (x < kSide && y < kSide && cells_[x][y] == Stone::kFree && move_count_ < kMaxStones) {
    cells_[x][y] = colour;
    moves_[++move_count_] = {x, y};
    return true;
  }
  replies.push_back(Bracketed(error, x, y));
  return false;
}

// Both numbers must be non-negative and inside the declared width and height.
bool ProtocolModel::Coords(std::string_view rest, int32_t& x, int32_t& y) const {
  return Pair(rest, x, y) && x < width_ && y < height_;
}

// Each key is a prefix match on the whole rest, so "timeout_turn 5000" sets 5000. A bad number
// leaves the setting as it was, and folder takes the rest verbatim.
void ProtocolModel::Info(std::string_view rest) {
  const struct {
    const char* key;
    int32_t* target;
  } keys[] = {{"timeout_turn", &timeout_turn_}, {"time_left", &time_left_}};
  std::string_view value;
  int32_t n = 0;
  for (const auto& k : keys)
    if (Command(k.key, rest, value) && ParseNumber(value, n)) *k.target = n;
  if (Command("folder", rest, value)) folder_ = value;
}

void ProtocolModel::StartTurn(LineOutcome& out) {
  out.turn = true;
  // A turn writes its diagnostics where the folder named at its start says.
  if (folder_ == kDumpFolder || folder_ == std::string(kDumpFolder) + "/") dumps_allowed_ = true;
  out.limit_ms = TurnLimit();  // for this turn only: the settings stay as sent
}

// A line that reads as x,y,who with who from 1 to 3 and x,y on the board is a stone. A cell listed
// twice keeps its first listing and gives one error for the whole block. Any other line ends the
// block: DONE ends it quietly and anything else gives an error. For example, "3,4,5" ends the
// block with an error. The position is set up either way, but a turn starts only if the block drew
// no error.
LineOutcome ProtocolModel::BlockLine(const std::string& line) {
  LineOutcome out;
  const std::string_view text = std::string_view(line).substr(0, kRestLimit);
  int32_t x = 0, y = 0, who = 0;
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || !ParseNumber(text.substr(0, comma), x) ||
      !Pair(text.substr(comma + 1), y, who) || x < 0 || x >= width_ || y >= height_)
    who = 0;
  if (who >= 1 && who <= 3) {
    const bool again = std::any_of(block_.begin(), block_.end(), [&](const Listed& l) { return l.x == x && l.y == y; });
    if (!again) {
      block_.push_back({x, y, who});
    } else if (!block_refused_) {
      // Indexed by the who of the repeated line, so index 0 is never reached.
      static constexpr const char* kTaken[] = {"", "ERROR my move", "ERROR opponent's move", "ERROR winning move"};
      out.replies.push_back(Bracketed(kTaken[who], x, y));
      block_refused_ = true;
    }
    return out;
  }
  in_block_ = false;
  if (!block_refused_ && !SameLetters(line, "done")) {
    out.replies.emplace_back("ERROR x,y,who or DONE expected after BOARD");
    block_refused_ = true;
  }
  SetUp();
  if (!block_refused_) StartTurn(out);
  return out;
}

// Who-3 cells are blocked first. Other stones that alternate 1,2,...,1 in an odd count are played
// in listed order, with colour by count. Otherwise who 1 is the side to move after the block: 3
// stones listed 2,1,2 give own = white, so the two who-2 stones are black. Black and white are
// then interleaved, and failed placements are dropped into none.
void ProtocolModel::SetUp() {
  Clear();
  std::vector<Listed> stones;
  for (const Listed& l : block_) {
    if (l.who == 3)
      cells_[l.x][l.y] = Stone::kBlocked;
    else
      stones.push_back(l);
  }
  std::vector<std::string> none;
  // Only fields 1, 2, ..., 1 (black marked 1, the engine white) are played
  // order, coloured by the count.
  bool black_marked_one = stones.size() % 2 == 1 && stones.front().who == 1;
  for (std::size_t i = 1; i < stones.size(); ++i)
    black_marked_one = black_marked_one && stones[i].who != stones[i - 1].who;
  if (black_marked_one) {
    for (const Listed& s : stones) Place(s.x, s.y, Next(move_count_), "", none);
    return;
  }
  // Otherwise the field: 1 is the side to move after the block.
  const Stone own = Next(static_cast<int>(stones.size()));
  std::vector<Listed> black, white;
  for (const Listed& s : stones) ((s.who == 1) == (own == Stone::kBlack) ? black : white).push_back(s);
  for (std::size_t i = 0; i < black.size() || i < white.size(); ++i) {
    if (i < black.size()) Place(black[i].x, black[i].y, Stone::kBlack, "", none);
    if (i < white.size()) Place(white[i].x, white[i].y, Stone::kWhite, "", none);
  }
}

// After END every line is ignored. During a block every line goes to BlockLine. Commands are
// matched in this order, by case-insensitive prefix.
LineOutcome ProtocolModel::Line(const std::string& line) {
  if (ended_) return {};
  if (in_block_) return BlockLine(line);
  LineOutcome out;
  std::vector<std::string>& r = out.replies;
  std::string_view rest;
  int32_t x = 0, y = 0;
  if (Command("info", line, rest)) {
    Info(rest);
  } else if (Command("start", line, rest)) {
    // START n asks for an n by n board.
    if (!ParseNumber(rest, x))
      r.emplace_back("ERROR bad START parameters");
    else
      Accept(x, x, r);
  } else if (Command("rectstart", line, rest)) {
    // Two numbers of any sign are a size, supported or not.
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos || !ParseNumber(rest.substr(0, comma), x) ||
        !ParseNumber(rest.substr(comma + 1), y))
      r.emplace_back("ERROR bad RECTSTART parameters");
    else
      Accept(x, y, r);
  } else if (Command("restart", line, rest)) {
    // The size stays as it was, and only the stones and the count are cleared.
    Prepare();
    Clear();
    r.emplace_back("OK");
  } else if (Command("turn", line, rest)) {
    // The opponent's stone takes its colour from the count, and only a stone that is placed starts
    // the engine's turn.
    Prepare();
    if (!Coords(rest, x, y))
      r.emplace_back("ERROR bad coordinates");
    else if (Place(x, y, Next(move_count_), "ERROR opponent's move", r))
      StartTurn(out);
  } else if (Command("play", line, rest)) {
    // The engine's own stone is placed and echoed zero-based as "x,y".
    Prepare();
    if (!Coords(rest, x, y))
      r.emplace_back("ERROR bad coordinates");
    else if (Place(x, y, Next(move_count_), "ERROR my move", r))
      r.push_back(std::to_string(x) + "," + std::to_string(y));
  } else if (Command("begin", line, rest)) {
    Prepare();
    StartTurn(out);
  } else if (Command("about", line, rest)) {
    r.push_back(about_);
  } else if (Command("end", line, rest)) {
    ended_ = out.ends = true;
  } else if (Command("board", line, rest)) {
    Prepare();
    in_block_ = true;  // read whole, then it imposes the position
    block_.clear();
    block_refused_ = false;
  } else if (Command("takeback", line, rest)) {
    // Free cells are refused, so taking back the same cell twice gives an error the second time.
    // Blocked cells can be freed without touching the count.
    Prepare();
    if (!Coords(rest, x, y) || x >= kSide || y >= kSide || cells_[x][y] == Stone::kFree) {
      r.emplace_back("ERROR bad coordinates");
    } else {
      const bool stone = cells_[x][y] != Stone::kBlocked;
      cells_[x][y] = Stone::kFree;
      // Only the latest stone gives its count back.
      if (stone && move_count_ >= 1 && moves_[move_count_] == std::pair{int{x}, int{y}}) --move_count_;
      r.emplace_back("OK");
    }
  } else {
    r.emplace_back("UNKNOWN command");
  }
  return out;
}

// An empty string means the engine's move was legal, and it is recorded with its colour from the
// count. Otherwise the text says why the move fails, checked in order: off the board, on a taken
// cell, then past kMaxStones.
std::string ProtocolModel::TurnMoved(int x, int y) {
  char where[64];
  std::snprintf(where, sizeof where, "%d,%d", x, y);
  if (x < 0 || y < 0 || x >= std::min(width_, kSide) || y >= std::min(height_, kSide))
    return std::string("move ") + where + " is outside the " + std::to_string(width_) + " x " +
           std::to_string(height_) + " board";
  if (cells_[x][y] != Stone::kFree)
    return std::string("move ") + where + " is on " + (cells_[x][y] == Stone::kBlocked ? "a blocked" : "an occupied") +
           " cell";
  if (move_count_ >= kMaxStones) return std::string("move ") + where + " past the limit of " + std::to_string(kMaxStones) + " stones";
  std::vector<std::string> ignored;
  Place(x, y, Next(move_count_), "", ignored);
  return {};
}

// An empty string means the error answer is acceptable. That holds only at kMaxStones with exactly
// the kNoRoom text, or when no playable cell is left.
std::string ProtocolModel::TurnFailed(const std::string& error_line) const {
  // No stone can be listed past the limit: the turn's one answer says so.
  if (move_count_ >= kMaxStones)
    return error_line == kNoRoom ? std::string() : "\"" + error_line + "\" instead of \"" + kNoRoom + "\"";
  const int free = PlayableCount();
  if (free == 0) return {};
  return "\"" + error_line + "\" with " + std::to_string(free) + " playable cells";
}

}  // namespace tessel::fuzz
