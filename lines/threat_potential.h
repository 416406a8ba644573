// Threat potential of a quiet move: how much attack a stone of the attacking
// colour on an empty cell would start. It sums the threats on the cell's own
// lines, the gain cells those threats flag (counted and valued), the threats
// the gain cells make on their other lines while the cell holds the stone,
// and a second look at the gain cells' and the cell's lines with every gain
// cell as an imagined stone. The threat-space search rates its quiet
// attacking moves by it, after opening the zone generation (CurrentGeneration).
#pragma once

#include <cstdint>

#include "brain/declarations.h"
#include "lines/line_tree.h"
#include "lines/virtual_stones.h"

namespace tessel::lines {

// What the potential reads of the threat-space searcher (vct::TThreatView),
// for the attacking colour, as its threat bookkeeping holds it for the
// current position (only empty cells are looked up):
//   int32_t DirectionCode(int d, int m) const;  // direction d = 1..4, cell 1..400
//   int32_t CellValueBySum(int32_t sum) const;  // by the sum of a cell's four codes

// Stages of the potential, as passed to an evaluator-call hook.
enum class PotentialStage { kOwnLines = 1, kGainLinesWithStone = 2, kGainLines = 3, kOwnLinesAgain = 4 };

struct NoEvaluatorHook {
  void operator()(PotentialStage) const {}
};

namespace detail {

// At most 8 flags on each of c's 4 lines, and 8 on each of 4 lines of every
// one of those cells: the list cannot run over.
static_assert(kGainCellCapacity >= 4 * 8 + 4 * 8 * 4 * 8);

// Lists the cells flagged on (line, direction) and makes each a candidate
// stone of that direction, except zone stones, which keep theirs.
inline void CollectGainCells(const decl::TLineRecord& line, int direction) {
  if (LineScore <= 0) return;
  for (int i = 0; i < 10; ++i) {
    if (!GainFlags[i]) continue;
    const int q = line.c[7 + kGainFlagOffset[i]];
    GainCellList[++GainCellCount] = q;
    if (VirtualStoneStamp[q] != CurrentGeneration) {
      VirtualStoneStamp[q] = CandidateGeneration;
      VirtualStoneDirection[q] = direction;
    }
  }
}

}  // namespace detail

// The potential of cell c (1..400) for colour Own. Opens a candidate
// generation; leaves the gain cells in GainCellList[1..GainCellCount],
// stamped with it. The board is as before on return. `hook` is called after
// every evaluator call (tests count them).
template <int Own, class Tables, class Hook = NoEvaluatorHook>
int32_t ThreatPotential(const Tables& searcher, int c, Hook hook = {}) {
  CandidateGeneration = OpenGeneration();
  GainCellCount = 0;
  int32_t p = 0;
  const decl::TLineRecord* lines = decl::LineRecords[c];

  int32_t ownScore[5];
  for (int d = 1; d <= 4; ++d) {
    LineThreatGains<Own>(lines[d], d, CurrentGeneration);
    hook(PotentialStage::kOwnLines);
    ownScore[d] = LineScore;
    p += LineScore;
    detail::CollectGainCells(lines[d], d);
  }
  const int n = GainCellCount;
  if (n == 0) {
    // No gain cell, so no candidate stone: the second look at c's lines
    // reads what the first read, and scores what it scored.
    for (int d = 1; d <= 4; ++d) {
      LineScore = ownScore[d];
      hook(PotentialStage::kOwnLinesAgain);
      p += LineScore;
    }
    return p;
  }

  // Cells flagged from here on are not visited themselves, but count as
  // imagined stones for every later call. What c held is put back, so no
  // caller's stone is ever erased.
  const int32_t held = decl::Cells[c];
  decl::Cells[c] = Own;
  for (int i = 1; i <= n; ++i) {
    const int q = GainCellList[i];
    for (int d = 1; d <= 4; ++d) {
      if (d == VirtualStoneDirection[q]) continue;
      LineThreatGains2<Own>(decl::LineRecords[q][d], d);
      hook(PotentialStage::kGainLinesWithStone);
      p += LineScore;
      detail::CollectGainCells(decl::LineRecords[q][d], d);
    }
  }
  decl::Cells[c] = held;

  const int m = GainCellCount;
  p += 20 * m;
  for (int i = 1; i <= m; ++i) {
    const int q = GainCellList[i];
    p += searcher.CellValueBySum(searcher.DirectionCode(1, q) + searcher.DirectionCode(2, q) +
                                 searcher.DirectionCode(3, q) + searcher.DirectionCode(4, q));
    for (int d = 1; d <= 4; ++d) {
      if (d == VirtualStoneDirection[q]) continue;
      LineThreatScore2<Own>(decl::LineRecords[q][d], d);
      hook(PotentialStage::kGainLines);
      p += LineScore;
    }
  }
  for (int d = 1; d <= 4; ++d) {
    LineThreatScore2<Own>(lines[d], d);
    hook(PotentialStage::kOwnLinesAgain);
    p += LineScore;
  }
  return p;
}

}  // namespace tessel::lines
