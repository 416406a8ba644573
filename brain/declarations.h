// The one game the engine plays, line geometry and the shared switches.
// Every engine module reads these; the reader thread and the worker only
// touch them across the start/done hand-off, so there are no locks.
#pragma once

#include <cstdint>
#include <string>

#include "brain/types.h"

namespace tessel {
class TPlayer;
}

namespace tessel::decl {

// Cells[0] is the border cell read wherever a line leaves the board; Cells[m]
// (m = 1..400) is the board. Line readers store the blocking colour in
// Cells[0] before they read.
extern int32_t Cells[kCellCount + 1];
inline int32_t& BorderCell() { return Cells[0]; }
inline int32_t& Board(int x, int y) { return Cells[CellIndex(x, y)]; }
constexpr int32_t kBorderInitial = 0x7F7F7F7F;  // matches no cell state

struct Direction {
  int8_t dx;
  int8_t dy;
};
extern Direction Directions[5];  // 1..4: (1,0), (0,1), (1,1), (1,-1)

// Cell numbers at offsets -7..+7 along one direction; entry 7 is the cell
// itself, 0 where the line leaves the board or from its first blocked cell
// on. A blocked cell has no lines.
struct TLineRecord {
  int16_t c[15];
};
extern TLineRecord LineRecords[kCellCount + 1][5];  // [cell 1..400][direction 1..4]
// Counts the builds of LineRecords: whatever is derived from the records is
// derived again when it changes.
extern uint32_t LineRecordsVersion;

// The announced board: columns 1..GameWidth and rows 1..GameHeight of the
// 20 x 20 board. Line records end at its edge, so that beyond it a line reads
// exactly as beyond the board; the records of cells outside it are all 0.
// Blocked cells inside it end lines the same way.
extern int32_t GameWidth;
extern int32_t GameHeight;
inline bool InGame(int x, int y) { return x >= 1 && x <= GameWidth && y >= 1 && y <= GameHeight; }
// Announces a size (clipped to 0..20) and builds the line records for it.
void SetGameSize(int width, int height);

extern int32_t SideToMove;
extern int32_t OpponentSide;
extern int32_t CurrentColour;

constexpr int kMaxMoves = 400;
extern XY MoveList[kMaxMoves + 1];  // 1-based
extern int32_t MoveCount;
extern int32_t StonesOnBoard;
extern XY BestMove;

extern CellTable<float> InitialValueTable;

// Game record columns; nothing writes them, so records print zeros.
extern float MoveValues[kMaxMoves + 1];
extern int32_t MoveMarks[kMaxMoves + 1];
extern std::string MoveComments[kMaxMoves + 1];
extern int32_t GameResult;
extern bool ColourChanged;
extern bool ColourChangedTwice;
extern TPlayer* PlayersArray[3];  // [colour]; not owned

// A search line never holds more stones than the board has cells, so the
// stack cannot overflow however deep the search goes.
constexpr int kSearchStackSize = kCellCount;
extern XY SearchMoveStack[kSearchStackSize + 1];  // 1-based
extern int32_t SearchMoveCount;

// Five-cell window registry, used only by the opening book.
extern uint8_t WindowRegistry[kCellCount + 1][5];  // [start cell][direction]
extern int32_t LiveWindowCount[3];
extern bool DrawFlag;
extern bool WindowRegistryOn;

extern bool EngineBusy;
extern bool ChooseBest;
extern uint8_t SkipSearchWhenDecided;
extern bool DebugOutputFlag;
extern int32_t TraceMode;
extern int32_t PlayerParameter;
extern bool BookOpeningOn;
extern bool RandomBookDecision;
extern bool SwapOptionOn;
extern bool BookStoredWeights;

extern std::string DataFolder;  // always ends with a separator
extern std::string DumpFolder;  // of the diagnostic files ("info folder"); empty: none written

// Frequency of the high-resolution counter used by the search statistics.
extern int64_t HighResFrequency;

// Start-up step; also resets the whole module (tests rely on that).
void InitDeclarations();
// Line records and the initial value table for GameWidth x GameHeight and
// the blocked cells the board holds: run again whenever a blocked cell comes
// or goes.
void BuildLineRecords();
// Stop step: releases the texts.
void DoneDeclarations();

}  // namespace tessel::decl
