/*
 * Finds five points by scanning every five-cell window, and runs the threat evaluator's one-move
 * probe. The probe collects the own and opponent four cells from the current list and stops if any
 * code above kOwnFour is present. Otherwise it copies the list, sets ProbeMode, and plays each
 * four with its forced block. It then rescans and appends marks to the copy when the new position
 * shows a double threat. The probe empties the cells it set and ends with the copy, marks
 * included, as the list.
 */
#include "players/fukumi.h"

#include "brain/declarations.h"
#include "players/fenyeget.h"

namespace tessel {

namespace fukumi {

namespace {

// The window (x0 + k*dx, y0 + k*dy), k = 0..4, all on the board.
bool WindowFivePoint(int colour, int x0, int y0, int dx, int dy, XY& cell) {
  // The window fails as soon as it meets a stone of the other colour or any other state.
  int own = 0, empty = 0;
  XY gap{};
  for (int k = 0; k < 5; ++k) {
    const int x = x0 + k * dx, y = y0 + k * dy;
    const int32_t s = decl::Board(x, y);
    if (s == colour) {
      ++own;
    } else if (s == kEmpty) {
      ++empty;
      gap = XY{x, y};
    } else {
      return false;
    }
  }
  // Needs exactly four stones of the colour and one empty cell; that empty cell is the five point.
  if (own != 4 || empty != 1) return false;
  cell = gap;
  return true;
}

}  // namespace

bool FindFivePoint(int colour, XY& cell) {
  // The start ranges keep every window on the 20-by-20 board: a row window starting at x = 16 ends
  // at x = 20.
  for (int x = 1; x <= 16; ++x)
    for (int y = 1; y <= 20; ++y)
      if (WindowFivePoint(colour, x, y, 1, 0, cell)) return true;
  for (int x = 1; x <= 20; ++x)
    for (int y = 1; y <= 16; ++y)
      if (WindowFivePoint(colour, x, y, 0, 1, cell)) return true;
  for (int x = 1; x <= 16; ++x)
    for (int y = 1; y <= 16; ++y)
      if (WindowFivePoint(colour, x, y, 1, 1, cell)) return true;
  // Anti-diagonal windows step towards smaller x, so they start at x = 5 and end at x - 4 = 1.
  for (int x = 5; x <= 20; ++x)
    for (int y = 1; y <= 16; ++y)
      if (WindowFivePoint(colour, x, y, -1, 1, cell)) return true;
  return false;
}

}  // namespace fukumi

// Codes outside 1..9 are valued 0.
float TThreatEvaluator::FukumiValue(int code) const {
  switch (code) {
    case 1: return FukumiValue1;
    case 2: return FukumiValue2;
    case 3: return FukumiValue3;
    case 4: return FukumiValue4;
    case 5: return FukumiValue5;
    case 6: return FukumiValue6;
    case 7: return FukumiValue7;
    case 8: return FukumiValue8;
    case 9: return FukumiValue9;
  }
  return 0.0f;
}

void TThreatEvaluator::AddFukumi(const XY& cell, int32_t code) {
  // Marks are appended without combining; past 400 entries they are dropped.
  if (savedCount_ >= fenyeget::kMaxThreats) return;
  ++savedCount_;
  savedCells_[savedCount_] = cell;
  savedCodes_[savedCount_] = code;
}

void TThreatEvaluator::ProbeFukumi() {
  using namespace fenyeget;
  OwnFourCount = 0;
  OpponentFourCount = 0;
  bool decided = false;
  for (int i = 1; i <= ThreatCount; ++i) {
    const int32_t code = ThreatCodes[i];
    // The cell lists hold 40 cells; later fours are not probed.
    if (code == kOwnFour && OwnFourCount < kMaxProbeCells) OwnFourCells[++OwnFourCount] = ThreatCells[i];
    if ((code == kOpponentFour || code == kOwnThreeOpponentFour) && OpponentFourCount < kMaxProbeCells)
      OpponentFourCells[++OpponentFourCount] = ThreatCells[i];
    // Any code above kOwnFour already decides the move, so no probe runs; the four cell lists are
    // still filled.
    if (code > kOwnFour) decided = true;
  }
  if (decided) return;

  savedCount_ = ThreatCount;
  bool opponentFourFirst = false;
  for (int i = 1; i <= ThreatCount; ++i) {
    savedCells_[i] = ThreatCells[i];
    savedCodes_[i] = ThreatCodes[i];
    const int32_t c = ThreatCodes[i];
    // The opponent already holds a four-three, double four or open four, so the defence probe is
    // skipped.
    if (c == kOpponentFourThree || c == kOpponentDoubleFour || c == kOpponentOpenFour) opponentFourFirst = true;
  }
  ProbeMode = true;

  // The sides come from the scan context of the last FindThreats.
  const int own = scan_.own, opponent = scan_.opponent;
  // Plays the four of `attacker` on a and the block; rescans from the scan
  // context's side. False when the four threatens no five or the block gives
  // the other side a five.
  auto playAndRescan = [&](const XY& a, int attacker, XY& block) {
    decl::Board(a.x, a.y) = attacker;
    if (!fukumi::FindFivePoint(attacker, block)) {
      decl::Board(a.x, a.y) = kEmpty;
      return false;
    }
    decl::Board(block.x, block.y) = OpponentOf(attacker);
    // ProbeFive is cleared first; a rescan that sets it means the block left the other side a
    // five, and that four is rejected.
    ProbeFive = false;
    // The rescan replaces ThreatCount and the list, which the loops below read; the end of the
    // probe restores the saved copy.
    ScanBoard();
    decl::Board(a.x, a.y) = kEmpty;
    decl::Board(block.x, block.y) = kEmpty;
    return !ProbeFive;
  };

  bool attackWon = false;
  if (OneMoveFukumi) {
    for (int i = 1; i <= OwnFourCount && !attackWon; ++i) {
      const XY a = OwnFourCells[i];
      XY p;
      if (!playAndRescan(a, own, p)) continue;
      for (int j = 1; j <= ThreatCount; ++j) {
        const int32_t code = ThreatCodes[j];
        if (code == kOwnDoubleThree) {
          AddFukumi(a, fukumi::kOwnFourToDoubleThree);
        } else if (code == kOwnFourThree || code == kOwnDoubleFour) {
          AddFukumi(a, code == kOwnFourThree ? fukumi::kOwnFourToFourThree : fukumi::kOwnFourToDoubleFour);
          // A four leading to a four-three or double four ends the attack probe and also keeps the
          // defence probe from running.
          attackWon = true;
          break;
        }
      }
    }
  }

  if (OneMoveFukumiDefence && !attackWon && !opponentFourFirst && OpponentFourCount > 0) {
    // The rescans see the position from the opponent's side.
    scan_.own = opponent;
    scan_.opponent = own;
    bool done = false;
    for (int i = 1; i <= OpponentFourCount && !done; ++i) {
      const XY a = OpponentFourCells[i];
      XY p;
      if (!playAndRescan(a, opponent, p)) continue;
      for (int j = 1; j <= ThreatCount; ++j) {
        const int32_t code = ThreatCodes[j];
        const XY e = ThreatCells[j];
        if (code == kOwnDoubleThree) {
          AddFukumi(a, fukumi::kOpponentFourToDoubleThree);
          // For the opponent's sequence, three cells are marked: its four a, the forced block p,
          // and the cell e where its double threat follows.
          AddFukumi(p, fukumi::kBlockInOpponentSequence);
          AddFukumi(e, fukumi::kOpponentDoubleThreeCell);
        } else if (code == kOwnFourThree || code == kOwnDoubleFour) {
          AddFukumi(a, code == kOwnFourThree ? fukumi::kOpponentFourToFourThree : fukumi::kOpponentFourToDoubleFour);
          AddFukumi(p, fukumi::kBlockInOpponentSequence);
          AddFukumi(e, fukumi::kOpponentDoubleFourOrFourThreeCell);
          done = true;
          break;
        }
      }
    }
    // Restores the sides that were swapped for the defence probe.
    scan_.own = own;
    scan_.opponent = opponent;
  }

  ProbeMode = false;
  // The marks reach the list only here, when the list is replaced by the saved copy.
  ThreatCount = savedCount_;
  for (int i = 1; i <= savedCount_; ++i) {
    ThreatCells[i] = savedCells_[i];
    ThreatCodes[i] = savedCodes_[i];
  }
}

}  // namespace tessel
