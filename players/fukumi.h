// The one-move fukumi probe of the threat evaluator looks one forcing move
// ahead: it plays each four and its forced block and marks the four when the
// new position gives a double threat. Its marks are threat codes 1..9.
#pragma once

#include <cstdint>

#include "brain/types.h"

namespace tessel::fukumi {

enum FukumiCode : int32_t {
  kBlockInOpponentSequence = 1,  // the side to move's block in the opponent's sequence
  kOpponentDoubleThreeCell = 2,
  kOpponentDoubleFourOrFourThreeCell = 3,
  kOpponentFourToDoubleThree = 4,
  kOpponentFourToFourThree = 5,
  kOpponentFourToDoubleFour = 6,
  kOwnFourToDoubleThree = 7,
  kOwnFourToFourThree = 8,
  kOwnFourToDoubleFour = 9,
};

// The empty cell of the first five-cell window (rows, columns, diagonals,
// then anti-diagonals taken backwards) that holds four stones of the colour
// and nothing else; false when there is none.
bool FindFivePoint(int colour, XY& cell);

}  // namespace tessel::fukumi
