// The proof search for a win by continuous threats: a depth-first AND/OR
// search over the real board. The attacker plays fours, threes and a few
// quiet moves that leave a win by continuous fours; the defender answers with
// its forced block, its counter-fours, the defence cells of the attacker's
// three or the cells of the attacker's continuous-four zone. Every stone is
// followed by both colours' threat bookkeeping and the position key, and the
// attacker's transposition table answers positions met before.
#include <algorithm>

#include "brain/hash.h"
#include "brain/time_guard.h"
#include "platform/window_hooks.h"
#include "vct/line_threat.h"
#include "vct/vct.h"

namespace tessel::vct {

namespace {

// A ranked walk goes on with its next entry.
constexpr int32_t kGoOn = -1;

inline bool FreeCell(int c) { return c >= 1 && c <= kCellCount && decl::Cells[c] == kEmpty; }

// A path deeper than the stacks or a forced cell that is taken can only come
// from a bookkeeping fault: raised, never passed off as an undecided node.
[[noreturn]] void VctAssert(int line) { throw AssertionFailure("Assertion failure", "VCT", line); }

// The defence cells of X's first three on the board: out[0..2] = first,
// second and third key cell, the third 0 unless the three has three.
template <int X>
void FirstThreeDefence(const TVctSearcher& s, int out[3]) {
  out[0] = out[1] = out[2] = 0;
  const TPairList<kBoardThreeCapacity>& list = s.Book[X].BoardThreeList;
  const int key = list.cells[1];
  const int d = list.dirs[1];
  if (key < 1 || key > kCellCount || d < 1 || d > 4) return;
  const decl::TLineRecord& line = decl::LineRecords[key][d];
  const linethreat::LineThreat t = linethreat::Classify<X>(line);
  // Only threes stay in the list; anything else names no cell to take.
  if (t.code != kCodeThree) return;
  out[0] = line.c[7 + t.keyOffset1];
  out[1] = line.c[7 + t.keyOffset2];
  out[2] = t.keyCount == 3 ? line.c[7 + t.keyOffset3] : 0;
}

}  // namespace

template <int A>
bool TVctSearcher::ContinuousFourStands(int ply) {
  VcfNodes = 0;
  VcfForcedCell = 0;
  VcfLine.Length = 0;
  return VcfSearch<A>(1, VcfConfirmDepth, hash::HashPlyOffset + ply, VcfConfirmLinks, 0) == A;
}

template <int A>
int32_t TVctSearcher::VctTry(const TVctParams& node, int c, int forced, const TVctParams& child,
                             bool confirm) {
  constexpr int D = OpponentOf(A);
  const bool attacker = node.NodeSide == A;
  const int placer = attacker ? A : D;
  (attacker ? AttackerMoves : DefenderMoves)[node.Ply] = c;
  decl::Cells[c] = placer;
  hash::PlaceStoneKey(placer, c);
  // The table judges the child by the values of the node that moves.
  THashNode probe{node.Ply,     node.DepthLimit,      node.PlyOffset, node.LinkSzam,
                  node.QuietMoveBudget, node.EllenFourLinkSzam, 0};
  const int32_t stored = HashProbe<A>(probe);
  ++IterationNodes;
  UpdateBothThreats<A>(c, 0);
  (attacker ? DefenderForcedCell : AttackerForcedCell) = forced;

  auto takeBack = [&] {
    decl::Cells[c] = kEmpty;
    hash::RemoveStoneKey(placer, c);
    UpdateBothThreats<A>(c, placer);
  };
  int32_t result = stored;
  if (stored == kProbeStoreHere || stored == kProbeNoSlot) {
    try {
      // A quiet move is a threat only while it leaves a win by fours.
      result = confirm && !ContinuousFourStands<A>(node.Ply) ? hash::kRefuted : VctNode<A>(child);
    } catch (...) {
      takeBack();  // an assertion leaves the game's board as it was
      throw;
    }
    if (stored == kProbeStoreHere) HashStore<A>(probe, result);
  }
  takeBack();
  return result;
}

template <int A>
int32_t TVctSearcher::VctNode(const TVctParams& node) {
  if (IterationNodes % 1024 == 0) {
    platform::ProcessPendingMessages();
    timeguard::Poll();
  }
  if (node.Ply < 1 || node.Ply > kMaxDepth) VctAssert(__LINE__);
  if (node.NodeSide == A) return AttackerNode<A>(node, Frames[2 * node.Ply - 2]);
  return DefenderNode<A>(node, Frames[2 * node.Ply - 1]);
}

template <int A>
int32_t TVctSearcher::AttackerNode(const TVctParams& node, TVctFrame& frame) {
  constexpr int D = OpponentOf(A);
  const TThreatBook& own = Book[A];
  const int ply = node.Ply;
  const bool atLimit = ply >= node.DepthLimit;
  int undecided = 0;
  TVctParams child = node;
  child.NodeSide = D;

  // After a child has returned: a win ends the node, and so does the limit.
  auto handle = [&](int32_t r) -> int32_t {
    if (r == A) {
      RecordRootWin(ply);
      return A;
    }
    if (r == hash::kUndecided) ++undecided;
    if (OutOfBudget()) return hash::kUndecided;
    return kGoOn;
  };

  // --- The defender has just made a four: its five point is the only move.
  const int f = AttackerForcedCell;
  if (f != 0) {
    AttackerMoves[ply] = f;
    if (!FreeCell(f)) VctAssert(__LINE__);
    const int32_t code = CombinedCode(A, f);
    if (code == kCodeOpenFour) {
      RecordRootWin(ply);
      return A;
    }
    const bool boardThree = own.BoardThreeList.count > 0;
    if (atLimit) {
      if (code == kCodeFour || code == kCodeThree) return hash::kUndecided;
      if (code == kCodeNothing && (boardThree || node.VcfThreat || node.QuietMoveBudget > 0))
        return hash::kUndecided;
      return hash::kRefuted;
    }
    int forced = 0;
    bool confirm = false;
    if (code == kCodeFour) {
      forced = FourDefence(A, f);
      if (BlockMoveIsLast) child.LastAttackerMove = f;
    } else if (code == kCodeThree && node.HarmasSzam > 0) {
      --child.HarmasSzam;
      if (BlockMoveIsLast) child.LastAttackerMove = f;
    } else if (code == kCodeNothing && (boardThree || node.VcfThreat)) {
      if (ForcedQuietMoveIsLast) child.LastAttackerMove = f;
    } else if (code == kCodeNothing && node.QuietMoveBudget > 0 && ply <= ForcedQuietPlyLimit) {
      --child.QuietMoveBudget;
      child.VcfThreat = true;
      confirm = true;
      if (ForcedQuietMoveIsLast) child.LastAttackerMove = f;
    } else {
      return hash::kRefuted;
    }
    const int32_t r = handle(VctTry<A>(node, f, forced, child, confirm));
    if (r != kGoOn) return r;
    return undecided > 0 ? hash::kUndecided : hash::kRefuted;
  }

  // --- Wins that stand ready.
  if (own.BoardThreeList.count > 0) {
    RecordRootWin(ply);
    return A;
  }
  if (!atLimit || own.FoursList.count > 0) {
    const int c = FindFourThree<A>();
    if (c != 0) {
      AttackerMoves[ply] = c;
      RecordRootWin(ply);
      return A;
    }
  }
  if (atLimit) {
    if (own.FoursList.count > 0) return hash::kUndecided;
    const bool nothingLeft =
        own.ThreeThreatList.count == 0 && node.QuietMoveBudget == 0 && !node.VcfThreat;
    return nothingLeft ? hash::kRefuted : hash::kUndecided;
  }

  // --- Fours and threes on the lines through the last attacker move.
  const int last = node.LastAttackerMove;
  const bool hasLast = last >= 1 && last <= kCellCount;
  int lineFours = 0;
  int lineThrees = 0;
  if (hasLast) {
    for (int d = 1; d <= 4; ++d) {
      const TLineNeighbours& nb = LineNeighbours[last][d];
      for (int k = 0; k < nb.count; ++k) {
        const int q = nb.cell[k];
        if (decl::Cells[q] != kEmpty) continue;
        const int32_t code = CombinedCode(A, q);
        if (IsFourCode(code)) frame.lineFours[++lineFours] = static_cast<int16_t>(q);
        else if (code == kCodeThree) frame.lineThrees[++lineThrees] = static_cast<int16_t>(q);
      }
    }
    OrderByCellValue<A>(*this, frame.lineThrees, OrderKeys, lineThrees);
    OrderByCellValue<A>(*this, frame.lineFours, OrderKeys, lineFours);
  }

  // Lists ranked by cell value: each tried entry holds a unit of its rank's
  // budget while its child runs, so a path holds few lower-ranked moves.
  auto ranked = [&](const int16_t* list, int n, auto&& tryEntry) -> int32_t {
    int k = 10;
    while (k > 1 && RankBudget[k] <= 0) --k;
    const int m = k == 10 ? n : std::min(n, k);
    for (int i = 1; i <= m; ++i) {
      int slot = 10;
      if (i < 10) {
        slot = i;
        while (slot < 10 && RankBudget[slot] <= 0) ++slot;
      }
      const int32_t r = tryEntry(static_cast<int>(list[i]), slot);
      if (r != kGoOn) return r;
    }
    return kGoOn;
  };
  // Takes the unit, tries the move, gives the unit back before the result counts.
  auto rankedTry = [&](int c, int slot, int forced, const TVctParams& ch) -> int32_t {
    --RankBudget[slot];
    const int32_t r = VctTry<A>(node, c, forced, ch, false);
    ++RankBudget[slot];
    return handle(r);
  };
  auto fourEntry = [&](int c, int slot, bool other) -> int32_t {
    if (CombinedCode(A, c) == kCodeOpenFour) {
      AttackerMoves[ply] = c;
      RecordRootWin(ply);
      return A;
    }
    TVctParams ch = child;
    ch.LastAttackerMove = c;
    if (other && hasLast) --ch.LinkSzam;
    return rankedTry(c, slot, FourDefence(A, c), ch);
  };

  if (hasLast && lineFours > 0) {
    const int32_t r = ranked(frame.lineFours, lineFours,
                             [&](int c, int slot) { return fourEntry(c, slot, false); });
    if (r != kGoOn) return r;
  }

  if ((!hasLast || node.LinkSzam > 0) && own.FoursList.count > 0) {
    const int n = own.FoursList.count;
    std::copy_n(own.FoursList.cells + 1, n, frame.list + 1);
    OrderByCellValue<A>(*this, frame.list, OrderKeys, n);
    const int32_t r = ranked(frame.list, n, [&](int c, int slot) -> int32_t {
      if (hasLast && ListIndex(c, frame.lineFours, lineFours) > 0) return kGoOn;
      return fourEntry(c, slot, true);
    });
    if (r != kGoOn) return r;
  }

  // --- The defender's three on the board must be met at once.
  if (Book[D].BoardThreeList.count > 0) {
    int e[3];
    FirstThreeDefence<D>(*this, e);
    const int order[3] = {e[1], e[0], e[2]};
    if (node.HarmasSzam > 0) {
      for (int c : order) {
        if (!FreeCell(c) || CombinedCode(A, c) != kCodeThree) continue;
        TVctParams ch = child;
        --ch.HarmasSzam;
        if (BlockMoveIsLast) ch.LastAttackerMove = c;
        const int32_t r = handle(VctTry<A>(node, c, 0, ch, false));
        if (r != kGoOn) return r;
      }
    }
    if (node.QuietMoveBudget > 0 && ply <= BlockQuietPlyLimit) {
      for (int c : order) {
        if (!FreeCell(c) || CombinedCode(A, c) != kCodeNothing) continue;
        TVctParams ch = child;
        --ch.QuietMoveBudget;
        ch.VcfThreat = true;
        if (BlockMoveIsLast) ch.LastAttackerMove = c;
        const int32_t r = handle(VctTry<A>(node, c, 0, ch, true));
        if (r != kGoOn) return r;
      }
    }
    return undecided > 0 ? hash::kUndecided : hash::kRefuted;
  }

  // --- Threes, near the last move first.
  if (own.ThreeThreatList.count > 0 && node.HarmasSzam > 0) {
    auto threeEntry = [&](int c, int slot, bool other) -> int32_t {
      TVctParams ch = child;
      --ch.HarmasSzam;
      ch.LastAttackerMove = c;
      if (other && hasLast) --ch.LinkSzam;
      return rankedTry(c, slot, 0, ch);
    };
    if (hasLast && lineThrees > 0) {
      const int32_t r = ranked(frame.lineThrees, lineThrees, [&](int c, int slot) -> int32_t {
        if (CombinedCode(A, c) != kCodeThree) return kGoOn;
        return threeEntry(c, slot, false);
      });
      if (r != kGoOn) return r;
    }
    if (!hasLast || node.LinkSzam > 0) {
      // A cell stands here once per direction of its threes; every entry counts.
      const int n = own.ThreeThreatList.count;
      std::copy_n(own.ThreeThreatList.cells + 1, n, frame.list + 1);
      OrderByCellValue<A>(*this, frame.list, OrderKeys, n);
      const int32_t r = ranked(frame.list, n, [&](int c, int slot) -> int32_t {
        if (hasLast && ListIndex(c, frame.lineThrees, lineThrees) > 0) return kGoOn;
        if (CombinedCode(A, c) != kCodeThree) return kGoOn;  // a four as well: tried as one
        return threeEntry(c, slot, true);
      });
      if (r != kGoOn) return r;
    }
  }

  // --- Quiet moves that leave a win by continuous fours.
  if (node.QuietMoveBudget > 0 && ply <= QuietPlyLimit) {
    ThreatPotentialCandidates<A>();
    const int n = std::clamp(std::min(QuietCandidateLimit, ThreatPotentialCount[A]), 0,
                             static_cast<int>(std::size(frame.quiet)) - 1);
    std::copy_n(ThreatPotentialCells[A] + 1, n, frame.quiet + 1);
    for (int i = 1; i <= n; ++i) {
      const int c = frame.quiet[i];
      TVctParams ch = child;
      --ch.QuietMoveBudget;
      ch.VcfThreat = true;
      ch.LastAttackerMove = c;
      const int32_t r = handle(VctTry<A>(node, c, 0, ch, true));
      if (r != kGoOn) return r;
    }
  }
  return undecided > 0 ? hash::kUndecided : hash::kRefuted;
}

template <int A>
int32_t TVctSearcher::DefenderNode(const TVctParams& node, TVctFrame& frame) {
  constexpr int D = OpponentOf(A);
  const int ply = node.Ply;
  TVctParams child = node;
  child.NodeSide = A;
  child.Ply = ply + 1;

  // --- The attacker has just made a four: block it.
  const int g = DefenderForcedCell;
  if (g != 0) {
    if (!FreeCell(g)) VctAssert(__LINE__);
    const int32_t code = CombinedCode(D, g);
    if (code == kCodeOpenFour) return hash::kRefuted;
    child.CounterFourChain = false;
    const int forced = code == kCodeFour ? FourDefence(D, g) : 0;
    const int32_t r = VctTry<A>(node, g, forced, child, false);
    if (r == A) {
      RecordRootWin(ply);
      return A;
    }
    if (OutOfBudget()) return hash::kUndecided;
    return r == hash::kUndecided ? hash::kUndecided : hash::kRefuted;
  }

  // --- Refutations that stand on the board.
  if (Book[D].BoardThreeList.count > 0) return hash::kRefuted;
  if (FindFourThree<D>() != 0) return hash::kRefuted;

  int dc[3] = {0, 0, 0};
  const bool attackerThree = Book[A].BoardThreeList.count > 0;
  if (attackerThree) FirstThreeDefence<A>(*this, dc);
  const bool counterFours = node.CounterFourChain || node.EllenFourLinkSzam > 0;
  int undecided = 0;
  int tried = 0;

  // The first reply that is not a proven loss ends the node (unless every
  // reply is to be checked, when an undecided one only counts).
  auto reply = [&](int c, int forced, const TVctParams& ch) -> int32_t {
    ++tried;
    const int32_t r = VctTry<A>(node, c, forced, ch, false);
    if (r != A) {
      if (!CheckVct || r == hash::kRefuted) return r;
      ++undecided;
    }
    if (OutOfBudget()) return hash::kUndecided;
    return kGoOn;
  };

  // --- Counter-fours. A chain of them, with only forced blocks between,
  // costs one unit; one on a defence cell of the three is free.
  if (counterFours && Book[D].FoursList.count > 0) {
    const int n = Book[D].FoursList.count;
    std::copy_n(Book[D].FoursList.cells + 1, n, frame.list + 1);
    OrderByCounterFourValue<A>(*this, frame.list, OrderKeys, n);
    for (int i = 1; i <= n; ++i) {
      const int c = frame.list[i];
      if (CombinedCode(D, c) == kCodeOpenFour) return hash::kRefuted;
      TVctParams ch = child;
      ch.CounterFourChain = c != dc[0] && c != dc[1] && c != dc[2];
      if (!node.CounterFourChain && ch.CounterFourChain) --ch.EllenFourLinkSzam;
      const int32_t r = reply(c, FourDefence(D, c), ch);
      if (r != kGoOn) return r;
    }
  }

  // --- The defence cells of the attacker's three, those where the defender
  // makes a three of its own first.
  if (attackerThree) {
    auto w = [&](int x) { return x != 0 && CombinedCode(D, x) == kCodeThree; };
    for (int c : ThreeDefenceOrder(dc[0], dc[1], dc[2], w(dc[0]), w(dc[1]), w(dc[2]))) {
      if (!FreeCell(c)) continue;
      const bool four = CombinedCode(D, c) == kCodeFour;
      if (counterFours && four) continue;  // tried as a counter-four
      TVctParams ch = child;
      ch.CounterFourChain = false;
      const int32_t r = reply(c, !counterFours && four ? FourDefence(D, c) : 0, ch);
      if (r != kGoOn) return r;
    }
  }

  // --- The zone of the continuous-four win a quiet move left.
  if (!attackerThree && node.VcfThreat) {
    if (!ContinuousFourStands<A>(ply)) return hash::kUndecided;
    MarkVcfZone<A>();
    const int n = DefenderZoneCount[D];
    std::copy_n(DefenderZoneCells[D] + 1, n, frame.list + 1);
    for (int i = 1; i <= n; ++i) {
      const int c = frame.list[i];
      if (!FreeCell(c)) continue;
      TVctParams ch = child;
      ch.CounterFourChain = false;
      ch.VcfThreat = false;
      const int32_t r = reply(c, 0, ch);
      if (r != kGoOn) return r;
    }
  }

  if (undecided == 0 && tried > 0) {
    RecordRootWin(ply);
    return A;
  }
  return hash::kUndecided;
}

int32_t TVctSearcher::RootVctSearch(int side, int depthLimit) {
  const TVctParams root{1,        depthLimit,      hash::HashPlyOffset, HarmasSzam,        side,
                        LinkSzam, QuietMoveBudget, 0,                   EllenFourLinkSzam, false,
                        false};
  if (side == kBlack) return VctNode<kBlack>(root);
  if (side == kWhite) return VctNode<kWhite>(root);
  return hash::kUndecided;
}

template int32_t TVctSearcher::VctNode<kBlack>(const TVctParams&);
template int32_t TVctSearcher::VctNode<kWhite>(const TVctParams&);

}  // namespace tessel::vct
