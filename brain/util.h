// Board utilities: recording game stones, search make/unmake, cell texts.
#pragma once

#include "brain/declarations.h"

namespace tessel::util {

// Records a stone of the game (colour 1..3). The caller checks the cell.
void PutStone(int x, int y, int colour);

// Marks every five-cell window open (3) or not fitting (4).
void InitWindowRegistry();

}  // namespace tessel::util
