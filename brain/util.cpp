#include "brain/util.h"

namespace tessel::util {

using namespace decl;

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
      if (LineRecords[m][d].c[11] != 0) {
        WindowRegistry[m][d] = 3;
        ++LiveWindowCount[1];
        ++LiveWindowCount[2];
      } else {
        WindowRegistry[m][d] = 4;
      }
    }
}

}  // namespace tessel::util
