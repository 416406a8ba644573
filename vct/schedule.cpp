// The searcher's one entry point: settle decided positions by the board
// analysis, then prove a win by plain deepening (level 0) or by the level
// schedule (levels 1..12), and hand a proven first move to the owner.
#include <algorithm>
#include <cstdio>

#include "brain/hash.h"
#include "vct/vct.h"

namespace tessel::vct {

// Index 0 unused.
constexpr std::array<int32_t, kVctLevels + 1> VctLevelNodeLimit = {
    0, 1000, 2000, 4000, 8000, 16000, 32000, 50000, 90000, 130000, 180000, 250000, 5000000};
constexpr std::array<int32_t, kVctLevels + 1> VctLevelRows = {0,  5,  9,  13, 17, 22, 27,
                                                              32, 37, 41, 45, 49, 52};

// Depth, quiet moves, links, threes. Not ordered by depth: a level tries the
// first rows, so every level tries the rows of the levels below it.
constexpr std::array<TVctScheduleRow, kVctScheduleRows + 1> VctSchedule = {{
    {0, 0, 0, 0},  // unused
    {1, 0, 0, 3},   {2, 0, 0, 3},   {3, 0, 0, 3},  {4, 0, 0, 3},  {5, 0, 0, 4},
    {6, 0, 0, 4},   {7, 0, 0, 4},   {5, 0, 1, 3},  {4, 1, 0, 3},  {8, 0, 0, 5},
    {9, 0, 0, 5},   {6, 0, 1, 4},   {5, 1, 0, 4},  {10, 0, 0, 6}, {11, 0, 0, 6},
    {7, 0, 1, 5},   {6, 1, 0, 5},   {12, 0, 0, 7}, {13, 0, 0, 7}, {8, 0, 1, 5},
    {7, 1, 0, 5},   {6, 1, 1, 5},   {9, 0, 1, 6},  {10, 0, 1, 7}, {8, 0, 2, 6},
    {8, 1, 0, 6},   {7, 1, 1, 6},   {11, 0, 1, 7}, {12, 0, 1, 7}, {9, 0, 2, 7},
    {9, 1, 0, 7},   {8, 1, 1, 6},   {13, 0, 1, 8}, {14, 0, 1, 8}, {10, 0, 2, 7},
    {10, 1, 0, 7},  {9, 1, 1, 7},   {11, 0, 2, 7}, {12, 0, 2, 7}, {11, 1, 0, 7},
    {10, 1, 1, 7},  {13, 0, 2, 8},  {14, 0, 2, 8}, {12, 1, 1, 7}, {8, 2, 1, 6},
    {15, 0, 2, 9},  {16, 0, 2, 9},  {13, 1, 1, 8}, {9, 2, 1, 6},  {14, 1, 1, 8},
    {13, 1, 2, 8},  {10, 2, 1, 6},
}};

void TVctSearcher::Evaluate() {
  AttackerColour = decl::SideToMove;
  WinCell = 0;
  TotalNodes = 0;
  IterationNodes = 0;
  const int32_t start = std::max(StartDepth, 0);
  StartDepth = 0;
  std::fill(std::begin(DepthNodes), std::end(DepthNodes), 0);
  CurrentDepth = 0;
  hash::PermanentHashOn = hash::UseHash;
  hash::AgedHashOn = hash::UseHash;
  if (AttackerColour != kBlack && AttackerColour != kWhite) return;

  int level = VctLevel;
  if (level < 0 || level > kVctLevels) {
    const int used = level < 0 ? 0 : kVctLevels;
    std::fprintf(stderr, "VCT level %d is outside 0..%d: searching as level %d\n", level,
                 kVctLevels, used);
    level = used;
  }
  if (level != 0) {
    LevelSearch(AttackerColour, level, Max.nodesszam);
    PublishWin();
    return;
  }

  const int32_t decided = AnalyseBoard();
  if (decided == AttackerColour && !FiveOnBoard[AttackerColour]) {
    WinCell = WinningMove;
  } else if (decided == 0 && SearchNeeded) {
    int32_t lastDepth = Max.melyseg;
    if (lastDepth > kMaxDepth) {
      std::fprintf(stderr, "VCT depth limit %d is above %d: searching to %d\n", lastDepth,
                   kMaxDepth, kMaxDepth);
      lastDepth = kMaxDepth;
    }
    // Depths start+1 .. lastDepth, and at least start+1; never past the stacks.
    CurrentDepth = std::min(start, kMaxDepth - 1);
    LastIterationNodes = -1;
    CutFlag = 1;
    bool found = false;
    if (!BookkeepingOverflow) {
      do {
        ResetIteration();
        ++CurrentDepth;
        found = RootVctSearch(AttackerColour, CurrentDepth) == AttackerColour;
        DepthNodes[CurrentDepth] = IterationNodes;
        LastIterationNodes = IterationNodes;
      } while (!found && !OutOfBudget() && CurrentDepth < lastDepth && !BookkeepingOverflow);
    }
    TotalNodes += IterationNodes;
    if (found) WinCell = WinningMove;
  }
  PublishWin();
}

bool TVctSearcher::LevelSearch(int side, int level, int32_t nodeLimit) {
  const int32_t savedNodes = Max.nodesszam;
  const int32_t savedLink = LinkSzam;
  const int32_t savedQuiet = QuietMoveBudget;
  const int32_t savedThree = HarmasSzam;
  const bool scheduled = level >= 1 && level <= kVctLevels;
  WinCell = 0;
  if (nodeLimit != 0) Max.nodesszam = nodeLimit;
  else if (scheduled) Max.nodesszam = VctLevelNodeLimit[level];
  AttackerColour = side;

  bool result = false;
  const int32_t decided = AnalyseBoard();
  if (decided != 0) {
    result = decided == side;
    // A win the analysis finds is delivered as any other (a five already on
    // the board is no move to make).
    if (result && !FiveOnBoard[side]) WinCell = WinningMove;
  } else if (SearchNeeded && (side == kBlack || side == kWhite)) {
    int32_t total = 0;
    bool found = VcfDeepening(side, total);
    LastIterationNodes = -1;
    CutFlag = 1;
    const int rows = scheduled ? VctLevelRows[level] : 0;
    for (int row = 1; !found && row <= rows && !BookkeepingOverflow; ++row) {
      ResetIteration();
      const TVctScheduleRow& r = VctSchedule[row];
      EllenFourLinkSzam = 3;
      HarmasSzam = r.three;
      LinkSzam = r.link;
      QuietMoveBudget = r.quiet;
      found = RootVctSearch(side, r.depth) == side;
      LastIterationNodes = IterationNodes;
      total += IterationNodes;
      if (OutOfBudget()) break;
    }
    if (found) {
      WinCell = WinningMove;
      result = true;
    }
    TotalNodes = total;
  }

  Max.nodesszam = savedNodes;
  LinkSzam = savedLink;
  QuietMoveBudget = savedQuiet;
  HarmasSzam = savedThree;
  return result;
}

}  // namespace tessel::vct
