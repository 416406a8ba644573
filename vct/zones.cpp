// Quiet attacking moves and defender zones. Before quiet moves are rated,
// the attacker's four cells, and the cells that make fours or threes on
// their other lines, become imagined stones, so that a cell's threat
// potential counts what it could build together with the pending fours. The
// defender's zone is built from the continuous-four line a quiet move left:
// the line's own cells, the blocks of its fours, the cells where a forced
// reply could grow a three into a four, and the blocks of the final three.
#include <algorithm>
#include <cstring>

#include "lines/line_tree.h"
#include "lines/threat_potential.h"
#include "lines/virtual_stones.h"
#include "vct/cost_squares.h"
#include "vct/line_threat.h"
#include "vct/vct.h"

namespace tessel::vct {

template <int A>
void TVctSearcher::MarkFourZones() {
  using lines::VirtualStoneDirection;
  using lines::VirtualStoneStamp;
  const int64_t generation = lines::OpenGeneration();
  lines::CurrentGeneration = generation;
  const TCellList<kFoursCapacity>& fours = Book[A].FoursList;

  // Every four cell is stamped before any line is read. A cell with only an
  // open four keeps the direction it had.
  for (int i = 1; i <= fours.count; ++i) {
    const int c = fours.cells[i];
    for (int d = 1; d <= 4; ++d)
      if (DirectionCode(A, d, c) == kCodeFour) {
        VirtualStoneDirection[c] = d;
        break;
      }
    VirtualStoneStamp[c] = generation;
  }
  // Cells flagged here count at once in the evaluations that follow, and a
  // cell's direction is read as it stands when its turn comes.
  for (int i = 1; i <= fours.count; ++i) {
    const int c = fours.cells[i];
    for (int d = 1; d <= 4; ++d) {
      if (VirtualStoneDirection[c] == d) continue;
      const decl::TLineRecord& line = decl::LineRecords[c][d];
      lines::LineThreatGains<A>(line, d, generation);
      if (lines::LineScore <= 0) continue;
      for (int k = 0; k < 10; ++k) {
        if (!lines::GainFlags[k]) continue;
        const int q = line.c[7 + lines::kGainFlagOffset[k]];
        if (q == 0) continue;  // the off-board entry is never an imagined stone
        VirtualStoneStamp[q] = generation;
        VirtualStoneDirection[q] = d;
      }
    }
  }
}

void TVctSearcher::CountImaginedReach() {
  std::memset(ImaginedReach, 0, sizeof ImaginedReach);
  const int64_t generation = lines::CurrentGeneration;
  for (int z = 1; z <= kCellCount; ++z) {
    if (lines::VirtualStoneStamp[z] != generation) continue;
    // Lines are symmetric: z lies within four cells of q exactly when q lies
    // within four of z. On its own direction's line z is no imagined stone.
    for (int d = 1; d <= 4; ++d) {
      if (d == lines::VirtualStoneDirection[z]) continue;
      const int16_t* line = decl::LineRecords[z][d].c;
      for (int k = 3; k <= 11; ++k)
        if (k != 7 && line[k] != 0) ++ImaginedReach[line[k]][d - 1];
    }
  }
}

template <int A>
bool TVctSearcher::OutOfThreatReach(int m) const {
  for (int d = 1; d <= 4; ++d) {
    // A's stones at -4..+4 are code 1 in the line index; two count as many.
    const uint32_t v = Lines.Of<A>(m, d);
    const uint32_t own = v & ~(v >> 1) & 0x5555u;
    if ((own != 0) + ((own & (own - 1)) != 0) + ImaginedReach[m][d - 1] >= 2) return false;
  }
  return true;
}

template <int A>
void TVctSearcher::ThreatPotentialCandidates() {
  MarkFourZones<A>();
  CountImaginedReach();
  const TThreatView<A> view{*this};
  RateQuietMoves<A>([this, &view](int m) {
    return OutOfThreatReach<A>(m) ? 0 : lines::ThreatPotential<A>(view, m);
  });
}

template <int A>
void TVctSearcher::MarkVcfZone() {
  constexpr int D = OpponentOf(A);
  const int64_t zone = ++costsquares::ZoneStampCounter;
  DefenderZoneCount[D] = 0;
  auto mark = [zone](int q) {
    if (q >= 1 && q <= kCellCount) costsquares::ZoneStamp[q] = zone;
  };
  auto markAlong = [&](int c, int d, int offset) { mark(decl::LineRecords[c][d].c[7 + offset]); };

  const int length = std::clamp(VcfLine.Length, 0, kCellCount);
  for (int k = 1; k <= length; ++k) {
    const int a = VcfLine.Moves[k];
    int r = VcfLine.Replies[k];
    if (a < 1 || a > kCellCount) continue;
    if (CombinedCode(A, a) == kCodeOpenFour) {
      // The final open or double four: its cells that complete five.
      mark(a);
      for (int d = 1; d <= 4; ++d) {
        const int32_t code = DirectionCode(A, d, a);
        if (code == kCodeFour) {
          mark(DefenceCell(A, d, a));
        } else if (code == kCodeOpenFour) {
          const linethreat::LineThreat t = linethreat::Classify<A>(decl::LineRecords[a][d]);
          markAlong(a, d, t.keyOffset1);
          markAlong(a, d, t.keyOffset2);
        }
      }
      continue;
    }
    if (k == length && FirstDirectionWith(A, a, kCodeFour) != 0) r = FourDefence(A, a);
    mark(a);
    // A reply never written names no cell to look around.
    const bool reply = r >= 1 && r <= kCellCount;
    if (reply) mark(r);
    if (k < length && reply) {
      decl::Cells[a] = A;
      ++VcfNodes;
      UpdateBothThreats<A>(a, 0);
      decl::Cells[r] = D;
      ++VcfNodes;
      UpdateBothThreats<A>(r, 0);
    }
    if (reply) {
      for (int d = 1; d <= 4; ++d) {
        costsquares::ThreeCostSquares<D>(decl::LineRecords[r][d]);
        const int n = costsquares::ThreeCostCount;
        if (n < 2 || n > 4) continue;
        for (int i = 1; i <= n; ++i) markAlong(r, d, costsquares::ThreeCostOffsets[i]);
      }
    }
    if (k == length) {
      const int d = FirstDirectionWith(A, a, kCodeThree);
      if (d != 0) {
        const linethreat::LineThreat t = linethreat::Classify<A>(decl::LineRecords[a][d]);
        markAlong(a, d, t.keyOffset1);
        markAlong(a, d, t.keyOffset2);
        if (t.keyCount == 3) markAlong(a, d, t.keyOffset3);
      }
    }
  }

  // Take the replayed stones back, latest first.
  for (int k = length - 1; k >= 1; --k) {
    const int a = VcfLine.Moves[k];
    const int r = VcfLine.Replies[k];
    if (a < 1 || a > kCellCount || r < 1 || r > kCellCount) continue;
    if (decl::Cells[a] != A || decl::Cells[r] != D) continue;  // never placed
    decl::Cells[r] = kEmpty;
    UpdateBothThreats<A>(r, D);
    decl::Cells[a] = kEmpty;
    UpdateBothThreats<A>(a, A);
  }

  int16_t* const cells = DefenderZoneCells[D];
  int32_t* const values = DefenderZoneValues[D];
  int n = 0;
  for (int m = 1; m <= kCellCount; ++m) {
    if (decl::Cells[m] != kEmpty || costsquares::ZoneStamp[m] != zone) continue;
    if (IsFourCode(CombinedCode(D, m))) continue;  // a four of the defender is no zone reply
    ++n;
    cells[n] = static_cast<int16_t>(m);
    values[n] = CellValue(A, m) + CellValue(D, m);
  }
  DefenderZoneCount[D] = n;
  OrderByKeys(cells, values, n);
}

template void TVctSearcher::MarkFourZones<kBlack>();
template void TVctSearcher::MarkFourZones<kWhite>();
template void TVctSearcher::ThreatPotentialCandidates<kBlack>();
template void TVctSearcher::ThreatPotentialCandidates<kWhite>();
template void TVctSearcher::MarkVcfZone<kBlack>();
template void TVctSearcher::MarkVcfZone<kWhite>();

}  // namespace tessel::vct
