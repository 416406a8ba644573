#include "lines/line_tree.h"

#include <cassert>

namespace tessel::lines {

namespace {

using decl::Cells;

// Which stamps make an imagined stone: a live generation on a cell whose
// direction is not the line's (direction 0 counts on every line).
struct OneGeneration {
  int64_t stamp;
  bool operator()(int q, int direction) const {
    return VirtualStoneStamp[q] == stamp && VirtualStoneDirection[q] != direction;
  }
};

struct TwoGenerations {
  int64_t current;
  int64_t candidate;
  bool operator()(int q, int direction) const {
    const int64_t s = VirtualStoneStamp[q];
    return (s == current || s == candidate) && VirtualStoneDirection[q] != direction;
  }
};

constexpr uint16_t kNoBranch = 0xFFFF;

template <int Own, class Live>
bool GuardsPass(const LineTreeNode& leaf, const int16_t* entries, int direction, Live live) {
  uint16_t guards = leaf.arg[2];
  for (int g = 0; g < leaf.aux; ++g, guards = uint16_t(guards >> kGuardBits)) {
    const int q = entries[guards & kGuardEntryMask];
    const bool own = Cells[q] == Own;
    if (guards & kGuardOwnOrImagined) {
      if (!own && !live(q, direction)) return false;
    } else if (own) {
      return false;
    }
  }
  return true;
}

// Runs the tree with an explicit stack: each read defers at most one branch
// (the non-own one of an imagined empty cell or an imagined opponent stone),
// and a path makes at most ten reads.
template <int Own, bool WithFlags, class Live>
void Walk(const decl::TLineRecord& line, int direction, Live live) {
  constexpr int32_t Opp = OpponentOf(Own);
  Cells[0] = Opp;
  const int16_t* entries = line.c;
  int32_t score = 0;
  uint32_t flags = 0;
  uint16_t deferred[16];
  int pending = 0;
  uint32_t n = 0;
  for (;;) {
    const LineTreeNode& node = kLineTree[n];
    if (node.entry != 0) {
      const int q = entries[node.entry];
      const int32_t state = Cells[q];
      const bool imagined = live(q, direction);
      VirtualStoneFlags[node.aux] = imagined;
      const uint16_t other = state == Opp ? node.arg[1] : state == kEmpty ? node.arg[2] : kNoBranch;
      if (state == Own || imagined) {
        if (other != kNoBranch) deferred[pending++] = other;
        n = node.arg[0];
        continue;
      }
      if (other != kNoBranch) {
        n = other;
        continue;
      }
    } else if (node.arg[0] != 0 && GuardsPass<Own>(node, entries, direction, live)) {
      score += node.arg[0];
      flags |= node.arg[1];
    }
    if (pending == 0) break;
    n = deferred[--pending];
  }
  LineScore = score;
  if constexpr (WithFlags)
    for (int i = 0; i < 10; ++i) GainFlags[i] = (flags >> i) & 1u;
}

}  // namespace

template <int Own>
void LineThreatGains(const decl::TLineRecord& line, int direction, int64_t stamp) {
  assert(stamp != 0);  // generation 0 would make every untouched cell imagined
  Walk<Own, true>(line, direction, OneGeneration{stamp});
}

template <int Own>
void LineThreatScore2(const decl::TLineRecord& line, int direction) {
  assert(CurrentGeneration != 0 && CandidateGeneration != 0);
  Walk<Own, false>(line, direction, TwoGenerations{CurrentGeneration, CandidateGeneration});
}

template <int Own>
void LineThreatGains2(const decl::TLineRecord& line, int direction) {
  assert(CurrentGeneration != 0 && CandidateGeneration != 0);
  Walk<Own, true>(line, direction, TwoGenerations{CurrentGeneration, CandidateGeneration});
}

template void LineThreatGains<kBlack>(const decl::TLineRecord&, int, int64_t);
template void LineThreatGains<kWhite>(const decl::TLineRecord&, int, int64_t);
template void LineThreatScore2<kBlack>(const decl::TLineRecord&, int);
template void LineThreatScore2<kWhite>(const decl::TLineRecord&, int);
template void LineThreatGains2<kBlack>(const decl::TLineRecord&, int);
template void LineThreatGains2<kWhite>(const decl::TLineRecord&, int);

}  // namespace tessel::lines
