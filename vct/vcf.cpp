// The continuous-four search: the attacker plays fours only, so every reply of
// the defender is forced and the search is a plain depth-first walk over the
// attacker's four cells. It places real stones, follows them with the threat
// bookkeeping, and leaves the position key alone (it never probes the tables).
#include <algorithm>

#include "brain/time_guard.h"
#include "platform/message_box.h"
#include "platform/window_hooks.h"
#include "vct/vct.h"

namespace tessel::vct {

namespace {

constexpr int kLineListCapacity = 32;  // 8 line neighbours in each of 4 directions

}  // namespace

template <int A>
int32_t TVctSearcher::VcfTry(int q, int ply, int depthLimit, int plyOffset, int childLink,
                             int childLast, int slot) {
  constexpr int D = OpponentOf(A);
  int32_t* const cells = decl::Cells;
  VcfLine.Moves[ply] = q;
  if (CombinedCode(A, q) == kCodeOpenFour) {
    VcfLine.Length = ply;
    return A;
  }
  if (slot != 0) --VcfRankBudget[slot];

  cells[q] = A;
  ++VcfNodes;
  const int32_t r = UpdateBothThreats<A>(q, 0).first;
  if (r != kCodeFour && !BookkeepingOverflow) platform::ShowMessageBox("Baj Van: VCF_DB");

  const int e = FourDefence(A, q);
  if (e < 1 || e > kCellCount || cells[e] != kEmpty) {
    // Bookkeeping that names no free answer is broken (an overflow dropped
    // entries): a stone on it would land outside the board.
    cells[q] = kEmpty;
    UpdateBothThreats<A>(q, A);
    if (slot != 0) ++VcfRankBudget[slot];
    return 0;
  }
  VcfLine.Replies[ply] = e;

  cells[e] = D;
  ++VcfNodes;
  const int32_t r2 = UpdateBothThreats<A>(e, 0).second;
  if (r2 == kCodeFour) {
    if (ply < depthLimit) VcfForcedCell = FourDefence(D, e);
  } else {
    VcfForcedCell = 0;
  }

  int32_t result = 0;
  if (ply < depthLimit && r2 != kCodeOpenFour)
    result = VcfSearch<A>(ply + 1, depthLimit, plyOffset, childLink, childLast);

  if (slot != 0) ++VcfRankBudget[slot];
  cells[e] = kEmpty;
  UpdateBothThreats<A>(e, D);
  cells[q] = kEmpty;
  UpdateBothThreats<A>(q, A);
  return result == A ? A : 0;
}

template <int A>
int32_t TVctSearcher::VcfWalk(const int16_t* list, int n, int ply, int depthLimit,
                              int plyOffset, int childLink, const int16_t* skip, int skipCount) {
  // Only the first few positions of a list are tried; each position draws on
  // its own rank slot or the next one still available.
  int k = 10;
  while (k >= 1 && VcfRankBudget[k] == 0) --k;
  const int m = k == 10 ? n : std::min(k, n);
  for (int i = 1; i <= m && !timeguard::Expired(); ++i) {
    const int q = list[i];
    if (skipCount > 0 && ListIndex(q, skip, skipCount) > 0) continue;
    int slot = 10;
    if (i < 10) {
      slot = i;
      while (slot <= 10 && VcfRankBudget[slot] == 0) ++slot;
      if (slot > 10) continue;
    }
    if (VcfTry<A>(q, ply, depthLimit, plyOffset, childLink, q, slot) == A) return A;
  }
  return 0;
}

template <int A>
int32_t TVctSearcher::VcfSearch(int ply, int depthLimit, int plyOffset, int linkAllowance,
                                int lastAttackerMove) {
  if (VcfNodes % 1024 == 1000) {
    platform::ProcessPendingMessages();
    timeguard::Poll();
  }
  const TThreatBook& book = Book[A];
  if (book.FoursList.count == 0) return 0;
  depthLimit = std::min(depthLimit, kMaxDepth);
  if (ply > depthLimit) return 0;

  if (VcfForcedCell != 0) {
    const int f = VcfForcedCell;
    VcfLine.Moves[ply] = f;
    const int32_t code = CombinedCode(A, f);
    if (code == kCodeOpenFour) {
      VcfLine.Length = ply;
      return A;
    }
    if (code != kCodeFour) return 0;  // the block makes no four: the fours end
    return VcfTry<A>(f, ply, depthLimit, plyOffset, linkAllowance,
                     VcfFollowMove ? f : lastAttackerMove, 0);
  }

  const int win = FindFourThree<A>();
  if (win != 0) {
    VcfLine.Moves[ply] = win;
    VcfLine.Length = ply;
    return A;
  }
  if (ply == depthLimit) return 0;

  const int32_t* const cells = decl::Cells;
  int32_t keys[kCellCount + 1];
  int16_t line[kLineListCapacity + 1];
  int lineCount = 0;
  if (lastAttackerMove > 0) {
    for (int d = 1; d <= 4; ++d) {
      const TLineNeighbours& nb = LineNeighbours[lastAttackerMove][d];
      for (int k = 0; k < nb.count; ++k) {
        const int q = nb.cell[k];
        if (cells[q] == kEmpty && IsFourCode(CombinedCode(A, q)))
          line[++lineCount] = static_cast<int16_t>(q);
      }
    }
    OrderByCellValue<A>(*this, line, keys, lineCount);
    if (lineCount > 0 && VcfWalk<A>(line, lineCount, ply, depthLimit, plyOffset,
                                    linkAllowance, nullptr, 0) == A)
      return A;
  }

  if (lastAttackerMove == 0 || linkAllowance > 0 || lineCount == 0) {
    int16_t global[kFoursCapacity + 1];
    const int n = book.FoursList.count;
    std::copy_n(book.FoursList.cells + 1, n, global + 1);
    OrderByCellValue<A>(*this, global, keys, n);
    const bool offLine = lastAttackerMove > 0 && lineCount > 0;
    if (VcfWalk<A>(global, n, ply, depthLimit, plyOffset,
                   offLine ? linkAllowance - 1 : linkAllowance, line,
                   lastAttackerMove > 0 ? lineCount : 0) == A)
      return A;
  }
  return 0;
}

template int32_t TVctSearcher::VcfSearch<kBlack>(int, int, int, int, int);
template int32_t TVctSearcher::VcfSearch<kWhite>(int, int, int, int, int);

}  // namespace tessel::vct
