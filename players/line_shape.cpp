/*
 * Dispatches the line-shape classifier by colour and adds a read-only variant, Peek, which builds
 * the table index itself.
 */
#include "players/line_shape.h"

namespace tessel::lineshape {

int32_t LineClass;
int32_t LineSubCode;

namespace {

template <int Colour>
Shape Peek(const decl::TLineRecord& r) {
  uint32_t index = 0;
  for (int slot = 0; slot < 8; ++slot) {
    const int m = r.c[7 + kSlotOffset[slot]];
    // A record slot of 0 reads directly as an opponent stone, so the border cell is neither read
    // nor written.
    const uint32_t code = m == 0 ? kCodeOpp : CodeOf<Colour>(decl::Cells[m]);
    index |= code << (2 * slot);
  }
  return ShapeOfIndex(index);
}

}  // namespace

void ClassifyLine(int colour, const decl::TLineRecord& r) {
  if (colour == 1)
    ClassifyLine<1>(r);
  else
    ClassifyLine<2>(r);
}

Shape Classify(int colour, const decl::TLineRecord& r) {
  return colour == 1 ? Classify<1>(r) : Classify<2>(r);
}

Shape PeekShape(int colour, const decl::TLineRecord& r) {
  return colour == 1 ? Peek<1>(r) : Peek<2>(r);
}

void InitLineShape() {
  LineClass = 0;
  LineSubCode = 0;
}

}  // namespace tessel::lineshape
