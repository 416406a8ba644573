// The driver: prepares the root, runs the personality's cycle plan with its
// stop rules and passes, and publishes the result to the player. The budget
// is counted in nodes and positions; no command cuts it short, and the clock
// only when the turn would outlive its time limit.
#include <cmath>

#include "brain/declarations.h"
#include "brain/hash.h"
#include "brain/time_guard.h"
#include "brain/util.h"
#include "platform/clock.h"
#include "platform/window_hooks.h"
#include "players/player.h"
#include "search/melyz.h"

namespace tessel::search {

namespace {

// On every way out of the search: the board goes back to the game (an error
// may leave search moves on it) and the search's time is recorded.
class SearchExit {
 public:
  SearchExit(double& elapsed, int64_t start) : elapsed_(elapsed), start_(start) {}
  ~SearchExit() {
    util::UnmakeAll();
    elapsed_ = platform::SecondsSince(start_);
  }
  SearchExit(const SearchExit&) = delete;
  SearchExit& operator=(const SearchExit&) = delete;

 private:
  double& elapsed_;
  int64_t start_;
};

}  // namespace

void TDeepSearch::CollectRootEmptyCells() {
  RootEmptyCount = 0;
  for (int m = 1; m <= kCellCount; ++m)
    if (decl::Cells[m] == kEmpty) RootEmptyCells[++RootEmptyCount] = m;
}

bool TDeepSearch::PrepareSearch() {
  PreviousNodes = NodeCount;
  NodeCount = 0;
  PositionCount = 0;
  IterationCount = 0;
  VctCalls = ZUtCalls = VctHits = FoVedHits = SavVedHits = KiegHits = ZUtHits = 0;
  LeafVcfCalls = LeafVcfHits = 0;
  VctNodes = LeafVcfNodes = 0;
  MainLineFlag = 0;
  MainLineCount = FoAgCount = FoAgPositions = MainLinePositions = 0;
  SelectedRootEntry = 0;
  NALimitExtensions = 0;
  for (int32_t& p : CyclePositions) p = 0;
  MinNodeDone = 0;
  KeptNodes = 0;
  CurrentScale = 1.0f;
  tree_exhausted_ = false;

  TPlayer& player = Owner_();
  if (Root != nullptr) {
    if (KeepTree && !player.IgnoreMoveHistory) {
      // The opponent's reply is the last stone of the game.
      const int n = decl::MoveCount;
      const int reply = n >= 1 && n <= decl::kMaxMoves ? CellIndex(decl::MoveList[n].x, decl::MoveList[n].y) : 0;
      AdvanceRootByReply(reply);
      if (decl::TraceMode == 2 && Root != nullptr) TraceStop("Ez maradt.", nullptr, 0);
    } else {
      FaTorles(Root);
    }
  }

  player.ValueTable = decl::InitialValueTable;
  PatternEvaluator->Evaluate();
  if ((PatternEvaluator->FivePointCount[1] > 0 || PatternEvaluator->FivePointCount[2] > 0) &&
      decl::SkipSearchWhenDecided)
    return false;

  bool new_root = false;
  if (Root == nullptr) {
    Root = NewRoot();
    Root->VctDepth = RootVct.Depth;
    new_root = true;
  }
  if (RootVctOn && RootVctRun()) return false;
  // A kept root keeps its moves.
  if (new_root) {
    EvaluateLeaf(*Root);
    if (Root->SingleMoveLeaf) WidenLeaf(*Root);
  }
  // No move at all (a full board): the player's own rule decides.
  return Root->EntryCount > 0;
}

void TDeepSearch::CheckStop() {
  CycleDone = Root->ZLMax < ZLimit ? 1 : 0;
  if (static_cast<int64_t>(NodeCount) + PositionCount > NALimit) CycleDone = 1;
  if (StabilityOn) {
    const int c = Root->BestEntry >= 1 && Root->BestEntry <= Root->EntryCount ? Root->E(Root->BestEntry).Cell : 0;
    if (c == StabilityCell) {
      if (static_cast<double>(SecondBestValue(*Root)) + static_cast<double>(StabilityLead) <
          static_cast<double>(Root->Value)) {
        ++StabilityCount;
        if (StabilityCount > StabilityLimit) CycleDone = 1;
      } else {
        StabilityCount = 0;
      }
    } else {
      StabilityCell = c;
      StabilityCount = 0;
    }
  }
  if (IsDecided() || tree_exhausted_) CycleDone = 1;
}

void TDeepSearch::CheckTime() {
  if (timeguard::Expired() || ((++time_checks_ & 7) == 0 && timeguard::Poll())) throw OutOfTime{};
}

void TDeepSearch::Evaluate() try {
  IdoLepes = IdoAllas = IdoUjraZ = IdoVCT = Kis = Nyer = Veszit = Fo = 0.0;
  SearchExit on_exit(IdoLepes, platform::HighResCounter());
  TPlayer& player = Owner_();
  CandidateWindow = player.CandidateWindow;
  hash::ResetHashTables();
  LostMoveCell = -1;

  EffectiveCycles = CycleCount;
  if (EffectiveCycles > kPlanSize) EffectiveCycles = kPlanSize;
  int limit = 142;
  while (decl::MoveCount > limit && EffectiveCycles > 2) {
    --EffectiveCycles;
    limit += EffectiveCycles > 12 ? 3 : 7;
  }

  CollectRootEmptyCells();

  ZLimit = ZLimitDefault;
  if (CycleCount > 1) {
    B = CycleB[1];
    ZLimit = CycleZLimit[1];
    NALimit = CycleNALimit[1];
  }
  if (!PrepareSearch()) return;
  Cycle = 1;

  for (;;) {
    ChoiceX = 0;
    do {
      CheckTime();
      if (!(Root->ZLMax < 1.1f)) SearchAssert("ZLMax hiba", __LINE__);
      if (decl::TraceMode == 2) SortTreeKeepSelection();
      PathLength = 0;
      TMelyNode* node = nullptr;
      int entry = 0;
      if (!SelectLeaf(*Root, node, entry)) {
        // Every leaf ahead is a finished game: nothing left to expand.
        tree_exhausted_ = true;
        CycleDone = 1;
        break;
      }
      tree_exhausted_ = false;
      if (entry < 1) SearchAssert("Assertion failure", __LINE__);
      if (decl::TraceMode == 2) TraceStop("Ciklus", node, entry);
      AllasFelrak(*node);
      VctFound = 0;
      if (node->SingleMoveLeaf) {
        WidenLeaf(*node);
      } else {
        if (WideningOn && node->Z > WideningZ) {
          if (WideningVct.Depth > node->VctDepth) VctWidening(*node, WideningVct);
          if (!VctFound)
            VctRefutation(*node, entry, WideningVct.Depth, WideningVct.HarmasSzam, WideningVct.Nodes, 0);
        }
        if (!VctFound) DeepenEntry(*node, entry);
      }
      if (ZUtOn) ZUtPass();
      util::UnmakeAll();
      ++IterationCount;
      StepZLimit();
      platform::ProcessPendingMessages();
      CheckStop();
    } while (!CycleDone);

    if (decl::TraceMode == 2 || decl::TraceMode == 3) {
      SortTreeKeepSelection();
      TraceStop("FoCiklus", nullptr, 0);
    }
    if (FoAgOn && !IsDecided() && decl::MoveCount < 115 && Cycle >= FoAgStartCycle) {
      FoAgGyokerMelyites();
      CheckStop();
      if (decl::TraceMode == 2 || decl::TraceMode == 3) {
        SortTreeKeepSelection();
        TraceStop("FoAgGyokerMelyites utan", nullptr, 0);
      }
    }
    if (SavVedOn && !IsDecided() && Cycle == 2) SavVedPass();
    if (!IsDecided()) {
      while (CycleDone && Cycle <= EffectiveCycles) {
        if (ExternalPriorOn && !IsDecided() && Cycle == 1) ApplyExternalPrior();
        CyclePositions[Cycle] = PositionCount;
        ++Cycle;
        B = CycleB[Cycle];
        ZLimit = CycleZLimit[Cycle];
        NALimit += CycleNALimit[Cycle];
        if (RescaleOn && std::fabs(static_cast<double>(CycleScale[Cycle]) - CurrentScale) > 0.0001)
          RescaleAll(CycleScale[Cycle]);
        if (B != CycleB[Cycle - 1]) UjraZ();
        CheckStop();
      }
    }
    if (FoAgOn && CycleDone && !IsDecided() && decl::MoveCount < 95) {
      FoAgGyokerMelyites();
      MainLineDeepening();
      CheckStop();
    }
    if (Cycle > EffectiveCycles && static_cast<int64_t>(NodeCount) + PositionCount < MinNode && !MinNodeDone &&
        !IsDecided()) {
      MinNodeDone = 1;
      B = MinNodeB;
      ZLimit += MinNodeZLimitDelta;
      UjraZ();
      CheckStop();
    }
    if (KiegOn && CycleDone && !IsDecided()) {
      KiegPass();
      if (!CycleDone && BudgetSpent()) {
        // The pass would send the search back for another round, but the
        // budget can no longer grow: each round would be one more iteration
        // and pass, without end. The choice it no longer holds is not played;
        // the final values choose.
        CycleDone = 1;
        ChoiceX = 0;
      }
    }
    if (NearBestVctOn && CycleDone && !IsDecided()) NearBestVctPass(Root->EntryCount);
    if (CycleDone) break;
  }

  PublishResult();
  if (decl::TraceMode == 2 || decl::TraceMode == 4) TraceStop("Keszen van", nullptr, 0);
} catch (const OutOfTime&) {
  // Out of time: the search exit has put the board back, and the root moves
  // as they stand are the answer. A choice recorded by a completion pass that
  // did not finish may no longer be a candidate.
  MainLineFlag = 0;
  ChoiceX = 0;
  PublishResult();
}

void TDeepSearch::PublishResult() {
  TPlayer& player = Owner_();
  PublishRootValues(player);
  if (Root->Value >= -175.0f) {
    player.BuildCandidates();
    if (ChoiceX != 0) {
      int chosen = 0;
      for (int i = 1; i <= player.CandidateCount; ++i)
        if (player.Candidates[i].x == ChoiceX && player.Candidates[i].y == ChoiceY) {
          chosen = i;
          break;
        }
      if (chosen == 0) SearchAssert("Valasztott lepes a listan kivul van !", __LINE__);
      player.ChosenIndex = chosen;
    } else {
      // A choice an earlier completion pass left behind indexes an older list.
      player.ChosenIndex = -1;
    }
  } else if (LostMoveCell >= 0) {
    player.CandidateCount = 1;
    player.ChosenIndex = 1;
    player.Candidates[1] = XY{CellX(LostMoveCell), CellY(LostMoveCell)};
    player.CandidateValues[1] = -170.0f;
  } else {
    float best;
    const int cell = BestPatternMove(best);
    if (cell != 0) {
      player.CandidateCount = 1;
      player.ChosenIndex = 1;
      player.Candidates[1] = XY{CellX(cell), CellY(cell)};
      player.CandidateValues[1] = best;
    } else {
      player.CandidateCount = 0;
      player.ChosenIndex = -1;
    }
  }
}

}  // namespace tessel::search
