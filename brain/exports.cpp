/*
 * Implements the exported readers. Cell state, side to move, move count and listed moves come
 * straight from decl, and WhatIsLine runs the line-shape classifier on the cell's stored line
 * record. SetProgress and InitExports do nothing, and OfferDraw answers 0.
 */
#include "brain/exports.h"

#include <string>

#include "brain/declarations.h"
#include "platform/message_box.h"
#include "players/line_shape.h"

extern "C" {

int32_t GetTableField(TCellCoord f) {
  // The test comes before any indexing, so coordinates outside the board never index Cells.
  if (!tessel::OnBoard(f.x, f.y)) return tessel::kBlocked;
  return tessel::decl::Board(f.x, f.y);
}

int32_t NextColour() { return tessel::decl::SideToMove; }

int32_t nMove() { return tessel::decl::MoveCount; }

TCellCoord Game(int32_t i) {
  using namespace tessel::decl;
  // MoveList holds 400 moves; a count past it (a manager replaying beyond a
  // full board) must not read past the list.
  if (i >= 1 && i <= MoveCount && i <= kMaxMoves)
    return TCellCoord{static_cast<int16_t>(MoveList[i].x), static_cast<int16_t>(MoveList[i].y)};
  tessel::platform::ShowMessageBox("Range check error in \"Game\" function.\n" + std::to_string(i));
  return TCellCoord{0, 0};
}

int32_t GetTraceMode() { return tessel::decl::TraceMode; }

void SetProgress() {}

int32_t OfferDraw() { return 0; }

int32_t WhatIsLine(TCellCoord f, int32_t dir, int32_t colour) {
  using namespace tessel;
  // Returns before ClassifyLine runs, so a bad cell or direction leaves the border cell and the
  // shape outputs untouched.
  if (!tessel::OnBoard(f.x, f.y) || dir < 1 || dir > 4) return lineshape::kSubNoRoom;
  // Only 1 counts as black; 0, 2 or 7 are all read as white.
  lineshape::ClassifyLine(colour == kBlack ? kBlack : kWhite,
                          decl::LineRecords[CellIndex(f.x, f.y)][dir]);
  return lineshape::LineSubCode;
}

}  // extern "C"

namespace tessel::exports {

void InitExports() {}

}  // namespace tessel::exports
