// The deep search of the level personalities: a best-first game tree grown by
// probability mass. Each cycle of a personality's plan has its own softmax
// factor, probability limit and node budget; new leaves are valued by the
// pattern evaluators, the threat-space searcher proves wins and refutations,
// and a few passes between the cycles spend extra effort where the move
// decision is at stake. The result goes into the owner player's value table
// and candidate list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "brain/types.h"
#include "platform/text_lines.h"
#include "players/ability.h"
#include "players/minta.h"
#include "players/position_eval.h"
#include "players/tavolsag.h"
#include "search/tree.h"
#include "vct/vct.h"

namespace tessel {
class TPlayer;
}

namespace tessel::search {

// Depth limit, three budget, node budget and (root and completion runs only)
// the level of the threat-space searcher's schedule for one kind of run.
struct VctCallParams {
  int32_t Depth = 0;
  int32_t HarmasSzam = 0;
  int32_t Nodes = 0;
  int32_t Level = 0;
};

// The four kinds of threat-space question; each has its own timer.
enum class VctKind { Kis = 1, Nyer = 2, Veszit = 3, Fo = 4 };

// External move scorer for the switched-off prior; nothing implements it.
class TPriorProvider {
 public:
  virtual ~TPriorProvider() = default;
  // Fills cells and scores from index 1 and returns how many.
  virtual int32_t ScoreMoves(XY (&cells)[kCellCount + 1], double (&scores)[kCellCount + 1]) = 0;
};

class TDeepSearch : public TAbility, public SearchTree {
 public:
  static constexpr int kPlanSize = 25;
  static constexpr int kMaxBudgetExtensions = 10;
  // The scales (value units per table unit) and reply count the search sets
  // on its evaluators; the table fitter fits the tables under the same.
  static constexpr float kMoveMultiplier = 0.008f;
  static constexpr float kPositionMultiplier = 0.0055f;
  static constexpr int kPositionReplies = 4;

  // The components get the player as their owner, so the pattern evaluator
  // adds into its value table and the searcher writes its candidate list.
  explicit TDeepSearch(TPlayer& owner);
  ~TDeepSearch() override;

  // The whole move decision (see the driver).
  void Evaluate() override;
  std::string_view GetName() const override;
  void Describe(platform::TextLines& form) const override;

  // Reads the pattern evaluator's and the position evaluator's tables.
  void LoadTables();

  // --- Driver ---
  // The empty cells of the board as it stands, in cell order: every static
  // valuation of this search prepares from them.
  void CollectRootEmptyCells();
  bool PrepareSearch();
  void CheckStop();
  // Past the turn's time limit: leaves the cycles by raising OutOfTime, which
  // Evaluate catches to publish what the tree holds. Called only where the
  // tree is whole or the caller repairs it on the way out.
  void CheckTime();
  // The end of the search: the root values into the player's table, then its
  // candidates and choice, or the single move of a lost game.
  void PublishResult();

  // --- Leaves ---
  void AllasFelrak(TMelyNode& node);
  // The pattern evaluator's best move (0 when none) and its value.
  int BestPatternMove(float& value);
  void EvaluateLeaf(TMelyNode& node);
  void ExpandReplies(TMelyNode& node);
  void WidenLeaf(TMelyNode& node);
  void WidenLostLeaf(TMelyNode& node);
  // Virtual so that tests of the passes can stand in a scripted expansion.
  virtual void DeepenEntry(TMelyNode& node, int i);

  // --- Threat-space calls ---
  void RunVct(VctKind kind);
  // The root run; true when it found the engine's win (the search ends).
  bool RootVctRun();
  bool LeafVcfCheck(TMelyNode& node, int depth);
  void VctWidening(TMelyNode& node, const VctCallParams& p);
  bool VctRefutation(TMelyNode& node, int i, int depth, int harmas, int nodes, int level);

  // --- Passes ---
  void FoAgGyokerMelyites();
  void SavVedPass();
  void MainLineDeepening();
  void KiegPass();
  // Verifies the engine's answer after the single reply to entry k, again
  // while it is refuted and the entry holds; VctFound tells whether the last
  // round refuted it.
  void FoVedStep(TMelyNode& node, int k, int depth, int harmas, int nodes);
  void FindPlayerChoice();
  // idx[1..count] := 1..count, then the n lowest values first, stable.
  static void SortIndexByValue(const TMelyNode& r, int n, int32_t* idx);
  void NearBestVctPass(int count);
  void ZUtPass();
  void ApplyExternalPrior();
  void BestRootScore();
  void RescaleAll(float scale);
  // Raises the budget to 1,000 above the count, at most kMaxBudgetExtensions
  // times a search.
  void ExtendBudget();
  // Past the budget, with every extension used.
  bool BudgetSpent() const;

  // --- Keeping a tree for the next move (hosts that keep their player) ---
  // After the move: keeps the played subtree (KeepTree) or releases the tree.
  void ReleaseTree();
  void KeepPlayedSubtree();
  // Descends the kept tree by the opponent's reply on cell.
  void AdvanceRootByReply(int cell);
  void RenumberSubtree(TMelyNode& node);
  // The subtree under the root's move on cell becomes the root, or the tree
  // is released; true when it was kept.
  bool StepRootTo(int cell);

  // --- Statistics ---
  void StatusLine(std::string& text) const;
  // A trace stop; only the debug views make it show anything.
  void TraceStop(std::string_view text, TMelyNode* node, int entry);

  // --- Components ---
  std::unique_ptr<TPatternMoveEvaluator> PatternEvaluator;
  std::unique_ptr<TPositionEvaluator> PositionEvaluator;
  std::unique_ptr<vct::TVctSearcher> VctSearcher;
  TPriorProvider* PriorProvider = nullptr;

  // --- Fields ---
  uint8_t KeepTree = 0;
  int32_t KeptNodes = 0;
  int32_t PreviousNodes = 0;
  uint8_t CycleDone = 0;
  int32_t PositionCount = 0;
  int32_t IterationCount = 0;
  int32_t LastStep = 0;  // 1 widening, 2 deepening, 3 threat-space run
  uint8_t VctFound = 0;
  tavolsag::CellList RootEmptyCells = {};
  int32_t RootEmptyCount = 0;
  int32_t ChoiceX = 0;
  int32_t ChoiceY = 0;
  int32_t LostMoveCell = 0;

  float ZLimitDefault = 0.03f;
  int32_t NALimit = 1000000;
  int32_t NALimitExtensions = 0;
  uint8_t VerifyBestReply = 1;
  int32_t CycleCount = 1;
  int32_t Cycle = 0;
  int32_t EffectiveCycles = 0;
  // Plan entries 1..kPlanSize; one more entry after the last stays at the defaults.
  float CycleB[kPlanSize + 2] = {};
  float CycleZLimit[kPlanSize + 2] = {};
  int32_t CycleNALimit[kPlanSize + 2] = {};
  float CycleScale[kPlanSize + 2] = {};
  float CurrentScale = 1.0f;
  int32_t CyclePositions[kPlanSize + 2] = {};
  int32_t MinNode = 1000;
  float MinNodeZLimitDelta = -0.001f;
  float MinNodeB = 1.2f;
  uint8_t MinNodeDone = 0;
  uint8_t StabilityOn = 0;
  int32_t StabilityLimit = 60;
  float StabilityLead = 2.0f;
  int32_t StabilityCell = -1;
  int32_t StabilityCount = 0;
  uint8_t UseVctLevel = 0;
  uint8_t RootVctOn = 0;
  VctCallParams RootVct = {9, 4, 6000, 6};
  uint8_t KiegOn = 0;
  VctCallParams KiegVct = {9, 4, 6000, 6};
  uint8_t NearBestVctOn = 0;
  float NearBestMargin = 0.35f;
  uint8_t SavVedOn = 0;
  VctCallParams SavVedVct = {8, 3, 10000, 0};
  uint8_t KiegRepliesOn = 0;
  VctCallParams KiegReplyVct = {8, 3, 5000, 0};
  int32_t KiegReplyCount = 5;
  uint8_t WideningOn = 0;
  VctCallParams WideningVct = {7, 2, 500, 0};
  float WideningZ = 5e-5f;
  uint8_t VerifyVctOn = 0;
  VctCallParams VerifyVct = {7, 2, 5000, 0};
  uint8_t ZUtOn = 0;
  VctCallParams ZUtVct = {6, 2, 400, 0};
  int32_t ZUtVisits = 10;
  uint8_t LeafVcfOn = 0;
  int32_t LeafVcfDepth = 3;
  int32_t LeafVcfMaxPly = 6;
  // The eleven pass counters. The node sums are 64-bit: long searches pass 2^31.
  int32_t VctCalls = 0;
  int32_t ZUtCalls = 0;
  int32_t VctHits = 0;
  int64_t VctNodes = 0;
  int32_t FoVedHits = 0;
  int32_t SavVedHits = 0;
  int32_t KiegHits = 0;
  int32_t ZUtHits = 0;
  int32_t LeafVcfCalls = 0;
  int64_t LeafVcfNodes = 0;
  int32_t LeafVcfHits = 0;
  uint8_t FoAgOn = 0;
  int32_t MainLineBudget = 200;
  int32_t FoAgStartCycle = 4;
  float WideMargin = 0.7f;
  int32_t FoAgBudget = 5;
  int32_t MainLineCount = 0;
  int32_t FoAgCount = 0;
  int32_t FoAgPositions = 0;
  int32_t MainLinePositions = 0;
  uint8_t VctMoveMissing = 0;
  uint8_t PatternBonusOn = 0;
  uint8_t AltEvaluatorOn = 0;
  uint8_t RescaleOn = 0;
  uint8_t ExternalPriorOn = 0;
  float BestRootScoreValue = 0.0f;

  // Statistics timers in seconds (IdoUjraZ lives with the tree).
  double IdoLepes = 0.0;
  double IdoAllas = 0.0;
  double IdoVCT = 0.0;
  double Kis = 0.0;
  double Nyer = 0.0;
  double Veszit = 0.0;
  double Fo = 0.0;

 private:
  TPlayer& Owner_() const { return OwnerPlayer(); }
  void PlanDefaults();
  // Takes back search moves until the stack holds depth moves.
  static void TakeBackTo(int depth);
  float StaticMoveValue(int cell);
  bool StillHolds(int k) const;
  // The turn's time limit has passed (see CheckTime).
  struct OutOfTime {};
  // The clock is read at every 8th check; the threat-space runs read it too.
  uint32_t time_checks_ = 0;
  // Set when no leaf could be selected (every line ahead is a finished game);
  // the stop rule keeps the cycle done until a selection succeeds again.
  bool tree_exhausted_ = false;

  // Scratch of BestPatternMove (not re-entered while in use).
  tavolsag::CellList list_ = {};
  CellValueList values_ = {};
};

// --- Trace stops ---
// The stop counter lives for the process; the first stop never shows.
extern int32_t TraceStopCount;
// What a stop shows: installed by the debug views; nothing by default.
using TraceStopHandler = std::function<void(TDeepSearch&, std::string_view, TMelyNode*, int)>;
TraceStopHandler SetTraceStopHandler(TraceStopHandler handler);

// Start-up step of the search module; also resets it for tests.
void InitSearch();

}  // namespace tessel::search
