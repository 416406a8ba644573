// Board utilities: recording game stones, search make/unmake, cell texts,
// board picture and game record files, and the opening book's index helpers.
#pragma once

#include <string>
#include <string_view>

#include "brain/declarations.h"
#include "brain/hash.h"

namespace tessel::util {

using tessel::CellIndex;
using tessel::CellX;
using tessel::CellY;

// Start-up step: seeds the random generators.
void InitUtil();

// Nothing reads it; kept with the module's other start-up values.
extern double LogTenOver400;

// Records a stone of the game (colour 1..3). The caller checks the cell.
void PutStone(int x, int y, int colour);

// Marks every five-cell window open (3) or not fitting (4).
void InitWindowRegistry();

// Raises the module's AssertionFailure ("Assertion failure", "Util", line).
[[noreturn]] void RaiseAssertion(int line);

// Plays a search move of SideToMove on m and keys it. Raises the assertion of
// line 143 before changing anything when m is not an empty cell of the board,
// or when the search stack is full (nothing may be written past it).
inline void MakeMove(int m) {
  using namespace decl;
  if (m < 1 || m > kCellCount || Cells[m] != kEmpty || SearchMoveCount >= kSearchStackSize)
    RaiseAssertion(143);
  const int colour = SideToMove;
  if (colour == kBlack || colour == kWhite) hash::PlaceStoneKey(colour, m);
  Cells[m] = colour;
  SideToMove = OpponentOf(colour);
  SearchMoveStack[++SearchMoveCount] = XY{CellX(m), CellY(m)};
}

namespace detail {
inline void TakeBackTop(int m) {
  using namespace decl;
  Cells[m] = kEmpty;
  SideToMove = OpponentOf(SideToMove);
  const int colour = SideToMove;
  if (colour == kBlack || colour == kWhite) hash::RemoveStoneKey(colour, m);
  --SearchMoveCount;
}
}  // namespace detail

// Takes back the last search move, which must be m (else line 160, nothing changed).
inline void UnmakeMove(int m) {
  using namespace decl;
  if (SearchMoveCount < 1) RaiseAssertion(160);
  const XY top = SearchMoveStack[SearchMoveCount];
  if (CellIndex(top.x, top.y) != m) RaiseAssertion(160);
  detail::TakeBackTop(m);
}

// Takes back every search move on the stack.
inline void UnmakeAll() {
  using namespace decl;
  while (SearchMoveCount > 0) {
    const XY top = SearchMoveStack[SearchMoveCount];
    detail::TakeBackTop(CellIndex(top.x, top.y));
  }
}

// Column letter, row number, padded with blanks to three characters: "A1 ", "K11".
std::string XYToText(int x, int y);
std::string CellToText(int m);
// Removes the blanks (code 32 only) at the end.
std::string TrimTrailingBlanks(std::string_view text);

// Text of the debug views and listings.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends one listing line; every line of a listing ends with CR LF.
void AppendLine(std::string& out, std::string_view text);
// lead, then the column letters A..T, each right-aligned in width characters
// (two more blanks before the tenth where the listing splits the board).
std::string ColumnLetters(std::string_view lead, int width, bool gap_before_tenth);

// Symmetries of the 15 x 15 book board: bit 0 mirrors x, bit 1 mirrors y,
// bit 2 then exchanges x and y. The inverse applies the steps in reverse.
XY SymmetryTransform(int s, int x, int y);
XY SymmetryInverse(int s, int x, int y);
// Index 1..225 of the book board on a 19-wide board with a two-cell margin.
int Book15ToPadded19(int i);

// Diagnostic files, written with CR LF line ends into the dump folder (nothing
// when none is named). Neither throws: they are written from the deep search's
// error handlers, which must go on afterwards. True when the file was written.
// The record's date is platform::LocalDateTime().
bool SaveBoardPicture(const std::string& name);
bool SaveGameRecord(const std::string& name);

}  // namespace tessel::util
