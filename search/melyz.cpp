// The search object: its components, defaults, tables, release, the keeping
// of a played subtree, and its statistics.
#include "search/melyz.h"

#include <cstdio>
#include <utility>

#include "brain/declarations.h"
#include "brain/util.h"
#include "players/player.h"

namespace tessel::search {

// Counted by TraceStop before anything else, so the handler only sees the second and later stops;
// InitSearch is the one place that sets it back to 0.
int32_t TraceStopCount = 0;

namespace {

using util::Format;

// A function-local static created on first use and never deleted, so it still exists for any call
// made while other statics are being destroyed; it starts as an empty std::function, so TraceStop
// calls nothing until a handler is set.
TraceStopHandler& StopHandler() {
  static auto* handler = new TraceStopHandler();
  return *handler;
}

}  // namespace

// std::exchange stores the new handler and hands back the previous one, so a caller can put the
// old handler back when it is done.
TraceStopHandler SetTraceStopHandler(TraceStopHandler handler) {
  return std::exchange(StopHandler(), std::move(handler));
}

// Resets only the stop counter; an installed handler stays in place.
void InitSearch() { TraceStopCount = 0; }

// The evaluators are created and then configured with their table files, scales and reply count;
// the threat-space searcher starts with a zero quiet-move budget and level 0; the cycle tables are
// filled last.
TDeepSearch::TDeepSearch(TPlayer& owner) : TAbility(owner) {
  PatternEvaluator = std::make_unique<TPatternMoveEvaluator>(owner);
  PatternEvaluator->Multiplier = kMoveMultiplier;
  PositionEvaluator = std::make_unique<TPositionEvaluator>(owner);
  PositionEvaluator->Files.Values = "E6Ertek.dat";
  PositionEvaluator->Files.Pairs = "E6Sajat.dat";
  PositionEvaluator->MaxReplies = kPositionReplies;
  PositionEvaluator->Multiplier = kPositionMultiplier;
  // Its construction also empties the transposition tables and rebuilds the keys.
  VctSearcher = std::make_unique<vct::TVctSearcher>(owner);
  VctSearcher->QuietMoveBudget = 0;
  VctSearcher->VctLevel = 0;
  // Derived from the owner's candidate window, for example a window of 0.35 gives 0.7.
  WideMargin = 2.0f * owner.CandidateWindow;
  PlanDefaults();
}

// Every slot, including slot 0 and the one past kPlanSize, first gets B 1, scale 1, no Z limit and
// a zero node limit. Then plan entries 1 to 5 get their own B and Z limit and 2000 nodes each, so
// cycle 3 runs with B 2.0 and ZLimit 0.04 while cycle 6 onward keeps the neutral values.
void TDeepSearch::PlanDefaults() {
  for (int i = 0; i < kPlanSize + 2; ++i) {
    CycleB[i] = 1.0f;
    CycleScale[i] = 1.0f;
    CycleZLimit[i] = 0.0f;
    CycleNALimit[i] = 0;
  }
  constexpr float kB[5] = {1.0f, 1.5f, 2.0f, 1.2f, 1.6f};
  constexpr float kZ[5] = {0.05f, 0.045f, 0.04f, 0.035f, 0.03f};
  for (int i = 1; i <= 5; ++i) {
    CycleB[i] = kB[i - 1];
    CycleZLimit[i] = kZ[i - 1];
    CycleNALimit[i] = 2000;
  }
}

// The tree goes first, while the evaluators still exist; the components are then reset in this
// explicit order rather than in reverse declaration order.
TDeepSearch::~TDeepSearch() {
  FaTorles(Root);
  PositionEvaluator.reset();
  PatternEvaluator.reset();
  VctSearcher.reset();
}

std::string_view TDeepSearch::GetName() const { return "M\xE9lys\xE9g Z"; }

// Only the two evaluators read tables here; the threat-space searcher is not asked to.
void TDeepSearch::LoadTables() {
  PatternEvaluator->LoadTables();
  PositionEvaluator->LoadTables();
}

// ---------------------------------------------------------------------------
// Keeping the played subtree

void TDeepSearch::ReleaseTree() {
  // With no tree there is nothing to release. Keeping can still release everything when StepRootTo
  // finds no survivor.
  if (Root == nullptr) return;
  if (KeepTree)
    KeepPlayedSubtree();
  else
    FaTorles(Root);
}

namespace {

// The child under the root's move on cell, unless the game is decided, the
// move is not there, or its subtree is trivial (one move, not expanded).
TMelyNode* SurvivorOf(TMelyNode& root, int cell, bool decided) {
  // A decided game keeps nothing.
  if (decided) return nullptr;
  for (int i = 1; i <= root.EntryCount; ++i) {
    TNodeEntry& e = root.E(i);
    if (e.Cell != cell) continue;
    TMelyNode* child = e.Child;
    if (child == nullptr) return nullptr;
    // A child holding only its single static entry has no deeper subtree, so it counts as nothing
    // to keep.
    if (child->EntryCount == 1 && child->E(1).Child == nullptr) return nullptr;
    e.Child = nullptr;  // detached: it survives the release of the old root
    return child;
  }
  // The cell is not among the root's moves.
  return nullptr;
}

}  // namespace

// SurvivorOf has already cleared the entry's Child link, so releasing the old root with
// FreeSubtree does not reach the survivor. Without a survivor the whole tree goes through FaTorles
// and the root pointer is left to that call.
bool TDeepSearch::StepRootTo(int cell) {
  TMelyNode* survivor = SurvivorOf(*Root, cell, IsDecided());
  if (survivor == nullptr) {
    FaTorles(Root);
    return false;
  }
  FreeSubtree(Root);
  Root = survivor;
  return true;
}

void TDeepSearch::KeepPlayedSubtree() {
  // Steps down by the engine's own move, converted from x and y to a cell. Ply numbers are left as
  // they are until AdvanceRootByReply has also stepped down by the reply.
  if (Root != nullptr) StepRootTo(CellIndex(decl::BestMove.x, decl::BestMove.y));
}

// After the opponent's reply the new root is two plies below the old one: the engine's move and
// the reply. Its parent link is cut, every node is renumbered, and the root gets the full mass of
// 1 before UjraZ runs.
void TDeepSearch::AdvanceRootByReply(int cell) {
  if (Root == nullptr || !StepRootTo(cell)) return;
  Root->Parent = nullptr;
  RenumberSubtree(*Root);
  Root->Z = 1.0f;
  UjraZ();
}

// Visits every node of the kept subtree, so KeptNodes grows by the subtree's size; it is never
// reset here. Marks are cleared so main-line deepening can pick these nodes again, and a node at
// ply 5 becomes ply 3.
void TDeepSearch::RenumberSubtree(TMelyNode& node) {
  ++KeptNodes;
  node.MainLineMark = 0;
  node.Ply -= 2;
  for (int i = 1; i <= node.EntryCount; ++i)
    if (node.E(i).Child != nullptr) RenumberSubtree(*node.E(i).Child);
}

// ---------------------------------------------------------------------------
// Statistics

void TDeepSearch::Describe(platform::TextLines& form) const {
  TAbility::Describe(form);
  auto& out = form.lines;
  out.push_back(Format("Z Limit    : %9.7f", static_cast<double>(ZLimit)));
  if (Root != nullptr) out.push_back(Format("Gyoker.LMax: %9.7f", static_cast<double>(Root->ZLMax)));
  out.push_back("Menetsz\xE1m : " + std::to_string(IterationCount));
  out.push_back("Nodesz\xE1m : " + std::to_string(NodeCount));
  out.push_back("\xC1ll\xE1ssz\xE1m : " + std::to_string(PositionCount));
  if (WideningOn) {
    out.push_back(Format("VCT Tal\xE1lat/Hiv\xE1s:%3d/%5d Node:%6lld", VctHits, VctCalls,
                         static_cast<long long>(VctNodes)));
    if (VctHits > 0)
      out.push_back(Format("  Kieg:%3d FoVed:%3d SavVed:%3d", KiegHits, FoVedHits, SavVedHits));
    if (ZUtCalls > 0) out.push_back(Format("  ZUt Tal\xE1lat/Hiv\xE1s: %3d / %3d", ZUtHits, ZUtCalls));
    out.push_back(Format("VCT ZLimit : %.4g", static_cast<double>(WideningZ)));
  }
  if (LeafVcfOn)
    out.push_back(Format("VCF Tal\xE1lat/Hiv\xE1s:%3d/%5d Node:%6lld", LeafVcfHits, LeafVcfCalls,
                         static_cast<long long>(LeafVcfNodes)));
  // The per-cycle table is shown only for a plan of more than one cycle.
  if (CycleCount > 1) {
    std::string line = "F\xF6Menetsz\xE1m : " + std::to_string(CycleCount);
    if (EffectiveCycles < CycleCount) line += " -> " + std::to_string(EffectiveCycles);
    out.push_back(line);
    out.push_back("  i.  B     ZLimit NALimit  \xC1ll\xE1ssz\xE1m");
    int64_t budget = 0;
    // Rows stop at kPlanSize, so 30 cycles show rows 1 to 25.
    const int last = CycleCount < kPlanSize ? CycleCount : kPlanSize;
    for (int i = 1; i <= last; ++i) {
      // CyclePositions is cumulative, so each row shows a difference: 1200 after cycle 1 and 3000
      // after cycle 2 prints 1800 for row 2.
      const int before = i > 1 ? CyclePositions[i - 1] : 0;
      out.push_back(Format("%3d. %4.2f %8.6f%7d %7d", i, static_cast<double>(CycleB[i]),
                           static_cast<double>(CycleZLimit[i]), CycleNALimit[i],
                           CyclePositions[i] - before));
      // The total row pairs the summed node limits of the shown rows with the cumulative position
      // count at the last row.
      budget += CycleNALimit[i];
    }
    out.push_back(Format("  \xD6sszesen:       %7lld %7d", static_cast<long long>(budget),
                         CyclePositions[last]));
  }
  if (FoAgOn) {
    out.push_back(Format("F\xF6\xE1g m\xE9ly\xEDt\xE9s:%4d Gy\xF6k\xE9r:%6d", MainLineCount, FoAgCount));
    out.push_back(Format(" \xE1ll\xE1ssz\xE1m: %6d Gy\xF6k\xE9r:%6d", MainLinePositions, FoAgPositions));
    out.push_back(" FoAgKezdoMenet: " + std::to_string(FoAgStartCycle));
  }
  if (MinNodeDone) out.push_back("Volt MinNode.");
  if (StabilityOn)
    out.push_back("JobbI/Max. : " + std::to_string(StabilityCount) + "/" + std::to_string(StabilityLimit));
  if (Root != nullptr) {
    std::string cell;
    // An out-of-range best entry prints an empty move text instead of reading outside the entries.
    if (Root->BestEntry >= 1 && Root->BestEntry <= Root->EntryCount)
      cell = util::CellToText(Root->E(Root->BestEntry).Cell);
    out.push_back("L\xE9p\xE9s: " + cell + Format(" \xC9rt\xE9k: %.4g", static_cast<double>(Root->Value)));
  }
  if (KeepTree) out.push_back(Format("Az el\xF6z\xF6 f\xE1" "b\xF3l maradt:%5d/%5d", KeptNodes, PreviousNodes));
  out.push_back(Format("IdoLepes :%8.3f", IdoLepes));
  out.push_back(Format("IdoAllas :%8.3f", IdoAllas));
  out.push_back(Format("IdoUjraZ :%8.3f", IdoUjraZ));
  out.push_back(Format("IdoVCT   :%8.3f", IdoVCT));
  out.push_back(Format("  Fo     :%8.3f", Fo));
  out.push_back(Format("  Veszit :%8.3f", Veszit));
  out.push_back(Format("  Nyer   :%8.3f", Nyer));
  out.push_back(Format("  Kis    :%8.3f", Kis));
  // Nothing timed yet: print 0 rather than a division by zero.
  out.push_back(Format("Allas/Sec %8.0f", IdoAllas > 0.0 ? PositionCount / IdoAllas : 0.0));
}

// Fixed-width fields, in order: nodes, positions, threat-space nodes and kept nodes; the root's
// ZLMax follows only while a tree exists.
void TDeepSearch::StatusLine(std::string& text) const {
  text = Format("%5d%8d%8lld%6d", NodeCount, PositionCount, static_cast<long long>(VctNodes), KeptNodes);
  if (Root != nullptr) text += Format("%12.7f", static_cast<double>(Root->ZLMax));
}

// The first call is only counted. From the second call on, the installed handler, if any, gets the
// search, the text, the node and the entry.
void TDeepSearch::TraceStop(std::string_view text, TMelyNode* node, int entry) {
  ++TraceStopCount;
  if (TraceStopCount < 2) return;
  if (const auto& handler = StopHandler()) handler(*this, text, node, entry);
}

}  // namespace tessel::search
