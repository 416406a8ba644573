// The position evaluator: values a move by the position it leads to. Every
// empty cell has a value per colour from the E6 pattern tables and the shapes
// of its four lines; a position is worth the side to move's sum, weighted,
// minus the opponent's. A move is valued one reply deep: play it, let the
// opponent answer on the cells that matter most to the mover, keep the
// mover's worst case. Prepare fills a cache for one position (after a
// Prepare from the same list and tables it reclassifies only the lines
// through the cells that changed); EvaluateMove updates only the cells the
// stones touch and restores the cache, so many moves of one position cost one
// Prepare. Lines are read from a line index kept with the board.
//
// Besides, simpler switched-off ways to value a move or a position, two
// switched-off options that deepen the reply step, and text listings for
// debugging ("teszt.txt", "teszt0.txt").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "brain/line_index.h"
#include "brain/types.h"
#include "platform/text_lines.h"
#include "players/ability.h"
#include "players/line_shape.h"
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
  // A move changes the values of its own cell and of at most 32 cells on its
  // lines, so the best replies after it are among these many best cells
  // before it and the changed ones.
  static constexpr int kRankedCells = kMaxReplies + 33;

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
  // that is not empty, or no prepared cache, gives 0.0. With
  // decl::DebugOutputFlag it writes "teszt.txt" into the dump folder.
  float EvaluateMove(int cell);

  // --- Variants (nothing in the engine switches them on) ---

  // The cell's value computed afresh, without the cache. Unlike the quads of
  // CellValue, direction pairs whose lower direction has class 0 are left out.
  int32_t CellValueNoCache(int cell, int colour);
  // The opponent's cell values after the move and the mover's after the
  // opponent's best answer, each spread over the cells around by
  // InfluenceWeights for Iterations passes; a cell that is not empty gives 0.0.
  float EvaluateMoveInfluence(int cell);
  // The whole board for the side to move, with the opponent's sum taken after
  // the side to move has stopped the opponent's best cell. With
  // decl::DebugOutputFlag it writes "teszt0.txt" into the dump folder.
  float EvaluateBoardSimple();
  // The same over the empty cells of list[1..count], without BestReply and
  // without a listing.
  float EvaluateListSimple(const tavolsag::CellList& list, int32_t count);

  // --- Listings: lines ending with CR LF appended to out ---

  // The cached classes, sub-codes and values of every cell with a class above 0.
  void DumpTypes(std::string& out) const;
  // The board with the cached values, black's board then white's; or the
  // plain board with "*" on move and "@" on BestReply.
  void DumpBoardWithValues(std::string& out, bool with_values, int move) const;
  // The board as the simple board value saw it (the side to move's values,
  // then the opponent's, "*" on BestReply); or the plain board. Row labels
  // run 20 down to 1 over the rows y = 1 up to 20.
  void DumpBoardSimple(std::string& out, bool with_values) const;

  float Multiplier = 0.0057f;  // the deep search sets its kPositionMultiplier
  float OwnSumWeight = 1.0f;
  patterns::PositionTableFiles Files;
  patterns::PositionTables Tables;
  // The cache: allocated by the first Prepare, which then owns it; a host may
  // lend one instead, which the evaluator then leaves alone.
  TAllasTer* AllasTer = nullptr;
  bool OwnsAllasTer = false;            // released with the evaluator
  int32_t BestReply = 0;                // the reply behind the last move value
  bool SkipHalving = true;              // false halves weak cell values
  int32_t MaxReplies = 1;               // the deep search sets its kPositionReplies
  int32_t SOsszeg = 0;                  // sums of the last Prepare
  int32_t EOsszeg = 0;
  bool UseIsolatedStoneBonus = true;
  float IsolatedStoneWeight = 0.18f;

  int32_t Iterations = 1;  // spreading passes of EvaluateMoveInfluence
  // [|dx|][|dy|]: 0.0009/sqrt(d) along the lines and 0.0008/sqrt(d) on the
  // diagonals at distance d = 1..4, 0.00035 at the knight steps, else 0.
  float InfluenceWeights[kBoardSize][kBoardSize] = {};
  // A reply on which the opponent makes a four is followed by the mover's
  // forced block and the opponent's best next stone.
  bool FollowFourReplies = false;
  // After a move that makes no four, the last cell where the opponent's value
  // reaches Tables.FourThreeValue (below a five) is tried as one more reply.
  bool AddOpponentThreatReply = false;
  // Classes and sub-codes of the last CellValueNoCache, by direction 1..4.
  int32_t ScratchClasses[5] = {};
  int32_t ScratchSubCodes[5] = {};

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
  // What every valuation of one prepared position would compute alike:
  // built by the second valuation, dropped when the cache or the board changes.
  struct PreparedFacts {
    int32_t valuations = 0;  // since the last change
    int32_t side = 0;        // whose cells are ranked; 0 before the build
    int32_t ranked = 0;
    // The side's best empty cells, best first, the lower cell first among equals.
    int16_t cells[kRankedCells];
    int32_t values[kRankedCells];
    int32_t isolated[4];  // isolated stones of the inner cells by cell state
  };
  // What the cache was last prepared from. When only stones differ the next
  // Prepare reclassifies just the lines through the cells that changed.
  struct Preparation {
    bool valid = false;
    const TAllasTer* cache = nullptr;  // the cache it filled: a host may lend another
    uint32_t records = 0;  // decl::LineRecordsVersion
    bool skip_halving = true;
    int32_t count = 0;
    int32_t list[kCellCount + 1] = {};
    bool listed[kCellCount + 1] = {};
    int32_t board[kCellCount + 1] = {};
    patterns::PositionTables tables;
  };
  bool SamePreparation(const tavolsag::CellList& list, int32_t count) const;
  void RememberPreparation(const tavolsag::CellList& list, int32_t count);
  void FollowPreparedBoard(TAllasTer& t);
  void ForgetPreparedFacts() {
    facts_.valuations = 0;
    facts_.side = 0;
  }
  template <int S>
  void BuildPreparedFacts();
  // The same from the line index, which must describe the board.
  template <int Colour>
  void ClassifyIndexed(TAllasTer& t, int cell) const;
  // A stone of this call goes on the board or comes off: the board and the
  // line index change together.
  void PutOnBoard(int cell, int32_t state) {
    decl::Cells[cell] = state;
    lines_.Set(cell, state);
  }
  int32_t ValueOf(const TAllasTer& t, int cell, int colour) const {
    return ValueOfShapes(t.TipTomb[colour][cell], t.AlTipTomb[colour][cell]);
  }
  // The value of the four classes and sub-codes cls[1..4], sub[1..4].
  int32_t ValueOfShapes(const uint8_t* cls, const uint8_t* sub) const {
    return ValueOfShapes(cls[1], cls[2], cls[3], cls[4], sub[1], sub[2], sub[3], sub[4]);
  }
  int32_t ValueOfShapes(int c1, int c2, int c3, int c4, int s1, int s2, int s3, int s4) const {
    const patterns::SubCodeTable& v = Tables.SubCodeValues;
    int32_t value = Tables.QuadValues[patterns::QuadIndex(c1, c2, c3, c4)] + v[s1] + v[s2] + v[s3] + v[s4];
    if (!SkipHalving && value < 500 && (c1 > 0) + (c2 > 0) + (c3 > 0) + (c4 > 0) <= 1) value /= 2;
    return value;
  }
  // The colour's value of cell c with its line D in the given shape.
  template <int D>
  int32_t ValueAlong(const TAllasTer& t, int colour, int c, lineshape::Shape shape) const {
    const uint8_t* a = t.TipTomb[colour][c];
    const uint8_t* s = t.AlTipTomb[colour][c];
    return ValueOfShapes(D == 1 ? shape.cls : a[1], D == 2 ? shape.cls : a[2], D == 3 ? shape.cls : a[3],
                         D == 4 ? shape.cls : a[4], D == 1 ? shape.sub : s[1], D == 2 ? shape.sub : s[2],
                         D == 3 ? shape.sub : s[3], D == 4 ? shape.sub : s[4]);
  }
  // The change of S's sum when the opponent answers on r, after the move
  // already placed; the cache is only read.
  template <int S>
  int32_t ReplyDelta(const TAllasTer& t, int r) const;
  // The part of it along direction D.
  template <int S, int D>
  int32_t ReplyDeltaAlong(const TAllasTer& t, int r) const;
  // A mover's entry the plain valuation changed, and its value before.
  struct MoverEntry {
    int16_t cell;
    uint8_t direction;
    uint8_t cls;
    uint8_t sub;
    int32_t value;
  };
  // The move's line D in the plain valuation: the empty cells on it take
  // their new shape; the mover's entries are written (and saved), the
  // opponent's only counted.
  template <int S, int D>
  void PlaceAlong(TAllasTer& t, int move, int32_t& delta_s, int32_t& delta_o, MoverEntry* saved, int& count);
  // What both valuations share: the move makes a four; the prepared facts
  // (true from the second valuation of a position on); the replies wanted.
  template <int S>
  static bool MakesFour(const TAllasTer& t, int move);
  template <int S>
  bool SharePreparedFacts();
  int WantedReplies(bool four) const;
  template <int S>
  double IsolatedBonus(int move, bool shared) const;
  struct MoveListing;
  // The valuation the deep search runs: no listing, no reply options, and
  // the opponent's values never written.
  template <int S>
  float EvaluatePlainMove(int cell);
  // With the reply options or the listing on: every stone written and logged.
  template <int S>
  float EvaluateExtendedMove(int cell);
  template <bool BothColours, int S>
  void Log(int cell, int direction);
  template <int Colour>
  int32_t Reclassify(int cell, int direction);
  // TrackFive: *five_cell becomes the last cell whose reclassified line gives
  // the opponent of S a five.
  template <bool BothColours, bool TrackFive, int S>
  void UpdateAround(int center, int32_t& delta_s, int32_t& delta_o, int* five_cell);
  void CollectReplies(int mover, int wanted);
  // The same from the prepared ranking and the cells whose value the move
  // changed (its own and changed[0..count)).
  void CollectRankedReplies(int mover, int wanted, int move, const int16_t* changed, int count);
  template <int S>
  void AddThreatReply();
  template <int S>
  void FollowForcedFour(int five_cell, int32_t& delta_s, int32_t& delta_o, int (&on_board)[4],
                        MoveListing* listing);
  void RollBackLog(int length);
  template <int S>
  int IsolatedBalance() const;
  // The same from the prepared counts, for S's stone on move.
  template <int S>
  int IsolatedBalanceAfter(int move) const;
  // The simple value over the empty cells of list[1..count], or of the whole
  // board when list is null; listing, when given, receives "teszt0.txt".
  float SimpleValue(const tavolsag::CellList* list, int32_t count, std::string* listing);

  // The lines of the board the cache was prepared on, and of the stones the
  // move valuation puts on it.
  lineindex::TLineIndex lines_;
  PreparedFacts facts_;
  Preparation preparation_;
  uint8_t changed_[kCellCount + 1] = {};  // marks of CollectRankedReplies, cleared after use
  std::array<LogEntry, kLogSize> log_;
  int log_length_ = 0;
  // The values the simple board value saw, [0] the side to move's, [1] the
  // opponent's, by cell; read by DumpBoardSimple.
  int32_t simple_values_[2][kCellCount + 1] = {};
};

}  // namespace tessel
