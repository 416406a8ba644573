/*
 * Records game stones in the move list and on the board. While the window registry is on, it also
 * updates each five-cell window's status and each colour's count of live windows, raising DrawFlag
 * once neither colour has a window left; InitWindowRegistry sets those up. The module also seeds
 * the generators at start-up, builds cell and listing texts, and maps book-board symmetries. It
 * writes the board picture and the game record through one in-memory text buffer.
 */
#include "brain/util.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "brain/random.h"
#include "platform/clock.h"
#include "platform/dump_files.h"
#include "players/player.h"

namespace tessel::util {

using namespace decl;

double LogTenOver400;

void InitUtil() {
  // Placeholders only: SeedOwnRandom replaces all five words.
  rnd::OwnRandom.w[0] = 32134;
  rnd::OwnRandom.w[1] = 3342990;
  rnd::OwnRandom.w[2] = 172;
  rnd::OwnRandom.w[3] = 321;
  rnd::OwnRandom.w[4] = 29;
  LogTenOver400 = std::log(10.0) / 400.0;
  rnd::SeedOwnRandom();
}

void PutStone(int x, int y, int colour) {
  ++MoveCount;
  // A game has at most 400 stones; a longer list would only come from a
  // manager replaying past a full board, and must not write past the list.
  if (MoveCount <= kMaxMoves) MoveList[MoveCount] = XY{x, y};
  Board(x, y) = colour;
  StonesOnBoard = MoveCount;
  if (!WindowRegistryOn) return;
  OpponentSide = OpponentOf(colour);
  const int m = CellIndex(x, y);
  // Entries c[3..7] are the cells at offsets -4..0 in direction d, each the start of a five-cell
  // window containing m, or 0 off the board. An open window (3) becomes the mover's and stops
  // counting for the opponent. A window holding only opponent stones dies (0). Windows that are
  // already the mover's, dead, or not fitting (4) stay as they are.
  for (int d = 1; d <= 4; ++d) {
    for (int k = 0; k <= 4; ++k) {
      const int start = LineRecords[m][d].c[3 + k];
      if (start == 0) continue;
      uint8_t& status = WindowRegistry[start][d];
      if (status == OpponentSide) {
        status = 0;
        --LiveWindowCount[OpponentSide];
      } else if (status == 3) {
        status = static_cast<uint8_t>(colour);
        --LiveWindowCount[OpponentSide];
      }
    }
  }
  if (LiveWindowCount[1] == 0 && LiveWindowCount[2] == 0) DrawFlag = true;
}

void InitWindowRegistry() {
  LiveWindowCount[1] = LiveWindowCount[2] = 0;
  for (int m = 1; m <= kCellCount; ++m)
    for (int d = 1; d <= 4; ++d) {
      // c[11] is the cell at offset +4. When it is 0 a window starting at m would leave the board,
      // so the window is marked 4 and counts for neither colour; an open window counts once for
      // each colour.
      if (LineRecords[m][d].c[11] != 0) {
        WindowRegistry[m][d] = 3;
        ++LiveWindowCount[1];
        ++LiveWindowCount[2];
      } else {
        WindowRegistry[m][d] = 4;
      }
    }
}

void RaiseAssertion(int line) { throw AssertionFailure("Assertion failure", "Util", line); }

std::string XYToText(int x, int y) {
  // 64 + x makes 1 map to 'A'. For example, (3, 7) gives "C7", padded to "C7 ".
  std::string text(1, static_cast<char>(64 + x));
  text += std::to_string(y);
  if (text.size() < 3) text.resize(3, ' ');
  return text;
}

std::string CellToText(int m) { return XYToText(CellX(m), CellY(m)); }

std::string TrimTrailingBlanks(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1));
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first call only measures the length, and a va_list cannot be read a second time, so a copy
  // feeds the writing call. A negative n, which marks an error, yields an empty string.
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

void AppendLine(std::string& out, std::string_view text) {
  out.append(text);
  out += "\r\n";
}

std::string ColumnLetters(std::string_view lead, int width, bool gap_before_tenth) {
  std::string s(lead);
  for (int x = 1; x <= kBoardSize; ++x) {
    if (gap_before_tenth && x == 10) s += "  ";
    s.append(static_cast<size_t>(width - 1), ' ');
    s += static_cast<char>('A' + x - 1);
  }
  return s;
}

XY SymmetryTransform(int s, int x, int y) {
  // 16 - x maps 1..15 onto 15..1; for example, 4 becomes 12.
  if (s & 1) x = 16 - x;
  if (s & 2) y = 16 - y;
  if (s & 4) std::swap(x, y);
  return XY{x, y};
}

XY SymmetryInverse(int s, int x, int y) {
  // Each mirror is its own inverse, so undoing the swap first reverses the transform.
  if (s & 4) std::swap(x, y);
  if (s & 2) y = 16 - y;
  if (s & 1) x = 16 - x;
  return XY{x, y};
}

// Book row r = (i - 1) / 15 and column (i - 1) % 15 become (r + 2) * 19 + column + 3. So i = 1
// gives 41 and i = 16 gives 60.
int Book15ToPadded19(int i) { return ((i - 1) / 15 + 2) * 19 + (i - 1) % 15 + 3; }

namespace {

// The whole file is built in memory first and written in one piece.
class TextFile {
 public:
  void Line(std::string_view text) {
    body_.append(text);
    body_ += "\r\n";
  }
  bool Save(const std::string& name) const {
    return platform::WriteDumpText(DumpFolder, name, body_, platform::DumpWrite::kReplace);
  }

 private:
  std::string body_;
};

constexpr std::string_view kColumnHeader = "      A B C D E F G H I J K L M N O P Q R S";

char CellSymbol(int32_t state) {
  switch (state) {
    case kEmpty: return '.';
    case kBlack: return 'x';
    case kWhite: return 'o';
    default: return '#';  // blocked
  }
}

}  // namespace

bool SaveBoardPicture(const std::string& name) {
  int black = 0;
  int white = 0;
  for (int m = 1; m <= kCellCount; ++m) {
    black += Cells[m] == kBlack;
    white += Cells[m] == kWhite;
  }
  TextFile file;
  // The side to move is worked out from the stone counts alone: x moves when counts are equal.
  file.Line(black <= white ? "x to move." : "o to move.");
  file.Line("");
  file.Line(kColumnHeader);
  file.Line("");
  char number[16];
  for (int y = 1; y <= kBoardSize; ++y) {
    std::snprintf(number, sizeof number, "%4d", y);
    std::string row = number;
    row += ' ';
    for (int x = 1; x <= kBoardSize; ++x) {
      row += ' ';
      row += CellSymbol(Board(x, y));
    }
    row += number;
    file.Line(row);
  }
  file.Line("");
  file.Line(kColumnHeader);
  file.Line("");
  return file.Save(name);
}

bool SaveGameRecord(const std::string& name) {
  const TPlayer* first = PlayersArray[1];
  const TPlayer* second = PlayersArray[2];
  // With ColourChanged the Black line names PlayersArray[2] and the White line PlayersArray[1].
  if (ColourChanged) std::swap(first, second);
  TextFile file;
  file.Line("Black: " + (first ? first->Name : std::string()));
  file.Line("White: " + (second ? second->Name : std::string()));
  file.Line("Size: 20");

  const platform::DateTime now = platform::LocalDateTime();
  char text[256];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute);
  file.Line(text);

  if (ColourChanged) file.Line("Colour changed.");
  if (ColourChangedTwice) file.Line("Colour changed twice.");
  switch (GameResult) {
    case 0: file.Line("Result: draw"); break;
    case 1: file.Line("Result: black win"); break;
    case 2: file.Line("Result: white win"); break;
    default: break;
  }
  // MoveCount can run past the list only when a manager overfills the board.
  const int moves = MoveCount < kMaxMoves ? MoveCount : kMaxMoves;
  for (int i = 1; i <= moves; ++i) {
    // Each line holds the move number, the cell text, the value with three decimals in nine
    // columns, the mark in four columns, and then the move's comment.
    std::snprintf(text, sizeof text, "%3d. %s%9.3f%4d ", i,
                  XYToText(MoveList[i].x, MoveList[i].y).c_str(),
                  static_cast<double>(MoveValues[i]), MoveMarks[i]);
    file.Line(text + MoveComments[i]);
  }
  return file.Save(name);
}

}  // namespace tessel::util
