// The functions the executable exports by name, so that an external player
// module loaded into the process can read the game. Nothing in the engine
// calls them. They read the shared game state without locks: a module may
// call them only while the engine is idle or from the worker during a turn,
// and WhatIsLine writes the border cell and the line-shape outputs like every
// line reader, so it must not run beside a search.
#pragma once

#include <cstdint>

extern "C" {

// A cell as one 32-bit word: x in the low half, y in the high half, 1-based.
struct TCellCoord {
  int16_t x;
  int16_t y;
};

// The cell's state (0 empty, 1 black, 2 white, 3 blocked); 3 for a cell off
// the board, which nobody can play.
int32_t GetTableField(TCellCoord f);
int32_t NextColour();
int32_t nMove();
// The i-th move of the game (1..nMove()); any other i shows the range error
// box and gives (0, 0).
TCellCoord Game(int32_t i);
int32_t GetTraceMode();
void SetProgress();
// Never offers a draw.
int32_t OfferDraw();
// The line-shape sub-code (0..116) a stone of the colour (1 black, any other
// value white) makes on the line through f in direction dir (1..4); 0 for a
// cell off the board or another direction, without reading anything.
int32_t WhatIsLine(TCellCoord f, int32_t dir, int32_t colour);

}  // extern "C"

static_assert(sizeof(TCellCoord) == 4, "a cell travels as one 32-bit word");

namespace tessel::exports {

// Start-up step. It also keeps this object in the executable: nothing else
// refers to the exported functions, and the linker drops unreferenced objects
// of a static library.
void InitExports();

}  // namespace tessel::exports
