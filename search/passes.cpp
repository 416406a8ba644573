// Extra effort between and after the cycles, where the move decision is at
// stake: deepening every root move near the best, refuting the near-best
// moves, deepening their main lines, and verifying the move the player would
// actually choose. The passes that no personality switches on sit behind
// their switches.
#include <cmath>
#include <string>

#include "brain/declarations.h"
#include "brain/util.h"
#include "players/player.h"
#include "search/melyz.h"

namespace tessel::search {

namespace {

// The cap for one round of FoAgGyokerMelyites; qualifying root moves past the first 100 wait for a
// later round.
constexpr int kMaxCollected = 100;

}  // namespace

// Worked in double: an entry at 0.5 with a window of 0.35 still holds against a root at 0.8,
// because 0.85 is at least 0.8.
bool TDeepSearch::StillHolds(int k) const {
  return static_cast<double>(Root->E(k).Value) + static_cast<double>(CandidateWindow) >=
         static_cast<double>(Root->Value);
}

// Only ever raises the limit. Example: 4000 nodes and 6000 positions against a limit of 9000 sets
// it to 11000 and uses one extension. A limit already above the sum stays and costs no extension.
void TDeepSearch::ExtendBudget() {
  const int64_t t = static_cast<int64_t>(NodeCount) + PositionCount + 1000;
  if (t > NALimit && NALimitExtensions < kMaxBudgetExtensions) {
    NALimit = static_cast<int32_t>(t);
    ++NALimitExtensions;
  }
}

// The 64-bit sum keeps two large 32-bit counts from overflowing.
bool TDeepSearch::BudgetSpent() const {
  return NALimitExtensions >= kMaxBudgetExtensions && static_cast<int64_t>(NodeCount) + PositionCount > NALimit;
}

// Each round deepens the unexpanded root entries whose value reaches the threshold. Once deepened,
// an entry has a child and drops out of the next collection, so the loop ends when a round finds
// none.
void TDeepSearch::FoAgGyokerMelyites() {
  const int32_t p = PositionCount;
  TMelyNode& root = *Root;
  int collected[kMaxCollected];
  auto collect = [&](double threshold) {
    int n = 0;
    for (int i = 1; i <= root.EntryCount && n < kMaxCollected; ++i)
      if (root.E(i).Child == nullptr && static_cast<double>(root.E(i).Value) >= threshold) collected[n++] = i;
    return n;
  };
  for (;;) {
    // Read again each round, because DeepenEntry backs values up into the root.
    const double value = root.Value;
    const double narrow = value - static_cast<double>(CandidateWindow);
    // Example: root 1.0, WideMargin 0.7, window 0.35 gives a wide threshold of 0.3 and a narrow
    // one of 0.65. The wide one applies while FoAgCount is still at or below FoAgBudget.
    double threshold = FoAgCount <= FoAgBudget ? value - static_cast<double>(WideMargin) : narrow;
    int n = collect(threshold);
    // When deepening every wide candidate would overrun the budget, the collection is redone with
    // the stricter narrow threshold.
    if (FoAgCount + n > FoAgBudget && narrow > threshold) {
      threshold = narrow;
      n = collect(threshold);
    }
    if (n == 0) break;
    for (int k = 0; k < n; ++k) {
      DeepenEntry(root, collected[k]);
      ++FoAgCount;
    }
  }
  FoAgPositions += PositionCount - p;
}

// The first refuted root entry within the window stops the scan, and the whole scan starts again
// from entry 1, since the refutation can move the root value. The pass ends when a full scan
// refutes nothing or the game is decided.
void TDeepSearch::SavVedPass() {
  bool found;
  do {
    VctFound = 0;
    found = false;
    for (int i = 1; i <= Root->EntryCount && !found; ++i) {
      if (static_cast<double>(Root->E(i).Value) <
          static_cast<double>(Root->Value) - static_cast<double>(CandidateWindow))
        continue;
      if (VctRefutation(*Root, i, SavVedVct.Depth, SavVedVct.HarmasSzam, SavVedVct.Nodes, 0)) {
        ++SavVedHits;
        found = true;
      }
    }
  } while (found && !IsDecided());
}

// z holds ZLMax from before the pass, for the growth test at the end.
void TDeepSearch::MainLineDeepening() {
  const float z = Root->ZLMax;
  TMelyNode* listed[kCellCount + 1];
  // The budget counts the whole search: a call that finds it used up deepens
  // nothing, or every round after the plan would add a pass of its own.
  while (MainLineCount <= MainLineBudget) {
    const float old = Root->Value;
    int n = 0;
    const double threshold = static_cast<double>(Root->Value) - static_cast<double>(CandidateWindow);
    for (int i = 1; i <= Root->EntryCount; ++i) {
      if (static_cast<double>(Root->E(i).Value) < threshold) continue;
      // Every root entry within the window must already have a child here.
      if (Root->E(i).Child == nullptr) SearchAssert("Assertion failure", __LINE__);
      listed[n++] = Root->E(i).Child;
    }
    MainLineFlag = 1;
    const int32_t p = PositionCount;
    bool deepened = false;
    for (int k = 0; k < n; ++k) {
      TMelyNode* node = listed[k];
      // Follows each listed move's chain of best entries down to the first marked node or the
      // first best entry without a child.
      while (!node->MainLineMark && node->BestEntry >= 1 && node->BestEntry <= node->EntryCount &&
             node->E(node->BestEntry).Child != nullptr)
        node = node->E(node->BestEntry).Child;
      // A position without moves is terminal: nothing to deepen there.
      if (node->MainLineMark || node->EntryCount <= 0) continue;
      // The board is replayed up to the node and cleared again afterwards, so each line starts
      // from an empty stack.
      AllasFelrak(*node);
      DeepenEntry(*node, node->BestEntry);
      util::UnmakeAll();
      ++MainLineCount;
      deepened = true;
    }
    MainLinePositions += PositionCount - p;
    MainLineFlag = 0;
    // A lower root value can bring more unexpanded root moves within the thresholds, so
    // FoAgGyokerMelyites gets another turn.
    if (Root->Value < old) FoAgGyokerMelyites();
    // When every line is already marked or terminal, the loop stops even if budget is left.
    if (!deepened) break;
  }
  // Growth of more than 10 percent, for example from 0.02 to 0.023, earns a budget extension and
  // costs 5 stability points.
  if (1.1 * static_cast<double>(z) < static_cast<double>(Root->ZLMax)) {
    ExtendBudget();
    StabilityCount -= 5;
  }
}

// An out-of-range choice gives XY{} and cell 0. When no root entry has the chosen cell,
// SelectedRootEntry is set to one past the last entry.
void TDeepSearch::FindPlayerChoice() {
  TPlayer& player = Owner_();
  PublishRootValues(player);
  player.BuildCandidates();
  const int32_t chosen = player.ChooseCandidate();
  player.ChosenIndex = chosen;
  const XY choice = chosen >= 1 && chosen <= player.CandidateCount ? player.Candidates[chosen] : XY{};
  decl::BestMove = choice;
  ChoiceX = choice.x;
  ChoiceY = choice.y;
  const int cell = choice.x >= 1 ? CellIndex(choice.x, choice.y) : 0;
  SelectedRootEntry = Root->EntryCount + 1;
  for (int i = 1; i <= Root->EntryCount; ++i)
    if (Root->E(i).Cell == cell) {
      SelectedRootEntry = i;
      break;
    }
}

// Pass p carries the lowest remaining value down to position p, and n+1 passes sort the first n+1
// positions. The strict comparison keeps equal values in their original order. Example: values 3,
// 1, 2 with n 1 give index order 2, 3, 1, that is values 1, 2, 3. idx must hold count+1 slots.
void TDeepSearch::SortIndexByValue(const TMelyNode& r, int n, int32_t* idx) {
  const int count = r.EntryCount;
  for (int i = 1; i <= count; ++i) idx[i] = i;
  for (int p = 1; p <= n + 1; ++p)
    for (int j = count - 1; j >= p; --j)
      if (r.E(idx[j]).Value > r.E(idx[j + 1]).Value) {
        const int32_t t = idx[j];
        idx[j] = idx[j + 1];
        idx[j + 1] = t;
      }
}

// Only the child's first entry is taken as the reply. The move and that reply are played, then the
// reply's node is widened if it is a single-move leaf and its best entry is refuted one level
// shallower. This repeats while a refutation is found, the game is open and entry k stays within
// the window. Moves are taken back in reverse order.
void TDeepSearch::FoVedStep(TMelyNode& node, int k, int depth, int harmas, int nodes) {
  TNodeEntry& entry = EntryAt(node, k);
  TMelyNode* r = entry.Child;
  if (r == nullptr) SearchAssert("Assertion failure", __LINE__);
  VctFound = 0;
  // The move filled the board: a draw, with no answer to verify.
  if (r->EntryCount <= 0) return;
  TNodeEntry& reply = EntryAt(*r, 1);
  TMelyNode* g = reply.Child;
  if (g == nullptr) SearchAssert("Assertion failure", __LINE__);
  const int move = entry.Cell;
  const int answer = reply.Cell;
  util::MakeMove(move);
  util::MakeMove(answer);
  do {
    VctFound = 0;
    if (g->SingleMoveLeaf) WidenLeaf(*g);
    if (g->EntryCount > 0 && VctRefutation(*g, g->BestEntry, depth - 1, harmas, nodes, 0)) ++FoVedHits;
  } while (VctFound && !IsDecided() &&
           static_cast<double>(node.E(k).Value) + static_cast<double>(CandidateWindow) >=
               static_cast<double>(Root->Value));
  util::UnmakeMove(answer);
  util::UnmakeMove(move);
}

// Checks the move the player would choose. With several replies it is refuted at the root, and a
// refutation clears CycleDone. With one reply FoVedStep checks the answer to it.
void TDeepSearch::KiegPass() {
  FindPlayerChoice();
  if (ZSplitMode == 3) BestRootScore();
  const int k = SelectedRootEntry;
  TMelyNode* r = EntryAt(*Root, k).Child;
  if (r == nullptr) {
    // Usually the root deepening has expanded the chosen move already, but not
    // always (a search whose cycles all end at once never runs it, and taken
    // back stones leave the move count above the stones on the board).
    DeepenEntry(*Root, k);
    r = Root->E(k).Child;
    if (r == nullptr) SearchAssert("Assertion failure", __LINE__);
  }
  if (r->EntryCount > 1) {
    VctFound = 0;
    const bool refuted =
        VctRefutation(*Root, k, KiegVct.Depth, KiegVct.HarmasSzam, KiegVct.Nodes, KiegVct.Level);
    if (refuted) {
      CycleDone = 0;
      ++FoVedHits;
    }
    if (KiegRepliesOn && !refuted && !IsDecided()) {
      // For example, a KiegReplyCount of 5 against 3 replies checks 3.
      const int n = KiegReplyCount < r->EntryCount ? KiegReplyCount : r->EntryCount;
      int32_t idx[kCellCount + 1];
      // ExpandReplies keeps the minimum as the node's value, so the lowest-valued replies come
      // first.
      SortIndexByValue(*r, n, idx);
      const int move = Root->E(k).Cell;
      util::MakeMove(move);
      for (int t = 1; t <= n; ++t) {
        TNodeEntry& reply = r->E(idx[t]);
        TMelyNode* g = reply.Child;
        if (g == nullptr) SearchAssert("Assertion failure", __LINE__);
        const int answer = reply.Cell;
        util::MakeMove(answer);
        do {
          VctFound = 0;
          if (g->SingleMoveLeaf) WidenLeaf(*g);
          // A reply after which nothing can be played is a finished game.
          if (g->EntryCount <= 0) break;
          // Deepening can change g's best entry; repeats until it stays put, the game is decided
          // or the chosen move falls out of the window.
          for (;;) {
            const int b = g->BestEntry;
            if (EntryAt(*g, b).Child == nullptr) DeepenEntry(*g, b);
            if (g->BestEntry == b || IsDecided() || !StillHolds(k)) break;
          }
          if (!IsDecided() && StillHolds(k)) {
            const int b = g->BestEntry;
            const TMelyNode* after = EntryAt(*g, b).Child;
            // The answer is refuted when it has several replies and goes through FoVedStep when it
            // has exactly one; without a child nothing runs.
            if (after != nullptr && after->EntryCount > 1)
              VctRefutation(*g, b, KiegReplyVct.Depth, KiegReplyVct.HarmasSzam, KiegReplyVct.Nodes, 0);
            else if (after != nullptr)
              FoVedStep(*g, b, KiegReplyVct.Depth - 1, KiegReplyVct.HarmasSzam, KiegReplyVct.Nodes);
            if (VctFound) ++KiegHits;
          }
          // The refutation flag as the step's last run left it.
        } while (VctFound && !IsDecided() && StillHolds(k));
        util::UnmakeMove(answer);
        if (IsDecided() || !StillHolds(k)) break;
      }
      util::UnmakeMove(move);
    }
  } else if (r->EntryCount == 1) {
    FoVedStep(*Root, k, KiegVct.Depth - 1, KiegVct.HarmasSzam, KiegVct.Nodes);
  }
  if (ZSplitMode == 3) {
    const TNodeEntry& e = Root->E(k);
    // In mode 3 the chosen move, bonus included, is measured against the best value plus bonus
    // over all root moves.
    if (static_cast<double>(e.Value) + e.Bonus + static_cast<double>(CandidateWindow) <
        static_cast<double>(BestRootScoreValue))
      CycleDone = 0;
  } else if (static_cast<double>(Root->E(k).Value) + static_cast<double>(CandidateWindow) <
             static_cast<double>(Root->Value)) {
    CycleDone = 0;
  }
  if (!CycleDone) {
    ExtendBudget();
    StabilityCount -= 5;
  }
}

// Looks at the first count root moves other than the chosen one. The margin test is strict: with a
// root of 1.0 and a margin of 0.35, a move at 0.7 qualifies and one at 0.65 does not.
void TDeepSearch::NearBestVctPass(int count) {
  if (IsDecided()) return;
  const int last = count < Root->EntryCount ? count : Root->EntryCount;
  for (int i = 1; i <= last; ++i) {
    if (i == SelectedRootEntry) continue;
    if (!(static_cast<double>(Root->E(i).Value) + static_cast<double>(NearBestMargin) >
          static_cast<double>(Root->Value)))
      continue;
    if (Root->E(i).Child == nullptr) DeepenEntry(*Root, i);
    const TMelyNode* child = Root->E(i).Child;
    if (child != nullptr && child->EntryCount > 1)
      VctRefutation(*Root, i, KiegVct.Depth, KiegVct.HarmasSzam, KiegVct.Nodes, 0);
  }
}

// Walks the nodes of SelectionPath. An unexpanded entry with an absolute value under 100, not yet
// checked to ZUtVct.Depth, gains a visit each time its node is on the path.
void TDeepSearch::ZUtPass() {
  for (int p = 1; p <= PathLength; ++p) {
    TMelyNode& node = *SelectionPath[p];
    int last = 0;
    for (int j = 1; j <= node.EntryCount; ++j) {
      TNodeEntry& e = node.E(j);
      if (e.Child != nullptr || !(std::fabs(e.Value) < 100.0f) || e.ZUtLevel >= ZUtVct.Depth) continue;
      // A byte counter stops at 255 instead of wrapping.
      if (e.ZUtVisits < 255) ++e.ZUtVisits;
      // With ZUtVisits at 10, the 11th visit triggers the check.
      if (e.ZUtVisits <= ZUtVisits) continue;
      util::UnmakeAll();
      AllasFelrak(node);
      VctFound = 0;
      if (VctRefutation(node, j, ZUtVct.Depth, ZUtVct.HarmasSzam, ZUtVct.Nodes, 0)) {
        ++ZUtHits;
        last = j;
      }
      // Records the depth checked, so the entry is not checked again until that depth rises.
      e.ZUtLevel = static_cast<uint8_t>(ZUtVct.Depth);
      ++ZUtCalls;
    }
    if (last != 0)
      TraceStop("ZUt " + std::to_string(p) + " " + util::CellToText(node.E(last).Cell) + " " +
                    std::to_string(ZUtHits),
                &node, last);
  }
}

void TDeepSearch::ApplyExternalPrior() {
  if (PriorProvider == nullptr) return;
  XY cells[kCellCount + 1];
  double scores[kCellCount + 1];
  int32_t count = PriorProvider->ScoreMoves(cells, scores);
  // The provider's count is clamped to the array size; off-board cells are skipped below.
  if (count > kCellCount) count = kCellCount;
  for (int k = 1; k <= count; ++k) {
    if (cells[k].x < 1 || cells[k].x > kBoardSize || cells[k].y < 1 || cells[k].y > kBoardSize) continue;
    const int cell = CellIndex(cells[k].x, cells[k].y);
    for (int i = 1; i <= Root->EntryCount; ++i)
      if (Root->E(i).Cell == cell) Root->E(i).Bonus = static_cast<float>(scores[k]);
  }
}

void TDeepSearch::BestRootScore() {
  // Stays at -99999 when the root has no entries.
  float best = -99999.0f;
  for (int i = 1; i <= Root->EntryCount; ++i) {
    const float v = static_cast<float>(static_cast<double>(Root->E(i).Value) + Root->E(i).Bonus);
    if (v > best) best = v;
  }
  BestRootScoreValue = best;
}

namespace {

void RescaleTreeValues(TMelyNode& node, double scale, double current) {
  for (int i = 1; i <= node.EntryCount; ++i) {
    TNodeEntry& e = node.E(i);
    // The bonus stays fixed and only the part above it is scaled. Example: bonus 0.1, value 0.5,
    // current 1 and scale 2 give 0.9. Only entry values change, not node values.
    e.Value = static_cast<float>(e.Bonus + (static_cast<double>(e.Value) - e.Bonus) * scale / current);
    if (e.Child != nullptr) RescaleTreeValues(*e.Child, scale, current);
  }
}

}  // namespace

void TDeepSearch::RescaleAll(float scale) {
  // A scale of 0 would turn every value into inf or NaN: only adopt it.
  if (Root != nullptr && CurrentScale != 0.0f)
    RescaleTreeValues(*Root, scale, CurrentScale);
  // Recorded even when nothing was rescaled, so a later call scales from this value.
  CurrentScale = scale;
}

}  // namespace tessel::search
