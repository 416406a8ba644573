// The position evaluator: values a move by the position it leads to. Every
// empty cell has a value per colour from the E6 pattern tables and the shapes
// of its four lines; a position is worth the side to move's sum, weighted,
// minus the opponent's. A move is valued one reply deep: play it, let the
// opponent answer on the cells that matter most to the mover, keep the
// mover's worst case. Prepare fills a cache for one position; EvaluateMove
// updates only the cells the stones touch and restores the cache through an
// undo log, so many moves of one position cost one Prepare.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "brain/types.h"
#include "platform/text_lines.h"
#include "players/ability.h"
#include "players/pattern_tables.h"
#include "players/tavolsag.h"

namespace tessel {

// The cache of one prepared position. Only the entries of the cells that
// were empty and listed at Prepare mean anything.
struct TAllasTer {
  float Ertek = 0.0f;  // value of the position for the side to move
  int32_t SOsszeg = 0;  // side to move's sum of cell values
  int32_t EOsszeg = 0;  // the opponent's
  // [colour 1..2][cell 1..400][direction 1..4]: class and sub-code of the
  // line a stone of that colour makes on the cell.
  uint8_t TipTomb[3][kCellCount + 1][5] = {};
  uint8_t AlTipTomb[3][kCellCount + 1][5] = {};
  int32_t CellValues[3][kCellCount + 1] = {};  // [colour][cell]
};

class TPositionEvaluator : public TAbility {
 public:
  static constexpr int kLogSize = 150;
  static constexpr int kReplyListSize = 20;
  // One place of the reply list stays free for a reply the variants may add.
  static constexpr int kMaxReplies = kReplyListSize - 1;

  explicit TPositionEvaluator(EngineObject& owner);
  ~TPositionEvaluator() override;

  std::string_view GetName() const override;
  void Describe(platform::TextLines& form) const override;

  // Reads the two E6 files from the data folder. Never throws: a file that
  // fails leaves the tables as they were (see patterns::LoadPositionTables).
  void LoadTables();

  // Classifies the cell's four lines for the colour (1 black, else white)
  // into the cache.
  void ClassifyCell(int cell, int colour);
  // The cell's value for the colour from the cache's entries; not stored.
  int32_t CellValue(int cell, int colour) const;

  // Fills the cache for the board and the side to move. The list (1-based)
  // must hold every empty cell: occupied cells in it are skipped.
  void Prepare(const tavolsag::CellList& list, int32_t count);
  // Value for the side to move of playing on the empty cell, in the position
  // last prepared; the board and the cache are as before afterwards. A cell
  // that is not empty, or no prepared cache, gives 0.0.
  float EvaluateMove(int cell);

  float Multiplier = 0.0057f;  // the deep search sets 0.0055
  float OwnSumWeight = 1.0f;
  patterns::PositionTableFiles Files;
  patterns::PositionTables Tables;
  std::unique_ptr<TAllasTer> AllasTer;  // allocated by the first Prepare
  int32_t BestReply = 0;                // the reply behind the last move value
  bool SkipHalving = true;              // false halves weak cell values
  int32_t MaxReplies = 1;               // the deep search sets 4
  int32_t SOsszeg = 0;                  // sums of the last Prepare
  int32_t EOsszeg = 0;
  bool UseIsolatedStoneBonus = true;
  float IsolatedStoneWeight = 0.18f;

  // The replies the last EvaluateMove tried, the mover's most valuable cell first.
  std::array<int32_t, kReplyListSize> ReplyCells = {};
  int32_t ReplyCount = 0;

 private:
  // The values of one (cell, direction) before a change; a class of -1 marks
  // a colour that was not recorded.
  struct LogEntry {
    int16_t cell;
    int16_t direction;
    int16_t cls[3];  // [colour]
    int16_t sub[3];
    int32_t value[3];
  };

  TAllasTer& Cache();
  template <int Colour>
  static void ClassifyInto(TAllasTer& t, int cell);
  int32_t ValueOf(const TAllasTer& t, int cell, int colour) const;
  template <int S>
  float EvaluateMoveFor(int cell);
  template <bool BothColours, int S>
  void Log(int cell, int direction);
  template <int Colour>
  int32_t Reclassify(int cell, int direction);
  template <bool BothColours, int S>
  void UpdateAround(int center, int32_t& delta_s, int32_t& delta_o);
  void CollectReplies(int mover, int wanted);
  void RollBackLog(int length);
  template <int S>
  int IsolatedBalance() const;

  std::array<LogEntry, kLogSize> log_;
  int log_length_ = 0;
};

}  // namespace tessel
