/*
 * Builds the two players that evaluate without the deep search. Tobo's Evaluate hands the turn to
 * its pattern move evaluator alone. Kessa asks the pattern evaluator for candidates and their
 * values, keeps the best few with SelectTop, and rewrites the owner's value table. Every cell
 * starts at -30, or at -10 plus its pattern value when seeded, and each kept candidate gains 30
 * plus a position evaluator score. A five already on the board skips all of this.
 */
#include "players/tobo_kessa.h"

#include <cmath>
#include <utility>

#include "brain/declarations.h"

namespace tessel {

TToboPlayer::TToboPlayer() {
  NearEvaluator = std::make_unique<TNearDistanceEvaluator>(*this);
  Register(*NearEvaluator);
  NearEvaluator->UseRing2 = true;
  NearEvaluator->Ertek1 = 1.0f;
  NearEvaluator->Ertek1S = 1.0f;
  PatternEvaluator = std::make_unique<TPatternMoveEvaluator>(*this);
  Register(*PatternEvaluator);
  PatternEvaluator->LoadTables();
  CandidateWindow = 0.35f;
}

// Releases the evaluators in the order they were created, before the TPlayer base destructor runs.
TToboPlayer::~TToboPlayer() {
  NearEvaluator.reset();
  PatternEvaluator.reset();
}

void TToboPlayer::Evaluate() { PatternEvaluator->Evaluate(); }

TKessaPlayer::TKessaPlayer() {
  PatternEvaluator = std::make_unique<TPatternMoveEvaluator>(*this);
  Register(*PatternEvaluator);
  PatternEvaluator->LoadTables();
  PatternEvaluator->Multiplier = 0.008f;
  PositionEvaluator = std::make_unique<TPositionEvaluator>(*this);
  Register(*PositionEvaluator);
  PositionEvaluator->Multiplier = 0.006f;
  CandidateWindow = 0.35f;
}

TKessaPlayer::~TKessaPlayer() {
  PatternEvaluator.reset();
  PositionEvaluator.reset();
}

std::unique_ptr<TKessaPlayer> TKessaPlayer::CreateBase() {
  std::unique_ptr<TKessaPlayer> player(new TKessaPlayer());
  player->Prepare();
  return player;
}

void TKessaPlayer::Prepare() { PositionEvaluator->LoadTables(); }

// k grows one step at a time; each step sorts one more value into place, then sets gap to best
// minus k-th best. With width 8.4 and values 10, 9, 7, 2: k=1 gives gap 0; k=2 gives 2^1.5*1 ≈
// 2.83, still below 8.4; k=3 gives 3^1.5*3 ≈ 15.6, so 3 is returned. With n 0, or a width of 0 or
// less, the loop never runs and 0 comes back.
int32_t TKessaPlayer::SelectTop(tavolsag::CellList& list, CellValueList& values, int32_t n, float width) {
  int32_t k = 0;
  double gap = 0.0;
  while (k * std::sqrt(static_cast<double>(k)) * gap < static_cast<double>(width) && k < n) {
    ++k;
    // One bubble pass from the end brings the largest of values[k..n] to k;
    // equal values keep their order.
    for (int32_t j = n - 1; j >= k; --j)
      if (values[j] < values[j + 1]) {
        std::swap(values[j], values[j + 1]);
        std::swap(list[j], list[j + 1]);
      }
    gap = static_cast<double>(values[1]) - static_cast<double>(values[k]);
  }
  return k;
}

void TKessaPlayer::Evaluate() {
  tavolsag::CellList list;
  CellValueList values;
  int32_t n = 0;
  PatternEvaluator->EvaluateList(list, values, n);
  // A five on the board for either side: the pattern values know what to do.
  if (PatternEvaluator->FivePointCount[1] > 0 || PatternEvaluator->FivePointCount[2] > 0) {
    ValueTable = decl::InitialValueTable;
    PatternEvaluator->Evaluate();
    return;
  }

  // In candidate mode the refine cells are the same cells as list, copied before SelectTop
  // reorders list.
  tavolsag::CellList refine;
  int32_t refine_count = 0;
  if (FullBoardRefinement) {
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty) refine[++refine_count] = m;
  } else {
    for (int32_t i = 1; i <= n; ++i) refine[++refine_count] = list[i];
  }

  const int32_t kept = SelectTop(list, values, n, TopKWidth);

  if (SeedWithValues) {
    for (float& v : ValueTable.v) v = -10.0f;
    for (int32_t i = 1; i <= n; ++i) {
      float& v = ValueTable.cell(list[i]);
      v = static_cast<float>(static_cast<double>(v) + static_cast<double>(values[i]));
    }
  } else {
    for (float& v : ValueTable.v) v = -30.0f;
  }

  if (FullBoardRefinement) {
    PositionEvaluator->Prepare(refine, refine_count);
    for (int32_t i = 1; i <= kept; ++i) {
      float& v = ValueTable.cell(list[i]);
      v = static_cast<float>(static_cast<double>(v) + 30.0 +
                             static_cast<double>(PositionEvaluator->EvaluateMove(list[i])));
    }
    return;
  }
  // One ply: the position after the candidate, valued for the opponent.
  for (int32_t i = 1; i <= kept; ++i) {
    // With the seed off, a kept cell whose after value is 0.5 ends at -30 + 30 - 0.5 = -0.5, while
    // cells not kept stay at -30. The cell and the side to move are restored before the next
    // candidate, so the board leaves as it came.
    const int c = list[i];
    const int32_t mover = decl::SideToMove;
    decl::Cells[c] = mover;
    decl::SideToMove = OpponentOf(mover);
    const float after = PositionEvaluator->EvaluateListSimple(refine, refine_count);
    decl::Cells[c] = kEmpty;
    decl::SideToMove = mover;
    float& v = ValueTable.cell(c);
    v = static_cast<float>(static_cast<double>(v) + 30.0 - static_cast<double>(after));
  }
}

std::unique_ptr<TPlayer> CreateToboPlayer() { return std::make_unique<TToboPlayer>(); }

// The factory's Kessa always takes the full-board path, with the seed off.
std::unique_ptr<TPlayer> CreateKessaPlayer() {
  std::unique_ptr<TKessaPlayer> player = TKessaPlayer::CreateBase();
  player->FullBoardRefinement = true;
  return player;
}

}  // namespace tessel
