// What the engine must answer to each line a manager writes, and the board it
// must then hold: the fuzzer's oracle. It reads the protocol on its own rather
// than through the engine's code, so that a fault in the engine's parser shows
// as a difference instead of being copied into the expectation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessel::fuzz {

constexpr int kSide = 20;       // the engine's board
constexpr int kMaxStones = 400;  // stones the engine counts before it refuses more

enum class Stone : uint8_t { kFree = 0, kBlack = 1, kWhite = 2, kBlocked = 3 };

// The folder, inside the engine's working folder, that cases name with
// "info folder": the only place the engine may write files, and only after a
// turn that started with it named. Its diagnostic files and their cap:
constexpr const char* kDumpFolder = "dumps";
constexpr const char* kDumpFiles[] = {"vct_error.txt", "hiba.txt", "hiba.brd", "hiba.gam"};
constexpr std::size_t kDumpFileCap = std::size_t{1} << 20;

// The manager's number: blanks, a sign, decimal or hexadecimal ("$", "x", "X",
// "0x", "0X"; a 32-bit pattern), and nothing after it.
bool ParseNumber(std::string_view text, int32_t& value);

// The engine's lines: split at LF, one CR before it dropped; at the end of
// input an unfinished line still counts.
class LineSplitter {
 public:
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  void Close() { closed_ = true; }
  bool Next(std::string& line);
  // Bytes fed but not yet a line.
  bool Pending() const { return start_ < buffer_.size(); }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
  bool closed_ = false;
};

// What one input line makes the engine do.
struct LineOutcome {
  std::vector<std::string> replies;  // the reader's lines, before the turn if there is one
  bool turn = false;                 // a turn starts after the replies
  int32_t limit_ms = 0;              // its time limit; <= 0 asks for the fastest answer
  bool ends = false;                 // the engine leaves ("end")
};

class ProtocolModel {
 public:
  explicit ProtocolModel(std::string about) : about_(std::move(about)) {}

  LineOutcome Line(const std::string& line);
  // End of input: nothing more is read.
  void Close() { ended_ = true; }

  // The turn's answer. Empty when it is sound, else what is wrong with it.
  std::string TurnMoved(int x, int y);
  std::string TurnFailed(const std::string& error_line) const;

  bool InBoardBlock() const { return in_block_; }
  bool Ended() const { return ended_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int MoveCount() const { return move_count_; }
  // The i-th stone placed (1-based, i <= MoveCount), 0-based coordinates.
  std::pair<int, int> Move(int i) const { return moves_[i]; }
  Stone At(int x, int y) const { return cells_[x][y]; }
  // A cell the engine may play: inside the announced size and free.
  bool Playable(int x, int y) const;
  int PlayableCount() const;
  int32_t TimeoutTurn() const { return timeout_turn_; }
  int32_t TimeLeft() const { return time_left_; }
  // The limit the next turn would get.
  int32_t TurnLimit() const;
  const std::string& About() const { return about_; }
  // Some turn has started with kDumpFolder named.
  bool DumpsAllowed() const { return dumps_allowed_; }

 private:
  struct Listed {
    int x, y, who;
  };

  void Prepare();
  void Clear();
  void Accept(int32_t width, int32_t height, std::vector<std::string>& replies);
  // False, with the error line, when the cell is taken or the stones are at
  // the limit.
  bool Place(int x, int y, Stone colour, const char* error, std::vector<std::string>& replies);
  bool Coords(std::string_view rest, int32_t& x, int32_t& y) const;
  void Info(std::string_view rest);
  void StartTurn(LineOutcome& out);
  LineOutcome BlockLine(const std::string& line);
  // The block's position, on a new game.
  void SetUp();

  std::string about_;
  int32_t width_ = 0, height_ = 0;  // 0: no size yet
  std::array<std::array<Stone, kSide>, kSide> cells_{};
  std::array<std::pair<int, int>, kMaxStones + 1> moves_{};  // 1-based, as placed
  int move_count_ = 0;
  int32_t timeout_turn_ = 30000;
  int32_t time_left_ = 1000000000;
  std::string folder_;  // "info folder", as the engine keeps it
  bool dumps_allowed_ = false;
  bool in_block_ = false;
  std::vector<Listed> block_;  // the cells of the block being read, each once
  bool block_refused_ = false;  // an error line has answered the block
  bool ended_ = false;
};

}  // namespace tessel::fuzz
