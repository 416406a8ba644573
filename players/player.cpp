#include "players/player.h"

#include <string>

#include "brain/declarations.h"
#include "brain/random.h"
#include "platform/message_box.h"

namespace tessel {

using decl::BestMove;

namespace {

constexpr double kNoValueYet = -999999.0;

// The chosen move lies off the board: the player reports it and the move is
// played all the same (the turn's own guard replaces it).
void ReportOffBoardMove(int32_t candidate_count) {
  platform::ShowMessageBox("A t\xE1" "bla mell\xE9" " fog l\xE9pni !\n" + std::to_string(decl::MoveCount) + ". " +
                           std::to_string(BestMove.x) + "," + std::to_string(BestMove.y) +
                           "\nAlternativa sz\xE1m:" + std::to_string(candidate_count));
}

// The fixed early answers stay on the announced board: `preferred` when it is
// free, else the first free cell of the nearest ring around `around` (x, then
// y ascending); (0, 0) when no cell is free.
XY FreeCellNear(XY preferred, XY around) {
  const auto free = [](int x, int y) { return decl::InGame(x, y) && decl::Board(x, y) == kEmpty; };
  if (free(preferred.x, preferred.y)) return preferred;
  for (int ring = 1; ring < kBoardSize; ++ring)
    for (int dx = -ring; dx <= ring; ++dx)
      for (int dy = -ring; dy <= ring; ++dy)
        if ((dx == -ring || dx == ring || dy == -ring || dy == ring) && free(around.x + dx, around.y + dy))
          return XY{around.x + dx, around.y + dy};
  return XY{};
}

}  // namespace

TPlayer::TPlayer() { ValueTable = decl::InitialValueTable; }

TPlayer::~TPlayer() { Abilities.clear(); }

bool TPlayer::Think() {
  if (decl::StonesOnBoard == 0) {
    const XY centre{decl::GameWidth / 2 + 1, decl::GameHeight / 2 + 1};
    BestMove = FreeCellNear(centre, centre);
    return BestMove.x != 0;
  }
  decl::EngineBusy = true;
  ChosenIndex = -1;
  ValueTable = decl::InitialValueTable;
  if (!IgnoreMoveHistory && decl::StonesOnBoard == 1) {
    // The first-stone rule: answer next to the only stone, no evaluation.
    const XY first = decl::MoveList[1];
    Candidates[1] = FreeCellNear(XY{first.x, first.y == decl::GameHeight ? first.y - 1 : first.y + 1}, first);
    CandidateValues[1] = 0.0f;
    CandidateCount = Candidates[1].x != 0 ? 1 : 0;
  } else {
    // Cleared before Evaluate: a search may fill the list itself.
    CandidateCount = 0;
    Evaluate();
    BuildCandidates();
  }
  // A stale or out-of-range index is chosen again rather than read.
  if (!ChosenInRange()) ChosenIndex = ChooseCandidate();
  if (!ChosenInRange()) {
    ChosenIndex = -1;
    BestMove = XY{};
    decl::EngineBusy = false;
    return false;
  }
  BestMove = Candidates[ChosenIndex];
  AfterChoice();
  if (!decl::InGame(BestMove.x, BestMove.y)) ReportOffBoardMove(CandidateCount);
  decl::EngineBusy = false;
  return true;
}

void TPlayer::BuildCandidates() {
  if (CandidateCount > 0) return;
  if (AllInWindow) {
    double max = kNoValueYet;
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty && ValueTable.cell(m) > max) max = ValueTable.cell(m);
    // The threshold in double: the window is the float32 0.35.
    const double threshold = max - static_cast<double>(CandidateWindow);
    CandidateCount = 0;
    for (int m = 1; m <= kCellCount; ++m) {
      const float v = ValueTable.cell(m);
      if (decl::Cells[m] == kEmpty && static_cast<double>(v) >= threshold) {
        ++CandidateCount;
        Candidates[CandidateCount] = XY{CellX(m), CellY(m)};
        CandidateValues[CandidateCount] = v;
      }
    }
    return;
  }
  // Only the first cell of the highest value; none at all without an empty cell.
  double best = kNoValueYet;
  CandidateCount = 0;
  for (int m = 1; m <= kCellCount; ++m) {
    const float v = ValueTable.cell(m);
    if (decl::Cells[m] == kEmpty && v > best) {
      best = v;
      CandidateCount = 1;
      Candidates[1] = XY{CellX(m), CellY(m)};
      CandidateValues[1] = v;
    }
  }
}

int32_t TPlayer::ChooseCandidate() {
  if (CandidateCount == 1) return 1;
  if (CandidateCount < 1) return CandidateCount;
  if (decl::ChooseBest) {
    double best = kNoValueYet;
    int32_t chosen = CandidateCount;
    for (int32_t i = 1; i <= CandidateCount; ++i)
      if (CandidateValues[i] > best) {
        best = CandidateValues[i];
        chosen = i;
      }
    return chosen;
  }
  // Roulette: each candidate weighs its value - min + RouletteOffset.
  double min = 999999.0;
  for (int32_t i = 1; i <= CandidateCount; ++i)
    if (CandidateValues[i] < min) min = CandidateValues[i];
  const double w = static_cast<double>(RouletteOffset) - min;
  double total = 0.0;
  for (int32_t i = 1; i <= CandidateCount; ++i) total += CandidateValues[i];
  total += CandidateCount * w;
  double r = rnd::Random01() * total;
  for (int32_t i = 1; i <= CandidateCount - 1; ++i) {
    r -= CandidateValues[i] + w;
    if (r < 0) return i;
  }
  return CandidateCount;
}

}  // namespace tessel
