// Three-cost squares: for a stone of colour C on a cell, the cells of one line
// where C would turn a three through that cell into a four. The defender's
// zone of the threat-space search marks them. One lookup in a table that
// tools/threat_lines_gen.cpp builds from the rule.
//
// The module also keeps the zone stamps: a cell belongs to the zone being
// built when its stamp equals the counter, so a new zone needs no clearing.
#pragma once

#include <bit>
#include <cstdint>

#include "brain/declarations.h"
#include "brain/types.h"
#include "vct/line_threat.h"

namespace tessel::costsquares {

// Outputs of ThreeCostSquares: the count (0, 2, 3 or 4) and, in entries
// 1..count, the offsets (-4..+4) in ascending order; later entries keep the
// values of earlier calls.
extern int32_t ThreeCostCount;
extern int32_t ThreeCostOffsets[5];

// 64-bit: the counter grows by one per zone for the life of the process.
extern int64_t ZoneStamp[kCellCount + 1];  // by cell number; 0 is off the board
extern int64_t ZoneStampCounter;

// Start-up step: clears the stamps (and the outputs, for tests).
void InitZoneStamps();
// Stop step: nothing to release.
void FinalizeZoneStamps();

struct CostSquares {
  int32_t count;
  int32_t offsets[4];  // ascending, entries 0..count-1
};

namespace detail {

// Indexed by the line index of the threat classifier (offsets -4..+4) plus
// bit 16 "own stone at -5" and bit 17 "own stone at +5"; entry bit k + 4 set
// for each cost square at offset k.
extern const uint16_t kCostTable[1 << 18];

template <int C>
inline uint32_t CostMask(const decl::TLineRecord& r) {
  decl::BorderCell() = OpponentOf(C);
  const uint32_t index = linethreat::detail::LineIndex<C>(r) |
                         static_cast<uint32_t>(decl::Cells[r.c[2]] == C) << 16 |
                         static_cast<uint32_t>(decl::Cells[r.c[12]] == C) << 17;
  return detail::kCostTable[index];
}

}  // namespace detail

// The cost squares of C's threes through the centre of record r (the centre
// cell itself is not read). A line holding a four or a five for C has none.
// Stores the opponent's colour in the border cell first. A blocked cell at
// -4..+4 that the reader reaches gives none; at -5 or +5 it is not C's stone.
template <int C>
inline CostSquares FindCostSquares(const decl::TLineRecord& r) {
  uint32_t mask = detail::CostMask<C>(r);
  CostSquares out{};
  while (mask) {
    out.offsets[out.count++] = std::countr_zero(mask) - 4;
    mask &= mask - 1;
  }
  return out;
}

// The same, leaving the result in ThreeCostCount and ThreeCostOffsets.
template <int C>
inline void ThreeCostSquares(const decl::TLineRecord& r) {
  ThreeCostCount = 0;
  const CostSquares s = FindCostSquares<C>(r);
  for (int i = 0; i < s.count; ++i) ThreeCostOffsets[i + 1] = s.offsets[i];
  ThreeCostCount = s.count;
}

void ThreeCostSquaresBlack(const decl::TLineRecord& r);
void ThreeCostSquaresWhite(const decl::TLineRecord& r);

}  // namespace tessel::costsquares
