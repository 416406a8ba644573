// Shared helpers of the line evaluator tests: a line written as eleven
// characters for the offsets -5..+5 ('*' the centre), put on the board along
// the row through J10 (direction 1).
//
//   .  empty          X  own stone       O  opponent stone
//   #  blocked        |  off the board
//   i  empty, imagined: stamp kGenA, direction 2
//   c  empty, imagined: stamp kGenB, direction 2
//   e  empty, stamp kGenA on the line's own direction 1
//   f  empty, stamp kGenB on direction 1
//   z  empty, stamp kGenA, direction 0
//   g  empty, stamp of an older generation (5), direction 2
//   I  own stone also stamped kGenA, direction 2
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "brain/declarations.h"
#include "lines/line_tree.h"
#include "lines/virtual_stones.h"

namespace tessel::lines::testing {

constexpr int64_t kGenA = 7;  // the zone generation of the tests
constexpr int64_t kGenB = 9;  // the candidate generation of the tests
constexpr int64_t kGenOld = 5;
constexpr int kLineDirection = 1;

inline void ResetLines() {
  decl::InitDeclarations();
  InitVirtualStoneMaps();
  StampCounter = kGenB;
  CurrentGeneration = kGenA;
  CandidateGeneration = kGenB;
}

// Writes the line for colour `own` and returns its record (off-board cells 0).
inline decl::TLineRecord PutLine(const std::string& text, int own) {
  EXPECT_EQ(text.size(), 11u) << text;
  decl::TLineRecord rec = decl::LineRecords[CellIndex(10, 10)][kLineDirection];
  for (int k = -5; k <= 5; ++k) {
    if (k == 0) continue;
    const int q = rec.c[7 + k];
    const char ch = text[size_t(k + 5)];
    int state = kEmpty;
    int64_t stamp = 0;
    int dir = 0;
    switch (ch) {
      case '.': break;
      case 'X': state = own; break;
      case 'O': state = OpponentOf(own); break;
      case '#': state = kBlocked; break;
      case '|': rec.c[7 + k] = 0; continue;
      case 'i': stamp = kGenA; dir = 2; break;
      case 'c': stamp = kGenB; dir = 2; break;
      case 'e': stamp = kGenA; dir = 1; break;
      case 'f': stamp = kGenB; dir = 1; break;
      case 'z': stamp = kGenA; dir = 0; break;
      case 'g': stamp = kGenOld; dir = 2; break;
      case 'I': state = own; stamp = kGenA; dir = 2; break;
      default: ADD_FAILURE() << "bad line character in " << text;
    }
    decl::Cells[q] = state;
    VirtualStoneStamp[q] = stamp;
    VirtualStoneDirection[q] = dir;
  }
  return rec;
}

// The set flags as offsets, e.g. "-2 -1 +3 +4".
inline std::string FlagText(const bool flags[10]) {
  std::string s;
  for (int k = -5; k <= 5; ++k) {
    if (k == 0) continue;
    const int i = k > 0 ? k - 1 : 4 - k;
    if (!flags[i]) continue;
    if (!s.empty()) s += ' ';
    s += (k > 0 ? "+" : "-") + std::to_string(k > 0 ? k : -k);
  }
  return s;
}

enum class Member { kGains, kScore2, kGains2 };

inline const char* MemberName(Member m) {
  return m == Member::kGains ? "LineThreatGains" : m == Member::kScore2 ? "LineThreatScore2" : "LineThreatGains2";
}

// Runs one member for colour `own` (stamp kGenA for the one-generation one).
inline void RunMember(Member m, int own, const decl::TLineRecord& rec, int direction = kLineDirection) {
  if (own == kBlack) {
    if (m == Member::kGains) LineThreatGainsBlack(rec, direction, kGenA);
    else if (m == Member::kScore2) LineThreatScore2Black(rec, direction);
    else LineThreatGains2Black(rec, direction);
  } else {
    if (m == Member::kGains) LineThreatGainsWhite(rec, direction, kGenA);
    else if (m == Member::kScore2) LineThreatScore2White(rec, direction);
    else LineThreatGains2White(rec, direction);
  }
}

}  // namespace tessel::lines::testing
