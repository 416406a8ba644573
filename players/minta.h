// The pattern move evaluator: values an empty cell as a move for the side to
// move from the shapes of its four lines, for both colours, looked up in the
// M1 pattern tables. It is the engine's fast first opinion: the deep search
// adds its values at the root, takes its best cell as the single move of a
// new leaf and reads its five-point verdicts. Also the candidate pruning of
// the deep search, which cuts the move list down to the answers to a
// forcing threat.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "brain/line_index.h"
#include "brain/types.h"
#include "platform/text_lines.h"
#include "players/ability.h"
#include "players/fenyeget.h"
#include "players/pattern_tables.h"
#include "players/tavolsag.h"

namespace tessel {

// Values of a cell list, 1-based like the list.
using CellValueList = float[kCellCount + 1];

class TPatternMoveEvaluator : public TAbility {
 public:
  // Verdicts of EvaluateList, from the engine's colour (CurrentColour).
  static constexpr int32_t kFiveNow = 200;         // completes five at once
  static constexpr int32_t kUnstoppableFives = 199;  // two five cells the other side cannot match

  explicit TPatternMoveEvaluator(EngineObject& owner);
  ~TPatternMoveEvaluator() override;

  // Adds the value of every candidate cell into the owner player's value
  // table and counts the five and open-four points; leaves the verdicts alone.
  void Evaluate() override;
  std::string_view GetName() const override;
  void Describe(platform::TextLines& form) const override;

  // Reads the four M1 files from the data folder. A file that cannot be read
  // throws patterns::TableLoadError to whoever creates the player.
  void LoadTables();

  // Values list[1..count] into values[1..count]; count 0 on entry builds the
  // list from the candidate cells first. Sets WinResult and MustDefend.
  void EvaluateList(tavolsag::CellList& list, CellValueList& values, int32_t& count);

  // Classifies the cell's four lines for both colours into TipTomb and
  // AlTipTomb and adds to the point counts (which it does not clear).
  void ClassifyCell(int cell);
  // Table value of the cell for the side to move, from its current TipTomb
  // and AlTipTomb entries. A sum of exactly 0 comes back as kSunkValue, so a
  // cell without room sinks below every live one.
  int32_t MoveValue(int cell) const;
  static constexpr int32_t kSunkValue = -500;

  // Writes "_minta.txt" into the dump folder.
  void DumpTables() const;

  // Owned, with this evaluator as its owner; only the threat correction
  // runs it.
  std::unique_ptr<TThreatEvaluator> ThreatEvaluator;

  float Multiplier = 0.01f;  // the deep search sets its kMoveMultiplier
  bool UseThreats = false;   // nothing in the engine sets it
  patterns::MoveTableFiles Files;
  patterns::MoveTables Tables;

  // Per colour (index 1, 2): the (cell, direction) pairs of the evaluated
  // cells on which that colour makes five, or an open four. A cell that makes
  // five in two directions counts twice.
  int32_t FivePointCount[3] = {};
  int32_t OpenFourPointCount[3] = {};
  // Per colour: the evaluated cells on which that colour makes five, each
  // cell once. Only the "more than one five" verdict reads it: a single cell
  // is stopped by a single stone, however many lines it completes.
  int32_t FiveCellCount[3] = {};

  int32_t WinResult = 0;    // 0, +-199 or +-200
  bool MustDefend = false;  // the side not to move has a five point

  // [colour 1..2][cell 1..400][direction 1..4]: class and sub-code of the line
  // that colour would make on the cell. Cells not evaluated keep old entries.
  int32_t TipTomb[3][kCellCount + 1][5] = {};
  int32_t AlTipTomb[3][kCellCount + 1][5] = {};

  // Cells whose value the threat correction lowered (1-based, room for 25).
  static constexpr int kMaxThreatReduced = 25;
  int32_t ThreatReducedCells[kMaxThreatReduced + 1] = {};
  int32_t ThreatReducedCount = 0;

 private:
  void ClearCounts();
  // ClassifyCell on the line index, which describes the board.
  void ClassifyIndexed(int cell);
  // The threat correction, run when UseThreats is set: while only the
  // opponent has an open-four point, the threat cells' values lose
  // 840 units where they exceed them and gain the bonus of their code. On
  // the owner's value table (values null), or on values[1..count] of list.
  void ThreatAdjust(CellValueList* values, const tavolsag::CellList* list, int32_t count);
  void SetWinVerdict();

  // The lines of the board as the last evaluation saw it.
  lineindex::TLineIndex lines_;
};

namespace minta {

// The moves of the side to move that the deep search tries, in candidate
// order: the block of an opponent five (or one's own five, which wins first);
// against an opponent open or double four its cells and defences plus one's
// own fives and fours; else one's own five, else one's last open four, else
// every candidate cell. The list and count are built afresh.
void PruneCandidateMoves(tavolsag::CellList& list, int32_t& count);

}  // namespace minta

}  // namespace tessel
