// The opening book: records of openings on a 15 x 15 board, fitted to the
// moves played by the eight symmetries of the square, and the player's
// operations that set up or answer the first moves from the book, from
// fixed reply tables or at random. The console engine never switches the
// book on and nothing loads records, so every routine sees an empty book.
//
// Geometry: book cell code c (1..225, 15 per row) is the book point
// ((c - 1) / 15 + 1, (c - 1) % 15 + 1), which lies on the board at that point
// plus (3, 3): the book's centre (8, 8) is the board's centre (11, 11), the
// engine's own first move. Symmetries act on book points.
#pragma once

#include <cstdint>

#include "brain/types.h"

namespace tessel {
class TPlayer;
}

namespace tessel::book {

struct TOpeningRecord {
  int16_t Score;        // a fraction of 10,000
  int16_t SecondValue;  // BookScore2 = e^(SecondValue / 2800) - 2
  uint8_t Unused[4];
  // Book cell codes of the stones in play order (black first), 0 for none.
  uint8_t Codes[7];
};

constexpr int kMaxOpenings = 1000;
constexpr int kBookOffset = 3;  // book point + 3 = board point
constexpr int kBookSize = 15;

extern TOpeningRecord OpeningBook[kMaxOpenings + 1];  // 1-based
extern float BookWeights[kMaxOpenings + 1];            // 1-based
extern int32_t BookCount;

extern int32_t ChosenBookOpening;  // -1: none
extern float BookScore;
extern float BookScore2;
extern int32_t ForcedOpening;  // -1: none; 0..BookCount replaces the draw
extern int32_t DrawnOpening;   // the last result of ChooseOpening
extern int32_t FittedSymmetry; // 0..7, of the last fit

// Start-up step; also empties the book for tests.
void InitBook();

// The board cell of a book cell code; (0, 0) for 0 or a code past 225.
XY BookCodeToBoard(int code);
// The image of a board cell under symmetry s, or (0, 0) when the cell lies
// outside the book's 15 x 15 area of the board.
XY BoardImage(int s, const XY& cell);
// The board cell that symmetry s maps onto the given one; (0, 0) outside the area.
XY BoardPreimage(int s, const XY& cell);

// The seven stones of a record as board cells, (0, 0) where there is none.
struct DecodedOpening {
  XY cells[7];
};
DecodedOpening DecodeOpening(const TOpeningRecord& record);

// A random empty cell of the 5 x 5 square from (x0, y0) next to a stone
// (with the flag, a cell with x + y < 16 moves to y = 14). After 1,000 draws
// without one it takes the first such cell in cell-number order, then the
// first empty cell next to any stone; false when there is none.
bool RandomNearCell(int x0, int y0, bool flag, XY& cell);

// Draws a record by its weight; 0 for an empty book.
int32_t ChooseOpening();
// Only when BookOpeningOn: the drawn record's stones, or a random opening.
void PlaceOpening();
// The record whose first five (three) stones match the first moves played
// under a symmetry, or -1. The board is rebuilt from those moves. A move off
// the board fits nothing and leaves everything as it was.
int32_t FindBookOpening5();
int32_t FindBookOpening3();
void FitOpeningBySymmetry();
void FitOpeningFourMoves();

// The player's operations of the book.
bool OpeningOptionsOn(TPlayer& player);
void RandomOpening(TPlayer& player);
void FitBookOpening(TPlayer& player);
bool DecideSwap(TPlayer& player);
void FixedFirstMove(TPlayer& player);
void ReplyTableNear(TPlayer& player);
void ReplyTableFar(TPlayer& player);
void FitBookOpening4(TPlayer& player);
bool PlaceBookOpening(TPlayer& player);
bool DecideColour(TPlayer& player);

}  // namespace tessel::book
