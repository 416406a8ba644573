/*
 * Scores candidate moves for a TAbility from the values of the empty cells for each colour.
 * Prepare classifies the four lines of each listed empty cell into the cache (TipTomb, AlTipTomb,
 * CellValues), sums the values of the side to move and of the opponent into SOsszeg and EOsszeg,
 * and stores their weighted difference in the cache's Ertek. A repeat Prepare over the same list
 * only follows the cells that changed on the board. EvaluateMove places the move, tries the
 * opponent's best replies, keeps the one with the lowest score, and restores the cache: the plain
 * path uses a saved-entry list, and the extended path (four follow-ups, threat replies, text
 * listings) uses an undo log. The CellValueNoCache variants (influence spreading, simple board or
 * list value) need no cache; they write decl::Cells directly and put it back.
 */
#include "players/position_eval.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "brain/declarations.h"
#include "brain/util.h"
#include "platform/dump_files.h"
#include "players/line_shape.h"

namespace tessel {

using decl::LineRecords;

namespace {

// Raised inside EvaluateMove only; its handler restores the board and cache.
struct LogFull {};

// Starting point of the minimum taken over reply scores; any reply that scores below it replaces
// it and names BestReply.
constexpr float kNoReplyYet = 99999.0f;

// Where the forced-four follow-up reports a reply that left the opponent no
// five cell, as the module has always reported it.
constexpr int kNoFiveCellLine = 1643;

using util::AppendLine;
using util::Format;

// The cell's text, or "---" where a listing names no cell.
std::string CellText(int m) { return m >= 1 && m <= kCellCount ? util::CellToText(m) : std::string("---"); }

// The nearest integer, half to even, cut to 32 bits as the original
// integer store did; values beyond any integer saturate instead.
int32_t NearestInt32(double v) {
  const double r = std::nearbyint(v);
  // A value outside about ±9.2e18 cannot pass through int64, so it saturates; NaN fails both
  // comparisons and gives INT32_MIN. Inside that range the int64 is cut to 32 bits, so 3e10 wraps
  // to −64771072 rather than saturating.
  if (!(r > -9.2e18 && r < 9.2e18)) return r > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(static_cast<int64_t>(r));
}

// 32-bit product with wrap-around, as the spreading passes compute it.
int32_t WrappingProduct(int32_t a, int32_t b) {
  // Multiplying as unsigned keeps the overflow defined: 70000 × 70000 = 4900000000 wraps to
  // 605032704.
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// A listing file, written whole at Close. An error path that never reaches
// Close still leaves what was listed so far.
class ListingFile {
 public:
  explicit ListingFile(const char* name) : name_(name) {}
  ListingFile(const ListingFile&) = delete;
  ListingFile& operator=(const ListingFile&) = delete;
  ~ListingFile() { Close(); }
  void Close() {
    // closed_ guards the single write, so an explicit Close followed by the destructor writes the
    // file once.
    if (closed_) return;
    closed_ = true;
    platform::WriteDumpText(decl::DumpFolder, name_, text, platform::DumpWrite::kReplace);
  }

  std::string text;

 private:
  const char* name_;
  bool closed_ = false;
};

}  // namespace

// The listing of one EvaluateMove: the file and the replies' figures for
// the closing table.
struct TPositionEvaluator::MoveListing {
  // Every move listing uses the same file name with kReplace, so each EvaluateMove with debug
  // output overwrites the listing of the one before.
  explicit MoveListing(int m) : file("teszt.txt"), move(m) {}
  ListingFile file;
  int move;
  // Indexed by the reply's position in ReplyCells: filled as each reply is scored and read back
  // for the closing table once all replies are done.
  int32_t delta_s[kReplyListSize] = {};
  int32_t delta_o[kReplyListSize] = {};
  float score[kReplyListSize] = {};
};

TPositionEvaluator::TPositionEvaluator(EngineObject& owner) : TAbility(owner) {
  for (int d = 1; d <= 4; ++d) {
    const double root = std::sqrt(static_cast<double>(d));
    InfluenceWeights[d][0] = InfluenceWeights[0][d] = static_cast<float>(0.0009 / root);
    InfluenceWeights[d][d] = static_cast<float>(0.0008 / root);
  }
  InfluenceWeights[1][2] = InfluenceWeights[2][1] = 0.00035f;
}

TPositionEvaluator::~TPositionEvaluator() {
  // The cache is deleted only when Cache allocated it and set OwnsAllasTer.
  if (OwnsAllasTer) delete AllasTer;
}

std::string_view TPositionEvaluator::GetName() const {
  return "\xC1" "ll" "\xE1" "s " "\xE9" "rt" "\xE9" "kel" "\xE9" "s";
}

void TPositionEvaluator::Describe(platform::TextLines& form) const {
  TAbility::Describe(form);
  // Appends the multiplier to the base description with four significant digits.
  form.lines.push_back(Format("Szorz\xF3:%.4g", static_cast<double>(Multiplier)));
}

// New value tables differ in the fields SamePreparation compares, so the next Prepare reclassifies
// from scratch instead of following the board.
void TPositionEvaluator::LoadTables() { patterns::LoadPositionTables(decl::DataFolder, Files, Tables); }

TAllasTer& TPositionEvaluator::Cache() {
  // Zeroed when allocated, so a cell Prepare was not given reads as worthless.
  if (!AllasTer) {
    AllasTer = new TAllasTer();
    OwnsAllasTer = true;
  }
  return *AllasTer;
}

template <int Colour>
void TPositionEvaluator::ClassifyInto(TAllasTer& t, int cell) {
  for (int d = 1; d <= 4; ++d) {
    const lineshape::Shape s = lineshape::Classify<Colour>(LineRecords[cell][d]);
    t.TipTomb[Colour][cell][d] = static_cast<uint8_t>(s.cls);
    t.AlTipTomb[Colour][cell][d] = static_cast<uint8_t>(s.sub);
  }
}

template <int Colour>
void TPositionEvaluator::ClassifyIndexed(TAllasTer& t, int cell) const {
  for (int d = 1; d <= 4; ++d) {
    const lineshape::Shape s = lineshape::ShapeOfIndex(lines_.Of<Colour>(cell, d));
    t.TipTomb[Colour][cell][d] = static_cast<uint8_t>(s.cls);
    t.AlTipTomb[Colour][cell][d] = static_cast<uint8_t>(s.sub);
  }
}

void TPositionEvaluator::ClassifyCell(int cell, int colour) {
  ForgetPreparedFacts();
  // Clearing valid makes the next Prepare classify every listed cell again, because this cell's
  // classes were written outside the prepared state. CellValues is left as it was.
  preparation_.valid = false;
  if (colour == 1)
    ClassifyInto<1>(Cache(), cell);
  else
    ClassifyInto<2>(Cache(), cell);
}

int32_t TPositionEvaluator::CellValue(int cell, int colour) const {
  // Recomputed by ValueOf from the cached classes rather than read from CellValues; 0 before any
  // cache exists. Any colour other than 1 reads as 2.
  return AllasTer ? ValueOf(*AllasTer, cell, colour == 1 ? 1 : 2) : 0;
}

bool TPositionEvaluator::SamePreparation(const tavolsag::CellList& list, int32_t count) const {
  const Preparation& p = preparation_;
  const patterns::PositionTables& a = Tables;
  const patterns::PositionTables& b = p.tables;
  // The cached values may be followed instead of rebuilt only when every input matches the last
  // full Prepare: the same cache object, line-record version, halving rule and count, list entries
  // 1..count, and the four value tables. A negative count compares no entries.
  return p.valid && p.cache == AllasTer && p.records == decl::LineRecordsVersion && p.skip_halving == SkipHalving &&
         p.count == count && std::equal(list + 1, list + 1 + std::max(count, 0), p.list + 1) &&
         a.SubCodeValues == b.SubCodeValues && a.PairValues == b.PairValues && a.QuadValues == b.QuadValues &&
         a.FourThreeValue == b.FourThreeValue;
}

void TPositionEvaluator::RememberPreparation(const tavolsag::CellList& list, int32_t count) {
  // Snapshots what SamePreparation checks, marks the listed cells as flags, and copies the board,
  // which FollowPreparedBoard later diffs against.
  Preparation& p = preparation_;
  p.valid = true;
  p.cache = AllasTer;
  p.records = decl::LineRecordsVersion;
  p.skip_halving = SkipHalving;
  p.count = count;
  std::copy(std::begin(list), std::end(list), std::begin(p.list));
  std::fill(std::begin(p.listed), std::end(p.listed), false);
  for (int i = 1; i <= count; ++i)
    if (list[i] >= 1 && list[i] <= kCellCount) p.listed[list[i]] = true;
  std::copy(std::begin(decl::Cells), std::end(decl::Cells), std::begin(p.board));
  p.tables = Tables;
}

void TPositionEvaluator::FollowPreparedBoard(TAllasTer& t) {
  // Brings the cache up to the current board by visiting only cells whose state differs from the
  // snapshot. Each change reclassifies, per direction, the listed empty cells that watch it. A
  // cell is queued once through changed_ and gets its two values recomputed once at the end. Cells
  // that became stones keep stale values, which Prepare's sums skip because they are not empty.
  Preparation& p = preparation_;
  const int32_t* cells = decl::Cells;
  int16_t dirty[kCellCount];
  int dirty_count = 0;
  auto mark = [&](int c) {
    if (changed_[c]) return;
    changed_[c] = 1;
    dirty[dirty_count++] = static_cast<int16_t>(c);
  };
  for (int x = 1; x <= kCellCount; ++x) {
    if (cells[x] == p.board[x]) continue;
    p.board[x] = cells[x];
    // A listed cell that came free is classified whole, as a full Prepare would.
    if (cells[x] == kEmpty && p.listed[x]) {
      ClassifyIndexed<1>(t, x);
      ClassifyIndexed<2>(t, x);
      mark(x);
    }
    // Every other listed empty cell whose lines see x: those lines.
    const lineindex::TWatchers& ws = lines_.WatchersOf(x);
    for (int i = 0; i < ws.count; ++i) {
      // A watcher entry packs the cell and direction as cell × 4 + (direction − 1), so entry 37 is
      // cell 9, direction 2.
      const int c = ws.w[i].entry / 4;
      const int d = ws.w[i].entry % 4 + 1;
      if (!p.listed[c] || cells[c] != kEmpty) continue;
      for (int colour = 1; colour <= 2; ++colour) {
        const lineshape::Shape shape =
            lineshape::ShapeOfIndex(colour == 1 ? lines_.Of<1>(c, d) : lines_.Of<2>(c, d));
        t.TipTomb[colour][c][d] = static_cast<uint8_t>(shape.cls);
        t.AlTipTomb[colour][c][d] = static_cast<uint8_t>(shape.sub);
      }
      mark(c);
    }
  }
  for (int i = 0; i < dirty_count; ++i) {
    const int c = dirty[i];
    t.CellValues[1][c] = ValueOf(t, c, 1);
    t.CellValues[2][c] = ValueOf(t, c, 2);
    // Leaves changed_ all zero, which CollectRankedReplies relies on when it marks cells.
    changed_[c] = 0;
  }
}

void TPositionEvaluator::Prepare(const tavolsag::CellList& list, int32_t count) {
  // Final value, worked through: SOsszeg 100, EOsszeg 150, OwnSumWeight 1.2 and Multiplier 0.01
  // give (120 − 150) × 0.01 = −0.3 in Ertek.
  TAllasTer& t = Cache();
  const int s = decl::SideToMove == 1 ? 1 : 2;
  const int o = 3 - s;
  // Clamped so the classification loop, the listed flags and the sums never run past the board.
  if (count > kCellCount) count = kCellCount;
  lines_.Sync();
  ForgetPreparedFacts();
  if (SamePreparation(list, count)) {
    FollowPreparedBoard(t);
  } else {
    for (int i = 1; i <= count; ++i) {
      const int c = list[i];
      // Out-of-range entries and occupied cells are skipped, both here and in the sums below.
      if (c < 1 || c > kCellCount || decl::Cells[c] != kEmpty) continue;
      ClassifyIndexed<1>(t, c);
      t.CellValues[1][c] = ValueOf(t, c, 1);
      ClassifyIndexed<2>(t, c);
      t.CellValues[2][c] = ValueOf(t, c, 2);
    }
    RememberPreparation(list, count);
  }
  SOsszeg = 0;
  EOsszeg = 0;
  for (int i = 1; i <= count; ++i) {
    const int c = list[i];
    if (c < 1 || c > kCellCount || decl::Cells[c] != kEmpty) continue;
    SOsszeg += t.CellValues[s][c];
    EOsszeg += t.CellValues[o][c];
  }
  // The sums are kept both in the member and in the cache. EvaluateMove adds onto the cache's
  // Ertek, and the extended listing prints the cache's copies.
  t.SOsszeg = SOsszeg;
  t.EOsszeg = EOsszeg;
  t.Ertek = static_cast<float>(
      (static_cast<double>(SOsszeg) * static_cast<double>(OwnSumWeight) - static_cast<double>(EOsszeg)) *
      static_cast<double>(Multiplier));
}

template <bool BothColours, int S>
void TPositionEvaluator::Log(int cell, int direction) {
  // Checked before writing, so a full log throws LogFull with every stored entry still valid. The
  // caller's handler rolls all of them back, and the valuation returns 0.
  if (log_length_ >= kLogSize) throw LogFull{};
  const TAllasTer& t = *AllasTer;
  LogEntry& e = log_[log_length_++];
  e.cell = static_cast<int16_t>(cell);
  e.direction = static_cast<int16_t>(direction);
  for (int c = 1; c <= 2; ++c) {
    if (!BothColours && c != S) {
      // When only the mover's colour is followed, the other colour's slot is marked −1 so that
      // RollBackLog leaves it untouched.
      e.cls[c] = -1;
      continue;
    }
    e.cls[c] = t.TipTomb[c][cell][direction];
    e.sub[c] = t.AlTipTomb[c][cell][direction];
    e.value[c] = t.CellValues[c][cell];
  }
}

void TPositionEvaluator::RollBackLog(int length) {
  TAllasTer& t = *AllasTer;
  // Newest first: a cell's oldest entry holds its value before the call.
  while (log_length_ > length) {
    const LogEntry& e = log_[--log_length_];
    for (int c = 1; c <= 2; ++c) {
      if (e.cls[c] < 0) continue;
      t.TipTomb[c][e.cell][e.direction] = static_cast<uint8_t>(e.cls[c]);
      t.AlTipTomb[c][e.cell][e.direction] = static_cast<uint8_t>(e.sub[c]);
      t.CellValues[c][e.cell] = e.value[c];
    }
  }
}

// Reclassifies one direction of the cell for the colour and returns the
// change of its value.
template <int Colour>
int32_t TPositionEvaluator::Reclassify(int cell, int direction) {
  TAllasTer& t = *AllasTer;
  const lineshape::Shape s = lineshape::ShapeOfIndex(lines_.Of<Colour>(cell, direction));
  t.TipTomb[Colour][cell][direction] = static_cast<uint8_t>(s.cls);
  t.AlTipTomb[Colour][cell][direction] = static_cast<uint8_t>(s.sub);
  // Example: a value of 40 that becomes 65 returns +25, which UpdateAround adds to the mover's or
  // the opponent's delta.
  const int32_t old = t.CellValues[Colour][cell];
  t.CellValues[Colour][cell] = ValueOf(t, cell, Colour);
  return t.CellValues[Colour][cell] - old;
}

// A stone on center changes, for the empty cells within four steps along
// each line, only the shape of that one line.
template <bool BothColours, bool TrackFive, int S>
void TPositionEvaluator::UpdateAround(int center, int32_t& delta_s, int32_t& delta_o,
                                      [[maybe_unused]] int* five_cell) {
  constexpr int O = OpponentOf(S);
  static_assert(BothColours || !TrackFive, "the opponent's lines are followed only with both colours");
  const int32_t* cells = decl::Cells;
  for (int d = 1; d <= 4; ++d) {
    const int16_t* line = LineRecords[center][d].c;
    for (int k = 3; k <= 11; ++k) {
      const int c = line[k];
      // An entry of 0 names no cell; stones are skipped because only empty cells carry values.
      if (c == 0 || cells[c] != kEmpty) continue;
      // Logged before Reclassify overwrites it, so the log keeps the earlier class and value for
      // the rollback.
      Log<BothColours, S>(c, d);
      if constexpr (BothColours) {
        const int32_t change_black = Reclassify<1>(c, d);
        const int32_t change_white = Reclassify<2>(c, d);
        delta_s += S == 1 ? change_black : change_white;
        delta_o += O == 1 ? change_black : change_white;
        // Keeps the last empty cell whose opponent line now reads kFive, the cell the mover must
        // block after the four.
        if constexpr (TrackFive)
          if (AllasTer->TipTomb[O][c][d] == lineshape::kFive) *five_cell = c;
      } else {
        delta_s += Reclassify<S>(c, d);
      }
    }
  }
}

template <int S, int D>
int32_t TPositionEvaluator::ReplyDeltaAlong(const TAllasTer& t, int r) const {
  constexpr uint32_t kReplyCode = 2;  // the reply is the opponent's stone for S
  const int16_t* line = LineRecords[r][D].c;
  int32_t delta = 0;
  // The reply's own line index names its empty neighbours: no branch on the board.
  const uint32_t mirrored = lines_.MirroredSlots(r, D);
  // Each set bit of the mask marks one empty slot: countr_zero halved gives its slot number, and
  // empty &= empty − 1 drops that bit.
  for (uint32_t empty = lines_.EmptySlots(r, D); empty != 0; empty &= empty - 1) {
    const int slot = std::countr_zero(empty) / 2;
    const int c = line[lineindex::TLineIndex::EntryOfSlot(slot)];
    // The reply stands in the mirrored slot of c's line, when c's record sees it.
    uint32_t index = lines_.Of<S>(c, D);
    // Adding code 2 at bit 2 × (7 − slot) puts the reply into c's line index without touching the
    // board or lines_.
    if (mirrored >> slot & 1u) index += kReplyCode << (2 * (7 - slot));
    // Only the mover's colour is valued, as the change against the CellValues stored after the
    // move.
    delta += ValueAlong<D>(t, S, c, lineshape::ShapeOfIndex(index)) - t.CellValues[S][c];
  }
  return delta;
}

// As UpdateAround would have it with the reply on the board: each empty cell
// on the reply's lines changes the shape of that one line.
template <int S>
int32_t TPositionEvaluator::ReplyDelta(const TAllasTer& t, int r) const {
  // The reply's own cell leaves the set of empty cells, so its stored value is subtracted.
  return ReplyDeltaAlong<S, 1>(t, r) + ReplyDeltaAlong<S, 2>(t, r) + ReplyDeltaAlong<S, 3>(t, r) +
         ReplyDeltaAlong<S, 4>(t, r) - t.CellValues[S][r];
}

// The wanted empty cells of largest value for the mover, largest first; a
// cell goes behind cells of equal value, so the lower cell number leads.
void TPositionEvaluator::CollectReplies(int mover, int wanted) {
  // Example with wanted 2: cell 5 (30), cell 9 (50) and cell 12 (50) give [9, 5], then [9, 12].
  // Cell 12 beats 30 but does not pass the equal 50 ahead of it. A wanted of 0 collects nothing.
  const TAllasTer& t = *AllasTer;
  const int32_t* cells = decl::Cells;
  const int32_t* values = t.CellValues[mover];
  int32_t kept[kReplyListSize];
  int n = 0;
  for (int c = 1; c <= kCellCount && wanted > 0; ++c) {
    if (cells[c] != kEmpty) continue;
    const int32_t v = values[c];
    if (n == wanted && v <= kept[n - 1]) continue;
    int i = n < wanted ? n++ : n - 1;
    while (i > 0 && kept[i - 1] < v) {
      kept[i] = kept[i - 1];
      ReplyCells[i] = ReplyCells[i - 1];
      --i;
    }
    kept[i] = v;
    ReplyCells[i] = c;
  }
  ReplyCount = n;
}

void TPositionEvaluator::CollectRankedReplies(int mover, int wanted, int move, const int16_t* changed,
                                              int count) {
  // Rebuilds the reply list from the ranking of the prepared position without scanning the board.
  // Unchanged cells keep their ranked value; the move and every changed cell drop out of that
  // ranking; changed cells that are still empty are offered with their current value. Ties go by
  // cell number, the way CollectReplies' scan breaks them.
  const int32_t* values = AllasTer->CellValues[mover];
  int32_t kept[kReplyListSize];
  int n = 0;
  // Larger value first, the lower cell first among equals: the order of the scan.
  auto offer = [&](int c, int32_t v) {
    if (n == wanted && (v < kept[n - 1] || (v == kept[n - 1] && c > ReplyCells[n - 1]))) return;
    int i = n < wanted ? n++ : n - 1;
    while (i > 0 && (kept[i - 1] < v || (kept[i - 1] == v && ReplyCells[i - 1] > c))) {
      kept[i] = kept[i - 1];
      ReplyCells[i] = ReplyCells[i - 1];
      --i;
    }
    kept[i] = v;
    ReplyCells[i] = c;
  };
  // Marking comes first, so changed cells and the move are kept out of the unchanged pass whatever
  // their new value; the move stands on the board, so it is never offered at all.
  changed_[move] = 1;
  for (int i = 0; i < count; ++i) changed_[changed[i]] = 1;
  if (wanted > 0) {
    // Unchanged cells keep their ranking; past the wanted number of them the
    // rest can only come later.
    int unchanged = 0;
    for (int i = 0; i < facts_.ranked && unchanged < wanted; ++i) {
      const int c = facts_.cells[i];
      if (changed_[c]) continue;
      offer(c, facts_.values[i]);
      ++unchanged;
    }
    for (int i = 0; i < count; ++i) {
      const int c = changed[i];
      if (changed_[c] && decl::Cells[c] == kEmpty) offer(c, values[c]);
      // A cell can appear once per direction. Clearing its mark at the first occurrence makes
      // later duplicates skip the offer and leaves changed_ all zero.
      changed_[c] = 0;
    }
  } else {
    for (int i = 0; i < count; ++i) changed_[changed[i]] = 0;
  }
  changed_[move] = 0;
  ReplyCount = n;
}

// Isolated stones (all eight neighbours empty) of the other colours minus
// those of S, over the inner 18 x 18 cells; blocked cells count as other.
template <int S>
int TPositionEvaluator::IsolatedBalance() const {
  const int32_t* cells = decl::Cells;
  int balance = 0;
  // Only cells with both coordinates in 2..kBoardSize − 1 are checked, so the neighbour offsets
  // stay in range.
  for (int x = 2; x <= kBoardSize - 1; ++x)
    for (int y = 2; y <= kBoardSize - 1; ++y) {
      const int m = CellIndex(x, y);
      if (cells[m] == kEmpty) continue;
      bool isolated = true;
      for (int dx = -kBoardSize; dx <= kBoardSize && isolated; dx += kBoardSize)
        for (int dy = -1; dy <= 1; ++dy)
          if ((dx != 0 || dy != 0) && cells[m + dx + dy] != kEmpty) {
            isolated = false;
            break;
          }
      // Example: two isolated stones of other colours and one of S give 2 − 1 = 1.
      if (isolated) balance += cells[m] == S ? -1 : 1;
    }
  return balance;
}

namespace {

// A stone of the inner 18 x 18 cells with all eight neighbours empty, the
// cell `ignored` counting as empty.
bool IsolatedInner(const int32_t* cells, int m, int ignored) {
  const int x = CellX(m), y = CellY(m);
  // A stone on the edge never counts as isolated, matching the inner square that IsolatedBalance
  // scans.
  if (x < 2 || x > kBoardSize - 1 || y < 2 || y > kBoardSize - 1) return false;
  for (int dx = -kBoardSize; dx <= kBoardSize; dx += kBoardSize)
    for (int dy = -1; dy <= 1; ++dy) {
      const int n = m + dx + dy;
      if (n != m && n != ignored && cells[n] != kEmpty) return false;
    }
  return true;
}

}  // namespace

template <int S>
int TPositionEvaluator::IsolatedBalanceAfter(int move) const {
  const int32_t* cells = decl::Cells;
  // All four slots minus twice S's slot equals the other stones' isolated count minus S's, which
  // is IsolatedBalance's figure for the prepared position.
  int balance = facts_.isolated[kEmpty] + facts_.isolated[kBlack] + facts_.isolated[kWhite] +
                facts_.isolated[kBlocked] - 2 * facts_.isolated[S];
  // Only the move and the stones beside it change: the move may stand alone,
  // and a stone that stood alone before it no longer does.
  if (IsolatedInner(cells, move, move)) --balance;
  const int x = CellX(move), y = CellY(move);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      if ((dx == 0 && dy == 0) || x + dx < 1 || x + dx > kBoardSize || y + dy < 1 || y + dy > kBoardSize) continue;
      const int n = CellIndex(x + dx, y + dy);
      // A neighbour that was isolated before the move (the move's cell ignored) loses that status,
      // so its earlier contribution is taken back.
      if (cells[n] != kEmpty && IsolatedInner(cells, n, move)) balance -= cells[n] == S ? -1 : 1;
    }
  return balance;
}

template <int S>
void TPositionEvaluator::BuildPreparedFacts() {
  const int32_t* cells = decl::Cells;
  const int32_t* values = AllasTer->CellValues[S];
  facts_.side = S;
  int n = 0;
  for (int c = 1; c <= kCellCount; ++c) {
    if (cells[c] != kEmpty) continue;
    const int32_t v = values[c];
    if (n == kRankedCells && v <= facts_.values[n - 1]) continue;
    int i = n < kRankedCells ? n++ : n - 1;
    while (i > 0 && facts_.values[i - 1] < v) {
      facts_.values[i] = facts_.values[i - 1];
      facts_.cells[i] = facts_.cells[i - 1];
      --i;
    }
    facts_.values[i] = v;
    facts_.cells[i] = static_cast<int16_t>(c);
  }
  facts_.ranked = n;
  std::fill(std::begin(facts_.isolated), std::end(facts_.isolated), 0);
  for (int m = 1; m <= kCellCount; ++m)
    if (cells[m] != kEmpty && IsolatedInner(cells, m, 0)) {
      const uint32_t state = static_cast<uint32_t>(cells[m]);
      ++facts_.isolated[state < 4 ? state : uint32_t{kBlocked}];
    }
}

// The last empty cell where the opponent would make at least a four-three
// but no five: one more reply, even when it is in the list already.
template <int S>
void TPositionEvaluator::AddThreatReply() {
  constexpr int O = OpponentOf(S);
  const TAllasTer& t = *AllasTer;
  int last = 0;
  // The scan keeps overwriting last, so the highest-numbered qualifying cell is the one added.
  for (int c = 1; c <= kCellCount; ++c)
    if (decl::Cells[c] == kEmpty && t.CellValues[O][c] >= Tables.FourThreeValue && t.CellValues[O][c] < 10000)
      last = c;
  // Appended with no duplicate check, and only while the list still has room.
  if (last != 0 && ReplyCount < kReplyListSize) ReplyCells[ReplyCount++] = last;
}

// The opponent's reply made a four: the mover blocks its five cell, and the
// opponent answers on the mover's most valuable cell (the last of equals).
template <int S>
void TPositionEvaluator::FollowForcedFour(int five_cell, int32_t& delta_s, int32_t& delta_o, int (&on_board)[4],
                                          MoveListing* listing) {
  constexpr int O = OpponentOf(S);
  // The cache changes made here go into the log, which the caller's RollBackLog(move_log) undoes.
  // Only the two stones are removed here; on_board lets the exception handler remove them if a log
  // overflow cuts this short.
  const TAllasTer& t = *AllasTer;
  int32_t* cells = decl::Cells;
  PutOnBoard(five_cell, S);
  on_board[2] = five_cell;
  for (int d = 1; d <= 4; ++d) Log<true, S>(five_cell, d);
  delta_s -= t.CellValues[S][five_cell];
  delta_o -= t.CellValues[O][five_cell];
  UpdateAround<true, false, S>(five_cell, delta_s, delta_o, nullptr);

  // No cell worth at least -999 leaves the opponent's second stone out.
  double best = -999.0;
  int next = 0;
  for (int c = 1; c <= kCellCount; ++c)
    if (cells[c] == kEmpty && t.CellValues[S][c] >= best) {
      best = t.CellValues[S][c];
      next = c;
    }
  if (next != 0) {
    PutOnBoard(next, O);
    on_board[3] = next;
    // From here on only the mover's values are followed, as for a reply that is not a four.
    for (int d = 1; d <= 4; ++d) Log<false, S>(next, d);
    delta_s -= t.CellValues[S][next];
    int32_t unused_delta_o = 0;
    UpdateAround<false, false, S>(next, delta_s, unused_delta_o, nullptr);
  }
  if (listing != nullptr) {
    std::string& out = listing->file.text;
    AppendLine(out, "Ellenfel 4-es, sajat vedekezes, ellenfel vedekezes utan, fekete ertek, feher ertek");
    AppendLine(out, Format("SValt:%6d EValt:%6d", delta_s, delta_o));
    DumpBoardWithValues(out, true, listing->move);
  }
  if (next != 0) PutOnBoard(next, kEmpty);
  PutOnBoard(five_cell, kEmpty);
  on_board[2] = on_board[3] = 0;
}

template <int S>
bool TPositionEvaluator::MakesFour(const TAllasTer& t, int move) {
  // Read before the stone is placed: a four or kFourTwoWins class at the move's own cell in any
  // direction makes WantedReplies allow a single reply.
  bool four = false;
  for (int d = 1; d <= 4; ++d) {
    const int cls = t.TipTomb[S][move][d];
    four = four || cls == lineshape::kFourTwoWins || cls == lineshape::kFour;
  }
  return four;
}

// From the second valuation of a prepared position on, the replies and the
// isolated stones come from what all of them share.
template <int S>
bool TPositionEvaluator::SharePreparedFacts() {
  // The counter rises on every valuation. The first one scans the board itself, and the facts are
  // rebuilt only when S differs from the side they were built for.
  const bool shared = ++facts_.valuations >= 2;
  if (shared && facts_.side != S) BuildPreparedFacts<S>();
  return shared;
}

// After a four the opponent has one sensible answer.
int TPositionEvaluator::WantedReplies(bool four) const {
  // Example: MaxReplies 12 with kMaxReplies 8 gives 8; after a four it gives 1.
  const int wanted = four ? 1 : MaxReplies;
  return wanted > kMaxReplies ? kMaxReplies : wanted;
}

template <int S>
double TPositionEvaluator::IsolatedBonus(int move, bool shared) const {
  if (!UseIsolatedStoneBonus) return 0.0;
  // With a positive weight, the bonus grows when other colours have more isolated stones than S.
  return static_cast<double>(IsolatedStoneWeight) * (shared ? IsolatedBalanceAfter<S>(move) : IsolatedBalance<S>());
}

template <int S, int D>
void TPositionEvaluator::PlaceAlong(TAllasTer& t, int move, int32_t& delta_s, int32_t& delta_o, MoverEntry* saved,
                                    int& count) {
  constexpr int O = OpponentOf(S);
  // For each empty cell on line D of the move, the opponent's change only goes into delta_o, since
  // replies never read the opponent's values. The mover's entry is saved, then overwritten with
  // the new class and value.
  const int16_t* line = LineRecords[move][D].c;
  for (uint32_t empty = lines_.EmptySlots(move, D); empty != 0; empty &= empty - 1) {
    const int c = line[lineindex::TLineIndex::EntryOfSlot(std::countr_zero(empty) / 2)];
    delta_o += ValueAlong<D>(t, O, c, lineshape::ShapeOfIndex(lines_.Of<O>(c, D))) - t.CellValues[O][c];
    const lineshape::Shape own = lineshape::ShapeOfIndex(lines_.Of<S>(c, D));
    saved[count++] = MoverEntry{static_cast<int16_t>(c), static_cast<uint8_t>(D), t.TipTomb[S][c][D],
                                t.AlTipTomb[S][c][D], t.CellValues[S][c]};
    const int32_t value = ValueAlong<D>(t, S, c, own);
    t.TipTomb[S][c][D] = static_cast<uint8_t>(own.cls);
    t.AlTipTomb[S][c][D] = static_cast<uint8_t>(own.sub);
    delta_s += value - t.CellValues[S][c];
    t.CellValues[S][c] = value;
  }
}

template <int S>
float TPositionEvaluator::EvaluatePlainMove(int move) {
  constexpr int O = OpponentOf(S);
  TAllasTer& t = *AllasTer;
  const bool four = MakesFour<S>(t, move);
  const bool shared = SharePreparedFacts<S>();

  PutOnBoard(move, S);
  // The move's cell no longer counts among the empty cells.
  int32_t delta_s = -t.CellValues[S][move];
  int32_t delta_o = -t.CellValues[O][move];
  MoverEntry saved[4 * 8];
  int count = 0;
  PlaceAlong<S, 1>(t, move, delta_s, delta_o, saved, count);
  PlaceAlong<S, 2>(t, move, delta_s, delta_o, saved, count);
  PlaceAlong<S, 3>(t, move, delta_s, delta_o, saved, count);
  PlaceAlong<S, 4>(t, move, delta_s, delta_o, saved, count);

  const int wanted = WantedReplies(four);
  if (shared) {
    int16_t changed[4 * 8];
    for (int i = 0; i < count; ++i) changed[i] = saved[i].cell;
    CollectRankedReplies(S, wanted, move, changed, count);
  } else {
    CollectReplies(S, wanted);
  }
  // Only the mover's sum follows a reply: the cache is read, never written.
  const double weight = OwnSumWeight;
  float best = kNoReplyYet;
  BestReply = 0;
  for (int i = 0; i < ReplyCount; ++i) {
    const int r = ReplyCells[i];
    // A lower score means the reply hurt the mover more relative to the opponent, so the minimum
    // is kept; strict < keeps the first of equal replies.
    const float score = static_cast<float>(static_cast<double>(delta_s + ReplyDelta<S>(t, r)) * weight - delta_o);
    if (score < best) {
      best = score;
      BestReply = r;
    }
  }
  // No cell left to answer on (the move fills the board): the position
  // after the move alone, never the "no reply yet" mark, which would read
  // as a won game.
  if (ReplyCount == 0) best = static_cast<float>(static_cast<double>(delta_s) * weight - delta_o);
  // Taken while the move still stands on the board, which both isolated counts expect.
  const double bonus = IsolatedBonus<S>(move, shared);

  // Restored newest first, so a cell saved in several directions ends with its earliest saved
  // value.
  for (int i = count - 1; i >= 0; --i) {
    const MoverEntry& e = saved[i];
    t.TipTomb[S][e.cell][e.direction] = e.cls;
    t.AlTipTomb[S][e.cell][e.direction] = e.sub;
    t.CellValues[S][e.cell] = e.value;
  }
  PutOnBoard(move, kEmpty);
  // The prepared position's Ertek plus Multiplier times the change after the move and the worst
  // reply, plus the isolated-stone bonus.
  return static_cast<float>(static_cast<double>(Multiplier) * best + static_cast<double>(t.Ertek) + bonus);
}

template <int S>
float TPositionEvaluator::EvaluateExtendedMove(int move) {
  constexpr int O = OpponentOf(S);
  TAllasTer& t = *AllasTer;
  int32_t* cells = decl::Cells;
  // The log starts empty on each call; RollBackLog(0) at the end returns the cache to its prepared
  // state.
  log_length_ = 0;
  // The stones this call has on the board: the move, the reply, and the
  // forced block and next reply of the four follow-up.
  int on_board[4] = {};
  // Declared outside the try, so after an exception it is destroyed once the handler has run, and
  // its file still receives what was listed.
  std::optional<MoveListing> listing;
  try {
    if (decl::DebugOutputFlag) {
      BestReply = 0;
      listing.emplace(move);
      std::string& out = listing->file.text;
      DumpBoardWithValues(out, false, move);
      AppendLine(out, "Sajat lepes elott, fekete ertek, feher ertek.");
      AppendLine(out, "SOssz:" + std::to_string(t.SOsszeg) + " EOssz:" + std::to_string(t.EOsszeg) +
                    " \xF6ssz:" + std::to_string(int64_t{t.SOsszeg} - t.EOsszeg));
      DumpBoardWithValues(out, true, move);
      DumpTypes(out);
    }
    // Both are read before the move is placed: MakesFour sees the move cell's own classes, and
    // SharePreparedFacts may rank the prepared position.
    const bool four = MakesFour<S>(t, move);
    const bool shared = SharePreparedFacts<S>();

    PutOnBoard(move, S);
    on_board[0] = move;
    // The move's cell no longer counts among the empty cells (no line of a
    // stone's cell is ever reclassified, so it needs no log).
    int32_t delta_s = -t.CellValues[S][move];
    int32_t delta_o = -t.CellValues[O][move];
    UpdateAround<true, false, S>(move, delta_s, delta_o, nullptr);
    if (listing) {
      std::string& out = listing->file.text;
      AppendLine(out, "Sajat lepes utan, fekete ertek, feher ertek.");
      AppendLine(out, Format("SValt:%6d EValt:%6d", delta_s, delta_o));
      DumpBoardWithValues(out, true, move);
      AppendLine(out, "");
    }

    const int wanted = WantedReplies(four);
    if (shared) {
      int16_t changed[kLogSize];
      for (int i = 0; i < log_length_; ++i) changed[i] = log_[i].cell;
      CollectRankedReplies(S, wanted, move, changed, log_length_);
    } else {
      CollectReplies(S, wanted);
    }
    // Skipped after a four, where only the single blocking reply is wanted.
    if (AddOpponentThreatReply && !four) AddThreatReply<S>();

    const double weight = OwnSumWeight;
    float best = kNoReplyYet;
    BestReply = 0;
    // The log length just after the move; each reply's changes beyond it are rolled back before
    // the next reply is tried.
    const int move_log = log_length_;
    for (int i = 0; i < ReplyCount; ++i) {
      const int r = ReplyCells[i];
      // The reply's value to the mover, used only in the listing.
      const int32_t ranking_value = t.CellValues[S][r];
      int32_t reply_delta_s = delta_s;
      // The opponent's values are followed after its reply only when the
      // reply is a four that the follow-up plays out.
      int32_t reply_delta_o = delta_o;
      bool marked = false;
      if (FollowFourReplies)
        for (int d = 1; d <= 4; ++d) marked = marked || t.TipTomb[O][r][d] == lineshape::kFour;
      PutOnBoard(r, O);
      on_board[1] = r;
      int five_cell = 0;
      if (marked) {
        for (int d = 1; d <= 4; ++d) Log<true, S>(r, d);
        reply_delta_s -= t.CellValues[S][r];
        reply_delta_o -= t.CellValues[O][r];
        UpdateAround<true, true, S>(r, reply_delta_s, reply_delta_o, &five_cell);
      } else {
        for (int d = 1; d <= 4; ++d) Log<false, S>(r, d);
        reply_delta_s -= t.CellValues[S][r];
        int32_t unused_delta_o = 0;
        UpdateAround<false, false, S>(r, reply_delta_s, unused_delta_o, nullptr);
      }
      if (marked && five_cell == 0) {
        if (listing) {
          // What the opponent's lines around the reply look like.
          for (int d = 1; d <= 4; ++d)
            for (int k = 3; k <= 11; ++k) {
              const int c = LineRecords[r][d].c[k];
              if (c != 0 && cells[c] == kEmpty)
                AppendLine(listing->file.text, CellText(c) + Format(" %d %d", d, static_cast<int>(t.TipTomb[O][c][d])));
            }
        }
        // Thrown when a four reply leaves no five cell. The handler below empties the placed cells
        // and rolls back the log, so the move scores 0.
        throw AssertionFailure("Nincs meg a ValaszXY", "Minta", kNoFiveCellLine);
      }
      if (listing) {
        std::string& out = listing->file.text;
        AppendLine(out, "Ellenfel vedekezes utan, fekete ertek, feher ertek");
        AppendLine(out, "XY:" + CellText(move) + " JoXY:" + CellText(r) + Format(" JoErt:%6d", ranking_value));
        AppendLine(out, Format("SValt:%6d EValt:%6d", reply_delta_s, reply_delta_o));
        if (marked) AppendLine(out, "JoXY n\xE9gyes volt. ValaszXY:" + CellText(five_cell));
        DumpBoardWithValues(out, true, move);
      }
      // The follow-up removes its own stones but leaves its cache changes in the log, where the
      // rollback below undoes them together with the reply's.
      if (marked) FollowForcedFour<S>(five_cell, reply_delta_s, reply_delta_o, on_board, listing ? &*listing : nullptr);
      const float score = static_cast<float>(static_cast<double>(reply_delta_s) * weight - reply_delta_o);
      if (listing) {
        listing->delta_s[i] = reply_delta_s;
        listing->delta_o[i] = reply_delta_o;
        listing->score[i] = score;
      }
      PutOnBoard(r, kEmpty);
      on_board[1] = 0;
      RollBackLog(move_log);
      if (score < best) {
        best = score;
        BestReply = r;
      }
    }
    // No cell left to answer on (the move fills the board): the position
    // after the move alone, never the "no reply yet" mark, which would read
    // as a won game.
    if (ReplyCount == 0) best = static_cast<float>(static_cast<double>(delta_s) * weight - delta_o);

    const double bonus = IsolatedBonus<S>(move, shared);

    PutOnBoard(move, kEmpty);
    on_board[0] = 0;
    // The board goes first, then the cache: rolling back to zero restores every entry written
    // since the move.
    RollBackLog(0);
    const float result =
        static_cast<float>(static_cast<double>(Multiplier) * best + static_cast<double>(t.Ertek) + bonus);
    if (listing) {
      std::string& out = listing->file.text;
      const double ertek = t.Ertek;
      AppendLine(out, Format("AllasTer.Ertek l\xE9p\xE9s el\xF6tt:%8.3f", ertek));
      AppendLine(out, "     SValt  EValt    Valt     Ertek   Ertek");
      for (int i = 0; i < ReplyCount; ++i) {
        const double score = listing->score[i];
        AppendLine(out, CellText(ReplyCells[i]) +
                      Format("%7d%7d%9.1f%9.1f%8.3f", listing->delta_s[i], listing->delta_o[i], score, score + ertek,
                          score * static_cast<double>(Multiplier) + ertek));
      }
      AppendLine(out, "");
      AppendLine(out, "XY: " + CellText(move) + " ValaszKo: " + CellText(BestReply) +
                    Format(" Szin:%3d Ertek: %6.3f", decl::SideToMove, static_cast<double>(result)));
      AppendLine(out, "");
      DumpBoardWithValues(out, false, move);
      // Written now; the destructor at return finds the file closed and does not write again.
      listing->file.Close();
    }
    return result;
  } catch (...) {
    // on_board holds only the stones still placed at the moment of the throw, so each is removed
    // once before the cache is rolled back.
    for (int c : on_board)
      if (c != 0) PutOnBoard(c, kEmpty);
    RollBackLog(0);
    return 0.0f;
  }
}

float TPositionEvaluator::EvaluateMove(int cell) {
  // Returns 0 when there is no cache, or when the cell is off the board or occupied. Otherwise the
  // side to move picks the template instance.
  if (!AllasTer || cell < 1 || cell > kCellCount || decl::Cells[cell] != kEmpty) return 0.0f;
  // The valuation reads the board as it stands, which may differ from the
  // prepared one.
  if (lines_.Sync()) ForgetPreparedFacts();
  // Any of these three options needs the undo log and the exception handler of the extended path;
  // without them the plain path runs.
  if (FollowFourReplies || AddOpponentThreatReply || decl::DebugOutputFlag)
    return decl::SideToMove == 1 ? EvaluateExtendedMove<1>(cell) : EvaluateExtendedMove<2>(cell);
  return decl::SideToMove == 1 ? EvaluatePlainMove<1>(cell) : EvaluatePlainMove<2>(cell);
}

// --- Variants ----------------------------------------------------------------

int32_t TPositionEvaluator::CellValueNoCache(int cell, int colour) {
  const int c = colour == 1 ? 1 : 2;
  // Classifies from the board afresh into the scratch arrays, so it works without a cache and
  // leaves the cache alone.
  for (int d = 1; d <= 4; ++d) {
    const lineshape::Shape s = lineshape::Classify(c, LineRecords[cell][d]);
    ScratchClasses[d] = s.cls;
    ScratchSubCodes[d] = s.sub;
  }
  // Summed wide and cut to 32 bits: table files are not trusted to stay small.
  int64_t v = 0;
  for (int d = 1; d <= 4; ++d) v += Tables.SubCodeValues[ScratchSubCodes[d]];
  // A pair of directions adds PairValues[class i][class j] only when the first direction of the
  // pair has a live class.
  for (int i = 1; i <= 3; ++i) {
    if (ScratchClasses[i] <= 0) continue;
    for (int j = i + 1; j <= 4; ++j) v += Tables.PairValues[ScratchClasses[i]][ScratchClasses[j]];
  }
  int32_t value = static_cast<int32_t>(v);
  const int live = (ScratchClasses[1] > 0) + (ScratchClasses[2] > 0) + (ScratchClasses[3] > 0) + (ScratchClasses[4] > 0);
  // Example: 301 with one live direction halves to 150, and −7 becomes −3, because integer
  // division cuts toward zero.
  if (!SkipHalving && value < 500 && live <= 1) value /= 2;
  return value;
}

float TPositionEvaluator::EvaluateMoveInfluence(int move) {
  // Scores a move by spreading cell values over nearby empty cells. With the move written into
  // decl::Cells, a holds the opponent's values. b holds the mover's values after the opponent
  // replies on the mover's best cell. Both are spread over Iterations passes and then summed.
  if (move < 1 || move > kCellCount || decl::Cells[move] != kEmpty) return 0.0f;
  const int s = decl::SideToMove == 1 ? 1 : 2;
  const int o = 3 - s;
  int32_t* cells = decl::Cells;
  // Indexed by cell number; only the entries of empty cells are read.
  int32_t a[kCellCount + 1] = {};
  int32_t b[kCellCount + 1] = {};
  float fa[kCellCount + 1] = {};
  float fb[kCellCount + 1] = {};

  cells[move] = s;
  double best = -9999.0;
  int reply = 0;
  // The reply is the empty cell of highest value for the mover, the lowest cell winning ties; only
  // a value above −9999 can be chosen.
  for (int m = 1; m <= kCellCount; ++m) {
    if (cells[m] != kEmpty) continue;
    a[m] = CellValueNoCache(m, o);
    const int32_t own = CellValueNoCache(m, s);
    if (own > best) {
      best = own;
      reply = m;
    }
  }
  BestReply = reply;
  // The move that fills the board leaves no reply: the mover's values stay 0.
  if (reply != 0) {
    cells[reply] = o;
    for (int m = 1; m <= kCellCount; ++m)
      if (cells[m] == kEmpty) b[m] = CellValueNoCache(m, s);
    cells[reply] = kEmpty;
  }
  for (int m = 1; m <= kCellCount; ++m) {
    fa[m] = static_cast<float>(a[m]);
    fb[m] = static_cast<float>(b[m]);
  }

  for (int pass = 1; pass <= Iterations; ++pass) {
    if (pass > 1)
      for (int m = 1; m <= kCellCount; ++m) {
        // From the second pass on, each positive spread value is damped to round(v^0.8) before
        // spreading again, so 1000 becomes 251. A value at or below zero keeps the previous
        // integer.
        if (fa[m] > 0) a[m] = NearestInt32(std::pow(static_cast<double>(fa[m]), 0.8));
        if (fb[m] > 0) b[m] = NearestInt32(std::pow(static_cast<double>(fb[m]), 0.8));
      }
    // The first two passes multiply in wrapping 32-bit integers; later passes multiply in double.
    const bool integer_products = pass <= 2;
    for (int x = 1; x <= kBoardSize; ++x)
      for (int y = 1; y <= kBoardSize; ++y) {
        const int m = CellIndex(x, y);
        if (cells[m] != kEmpty) continue;
        const int32_t av = a[m];
        const int32_t bv = b[m];
        double sa = av;
        double sb = bv;
        // Sums w × own × neighbour over empty cells within four steps in both coordinates whose
        // weight is positive. Example: own 100 with one neighbour of 200 one straight step away
        // gives 100 + 0.0009 × 20000 = 118, halved to 59. Only a and b are read, and they change
        // only between passes, so the order of the cell scan does not matter.
        for (int x2 = std::max(1, x - 4); x2 <= std::min(kBoardSize, x + 4); ++x2)
          for (int y2 = std::max(1, y - 4); y2 <= std::min(kBoardSize, y + 4); ++y2) {
            const int m2 = CellIndex(x2, y2);
            const double w = InfluenceWeights[std::abs(x - x2)][std::abs(y - y2)];
            if (cells[m2] != kEmpty || !(w > 0)) continue;
            if (integer_products) {
              sa += w * WrappingProduct(av, a[m2]);
              sb += w * WrappingProduct(bv, b[m2]);
            } else {
              sa += w * av * a[m2];
              sb += w * bv * b[m2];
            }
          }
        fa[m] = static_cast<float>(sa / 2);
        fb[m] = static_cast<float>(sb / 2);
      }
  }

  double sum_a = 0.0;
  double sum_b = 0.0;
  for (int m = 1; m <= kCellCount; ++m)
    if (cells[m] == kEmpty) {
      sum_a += fa[m];
      sum_b += fb[m];
    }
  // The move comes off only after the sums, which read the empty cells with it still standing.
  cells[move] = kEmpty;
  EOsszeg = NearestInt32(sum_b);
  SOsszeg = NearestInt32(sum_a);
  // Multiplier × (sum_b − OwnSumWeight × sum_a); when there is no reply, b stays zero through
  // every pass, so sum_b is 0.
  return static_cast<float>(static_cast<double>(Multiplier) * (sum_b - static_cast<double>(OwnSumWeight) * sum_a));
}

float TPositionEvaluator::SimpleValue(const tavolsag::CellList* list, int32_t count, std::string* listing) {
  const int s = decl::SideToMove == 1 ? 1 : 2;
  const int o = 3 - s;
  int32_t* cells = decl::Cells;
  // A null list means every cell 1..kCellCount; a given count is clamped to 0..kCellCount.
  const int32_t n = list == nullptr ? kCellCount : std::clamp<int32_t>(count, 0, kCellCount);
  const auto cell_at = [list](int i) { return list == nullptr ? i : (*list)[i]; };
  const auto empty = [cells](int c) { return c >= 1 && c <= kCellCount && cells[c] == kEmpty; };

  int64_t own_sum = 0;
  int64_t other_sum = 0;  // only the listing shows it
  // A cell is taken only when the opponent's value is above −99, the first such cell winning ties.
  // With none, max_cell stays −1 and no block is tried.
  int32_t max = -99;
  int max_cell = -1;
  for (int i = 1; i <= n; ++i) {
    const int c = cell_at(i);
    if (!empty(c)) continue;
    const int32_t own = CellValueNoCache(c, s);
    const int32_t v = CellValueNoCache(c, o);
    // Row 0 holds the mover's values and row 1 the opponent's, which are overwritten with the
    // values after the block; DumpBoardSimple prints both rows.
    simple_values_[0][c] = own;
    simple_values_[1][c] = v;
    own_sum += own;
    other_sum += v;
    if (v > max) {
      max = v;
      max_cell = c;
    }
  }
  SOsszeg = static_cast<int32_t>(own_sum);
  if (listing != nullptr) {
    AppendLine(*listing, "");
    AppendLine(*listing, "Sajat ertek, ellenfel ertek.");
    DumpBoardSimple(*listing, true);
  }

  // The opponent's sum after the side to move has stopped its best cell.
  if (list == nullptr) BestReply = max_cell;
  int64_t answered_sum = 0;
  if (max > -99) {
    // The block goes straight into decl::Cells and is removed after the opponent's cells are
    // rescored.
    cells[max_cell] = s;
    for (int i = 1; i <= n; ++i) {
      const int c = cell_at(i);
      if (!empty(c)) continue;
      const int32_t v = CellValueNoCache(c, o);
      simple_values_[1][c] = v;
      answered_sum += v;
    }
    cells[max_cell] = kEmpty;
  }
  EOsszeg = static_cast<int32_t>(answered_sum);
  // Only the mover's sum from before the block enters the result, against the opponent's sum after
  // it.
  const float result = static_cast<float>(
      (static_cast<double>(SOsszeg) * static_cast<double>(OwnSumWeight) - static_cast<double>(EOsszeg)) *
      static_cast<double>(Multiplier));
  if (listing != nullptr) {
    AppendLine(*listing, "Ellenfel vedekezes utan, sajat ertek, ellenfel ertek.");
    AppendLine(*listing, "XYMax:" + CellText(max_cell) + Format(" Max:%6d", max));
    DumpBoardSimple(*listing, true);
    AppendLine(*listing, "SOsszeg: " + std::to_string(SOsszeg) + "  EOsszeg: " + std::to_string(EOsszeg) +
                       "  EOssz0: " + std::to_string(static_cast<int32_t>(other_sum)));
    AppendLine(*listing, "SOsszeg-EOsszeg: " + std::to_string(int64_t{SOsszeg} - EOsszeg) +
                       Format("  Eredmeny: %7.4f", static_cast<double>(result)));
  }
  return result;
}

float TPositionEvaluator::EvaluateBoardSimple() {
  BestReply = -1;
  // Without debug output no listing is built. With it, the board, both value boards and the sums
  // go to teszt0.txt, replaced on each call.
  if (!decl::DebugOutputFlag) return SimpleValue(nullptr, 0, nullptr);
  ListingFile file("teszt0.txt");
  AppendLine(file.text, decl::SideToMove == 1 ? "x l\xE9p" : "o l\xE9p");
  AppendLine(file.text, "");
  DumpBoardSimple(file.text, false);
  const float result = SimpleValue(nullptr, 0, &file.text);
  file.Close();
  return result;
}

float TPositionEvaluator::EvaluateListSimple(const tavolsag::CellList& list, int32_t count) {
  return SimpleValue(&list, count, nullptr);
}

// --- Listings ----------------------------------------------------------------

void TPositionEvaluator::DumpTypes(std::string& out) const {
  // Lists only cells with a nonzero class in some direction: the cell number, its four classes,
  // its four sub-codes and the value recomputed by CellValue.
  const auto colour_lines = [&](int colour) {
    if (!AllasTer) return;
    const TAllasTer& t = *AllasTer;
    for (int c = 1; c <= kCellCount; ++c) {
      const uint8_t* cls = t.TipTomb[colour][c];
      if (cls[1] == 0 && cls[2] == 0 && cls[3] == 0 && cls[4] == 0) continue;
      std::string s = Format("%3d.", c);
      for (int d = 1; d <= 4; ++d) s += Format("%4d", static_cast<int>(cls[d]));
      s += " ";
      for (int d = 1; d <= 4; ++d) s += Format("%4d", static_cast<int>(t.AlTipTomb[colour][c][d]));
      AppendLine(out, s + "  " + Format("%3d", CellValue(c, colour)));
    }
  };
  AppendLine(out, "Fekete TipTomb          AlTipTomb     MintaErtek");
  colour_lines(1);
  AppendLine(out, "");
  AppendLine(out, "Feher  TipTomb          AlTipTomb    MintaErtek");
  colour_lines(2);
}

namespace {

// A stone's mark; blocked cells write nothing.
const char* StoneMark(int32_t state) { return state == kBlack ? "x" : state == kWhite ? "o" : ""; }

}  // namespace

void TPositionEvaluator::DumpBoardWithValues(std::string& out, bool with_values, int move) const {
  // With values, two boards are printed, the CellValues of colour 1 and then of colour 2. Without
  // values, one board marks the move with * and BestReply with @. Rows run from y = kBoardSize
  // down, and blocked cells add no column.
  const std::string header = util::ColumnLetters("      ", with_values ? 4 : 3, false);
  const int boards = with_values ? 2 : 1;
  for (int board = 1; board <= boards; ++board) {
    AppendLine(out, header);
    for (int y = kBoardSize; y >= 1; --y) {
      std::string row = Format("%5d ", y);
      for (int x = 1; x <= kBoardSize; ++x) {
        const int m = CellIndex(x, y);
        const int32_t state = decl::Cells[m];
        if (state == kBlocked) continue;
        const char* width = with_values ? "%4s" : "%3s";
        if (state != kEmpty)
          row += Format(width, StoneMark(state));
        else if (with_values)
          row += Format("%4d", AllasTer ? AllasTer->CellValues[board][m] : 0);
        else
          row += Format(width, m == move ? "*" : m == BestReply ? "@" : ".");
      }
      AppendLine(out, row + Format("%6d", y));
    }
    AppendLine(out, header);
    AppendLine(out, "");
  }
}

void TPositionEvaluator::DumpBoardSimple(std::string& out, bool with_values) const {
  // Board 0 prints the mover's simple values and board 1 the opponent's. Unlike
  // DumpBoardWithValues, the row labelled L shows y = kBoardSize + 1 − L, and BestReply is marked
  // * on the value boards.
  const std::string header = util::ColumnLetters("    ", with_values ? 4 : 3, false);
  const int boards = with_values ? 2 : 1;
  for (int board = 0; board < boards; ++board) {
    AppendLine(out, header);
    for (int label = kBoardSize; label >= 1; --label) {
      const int y = kBoardSize + 1 - label;
      std::string row = Format("%4d", label);
      for (int x = 1; x <= kBoardSize; ++x) {
        const int m = CellIndex(x, y);
        const int32_t state = decl::Cells[m];
        if (state == kBlocked) continue;
        const char* width = with_values ? "%4s" : "%3s";
        if (state != kEmpty)
          row += Format(width, StoneMark(state));
        else if (!with_values)
          row += Format(width, ".");
        else if (m == BestReply)
          row += Format(width, "*");
        else
          row += Format("%4d", simple_values_[board][m]);
      }
      AppendLine(out, row + Format("%6d", label));
    }
    AppendLine(out, header);
    AppendLine(out, "");
  }
}

}  // namespace tessel
