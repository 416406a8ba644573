// Line-shape classifier: the shape a stone of one colour would make on one
// line through a cell, as a class (0..9) and a sub-code (0..116). It looks at
// offsets -4..-1 and +1..+4; the cell itself counts as the colour's stone and
// is never read. The board's edge counts as an opponent stone. Line records
// end before blocked cells, so on the board a blocked cell reads as the edge;
// one that the reading order reaches in another record gives class 0,
// sub-code 0.
//
// The pattern tables are indexed by these numbers, so they are part of the
// table file formats. The answer for every line content comes from a table
// that the build generates from the shape rules (tools/lineshape_gen.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "brain/declarations.h"
#include "brain/types.h"

namespace tessel::lineshape {

// Classes; the pattern tables' pair matrices are indexed by them.
enum LineClassCode : int32_t {
  kNoRoom = 0,            // no five-window without an opponent stone
  kFive = 1,              // five or more in a row through the cell
  kFourTwoWins = 2,       // a four with two or more winning cells (open or double four)
  kFour = 3,              // exactly one winning cell
  kOpenThree = 4,         // one more stone gives two winning cells
  kThree = 5,             // other threes
  kOpenTwo = 6,           // one more stone gives an open three
  kTwo = 7,               // other twos
  kSingle = 8,            // the stone alone in two or more free windows
  kSingleOneWindow = 9,   // the stone alone in its only free window
};
constexpr int kClassCount = 10;

// Sub-codes run in class order; class k owns kFirstSubCode[k] .. kFirstSubCode[k + 1] - 1.
constexpr int kSubCodeCount = 117;
constexpr std::array<int, kClassCount + 1> kFirstSubCode = {0, 1, 2, 6, 22, 44, 77, 97, 111, 114, 117};

constexpr int kSubNoRoom = 0;
constexpr int kSubFive = 1;          // the cell is a five point
constexpr int kSubOpenFour = 2;      // straight four, both ends empty: the cell is an open-four point

constexpr std::array<uint8_t, kSubCodeCount> kClassOfSubCode = [] {
  std::array<uint8_t, kSubCodeCount> t{};
  for (int c = 0; c < kClassCount; ++c)
    for (int s = kFirstSubCode[c]; s < kFirstSubCode[c + 1]; ++s) t[s] = static_cast<uint8_t>(c);
  return t;
}();

constexpr int ClassOfSubCode(int sub) { return kClassOfSubCode[sub]; }

struct Shape {
  int32_t cls = 0;  // LineClassCode
  int32_t sub = 0;  // sub-code
  friend bool operator==(const Shape&, const Shape&) = default;
};

// Outputs of ClassifyLine, read by callers right after the call.
extern int32_t LineClass;
extern int32_t LineSubCode;

// A line content as a table index: two bits per cell, offsets -4, -3, -2,
// -1, +1, +2, +3, +4 from the low bits up.
constexpr uint32_t kCodeEmpty = 0, kCodeOwn = 1, kCodeOpp = 2, kCodeBlocked = 3;
constexpr int kIndexCount = 1 << 16;
constexpr std::array<int, 8> kSlotOffset = {-4, -3, -2, -1, 1, 2, 3, 4};

namespace detail {
// Generated at build time: the sub-code of every line content index.
extern const uint8_t kSubCodeTable[kIndexCount];
}  // namespace detail

inline Shape ShapeOfIndex(uint32_t index) {
  const int sub = detail::kSubCodeTable[index];
  return {ClassOfSubCode(sub), sub};
}

// Cell state to code for colour Colour; anything but empty, black and white
// stops the line like a blocked cell.
template <int Colour>
constexpr uint32_t CodeOf(int32_t state) {
  static_assert(Colour == 1 || Colour == 2);
  constexpr uint8_t kMap[4] = {kCodeEmpty, Colour == 1 ? kCodeOwn : kCodeOpp,
                               Colour == 1 ? kCodeOpp : kCodeOwn, kCodeBlocked};
  return static_cast<uint32_t>(state) < 4 ? kMap[state] : kCodeBlocked;
}

// Index of the line around record r as the board holds it; positions off
// the board read the border cell (Cells[0]), which the caller has set.
template <int Colour>
inline uint32_t IndexOf(const decl::TLineRecord& r) {
  const int32_t* cells = decl::Cells;
  return CodeOf<Colour>(cells[r.c[3]]) | CodeOf<Colour>(cells[r.c[4]]) << 2 |
         CodeOf<Colour>(cells[r.c[5]]) << 4 | CodeOf<Colour>(cells[r.c[6]]) << 6 |
         CodeOf<Colour>(cells[r.c[8]]) << 8 | CodeOf<Colour>(cells[r.c[9]]) << 10 |
         CodeOf<Colour>(cells[r.c[10]]) << 12 | CodeOf<Colour>(cells[r.c[11]]) << 14;
}

// The hot entry: stores the opponent in the border cell (left there, as every
// line reader does) and returns the shape; LineClass / LineSubCode untouched.
template <int Colour>
inline Shape Classify(const decl::TLineRecord& r) {
  decl::BorderCell() = OpponentOf(Colour);
  return ShapeOfIndex(IndexOf<Colour>(r));
}

// The classic entry: as Classify, with the result left in LineClass and LineSubCode.
template <int Colour>
inline void ClassifyLine(const decl::TLineRecord& r) {
  const Shape s = Classify<Colour>(r);
  LineClass = s.cls;
  LineSubCode = s.sub;
}

inline void ClassifyLineBlack(const decl::TLineRecord& r) { ClassifyLine<1>(r); }
inline void ClassifyLineWhite(const decl::TLineRecord& r) { ClassifyLine<2>(r); }

// Colour 1 classifies for black, any other value for white.
void ClassifyLine(int colour, const decl::TLineRecord& r);
Shape Classify(int colour, const decl::TLineRecord& r);

// Same shape, but writes nothing at all (not the border cell, not the
// outputs): for callers outside the worker thread. Off-board positions
// still count as opponent stones.
Shape PeekShape(int colour, const decl::TLineRecord& r);

// Start-up step; also resets the module for tests.
void InitLineShape();

}  // namespace tessel::lineshape
