// The line evaluators of imagined stones. Each rates one line through a cell
// for one colour, as if that colour had a stone on the cell: LineScore gets
// 3000 for a five or a four, 2000 for an open three, 100 for a closed three
// (exact fives only; with imagined stones the readings add up), and the
// flag-writing members mark the empty cells that make the threat in
// GainFlags. All of them walk one decision tree over the offsets -5..+5,
// generated at build time from the line rules (tools/line_tree_gen.cpp).
//
// Members:
//   LineThreatGains  - one live generation (the stamp argument), writes flags;
//   LineThreatScore2 - CurrentGeneration and CandidateGeneration, score only;
//   LineThreatGains2 - both generations, writes flags.
// Each stores the opponent colour into the border cell before its first read
// and leaves it there, so the board's edge reads as an opponent stone.
#pragma once

#include <cstdint>

#include "brain/declarations.h"
#include "lines/virtual_stones.h"

namespace tessel::lines {

// One node of the evaluation tree. A three-way read runs the own branch when
// the cell holds an own stone or is imagined, then the opponent or the empty
// branch by the cell's state; a blocked cell runs neither. A leaf tests its
// guards and, if all pass, adds its value and sets its flags.
struct LineTreeNode {
  uint8_t entry;    // read: record entry read three ways (7 + offset); 0 marks a leaf
  uint8_t aux;      // read: the offset's position in GainFlags order; leaf: guard count
  uint16_t arg[3];  // read: next node for own, opponent, empty;
                    // leaf: value, flag mask (bit i = GainFlags[i]), guards
};

// Leaf guards, 5 bits each from bit 0: the record entry (7 + offset) and, in
// bit 4, the kind. A raw guard passes unless an own stone stands on the cell;
// an own-or-imagined guard passes on an own stone or an imagined stone.
constexpr int kGuardBits = 5;
constexpr uint16_t kGuardEntryMask = 15;
constexpr uint16_t kGuardOwnOrImagined = 16;

extern const LineTreeNode kLineTree[];  // the root is node 0
extern const int kLineTreeSize;

template <int Own>
void LineThreatGains(const decl::TLineRecord& line, int direction, int64_t stamp);
template <int Own>
void LineThreatScore2(const decl::TLineRecord& line, int direction);
template <int Own>
void LineThreatGains2(const decl::TLineRecord& line, int direction);

inline void LineThreatGainsBlack(const decl::TLineRecord& line, int direction, int64_t stamp) {
  LineThreatGains<kBlack>(line, direction, stamp);
}
inline void LineThreatGainsWhite(const decl::TLineRecord& line, int direction, int64_t stamp) {
  LineThreatGains<kWhite>(line, direction, stamp);
}
inline void LineThreatScore2Black(const decl::TLineRecord& line, int direction) {
  LineThreatScore2<kBlack>(line, direction);
}
inline void LineThreatScore2White(const decl::TLineRecord& line, int direction) {
  LineThreatScore2<kWhite>(line, direction);
}
inline void LineThreatGains2Black(const decl::TLineRecord& line, int direction) {
  LineThreatGains2<kBlack>(line, direction);
}
inline void LineThreatGains2White(const decl::TLineRecord& line, int direction) {
  LineThreatGains2<kWhite>(line, direction);
}

}  // namespace tessel::lines
