// Line threat classifier: what a stone of colour C on a cell makes on one line
// through it (nothing, a two, a three, a four, an open four or a five), and the
// cells that matter for that threat. The answer is one lookup in a table that
// tools/threat_lines_gen.cpp builds from the rules in
// tools/threat_lines_rules.txt; only the naming stone of one three shape looks
// further along the line, at +5 and +6.
#pragma once

#include <array>
#include <cstdint>

#include "brain/declarations.h"
#include "brain/types.h"

namespace tessel::linethreat {

// Codes are (4^k - 1) / 3, so the sum of a cell's four direction codes tells
// which codes it holds.
constexpr int32_t kCodeNothing = 0;
constexpr int32_t kCodeDeadTwo = 1;      // a two that cannot become a three
constexpr int32_t kCodeTwo = 5;          // a two that can become a three
constexpr int32_t kCodeDeadThree = 21;   // a three that cannot become a four of two cells
constexpr int32_t kCodeSplitThree = 85;  // a three that can become a double four only
constexpr int32_t kCodeThree = 341;      // a three that can become a straight four
constexpr int32_t kCodeFour = 1365;
constexpr int32_t kCodeOpenFour = 5461;  // open or double four: two winning cells
constexpr int32_t kCodeFive = 21845;

// Which key fields a classification writes; the others keep earlier values.
enum KeyField : uint32_t {
  kWroteKey1 = 1,
  kWroteKey2 = 2,
  kWroteKey3 = 4,
  kWroteCount = 8,
  kWroteThreeKey = 16,
};

// The result of one line. Offsets are along the line from the centre; the
// fields not named in `written` are 0 here.
//  - four (1365): keyOffset1 is the winning cell;
//  - open four (5461): keyOffset1 < keyOffset2 are the two winning cells;
//  - three (341): keyOffset1..keyCount are its defence cells and
//    threeKeyOffset the stone that names the three.
struct LineThreat {
  int32_t code;
  int32_t keyOffset1;
  int32_t keyOffset2;
  int32_t keyOffset3;
  int32_t keyCount;
  int32_t threeKeyOffset;
  uint32_t written;  // KeyField bits
};

// Key cells of the last classification through ClassifyLineThreat; each call
// writes only the fields its code names (see LineThreat).
extern int32_t KeyOffset1;
extern int32_t KeyOffset2;
extern int32_t KeyOffset3;
extern int32_t KeyCount;
extern int32_t ThreeKeyOffset;

// Start-up step; also resets the key cells for tests.
void InitLineThreat();

namespace detail {

// Indexed by LineIndex. Entry bits: 0-3 code index k; 4-7, 8-11, 12-15 key
// offsets 1..3 and 16-19 the naming stone, each a 4-bit two's complement;
// 20-21 key count; 22 "look at +5/+6 for the naming stone"; 23-27 KeyField
// bits; 28-31 the naming stone when +5 is own and +6 empty.
extern const uint32_t kThreatTable[1 << 16];

// Cell state -> index digit: 0 empty, 1 own, 2 opponent, 3 blocked.
template <int C>
inline uint32_t Digit(int32_t state) {
  static_assert(C == kBlack || C == kWhite);
  const uint32_t s = static_cast<uint32_t>(state) & 3u;
  if constexpr (C == kBlack) {
    return s;
  } else {
    return (0xD8u >> (2 * s)) & 3u;  // swaps 1 and 2
  }
}

// Two bits per cell for offsets -4..-1 (bits 0-7) and +1..+4 (bits 8-15).
// The caller has stored the opponent's colour in the border cell.
template <int C>
inline uint32_t LineIndex(const decl::TLineRecord& r) {
  const int32_t* cells = decl::Cells;
  return Digit<C>(cells[r.c[3]]) | Digit<C>(cells[r.c[4]]) << 2 | Digit<C>(cells[r.c[5]]) << 4 |
         Digit<C>(cells[r.c[6]]) << 6 | Digit<C>(cells[r.c[8]]) << 8 |
         Digit<C>(cells[r.c[9]]) << 10 | Digit<C>(cells[r.c[10]]) << 12 |
         Digit<C>(cells[r.c[11]]) << 14;
}

// The code (4^k - 1) / 3 of the code index k in an entry's low four bits.
constexpr std::array<int32_t, 16> kCodeOfEntry = [] {
  std::array<int32_t, 16> t{};
  for (uint32_t k = 0; k < 16; ++k) t[k] = static_cast<int32_t>(((1u << (2 * k)) - 1) / 3);
  return t;
}();

inline int32_t SignedNibble(uint32_t e, int shift) {
  return static_cast<int32_t>(e << (28 - shift)) >> 28;
}

}  // namespace detail

// The threat of the line of record r whose eight cells around the centre give
// `index` (LineIndex, or a kept line index): one lookup, and for one three
// shape a look at +5 and +6, where off the board blocks as the opponent does.
template <int C>
inline LineThreat ClassifyIndex(uint32_t index, const decl::TLineRecord& r) {
  const uint32_t e = detail::kThreatTable[index];
  LineThreat t;
  t.code = detail::kCodeOfEntry[e & 15u];
  t.keyOffset1 = detail::SignedNibble(e, 4);
  t.keyOffset2 = detail::SignedNibble(e, 8);
  t.keyOffset3 = detail::SignedNibble(e, 12);
  t.threeKeyOffset = detail::SignedNibble(e, 16);
  t.keyCount = static_cast<int32_t>(e >> 20 & 3u);
  t.written = e >> 23 & 31u;
  if (e >> 22 & 1u) [[unlikely]] {
    // X.xx.x holds a second three; it is named by its middle stone.
    const int five = r.c[12];
    const int six = r.c[13];
    if (five != 0 && decl::Cells[five] == C && six != 0 && decl::Cells[six] == kEmpty)
      t.threeKeyOffset = detail::SignedNibble(e, 28);
  }
  return t;
}

// Classifies the line of record r for a stone of colour C on its centre (the
// centre cell itself is not read). Stores the opponent's colour in the border
// cell first, so the board's edge blocks like an opponent stone. A blocked
// cell that the reader reaches gives code 0 with nothing written.
template <int C>
inline LineThreat Classify(const decl::TLineRecord& r) {
  decl::BorderCell() = OpponentOf(C);
  return ClassifyIndex<C>(detail::LineIndex<C>(r), r);
}

// The same, leaving the key cells in KeyOffset1..ThreeKeyOffset.
template <int C>
inline int32_t ClassifyLineThreat(const decl::TLineRecord& r) {
  const LineThreat t = Classify<C>(r);
  if (t.written) {
    if (t.written & kWroteKey1) KeyOffset1 = t.keyOffset1;
    if (t.written & kWroteKey2) KeyOffset2 = t.keyOffset2;
    if (t.written & kWroteKey3) KeyOffset3 = t.keyOffset3;
    if (t.written & kWroteCount) KeyCount = t.keyCount;
    if (t.written & kWroteThreeKey) ThreeKeyOffset = t.threeKeyOffset;
  }
  return t.code;
}

int32_t ClassifyLineThreatBlack(const decl::TLineRecord& r);
int32_t ClassifyLineThreatWhite(const decl::TLineRecord& r);

}  // namespace tessel::linethreat
