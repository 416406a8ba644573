/*
 * Lists threat cells for the side to move: each empty cell near a colour's stones gets a trial
 * stone of that colour, and the runs through it in four directions are measured and coded. Codes
 * land in the 1-based ThreatCells and ThreatCodes arrays, and CombineThreats merges the codes for
 * each cell. FindThreats resets the scan state, scans opponent cells before own ones, optionally
 * probes, then FinishThreatList trims and sorts the list. Evaluate then turns the list into the
 * player's candidates or into additions to the player's value table.
 */
#include "players/fenyeget.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brain/declarations.h"
#include "players/fixed_text.h"
#include "players/player.h"

namespace tessel {

namespace fenyeget {

// Merges two codes found at one cell, hi being the larger; any pair not listed keeps hi. For
// example, (30, 15) gives 31, and (31, 10) then gives 46.
int32_t CombineThreats(int32_t hi, int32_t lo) {
  switch (hi) {
    case 10:
      if (lo == 10) return 25;
      break;
    case 15:
      if (lo == 10) return 46;
      if (lo == 15) return 48;
      break;
    case 30:
      if (lo == 15) return 31;
      if (lo == 25) return 25;
      if (lo == 30) return 100;
      break;
    case 31:
      if (lo == 10) return 46;
      if (lo == 15) return 48;
      if (lo == 30) return 100;
      break;
    case 50:
      if (lo == 10) return 84;
      if (lo == 30 || lo == 31) return 80;
      break;
    case 60:
      switch (lo) {
        case 25: return 25;
        case 30: case 31: return 110;
        case 46: return 46;
        case 48: return 48;
        case 50: return 90;
        case 60: return 120;
      }
      break;
    case 80:
      if (lo == 60) return 110;
      break;
    case 90:
      if (lo == 30 || lo == 31) return 110;
      if (lo == 60) return 120;
      break;
    case 100:
      if (lo == 50) return 80;
      if (lo == 60) return 110;
      break;
    case 110:
      if (lo == 60) return 120;
      break;
  }
  return hi;
}

}  // namespace fenyeget

namespace {

using decl::Board;

// OnBoard is checked first, so Board is never read off the board.
bool IsFree(int x, int y) { return OnBoard(x, y) && Board(x, y) == kEmpty; }
bool Holds(int x, int y, int colour) { return OnBoard(x, y) && Board(x, y) == colour; }

bool HasNeighbour(int x, int y, int colour) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if ((dx != 0 || dy != 0) && Holds(x + dx, y + dy, colour)) return true;
  return false;
}

// Also looks two steps out along the four lines; cells such as (x+2, y+1) are not checked.
bool HasStoneNear(int x, int y, int colour) {
  if (HasNeighbour(x, y, colour)) return true;
  return Holds(x + 2, y, colour) || Holds(x - 2, y, colour) || Holds(x, y + 2, colour) ||
         Holds(x, y - 2, colour) || Holds(x + 2, y + 2, colour) || Holds(x + 2, y - 2, colour) ||
         Holds(x - 2, y + 2, colour) || Holds(x - 2, y - 2, colour);
}

}  // namespace

// cell(k) = (x + k*dx, y + k*dy). f and b are the first offsets past the run
// of c through the stone; k1 (k2) the first offset past the stones beyond a
// free cell(f) (cell(b)).
struct TThreatEvaluator::LineMeasure {
  int x, y, dx, dy;
  // n is the run length including offset 0, that is, f - b - 1.
  int n = 0, f = 0, b = 0;
  bool fFree = false, bFree = false;
  // m is the number of stones from b+1 to k1-1, not counting the gap cell f: stones at 0, 1, 3 and
  // 4 give f = 2, b = -1, k1 = 5 and m = 4.
  int m = 0, k1 = 0;   // forward over the gap
  bool k1Free = false;
  int m2 = 0, k2 = 0;  // backward over the gap
  bool k2Free = false;
  XY Cell(int k) const { return XY{x + k * dx, y + k * dy}; }
  bool Free(int k) const { return IsFree(x + k * dx, y + k * dy); }
  bool Has(int k, int c) const { return Holds(x + k * dx, y + k * dy, c); }
};

TThreatEvaluator::LineMeasure TThreatEvaluator::Measure(int x, int y, int dx, int dy, int c) {
  LineMeasure l{x, y, dx, dy};
  int k = 1;
  while (l.Has(k, c)) ++k;
  l.f = k;
  k = -1;
  while (l.Has(k, c)) --k;
  l.b = k;
  l.n = l.f - l.b - 1;
  l.fFree = l.Free(l.f);
  l.bFree = l.Free(l.b);
  if (l.fFree) {
    k = l.f + 1;
    while (l.Has(k, c)) ++k;
    l.k1 = k;
    l.m = k - l.b - 2;
    l.k1Free = l.Free(k);
  }
  if (l.bFree) {
    k = l.b - 1;
    while (l.Has(k, c)) --k;
    l.k2 = k;
    l.m2 = l.f - k - 2;
    l.k2Free = l.Free(k);
  }
  return l;
}

void TThreatEvaluator::AddThreat(int x, int y, int32_t code) {
  // A five replaces the whole list with one entry. An opponent five is also kept in scan_, or sets
  // ProbeFive while probing, so FinishThreatList can restore it after later own entries.
  if (code == fenyeget::kOwnFive || code == fenyeget::kOpponentFive) {
    if (code == fenyeget::kOpponentFive) {
      if (ProbeMode) {
        ProbeFive = true;
      } else {
        scan_.fiveRemembered = true;
        scan_.opponentFive = XY{x, y};
      }
    }
    ThreatCount = 1;
    ThreatCells[1] = XY{x, y};
    ThreatCodes[1] = code;
    return;
  }
  for (int i = 1; i <= ThreatCount; ++i) {
    if (ThreatCells[i].x == x && ThreatCells[i].y == y) {
      const int32_t old = ThreatCodes[i];
      // A cell already listed keeps one entry; its code becomes the merge of the two, larger
      // first.
      ThreatCodes[i] = old >= code ? fenyeget::CombineThreats(old, code) : fenyeget::CombineThreats(code, old);
      return;
    }
  }
  // The scans add each cell once, so 400 entries hold every cell; the check
  // only keeps a corrupt board from writing past the list.
  if (ThreatCount >= fenyeget::kMaxThreats) return;
  ++ThreatCount;
  ThreatCells[ThreatCount] = XY{x, y};
  ThreatCodes[ThreatCount] = code;
}

// For runs under four, fourCode is added when filling the free gap forward (m) or backward (m2)
// makes four or more. Otherwise threeCode is added when a side's gap gives three with both outer
// ends free. At most one entry is added, and without a free back end only the forward four can be
// added.
void TThreatEvaluator::ScanShortRun(int x, int y, const LineMeasure& l, int fourCode, int threeCode) {
  bool forwardThree = false;
  if (l.fFree) {
    if (l.m >= 4) {
      AddThreat(x, y, fourCode);
      return;
    }
    forwardThree = l.m == 3 && l.k1Free && l.bFree;
  }
  if (!l.bFree) return;
  if (l.m2 >= 4)
    AddThreat(x, y, fourCode);
  else if (forwardThree)
    AddThreat(x, y, threeCode);
  else if (l.m2 == 3 && l.k2Free && l.fFree)
    AddThreat(x, y, threeCode);
}

void TThreatEvaluator::ScanOwnStone(int x, int y) {
  const int c = scan_.own;
  for (int d = 1; d <= 4; ++d) {
    const LineMeasure l = Measure(x, y, decl::Directions[d].dx, decl::Directions[d].dy, c);
    if (l.n >= 5) {
      AddThreat(x, y, fenyeget::kOwnFive);
      // Stops ScanBoard after this cell; the five is already the sole entry.
      scan_.stop = true;
      return;
    }
    if (l.n == 4) {
      // A four with no free end adds nothing.
      const int free = int{l.fFree} + int{l.bFree};
      if (free == 1) AddThreat(x, y, fenyeget::kOwnFour);
      if (free == 2) AddThreat(x, y, fenyeget::kOwnOpenFour);
      continue;
    }
    ScanShortRun(x, y, l, fenyeget::kOwnFour, fenyeget::kOwnThree);
  }
}

void TThreatEvaluator::ScanOpponentStone(int x, int y) {
  const int c = scan_.opponent;
  for (int d = 1; d <= 4; ++d) {
    const LineMeasure l = Measure(x, y, decl::Directions[d].dx, decl::Directions[d].dy, c);
    if (l.n >= 5) {
      AddThreat(x, y, fenyeget::kOpponentFive);
      return;
    }
    if (l.n == 4 && l.fFree && l.bFree) {
      AddThreat(x, y, fenyeget::kOpponentOpenFour);
      // The trial stone lies inside the four, so both free ends get the code as well: b = -2 and f
      // = 3 add cell(-2) and cell(3).
      if (l.b < -1 && l.f > 1) {
        const XY back = l.Cell(l.b), fwd = l.Cell(l.f);
        AddThreat(back.x, back.y, fenyeget::kOpponentOpenFour);
        AddThreat(fwd.x, fwd.y, fenyeget::kOpponentOpenFour);
      } else {
        // The trial stone ends the four: s beside it, e at the far end, g beyond e.
        const bool atBack = l.b == -1;
        // With b = -1 and f = 4, s is cell(-1), e is cell(4) and g is cell(5).
        const XY s = l.Cell(atBack ? -1 : 1);
        const XY e = l.Cell(atBack ? l.f : l.b);
        const XY g = l.Cell(atBack ? l.f + 1 : l.b - 1);
        // A blocked cell closes the line as the edge does.
        if (!OnBoard(g.x, g.y) || Board(g.x, g.y) == OpponentOf(c) || Board(g.x, g.y) == kBlocked) {
          AddThreat(s.x, s.y, fenyeget::kOpponentOpenFour);
          AddThreat(e.x, e.y, fenyeget::kOpponentOpenFour);
        }
      }
      // The remaining directions are skipped once an open four is found.
      return;
    }
    if (l.n == 4) {
      // The opponent's one-sided fours and shorter runs are recorded only with Ovatos.
      if (Ovatos && l.fFree != l.bFree) AddThreat(x, y, fenyeget::kOpponentFour);
      continue;
    }
    if (Ovatos) ScanShortRun(x, y, l, fenyeget::kOpponentFour, fenyeget::kOpponentThree);
  }
}

void TThreatEvaluator::ScanBoard() {
  scan_.stop = false;
  scan_.fiveRemembered = false;
  ThreatCount = 0;
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y) {
      // Opponent cells are scanned first, so an own five found later still replaces their entries.
      if (Board(x, y) != kEmpty || !HasStoneNear(x, y, scan_.opponent)) continue;
      // The trial stone is put on the board for Measure and taken off right after.
      Board(x, y) = scan_.opponent;
      ScanOpponentStone(x, y);
      Board(x, y) = kEmpty;
    }
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y) {
      if (Board(x, y) != kEmpty || !HasStoneNear(x, y, scan_.own)) continue;
      Board(x, y) = scan_.own;
      ScanOwnStone(x, y);
      Board(x, y) = kEmpty;
      if (scan_.stop) return;
    }
}

void TThreatEvaluator::FinishThreatList() {
  using namespace fenyeget;
  // An own five outranks everything, including a remembered opponent five.
  if (ThreatCount == 1 && ThreatCodes[1] == kOwnFive) return;
  // Restores the opponent five even if own entries were added after it was recorded.
  if (scan_.fiveRemembered) {
    ThreatCount = 1;
    ThreatCells[1] = scan_.opponentFive;
    ThreatCodes[1] = kOpponentFive;
    return;
  }
  for (int i = 1; i <= ThreatCount; ++i) {
    // The first own open four becomes the only entry.
    if (ThreatCodes[i] == kOwnOpenFour) {
      ThreatCells[1] = ThreatCells[i];
      ThreatCodes[1] = kOwnOpenFour;
      ThreatCount = 1;
      return;
    }
  }
  bool stopsFirst = false;
  for (int i = 1; i <= ThreatCount; ++i) {
    const int32_t c = ThreatCodes[i];
    // Any of these codes makes own threes give way.
    if (c == 46 || c == 48 || c == 50 || c == 80 || c == 84 || c == 90) stopsFirst = true;
  }
  if (stopsFirst) {
    // A four of the opponent must be answered first: own threes wait.
    int kept = 0;
    for (int i = 1; i <= ThreatCount; ++i) {
      // Compacts in place, keeping the order of the kept entries.
      if (ThreatCodes[i] == kOwnThree || ThreatCodes[i] == kOwnDoubleThree) continue;
      ++kept;
      ThreatCells[kept] = ThreatCells[i];
      ThreatCodes[kept] = ThreatCodes[i];
    }
    ThreatCount = kept;
  }
  // Largest first; equal codes keep their order.
  for (int pass = 1; pass < ThreatCount; ++pass)
    for (int i = 1; i <= ThreatCount - pass; ++i)
      if (ThreatCodes[i] < ThreatCodes[i + 1]) {
        // Cells swap with their codes, so each pair stays together.
        std::swap(ThreatCodes[i], ThreatCodes[i + 1]);
        std::swap(ThreatCells[i], ThreatCells[i + 1]);
      }
}

void TThreatEvaluator::FindThreats() {
  const int own = decl::SideToMove;
  scan_ = ScanContext{};
  // Any other side to move leaves an empty list.
  if (own != kBlack && own != kWhite) {
    ThreatCount = 0;
    return;
  }
  scan_.own = own;
  scan_.opponent = OpponentOf(own);
  ScanBoard();
  // Probing runs on the scanned list before it is trimmed and sorted.
  if (OneMoveFukumi || OneMoveFukumiDefence) ProbeFukumi();
  FinishThreatList();
}

void TThreatEvaluator::Evaluate() {
  // An empty list leaves the candidates and the value table as they were.
  if (ThreatCount <= 0) return;
  // The list is sorted, so this keeps the largest code.
  if (FirstOnly) ThreatCount = 1;
  TPlayer& player = OwnerPlayer();
  if (!ApplyToTable) {
    bool big = false;
    // When any code exceeds kOwnFour, only those codes become candidates, each valued at its code.
    for (int i = 1; i <= ThreatCount; ++i) big = big || ThreatCodes[i] > fenyeget::kOwnFour;
    player.CandidateCount = 0;
    for (int i = 1; i <= ThreatCount; ++i) {
      if (big && ThreatCodes[i] <= fenyeget::kOwnFour) continue;
      ++player.CandidateCount;
      player.Candidates[player.CandidateCount] = ThreatCells[i];
      player.CandidateValues[player.CandidateCount] = static_cast<float>(ThreatCodes[i]);
    }
    return;
  }
  auto addAt = [&](int x, int y, float v) {
    if (OnBoard(x, y)) player.ValueTable(x, y) += v;
  };
  // Only diagonal cells are touched: for (5, 5) the near cells are (4, 4), (4, 6), (6, 4) and (6,
  // 6), and the far cells are (3, 3), (3, 7), (7, 3) and (7, 7); addAt skips any that are off the
  // board.
  auto radiate = [&](int x, int y, float nearValue, float farValue) {
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) addAt(x + sx, y + sy, nearValue);
    for (int sx : {-2, 2})
      for (int sy : {-2, 2}) addAt(x + sx, y + sy, farValue);
  };
  for (int i = 1; i <= ThreatCount; ++i) {
    const int x = ThreatCells[i].x, y = ThreatCells[i].y;
    const int32_t code = ThreatCodes[i];
    if (!OnBoard(x, y)) continue;
    float& cell = player.ValueTable(x, y);
    // Codes 1 to 9 take their value from FukumiValue.
    if (code >= 1 && code <= 9) {
      cell += FukumiValue(code);
    } else if (code == fenyeget::kOpponentThree) {
      cell += OpponentThreeValue;
    } else if (code == fenyeget::kOpponentFour) {
      cell += OpponentFourValue;
    } else if (code == fenyeget::kOpponentDoubleThree) {
      cell += OpponentDoubleThreeValue;
    } else if (code == fenyeget::kOwnThree) {
      cell += OwnThreeValue;
      if (Radiate) radiate(x, y, RadiateThreeNear, RadiateThreeFar);
    } else if (code == fenyeget::kOwnFour) {
      cell += OwnFourValue;
      if (Radiate) radiate(x, y, RadiateFourNear, RadiateFourFar);
    } else if (code == 46 || code == 48 || code == 50 || (code >= 80 && code <= 255)) {
      // Large codes are scaled by 100, so 46 gives 4600, which is added to the cell or written
      // over it as AddBig says.
      const float big = static_cast<float>(100.0 * code);
      if (AddBig)
        cell += big;
      else
        cell = big;
    }
  }
}

std::string_view TThreatEvaluator::GetName() const { return "FenyR"; }

void TThreatEvaluator::Describe(platform::TextLines& form) const {
  // Values are printed by FormatFixed with width 7 and 2 decimals; the optional sections appear
  // only when their flags are set.
  TAbility::Describe(form);
  auto& lines = form.lines;
  lines.push_back("Fenyeget\xE9sek \xE9rt\xE9ke:");
  lines.push_back("saj\xE1t 3-as : " + FormatFixed(OwnThreeValue, 7, 2));
  lines.push_back("saj\xE1t 4-es : " + FormatFixed(OwnFourValue, 7, 2));
  lines.push_back("ellenf\xE9l dupa 3-as : " + FormatFixed(OpponentDoubleThreeValue, 7, 2));
  lines.push_back("ellenf\xE9l 3-as : " + FormatFixed(OpponentThreeValue, 7, 2));
  lines.push_back("ellenf\xE9l 4-es : " + FormatFixed(OpponentFourValue, 7, 2));
  if (Ovatos) lines.push_back("Ovatos");
  if (Radiate) {
    lines.push_back("Sug\xE1rz\xE1si param\xE9terek:");
    lines.push_back("3-as mellett : " + FormatFixed(RadiateThreeNear, 7, 2));
    lines.push_back("3-ast\xF3l 2-re : " + FormatFixed(RadiateThreeFar, 7, 2));
    lines.push_back("4-as mellett : " + FormatFixed(RadiateFourNear, 7, 2));
    lines.push_back("4-ast\xF6l 2-re : " + FormatFixed(RadiateFourFar, 7, 2));
  }
  if (OneMoveFukumi) lines.push_back("1 l\xE9p\xE9ses fukumi");
  if (OneMoveFukumiDefence) lines.push_back("1 l\xE9p\xE9ses fukumi v\xE9" "dekez\xE9s");
}

}  // namespace tessel
