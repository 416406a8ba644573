// The deep search's questions to the threat-space searcher. The searcher
// answers through the player: a candidate count above 0 after a run is a win
// for the side to move of that moment, its move in Candidates[1].
#include <cmath>

#include "brain/declarations.h"
#include "brain/hash.h"
#include "brain/util.h"
#include "platform/clock.h"
#include "players/player.h"
#include "search/melyz.h"

namespace tessel::search {

namespace {

// The searcher's first candidate is Candidates[1], turned into a cell index.
int FirstCandidateCell(const TPlayer& p) { return CellIndex(p.Candidates[1].x, p.Candidates[1].y); }

}  // namespace

// Only the root run (Fo) grants one quiet move. The run's time goes both into IdoVCT and into the
// total for its kind.
void TDeepSearch::RunVct(VctKind kind) {
  const int64_t start = platform::HighResCounter();
  VctSearcher->QuietMoveBudget = kind == VctKind::Fo ? 1 : 0;
  hash::UseHash = 1;
  VctSearcher->Evaluate();
  const double t = platform::SecondsSince(start);
  IdoVCT += t;
  switch (kind) {
    case VctKind::Kis: Kis += t; break;
    case VctKind::Nyer: Nyer += t; break;
    case VctKind::Veszit: Veszit += t; break;
    case VctKind::Fo: Fo += t; break;
  }
}

bool TDeepSearch::RootVctRun() {
  vct::TVctSearcher& s = *VctSearcher;
  s.Max.melyseg = RootVct.Depth;
  s.HarmasSzam = RootVct.HarmasSzam;
  s.Max.nodesszam = RootVct.Nodes;
  if (UseVctLevel) s.VctLevel = RootVct.Level;
  TPlayer& player = Owner_();
  player.CandidateCount = 0;
  RunVct(VctKind::Fo);
  VctNodes += s.TotalNodes;
  // On a win, the root is cut to the single winning move, valued 200 minus the depth used: depth
  // 11 gives 189. The move has no share left to select.
  if (player.CandidateCount <= 0) return false;
  // The player keeps the searcher's candidate (150.0); the root records the win.
  ReplaceEntries(*Root, 1);
  TNodeEntry& e = Root->E(1);
  e.Cell = static_cast<int16_t>(FirstCandidateCell(player));
  e.Value = static_cast<float>(200 - RootVct.Depth);
  e.Child = nullptr;
  e.Bonus = 0.0f;
  e.ZUtLevel = 0;
  e.ZUtVisits = 0;
  e.Share = 0.0f;
  // Set directly without BackUpValue, because the root has no parent to inform.
  Root->Value = e.Value;
  Root->BestEntry = 1;
  return true;
}

// A small check with a node limit of 1000. LinkSzam is saved and restored around the run, so the
// caller's setting survives.
bool TDeepSearch::LeafVcfCheck(TMelyNode& /*node*/, int depth) {
  vct::TVctSearcher& s = *VctSearcher;
  const int32_t saved_link = s.LinkSzam;
  s.Max.melyseg = depth;
  s.HarmasSzam = 0;
  s.Max.nodesszam = 1000;
  s.LinkSzam = 0;
  s.VctLevel = 0;
  TPlayer& player = Owner_();
  player.CandidateCount = 0;
  RunVct(VctKind::Kis);
  const bool win = player.CandidateCount > 0;
  if (win) ++LeafVcfHits;
  ++LeafVcfCalls;
  LeafVcfNodes += s.TotalNodes;
  s.LinkSzam = saved_link;
  return win;
}

void TDeepSearch::VctWidening(TMelyNode& node, const VctCallParams& p) {
  if (node.SingleMoveLeaf) SearchAssert("VCT szelesites elott", __LINE__);
  // A node already searched to this depth or deeper is skipped.
  if (p.Depth <= node.VctDepth) return;
  vct::TVctSearcher& s = *VctSearcher;
  s.Max.melyseg = p.Depth;
  s.HarmasSzam = p.HarmasSzam;
  s.Max.nodesszam = p.Nodes;
  s.StartDepth = node.VctDepth;
  s.VctLevel = 0;
  TPlayer& player = Owner_();
  player.CandidateCount = 0;
  RunVct(VctKind::Nyer);
  if (player.CandidateCount > 0) {
    const int c = FirstCandidateCell(player);
    int found = 0;
    for (int i = 1; i <= node.EntryCount; ++i)
      if (node.E(i).Cell == c) {
        found = i;
        break;
      }
    // A lone move with a magnitude above 75 that is not the winning cell is replaced by it, and
    // its old subtree is freed first.
    if (found == 0 && node.EntryCount == 1 && std::fabs(node.E(1).Value) > 75.0f) {
      // The single move gives way to the winning one; what was built under
      // the old move does not belong to the new one.
      if (node.E(1).Child != nullptr) {
        FreeSubtree(node.E(1).Child);
        node.E(1).Child = nullptr;
      }
      node.E(1).Cell = static_cast<int16_t>(c);
      found = 1;
    }
    if (found != 0) {
      node.E(found).Value = 195.0f;
      node.BestEntry = 0;  // so that the winning move counts as a challenger
      BackUpValue(node, found);
      node.BestEntry = found;
      VctFound = 1;
      ++VctHits;
    } else {
      // The searcher named a move the node does not hold: the board and game are saved, and
      // VctMoveMissing is set.
      util::SaveBoardPicture("hiba.brd");
      util::SaveGameRecord("hiba.gam");
      VctMoveMissing = 1;
    }
  }
  // Recorded whether or not a win was found, so the next call starts from the depth reached.
  node.VctDepth = s.CurrentDepth;
  ++VctCalls;
  VctNodes += s.TotalNodes;
  LastStep = 3;
}

// Plays move i, lets the searcher look for a win for the side then to move, and takes the move
// back. A win refutes the move, valuing it at depth minus 200 (depth 9 gives -191) and backing
// that up. LostMoveCell keeps the first move ever tried while it is -1.
bool TDeepSearch::VctRefutation(TMelyNode& node, int i, int depth, int harmas, int nodes, int level) {
  TNodeEntry& e = EntryAt(node, i);
  // A child already checked this deep is not searched again.
  if (e.Child != nullptr && e.Child->VctDepth >= depth) return false;
  vct::TVctSearcher& s = *VctSearcher;
  s.Max.melyseg = depth;
  s.HarmasSzam = harmas;
  s.Max.nodesszam = nodes;
  if (e.Child != nullptr) s.StartDepth = e.Child->VctDepth;
  if (UseVctLevel) s.VctLevel = level;
  if (LostMoveCell == -1) LostMoveCell = e.Cell;
  TPlayer& player = Owner_();
  const int cell = e.Cell;
  util::MakeMove(cell);
  player.CandidateCount = 0;
  RunVct(VctKind::Veszit);
  util::UnmakeMove(cell);
  const bool refuted = player.CandidateCount > 0;
  if (refuted) {
    e.Value = static_cast<float>(depth - 200);
    BackUpValue(node, i);
    VctFound = 1;
    ++VctHits;
  }
  ++VctCalls;
  VctNodes += s.TotalNodes;
  if (e.Child != nullptr) e.Child->VctDepth = s.CurrentDepth;
  LastStep = 3;
  return refuted;
}

}  // namespace tessel::search
