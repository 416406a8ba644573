// Imagined stones: empty cells that the line evaluators read both as a stone
// of the attacking colour and as an empty cell, on every line through them
// but the one of their own direction. A set of them is a generation: cells
// stamped with one number. Opening a newer generation retires the older ones
// at once, so nothing is ever cleared after start-up.
//
// One instance per process, shared by both colours and by the zone marking
// of the threat-space search and the threat potential.
#pragma once

#include <cstdint>

#include "brain/types.h"

namespace tessel::lines {

// 64-bit so that no generation number is ever issued twice: a wrapped
// counter would bring back generation 0 and make every untouched cell,
// the border included, an imagined stone.
extern int64_t VirtualStoneStamp[kCellCount + 1];      // [cell 0..400]; entry 0 never stamped
extern int32_t VirtualStoneDirection[kCellCount + 1];  // 0, or the direction 1..4 it ignores
extern int64_t StampCounter;
extern int64_t CurrentGeneration;    // the zone stones of one rating of quiet moves
extern int64_t CandidateGeneration;  // the gain cells of one threat potential

constexpr int kGainCellCapacity = 64000;
extern int32_t GainCellList[kGainCellCapacity + 1];  // 1-based, duplicates kept
extern int32_t GainCellCount;

// Outputs of the line evaluators, read by the caller right after a call.
extern int32_t LineScore;
// Offsets +1..+5, -1..-5 in this order; the cell of offset k is entry 7 + k
// of the record passed to the evaluator.
extern bool GainFlags[10];
constexpr int kGainFlagOffset[10] = {1, 2, 3, 4, 5, -1, -2, -3, -4, -5};
// The imagined-stone answer of each offset read three ways, same order.
extern bool VirtualStoneFlags[10];

// Start-up step; also resets every value above (tests rely on that).
void InitVirtualStoneMaps();
// Stop step: nothing to release.
void FinalizeVirtualStoneMaps();

// A new generation number, never 0 and never issued before.
inline int64_t OpenGeneration() { return ++StampCounter; }

}  // namespace tessel::lines
