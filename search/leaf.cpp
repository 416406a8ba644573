// Turning positions into tree nodes: replaying a path, the single best
// pattern move of a new leaf and its static value, the opponent's replies,
// widening a leaf to every candidate, and the two-ply deepening of a leaf move.
#include <cmath>
#include <exception>

#include "brain/declarations.h"
#include "brain/util.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window_hooks.h"
#include "players/player.h"
#include "search/melyz.h"

namespace tessel::search {

namespace {

int TopCell() {
  const XY top = decl::SearchMoveStack[decl::SearchMoveCount];
  return CellIndex(top.x, top.y);
}

// Entries 1..count of a widened leaf, one static valuation per move, the
// highest value (strictly above best) kept in best and best_index as it goes.
// static_value sets an entry's value when the alternative evaluator is off
// (a private valuation of the searcher, hence a callback).
template <class StaticValue>
void FillWidenedEntries(TDeepSearch& s, TMelyNode& node, const tavolsag::CellList& moves, int count, float& best,
                        int32_t& best_index, StaticValue static_value) {
  if (!s.AltEvaluatorOn) s.PositionEvaluator->Prepare(s.RootEmptyCells, s.RootEmptyCount);
  for (int i = 1; i <= count; ++i) {
    ++s.PositionCount;
    TNodeEntry& e = node.E(i);
    e.Cell = static_cast<int16_t>(moves[i]);
    e.Bonus = s.LocalityOn ? s.LocalityBonus(node, i) : 0.0f;
    e.ZUtLevel = 0;
    e.ZUtVisits = 0;
    e.Share = 0.0f;
    if (s.AltEvaluatorOn) {
      e.Value = s.PositionEvaluator->EvaluateMoveInfluence(moves[i]);
    } else {
      static_value(e, moves[i]);
    }
    if (s.LeafVcfOn) {
      util::MakeMove(moves[i]);
      if (node.Ply <= s.LeafVcfMaxPly && s.LeafVcfCheck(node, s.LeafVcfDepth)) e.Value = -195.0f;
      util::UnmakeMove(moves[i]);
    }
    e.Child = nullptr;
    if (e.Value > best) {
      best = e.Value;
      best_index = i;
    }
  }
}

}  // namespace

void TDeepSearch::TakeBackTo(int depth) {
  while (decl::SearchMoveCount > depth && decl::SearchMoveCount > 0) util::UnmakeMove(TopCell());
}

void TDeepSearch::AllasFelrak(TMelyNode& node) {
  int cells[kMaxPath + 1];
  int n = 0;
  for (TMelyNode* p = &node; p->Parent != nullptr; p = p->Parent) {
    if (n >= kMaxPath) SearchAssert("AllasFelrak", __LINE__);
    cells[++n] = EntryAt(*p->Parent, p->IndexInParent).Cell;
  }
  for (int k = n; k >= 1; --k) {
    const int m = cells[k];
    if (m < 1 || m > kCellCount || decl::Cells[m] != kEmpty) SearchAssert("AllasFelrak", __LINE__);
    util::MakeMove(m);
  }
}

int TDeepSearch::BestPatternMove(float& value) {
  int32_t count = 0;
  PatternEvaluator->EvaluateList(list_, values_, count);
  value = -99999.0f;
  int cell = 0;
  for (int i = 1; i <= count; ++i)
    if (values_[i] > value) {
      value = values_[i];
      cell = list_[i];
    }
  return cell;
}

float TDeepSearch::StaticMoveValue(int cell) {
  const int64_t start = platform::HighResCounter();
  const float v = PositionEvaluator->EvaluateMove(cell);
  IdoAllas += platform::SecondsSince(start);
  return v;
}

void TDeepSearch::EvaluateLeaf(TMelyNode& node) {
  float best_value;
  const int cell = BestPatternMove(best_value);
  node.ForcedValue = PatternEvaluator->WinResult;
  if (cell == 0) {
    // No empty cell near a stone: the board is full, a draw.
    ReplaceEntries(node, 0);
    node.SingleMoveLeaf = 0;
    node.ForcedValue = 0;
    node.Value = 0.0f;
    node.BestEntry = 0;
    return;
  }
  node.SingleMoveLeaf = PatternEvaluator->MustDefend ? 0 : 1;
  ReplaceEntries(node, 1);
  TNodeEntry& e = node.E(1);
  e.Cell = static_cast<int16_t>(cell);
  if (node.ForcedValue == 0) {
    ++PositionCount;
    if (AltEvaluatorOn) {
      node.Value = PositionEvaluator->EvaluateMoveInfluence(cell);
    } else {
      const int64_t start = platform::HighResCounter();
      PositionEvaluator->Prepare(RootEmptyCells, RootEmptyCount);
      node.Value = PositionEvaluator->EvaluateMove(cell);
      IdoAllas += platform::SecondsSince(start);
    }
    if (LeafVcfOn) {
      util::MakeMove(cell);
      if (node.Ply <= LeafVcfMaxPly && LeafVcfCheck(node, LeafVcfDepth)) node.Value = -195.0f;
      util::UnmakeMove(cell);
    }
  } else {
    node.Value = static_cast<float>(node.ForcedValue);
  }
  node.BestEntry = 1;
  TNodeEntry& first = node.E(1);
  first.Value = node.Value;
  first.Child = nullptr;
  first.Share = node.Z;
  // The best pattern move seems to lose: try every candidate before believing it.
  if (node.SingleMoveLeaf && node.Value < -180.0f) WidenLostLeaf(node);
}

void TDeepSearch::ExpandReplies(TMelyNode& node) {
  tavolsag::CellList replies;
  int32_t count = 0;
  minta::PruneCandidateMoves(replies, count);
  ReplaceEntries(node, count);
  // No reply at all: the board is full, a draw (not the start value as a win).
  node.Value = count > 0 ? 99999.0f : 0.0f;
  node.BestEntry = 0;
  int built = 0;
  try {
    for (int i = 1; i <= count; ++i) {
      CheckTime();
      TMelyNode* child = NewChildNode(node, i);
      TNodeEntry& e = node.E(i);
      e.Cell = static_cast<int16_t>(replies[i]);
      e.Bonus = LocalityOn ? LocalityBonus(node, i) : 0.0f;
      e.ZUtLevel = 0;
      e.ZUtVisits = 0;
      e.Share = 0.0f;
      util::MakeMove(replies[i]);
      EvaluateLeaf(*child);
      bool win = false;
      if (LeafVcfOn && node.Ply <= LeafVcfMaxPly) win = LeafVcfCheck(*child, LeafVcfDepth);
      util::UnmakeMove(replies[i]);
      e.Value = win ? 195.0f : ShrinkForParent(child->Value);
      if (e.Value < node.Value) {
        node.Value = e.Value;
        node.BestEntry = i;
      }
      built = i;
    }
  } catch (...) {
    // Keep the replies that were built whole: every reply keeps its child.
    if (built < count && node.E(built + 1).Child != nullptr) {
      FreeSubtree(node.E(built + 1).Child);
      node.E(built + 1).Child = nullptr;
    }
    node.EntryCount = built;
    if (built == 0) {
      ReplaceEntries(node, 0);
      node.Value = 0.0f;
    }
    node.SingleMoveLeaf = 0;
    throw;
  }
  node.SingleMoveLeaf = 0;
}

void TDeepSearch::WidenLeaf(TMelyNode& node) {
  if (node.Entries == nullptr) SearchAssert("Assertion failure", __LINE__);
  tavolsag::CellList moves;
  int32_t count = 0;
  minta::PruneCandidateMoves(moves, count);
  if (count == 0) {
    node.SingleMoveLeaf = 0;
    LastStep = 1;
    return;
  }
  ReplaceEntries(node, count);
  float best = -99999.0f;
  int32_t best_index = 1;
  FillWidenedEntries(*this, node, moves, count, best, best_index, [this](TNodeEntry& e, int cell) {
    e.Value = StaticMoveValue(cell);
    if (PatternBonusOn) {
      PatternEvaluator->ClassifyCell(cell);
      e.Bonus = static_cast<float>(PatternEvaluator->MoveValue(cell)) * PatternEvaluator->Multiplier;
    }
  });
  node.SingleMoveLeaf = 0;
  // The best move counts as a challenger of the old value.
  node.BestEntry = 0;
  BackUpValue(node, best_index);
  node.BestEntry = best_index;
  LastStep = 1;
}

void TDeepSearch::WidenLostLeaf(TMelyNode& node) {
  if (node.Entries == nullptr) SearchAssert("Assertion failure", __LINE__);
  tavolsag::CellList moves;
  int32_t count = 0;
  minta::PruneCandidateMoves(moves, count);
  if (count == 0) {
    node.SingleMoveLeaf = 0;
    return;
  }
  ReplaceEntries(node, count);
  node.Value = -99999.0f;
  FillWidenedEntries(*this, node, moves, count, node.Value, node.BestEntry,
                     [this](TNodeEntry& e, int cell) { e.Value = StaticMoveValue(cell); });
  node.SingleMoveLeaf = 0;
}

void TDeepSearch::DeepenEntry(TMelyNode& node, int i) {
  if (node.Entries == nullptr) SearchAssert("Nincs meg a sor !", __LINE__);
  if (i < 1 || i > node.EntryCount) SearchAssert("Sor range check !", __LINE__);
  CheckTime();
  const int depth = decl::SearchMoveCount;
  const float value = node.E(i).Value;
  try {
    TMelyNode* child = NewChildNode(node, i);
    child->Z = node.E(i).Share;
    const int cell = node.E(i).Cell;
    util::MakeMove(cell);
    ExpandReplies(*child);
    node.E(i).Value = child->Value;
    // Is the pattern move really the engine's best answer to the opponent's
    // best reply? Widen that answer; repeat while the best reply changes.
    if (VerifyBestReply) {
      bool changed;
      do {
        CheckTime();
        changed = false;
        const int j = child->BestEntry;
        if (j < 1 || j > child->EntryCount) break;
        const float old = child->E(j).Value;
        TMelyNode* g = child->E(j).Child;
        if (g == nullptr) SearchAssert("Assertion failure", __LINE__);
        if (g->SingleMoveLeaf) {
          const int reply = child->E(j).Cell;
          util::MakeMove(reply);
          WidenLostLeaf(*g);
          DistributeZ(*g);
          child->E(j).Value = g->Value;
          if (g->Value > old) {
            RecomputeBest(*child);
            node.E(i).Value = child->Value;
            changed = true;
          }
          if (VerifyVctOn && child->BestEntry == j && std::fabs(g->Value) < 175.0f) {
            VctWidening(*g, VerifyVct);
            if (g->Value > old) changed = true;
          }
          util::UnmakeMove(reply);
        }
      } while (changed && std::fabs(child->Value) <= 175.0f);
    }
    util::UnmakeMove(cell);
    DistributeZ(*child);
    BackUpValue(node, i);
  } catch (const OutOfTime&) {
    // Out of time: a half-built or half-verified expansion is not the move's
    // value. The entry is the leaf it was before the call.
    if (node.E(i).Child != nullptr) FaTorles(node.E(i).Child);
    node.E(i).Value = value;
    TakeBackTo(depth);
    throw;
  } catch (const std::exception&) {
    // The tree keeps what was built; the board goes back to where it was.
    TakeBackTo(depth);
    util::SaveGameRecord("hiba.txt");
    platform::ShowMessageBox("Melyitesben van valami hiba !");
  }
  platform::ProcessPendingMessages();
  LastStep = 2;
}

}  // namespace tessel::search
