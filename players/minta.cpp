/*
 * Scores candidate cells from the shapes of their four lines for both colours, and prunes
 * candidates against fives and fours. ClassifyIndexed fills TipTomb with classes and AlTipTomb
 * with sub-codes for each colour and cell, and adds to the five and open-four counters. MoveValue
 * combines these through the pattern tables from the side to move's view. Evaluate and
 * EvaluateList run this over the candidates after ClearCounts and one lines_.Sync; only after that
 * do ThreatAdjust and SetWinVerdict read the counters. Prune stands apart from the tables and uses
 * FourCheck and Classify over the line records.
 */
#include "players/minta.h"

#include <string>

#include "brain/declarations.h"
#include "brain/util.h"
#include "platform/dump_files.h"
#include "players/five_four.h"
#include "players/line_shape.h"
#include "players/player.h"

namespace tessel {

using decl::LineRecords;
using patterns::QuadIndex;

// The threat evaluator is owned here, with this evaluator as its owner.
TPatternMoveEvaluator::TPatternMoveEvaluator(EngineObject& owner)
    : TAbility(owner), ThreatEvaluator(std::make_unique<TThreatEvaluator>(*this)) {}

TPatternMoveEvaluator::~TPatternMoveEvaluator() { ThreatEvaluator.reset(); }

std::string_view TPatternMoveEvaluator::GetName() const { return "Minta"; }

void TPatternMoveEvaluator::Describe(platform::TextLines& form) const {
  TAbility::Describe(form);
  form.lines.push_back(util::Format("Szorz\xF3:%.4g", static_cast<double>(Multiplier)));
}

void TPatternMoveEvaluator::LoadTables() { patterns::LoadMoveTables(decl::DataFolder, Files, Tables); }

void TPatternMoveEvaluator::ClearCounts() {
  for (int c = 1; c <= 2; ++c) FivePointCount[c] = OpenFourPointCount[c] = FiveCellCount[c] = 0;
}

namespace {

template <int Colour>
inline void ClassifyColour(const lineindex::TLineIndex& lines, int cell, int32_t (&cls)[5], int32_t (&sub)[5],
                           int32_t& fives, int32_t& open_fours, int32_t& five_cells) {
  // Counted without branches: which lines are fives follows no pattern.
  int32_t five_lines = 0;
  for (int d = 1; d <= 4; ++d) {
    const lineshape::Shape s = lineshape::ShapeOfIndex(lines.Of<Colour>(cell, d));
    cls[d] = s.cls;
    sub[d] = s.sub;
    // Sub-code kSubFive counts five lines and kSubOpenFour counts open-four lines; the bools add
    // as 0 or 1, and the counters are never reset here.
    five_lines += s.sub == lineshape::kSubFive;
    open_fours += s.sub == lineshape::kSubOpenFour;
  }
  fives += five_lines;
  // five_cells grows by at most one per cell: a cell that makes five on two lines adds 2 to fives
  // and 1 to five_cells.
  five_cells += five_lines > 0;
}

}  // namespace

// Sync brings the line index up to date; ClassifyIndexed on its own assumes this was done, as
// Evaluate does once before its loop.
void TPatternMoveEvaluator::ClassifyCell(int cell) {
  lines_.Sync();
  ClassifyIndexed(cell);
}

void TPatternMoveEvaluator::ClassifyIndexed(int cell) {
  // Each line is read on its own, so black's four may all go before white's.
  ClassifyColour<1>(lines_, cell, TipTomb[1][cell], AlTipTomb[1][cell], FivePointCount[1], OpenFourPointCount[1],
                    FiveCellCount[1]);
  ClassifyColour<2>(lines_, cell, TipTomb[2][cell], AlTipTomb[2][cell], FivePointCount[2], OpenFourPointCount[2],
                    FiveCellCount[2]);
}

// The own and opponent sides follow SideToMove, not the classified colour. The value adds a quad
// value for each side's four classes, the mixed pair value of every own class against every
// opponent class (16 terms), and each line's sub-code value for both sides.
int32_t TPatternMoveEvaluator::MoveValue(int cell) const {
  const int own = decl::SideToMove == 1 ? 1 : 2;
  const int opp = 3 - own;
  const int32_t* o = TipTomb[own][cell];
  const int32_t* p = TipTomb[opp][cell];
  const int32_t* s = AlTipTomb[own][cell];
  const int32_t* t = AlTipTomb[opp][cell];
  int32_t v = Tables.OwnQuadValues[QuadIndex(o[1], o[2], o[3], o[4])] +
              Tables.OpponentQuadValues[QuadIndex(p[1], p[2], p[3], p[4])];
  for (int i = 1; i <= 4; ++i) {
    const auto& row = Tables.MixedPairValues[o[i]];
    v += row[p[1]] + row[p[2]] + row[p[3]] + row[p[4]];
  }
  for (int i = 1; i <= 4; ++i) v += Tables.OwnSubCodeValues[s[i]] + Tables.OpponentSubCodeValues[t[i]];
  // A total of exactly zero is returned as kSunkValue.
  return v == 0 ? kSunkValue : v;
}

namespace {

// The table value as a float32, then scaled in double and stored as float32.
inline float Scaled(int32_t v, float multiplier) {
  return static_cast<float>(static_cast<double>(static_cast<float>(v)) * static_cast<double>(multiplier));
}

}  // namespace

void TPatternMoveEvaluator::Evaluate() {
  tavolsag::CellList list;
  int32_t count = 0;
  tavolsag::CandidateCells(1, list, count);
  ClearCounts();
  // Adds to the values already in the player's table rather than replacing them.
  CellTable<float>& table = OwnerPlayer().ValueTable;
  lines_.Sync();
  for (int i = 1; i <= count; ++i) {
    const int c = list[i];
    ClassifyIndexed(c);
    // One rounding: the product joins the sum unrounded (exact in double).
    float& v = table.cell(c);
    v = static_cast<float>(static_cast<double>(v) + static_cast<double>(static_cast<float>(MoveValue(c))) *
                                                        static_cast<double>(Multiplier));
  }
  // ThreatReducedCount is cleared on every evaluation, even when UseThreats is off.
  ThreatReducedCount = 0;
  if (UseThreats) ThreatAdjust(nullptr, nullptr, 0);
}

void TPatternMoveEvaluator::EvaluateList(tavolsag::CellList& list, CellValueList& values, int32_t& count) {
  // A non-positive count means the list is built here from the candidate cells; otherwise the
  // given list is used as it is.
  if (count <= 0) tavolsag::CandidateCells(1, list, count);
  if (count > kCellCount) count = kCellCount;
  ClearCounts();
  lines_.Sync();
  for (int i = 1; i <= count; ++i) {
    ClassifyIndexed(list[i]);
    // Unlike Evaluate, the value is stored, not added.
    values[i] = Scaled(MoveValue(list[i]), Multiplier);
  }
  ThreatReducedCount = 0;
  if (UseThreats) ThreatAdjust(&values, &list, count);
  SetWinVerdict();
  if (decl::DebugOutputFlag) DumpTables();
}

// Reads the counters from the last classification; WinResult is positive when the colour with the
// five is CurrentColour.
void TPatternMoveEvaluator::SetWinVerdict() {
  WinResult = 0;
  MustDefend = false;
  // White first, so that black's verdicts overwrite white's.
  for (int c = 2; c >= 1; --c) {
    if (FivePointCount[c] == 0) continue;
    const int32_t sign = decl::CurrentColour == c ? 1 : -1;
    // A five point for the side to move gives kFiveNow; a five point for the other side only sets
    // MustDefend.
    if (decl::SideToMove == c)
      WinResult = sign * kFiveNow;
    else
      MustDefend = true;
    // Two or more cells making five, while the other colour has none, overrides this with
    // kUnstoppableFives.
    if (FiveCellCount[c] > 1 && FivePointCount[3 - c] == 0) WinResult = sign * kUnstoppableFives;
  }
}

namespace {

// Table units added to a threat cell by its code.
int32_t ThreatBonus(int32_t code) {
  switch (code) {
    case fenyeget::kOpponentOpenFour: return 900;
    case fenyeget::kOwnFour: return 750;
    case fenyeget::kStopOpenFourOwnThree: return 940;
    case fenyeget::kStopOpenFourMeetsThree: return 1040;
    case fenyeget::kOwnFourStopsOpenFour: return 950;
    default: return 0;
  }
}

}  // namespace

// With values null, the player's table is adjusted; otherwise the values of the given list are
// adjusted.
void TPatternMoveEvaluator::ThreatAdjust(CellValueList* values, const tavolsag::CellList* list, int32_t count) {
  const int own = decl::SideToMove == 1 ? 1 : 2;
  // Runs only when the opponent has an open-four point and the side to move has none; both counts
  // come from the classification just run.
  if (OpenFourPointCount[own] != 0 || OpenFourPointCount[3 - own] == 0) return;
  TThreatEvaluator& threats = *ThreatEvaluator;
  threats.FindThreats();
  // Example: with Multiplier 0.008 the reduction is 6.72 units, and a kOwnFour bonus adds 750 ×
  // 0.008 = 6.0.
  const double reduction = 840.0 * static_cast<double>(Multiplier);
  CellTable<float>* table = values == nullptr ? &OwnerPlayer().ValueTable : nullptr;
  for (int i = 1; i <= threats.ThreatCount; ++i) {
    const XY at = threats.ThreatCells[i];
    if (!OnBoard(at)) continue;
    const int cell = CellIndex(at.x, at.y);
    float* v = nullptr;
    if (table != nullptr) {
      v = &table->cell(cell);
    } else {
      // A threat cell outside the list changes nothing.
      for (int j = 1; j <= count && v == nullptr; ++j)
        if ((*list)[j] == cell) v = &(*values)[j];
      if (v == nullptr) continue;
    }
    // Only values above the reduction are lowered and recorded; the bonus below is added either
    // way.
    if (static_cast<double>(*v) > reduction) {
      *v = static_cast<float>(static_cast<double>(*v) - reduction);
      // The list only records them; room for the first 25.
      if (ThreatReducedCount < kMaxThreatReduced) ThreatReducedCells[++ThreatReducedCount] = cell;
    }
    if (const int32_t bonus = ThreatBonus(threats.ThreatCodes[i]); bonus != 0)
      *v = static_cast<float>(static_cast<double>(*v) + bonus * static_cast<double>(Multiplier));
  }
}

// Writes the board of cell indices, split in the middle, and then, for each colour, every cell
// with a positive class along with its four classes, sub-codes and MoveValue; the result replaces
// _minta.txt.
void TPatternMoveEvaluator::DumpTables() const {
  using util::AppendLine;
  using util::Format;
  const std::string letters = util::ColumnLetters("    ", 4, true);
  std::string out;
  AppendLine(out, letters);
  for (int y = kBoardSize; y >= 1; --y) {
    if (y == 10) AppendLine(out, "");
    std::string s = Format("%4d", y);
    for (int x = 1; x <= kBoardSize; ++x) {
      if (x == 10) s += "  ";
      s += Format("%4d", CellIndex(x, y));
    }
    AppendLine(out, s + " " + std::to_string(y));
  }
  AppendLine(out, letters);
  AppendLine(out, "");
  auto colour_lines = [&](int colour) {
    for (int c = 1; c <= kCellCount; ++c) {
      const int32_t* cls = TipTomb[colour][c];
      if (cls[1] <= 0 && cls[2] <= 0 && cls[3] <= 0 && cls[4] <= 0) continue;
      std::string s = Format("%3d", c) + ".";
      for (int d = 1; d <= 4; ++d) s += Format("%4d", cls[d]);
      s += " ";
      for (int d = 1; d <= 4; ++d) s += Format("%4d", AlTipTomb[colour][c][d]);
      AppendLine(out, s + "  " + Format("%3d", MoveValue(c)));
    }
  };
  AppendLine(out, "Fekete TipTomb          AlTipTomb     MintaErtek");
  colour_lines(1);
  AppendLine(out, "");
  AppendLine(out, "Feher  TipTomb          AlTipTomb    MintaErtek");
  colour_lines(2);

  platform::WriteDumpText(decl::DumpFolder, "_minta.txt", out, platform::DumpWrite::kReplace);
}

namespace minta {

namespace {

// Line numbers the two assertions report, as the module has always reported them.
constexpr int kDefenceNotListedLine = 2040;
constexpr int kListMismatchLine = 2119;

// Position of a cell in the list, through a map that is only trusted where
// it points back at the cell, so it never needs clearing.
struct ListIndex {
  // Zero-filled at construction; the entries of cells not in the list stay 0 and fail the range
  // check.
  int16_t pos[kCellCount + 1] = {};
  const tavolsag::CellList& list;
  int32_t count;

  ListIndex(const tavolsag::CellList& l, int32_t n) : list(l), count(n) {
    for (int i = 1; i <= n; ++i) pos[l[i]] = static_cast<int16_t>(i);
  }
  int IndexInList(int cell) const {
    if (cell >= 1 && cell <= kCellCount) {
      const int i = pos[cell];
      // Any cell off the list, including 0 and out-of-range cells, throws AssertionFailure.
      if (i >= 1 && i <= count && list[i] == cell) return i;
    }
    throw AssertionFailure("Vedekezo lepes nincs a listan !", "Minta", kDefenceNotListedLine);
  }
};

// Marks list positions, not cells; count is the number of distinct positions marked.
struct Marks {
  bool marked[kCellCount + 1] = {};
  int32_t count = 0;
  void MarkOnce(int position) {
    if (!marked[position]) {
      marked[position] = true;
      ++count;
    }
  }
};

// First listed cell on which Colour completes five, or 0.
template <int Colour>
int FirstFive(const tavolsag::CellList& list, int32_t count) {
  // The border cell is set so that the edge blocks the colour's own lines.
  decl::BorderCell() = OpponentOf(Colour);
  for (int i = 1; i <= count; ++i)
    for (int d = 1; d <= 4; ++d)
      if (fivefour::FourCheck<Colour>(LineRecords[list[i]][d]) == fivefour::kFive) return list[i];
  return 0;
}

void KeepOnly(tavolsag::CellList& list, int32_t& count, int cell) {
  list[1] = cell;
  count = 1;
}

// Cuts the candidate list for side S to the cells that matter. These are a forced five or block,
// or the cells around an opponent open or double four plus S's own fours, or S's own open four. If
// none of these apply, the list is left whole.
template <int S>
void Prune(tavolsag::CellList& list, int32_t& count) {
  constexpr int O = OpponentOf(S);
  // The list passed in is replaced by the candidate cells.
  tavolsag::CandidateCells(1, list, count);

  // The opponent's threats; the board's edge blocks the opponent's lines.
  decl::BorderCell() = S;
  Marks marks;
  bool threat_seen = false;
  // The index is built before any change to the list and is used only while the list is unchanged.
  const ListIndex index(list, count);
  for (int i = 1; i <= count; ++i) {
    const int c = list[i];
    for (int d = 1; d <= 4; ++d) {
      const decl::TLineRecord& r = LineRecords[c][d];
      const int32_t result = fivefour::FourCheck<O>(r);
      if (result == fivefour::kFive) {
        // Blocking is forced, unless the side to move wins first with its own five.
        const int own = FirstFive<S>(list, count);
        // The scan stops at the first opponent five, and exactly one cell is kept.
        KeepOnly(list, count, own != 0 ? own : c);
        return;
      }
      if (result == fivefour::kFourTwoWins) {
        if (!threat_seen) {
          threat_seen = true;
          marks = Marks{};
        }
        marks.MarkOnce(i);
        // The defence offsets are relative to the record's trial cell, so slot 7 + offset names
        // the cell; each such cell must be on the list, or IndexInList throws.
        marks.MarkOnce(index.IndexInList(r.c[7 + fivefour::FourCheckOff1]));
        if (fivefour::FourCheckOff2 < fivefour::kNoSecondCell)
          marks.MarkOnce(index.IndexInList(r.c[7 + fivefour::FourCheckOff2]));
      }
    }
  }

  if (marks.count == 0) {
    // No threat to answer: one's own five, else the last open four, else everything.
    decl::BorderCell() = O;
    int chosen = 0;
    for (int i = 1; i <= count; ++i) {
      const int c = list[i];
      for (int d = 1; d <= 4; ++d) {
        const int32_t result = fivefour::FourCheck<S>(LineRecords[c][d]);
        if (result == fivefour::kFive) {
          KeepOnly(list, count, c);
          return;
        }
        // Later open fours replace earlier ones, so the last one in list order is kept.
        if (result == fivefour::kFourTwoWins) chosen = c;
      }
    }
    if (chosen != 0) KeepOnly(list, count, chosen);
    return;
  }

  // Against an open or double four: its cells and defences, and every cell
  // on which the side to move makes a four of its own (or five).
  for (int i = 1; i <= count; ++i) {
    if (marks.marked[i]) continue;
    for (int d = 1; d <= 4; ++d) {
      // Classify sets the border cell to O itself.
      const int cls = lineshape::Classify<S>(LineRecords[list[i]][d]).cls;
      // Classes 1..3 are five, four with two wins, and four.
      if (cls >= lineshape::kFive && cls <= lineshape::kFour) {
        marks.MarkOnce(i);
        break;
      }
    }
  }
  int32_t kept = 0;
  // Compaction keeps list order; the number kept must match the marked count, or AssertionFailure
  // is thrown.
  for (int i = 1; i <= count; ++i)
    if (marks.marked[i]) list[++kept] = list[i];
  if (kept != marks.count) throw AssertionFailure("Lista nem stimmel", "Minta", kListMismatchLine);
  count = kept;
}

}  // namespace

void PruneCandidateMoves(tavolsag::CellList& list, int32_t& count) {
  // Any side other than 1 is pruned as white.
  if (decl::SideToMove == 1)
    Prune<1>(list, count);
  else
    Prune<2>(list, count);
}

}  // namespace minta

}  // namespace tessel
