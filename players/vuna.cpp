/*
 * Builds one deep-search player per level from a table of constants. The constructor creates the
 * search object, registers it and its pattern evaluator, position evaluator and VctSearcher with
 * the player, and sets the switches every level shares. It then copies that level's column of the
 * table into the search object. Evaluate, the status text, releasing the tree and the debug views
 * all forward to the search object, so the player keeps no search state of its own.
 */
#include "players/vuna.h"

#include <string>

#include "brain/declarations.h"
#include "search/fadbgz.h"

namespace tessel {

namespace {

using search::VctCallParams;

// The level table, one column per level (index 1..11). A dash: the level
// leaves the entry at the search object's default.
constexpr float kDashF = -1.0f;
// Dash cells are found by exact comparison with these values, so a real entry must never be -1.
constexpr int32_t kDash = -1;

// Cycles per level: 9 for levels 1 to 3, 10 for levels 4 to 10, 11 for level 11. In the three
// cycle tables the dashes fall exactly on cycles past a level's count: rows 10 and 11 for levels 1
// to 3, row 11 for levels 4 to 10.
constexpr int32_t kCycleCount[12] = {0, 9, 9, 9, 10, 10, 10, 10, 10, 10, 10, 11};

// [cycle][level]
constexpr float kCycleB[12][12] = {
    {},
    {0, 1.1f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f},
    {0, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f},
    {0, 0.9f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f},
    {0, 1.3f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f},
    {0, 2.4f, 3.1f, 3.1f, 3.1f, 3.1f, 3.1f, 3.1f, 3.1f, 3.1f, 3.1f, 3.1f},
    {0, 1.1f, 1.0f, 1.4f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f},
    {0, 3.0f, 1.0f, 1.0f, 1.4f, 1.4f, 1.4f, 1.4f, 1.4f, 1.4f, 1.4f, 1.9f},
    {0, 1.6f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.3f},
    {0, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {0, kDashF, kDashF, kDashF, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {0, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, 1.0f},
};
constexpr float kCycleZLimit[12][12] = {
    {},
    {0, 0.035f, 0.03f, 0.025f, 0.02f, 0.027f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.019f},
    {0, 0.025f, 0.024f, 0.02f, 0.02f, 0.022f, 0.02f, 0.019f, 0.017f, 0.015f, 0.012f, 0.01f},
    {0, 0.015f, 0.019f, 0.018f, 0.016f, 0.015f, 0.014f, 0.013f, 0.012f, 0.01f, 0.009f, 0.008f},
    {0, 0.014f, 0.01f, 0.009f, 0.007f, 0.006f, 0.006f, 0.005f, 0.005f, 0.0035f, 0.003f, 0.0025f},
    {0, 0.024f, 0.015f, 0.014f, 0.013f, 0.012f, 0.011f, 0.01f, 0.008f, 0.007f, 0.006f, 0.005f},
    {0, 0.014f, 0.007f, 0.005f, 0.0016f, 0.001f, 0.0007f, 0.00035f, 0.00016f, 0.00008f, 0.00004f, 0.00002f},
    {0, 0.019f, 0.009f, 0.005f, 0.0027f, 0.0018f, 0.0014f, 0.0007f, 0.00035f, 0.0002f, 0.0001f, 0.00008f},
    {0, 0.009f, 0.011f, 0.007f, 0.003f, 0.002f, 0.0016f, 0.0013f, 0.0005f, 0.0003f, 0.0002f, 0.00005f},
    {0, 0.01f, 0.012f, 0.009f, 0.004f, 0.003f, 0.0022f, 0.0019f, 0.0012f, 0.0006f, 0.0004f, 0.00008f},
    {0, kDashF, kDashF, kDashF, 0.007f, 0.006f, 0.005f, 0.0045f, 0.0035f, 0.0022f, 0.0016f, 0.0002f},
    {0, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, kDashF, 0.0013f},
};
constexpr int32_t kCycleNALimit[12][12] = {
    {},
    {0, 10000, 20000, 30000, 40000, 50000, 60000, 65000, 70000, 70000, 70000, 70000},
    {0, 6000, 10000, 15000, 20000, 25000, 30000, 35000, 40000, 40000, 40000, 40000},
    {0, 3000, 10000, 15000, 20000, 25000, 30000, 35000, 40000, 40000, 40000, 40000},
    {0, 3000, 10000, 15000, 20000, 25000, 30000, 35000, 45000, 60000, 60000, 60000},
    {0, 4000, 5000, 10000, 15000, 20000, 25000, 28000, 35000, 40000, 50000, 50000},
    {0, 5000, 5000, 10000, 20000, 25000, 30000, 35000, 50000, 70000, 90000, 120000},
    {0, 6000, 10000, 10000, 15000, 20000, 30000, 35000, 50000, 60000, 90000, 30000},
    {0, 5000, 10000, 10000, 15000, 20000, 30000, 35000, 50000, 80000, 90000, 120000},
    {0, 10000, 10000, 20000, 20000, 28000, 32000, 40000, 70000, 110000, 170000, 100000},
    {0, kDash, kDash, kDash, 40000, 60000, 70000, 75000, 85000, 120000, 120000, 170000},
    {0, kDash, kDash, kDash, kDash, kDash, kDash, kDash, kDash, kDash, kDash, 200000},
};

// One entry per level, index 0 unused. The columns follow no formula; level 2 differs from its
// neighbours in several rows, e.g. kMinNode 26000 against 18000 and kSavVedVctNodes 20000 against
// 8000.
constexpr float kZLimitStep[12] = {0, 2e-6f, 3e-7f, 2e-7f, 1e-7f, 5e-8f, 2.1e-8f, 1.9e-8f, 1.4e-8f, 1.2e-8f, 1.05e-8f, 1e-8f};
constexpr int32_t kMinNode[12] = {0, 18000, 26000, 18000, 18000, 0, 0, 0, 0, 0, 0, 0};
constexpr float kMinNodeZLimitDelta[12] = {0, -0.004f, -0.00005f, -0.004f, -0.004f, -0.004f, -0.004f, -0.004f, -0.004f, -0.004f, -0.004f, -0.004f};
constexpr int32_t kStabilityLimit[12] = {0, 130, 160, 130, 130, 300, 300, 300, 300, 300, 300, 300};
constexpr int32_t kRootVctDepth[12] = {0, 15, 18, 18, 18, 19, 20, 20, 20, 20, 20, 21};
constexpr int32_t kRootVctHarmas[12] = {0, 6, 7, 8, 8, 8, 8, 8, 8, 8, 9, 9};
constexpr int32_t kRootVctNodes[12] = {0, 100000, 300000, 400000, 500000, 600000, 800000, 900000, 1200000, 1400000, 1500000, 1800000};
constexpr int32_t kRootVctLevel[12] = {0, 7, 7, 7, 8, 8, 9, 10, 10, 10, 11, 12};
constexpr int32_t kKiegVctDepth[12] = {0, 15, 18, 18, 18, 19, 20, 20, 20, 20, 20, 21};
constexpr int32_t kKiegVctHarmas[12] = {0, 6, 7, 8, 8, 8, 8, 8, 9, 9, 9, 9};
constexpr int32_t kKiegVctNodes[12] = {0, 100000, 300000, 400000, 500000, 600000, 1000000, 1050000, 1400000, 1800000, 2000000, 2200000};
constexpr int32_t kKiegVctLevel[12] = {0, 7, 7, 7, 8, 8, 9, 10, 10, 10, 11, 12};
// These three calls have no level table; the constructor passes 0 as the last field of each.
constexpr int32_t kSavVedVctDepth[12] = {0, 8, 9, 8, 8, 8, 10, 11, 12, 12, 13, 13};
constexpr int32_t kSavVedVctHarmas[12] = {0, 3, 4, 3, 3, 3, 5, 5, 5, 6, 7, 7};
constexpr int32_t kSavVedVctNodes[12] = {0, 8000, 20000, 8000, 8000, 8000, 25000, 25000, 35000, 40000, 50000, 50000};
constexpr int32_t kKiegReplyVctDepth[12] = {0, 10, 10, 10, 10, 10, 12, 12, 12, 13, 14, 14};
constexpr int32_t kKiegReplyVctHarmas[12] = {0, 5, 5, 5, 5, 5, 6, 6, 6, 7, 8, 8};
constexpr int32_t kKiegReplyVctNodes[12] = {0, 30000, 35000, 30000, 30000, 30000, 40000, 50000, 50000, 100000, 150000, 150000};
constexpr int32_t kWideningVctDepth[12] = {0, 7, 8, 7, 7, 7, 9, 10, 10, 10, 11, 11};
constexpr int32_t kWideningVctHarmas[12] = {0, 3, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6};
constexpr int32_t kWideningVctNodes[12] = {0, 800, 1200, 800, 800, 800, 5000, 6000, 8000, 10000, 20000, 22000};
constexpr int32_t kKiegReplyCount[12] = {0, 5, 6, 5, 5, 5, 10, 11, 11, 11, 11, 11};
constexpr int32_t kMainLineBudget[12] = {0, 200, 200, 200, 200, 300, 400, 500, 500, 500, 500, 500};

}  // namespace

// Every table is indexed with level directly, so level must be 1 to 11; CreateVunaPlayer checks
// this before it constructs.
TVunaPlayer::TVunaPlayer(int level) : Level(level) {
  // The base: the search object and its three components, all working for
  // this player; the tables are read anew for every player.
  Search = std::make_unique<search::TDeepSearch>(*this);
  Register(*Search);
  Search->LoadTables();
  Register(*Search->PatternEvaluator);
  Register(*Search->PositionEvaluator);
  Register(*Search->VctSearcher);
  Search->ZLimitDefault = 0.03f;
  CandidateWindow = 0.35f;
  InfoCount = 3;

  // What every level shares.
  search::TDeepSearch& s = *Search;
  // The same for all eleven levels; the level column below sets none of these.
  s.KeepTree = 1;
  s.ZLimitDefault = 0.06f;
  s.NALimit = 5000;
  s.StabilityOn = 1;
  s.RootVctOn = 1;
  s.WideningOn = 1;
  s.KiegOn = 1;
  s.SavVedOn = 1;
  s.FoAgOn = 1;
  s.UseVctLevel = 1;
  s.KiegRepliesOn = 1;

  // The level's column.
  SetName(level == 1 ? std::string("VunaX") : "Vuna" + std::to_string(level) + "X");
  s.CycleCount = kCycleCount[level];
  // All eleven rows are copied, even past CycleCount, wherever the entry is not a dash. For level
  // 4 (CycleCount 10), row 10 gives CycleB 1.0, CycleZLimit 0.007 and CycleNALimit 40000, while
  // row 11 is a dash and keeps the search object's default.
  for (int c = 1; c <= 11; ++c) {
    if (kCycleB[c][level] != kDashF) s.CycleB[c] = kCycleB[c][level];
    if (kCycleZLimit[c][level] != kDashF) s.CycleZLimit[c] = kCycleZLimit[c][level];
    if (kCycleNALimit[c][level] != kDash) s.CycleNALimit[c] = kCycleNALimit[c][level];
  }
  s.ZLimitStep = kZLimitStep[level];
  s.MinNode = kMinNode[level];
  s.MinNodeZLimitDelta = kMinNodeZLimitDelta[level];
  s.StabilityLimit = kStabilityLimit[level];
  // Each call's fields come from its Depth, Harmas, Nodes and Level tables, in that order.
  s.RootVct = VctCallParams{kRootVctDepth[level], kRootVctHarmas[level], kRootVctNodes[level], kRootVctLevel[level]};
  s.KiegVct = VctCallParams{kKiegVctDepth[level], kKiegVctHarmas[level], kKiegVctNodes[level], kKiegVctLevel[level]};
  s.SavVedVct = VctCallParams{kSavVedVctDepth[level], kSavVedVctHarmas[level], kSavVedVctNodes[level], 0};
  s.KiegReplyVct = VctCallParams{kKiegReplyVctDepth[level], kKiegReplyVctHarmas[level], kKiegReplyVctNodes[level], 0};
  s.KiegReplyCount = kKiegReplyCount[level];
  s.WideningVct = VctCallParams{kWideningVctDepth[level], kWideningVctHarmas[level], kWideningVctNodes[level], 0};
  s.MainLineBudget = kMainLineBudget[level];
}

// Frees the search object before the TPlayer base destructor runs.
TVunaPlayer::~TVunaPlayer() { Search.reset(); }

void TVunaPlayer::Evaluate() { Search->Evaluate(); }

void TVunaPlayer::ReleaseSearch() { Search->ReleaseTree(); }

void TVunaPlayer::GetStatusText(std::string& text) { Search->StatusLine(text); }

// Modes 1 and 2 take the same path; the tree is sorted, keeping its selection, before the debug
// form draws it. Any mode other than 1, 2 or 3 does nothing.
void TVunaPlayer::ShowDebugView(int32_t mode) {
  if (mode == 1 || mode == 2) {
    fadbgz::TFaDbgZForm& form = fadbgz::ShowDebugForm();
    Search->SortTreeKeepSelection();
    fadbgz::ShowSearchTree(form, *Search);
    return;
  }
  if (mode != 3) return;
  // The listing is written only while the flag is up; it never stays up.
  struct FlagDown {
    ~FlagDown() { decl::DebugOutputFlag = false; }
  } flag_down;
  decl::DebugOutputFlag = true;
  Search->PositionEvaluator->EvaluateBoardSimple();
}

std::unique_ptr<TPlayer> CreateVunaPlayer(int level) {
  // Levels outside 1 to 11 get null here, so the constructor's table indexing never sees them
  // through this path.
  if (level < 1 || level > kVunaLevels) return nullptr;
  return std::make_unique<TVunaPlayer>(level);
}

}  // namespace tessel
