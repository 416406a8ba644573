#include "players/position_eval.h"

#include <cstdio>
#include <string>

#include "brain/declarations.h"
#include "players/line_shape.h"

namespace tessel {

using decl::LineRecords;

namespace {

// Raised inside EvaluateMove only; its handler restores the board and cache.
struct LogFull {};

constexpr float kNoReplyYet = 99999.0f;

}  // namespace

TPositionEvaluator::TPositionEvaluator(EngineObject& owner) : TAbility(owner) {}

TPositionEvaluator::~TPositionEvaluator() { AllasTer.reset(); }

std::string_view TPositionEvaluator::GetName() const {
  return "\xC1" "ll" "\xE1" "s " "\xE9" "rt" "\xE9" "kel" "\xE9" "s";
}

void TPositionEvaluator::Describe(platform::TextLines& form) const {
  TAbility::Describe(form);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.4g", static_cast<double>(Multiplier));
  form.lines.push_back(std::string("Szorz\xF3:") + buf);
}

void TPositionEvaluator::LoadTables() { patterns::LoadPositionTables(decl::DataFolder, Files, Tables); }

TAllasTer& TPositionEvaluator::Cache() {
  // Zeroed when allocated, so a cell Prepare was not given reads as worthless.
  if (!AllasTer) AllasTer = std::make_unique<TAllasTer>();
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

void TPositionEvaluator::ClassifyCell(int cell, int colour) {
  if (colour == 1)
    ClassifyInto<1>(Cache(), cell);
  else
    ClassifyInto<2>(Cache(), cell);
}

int32_t TPositionEvaluator::CellValue(int cell, int colour) const {
  return AllasTer ? ValueOf(*AllasTer, cell, colour == 1 ? 1 : 2) : 0;
}

int32_t TPositionEvaluator::ValueOf(const TAllasTer& t, int cell, int colour) const {
  const uint8_t* a = t.TipTomb[colour][cell];
  const uint8_t* s = t.AlTipTomb[colour][cell];
  const patterns::SubCodeTable& sub = Tables.SubCodeValues;
  int32_t v = Tables.QuadValues[patterns::QuadIndex(a[1], a[2], a[3], a[4])] + sub[s[1]] + sub[s[2]] +
              sub[s[3]] + sub[s[4]];
  if (!SkipHalving && v < 500 && (a[1] > 0) + (a[2] > 0) + (a[3] > 0) + (a[4] > 0) <= 1) v /= 2;
  return v;
}

void TPositionEvaluator::Prepare(const tavolsag::CellList& list, int32_t count) {
  TAllasTer& t = Cache();
  const int s = decl::SideToMove == 1 ? 1 : 2;
  const int o = 3 - s;
  if (count > kCellCount) count = kCellCount;
  SOsszeg = 0;
  EOsszeg = 0;
  for (int i = 1; i <= count; ++i) {
    const int c = list[i];
    if (c < 1 || c > kCellCount || decl::Cells[c] != kEmpty) continue;
    ClassifyInto<1>(t, c);
    t.CellValues[1][c] = ValueOf(t, c, 1);
    ClassifyInto<2>(t, c);
    t.CellValues[2][c] = ValueOf(t, c, 2);
    SOsszeg += t.CellValues[s][c];
    EOsszeg += t.CellValues[o][c];
  }
  t.SOsszeg = SOsszeg;
  t.EOsszeg = EOsszeg;
  t.Ertek = static_cast<float>(
      (static_cast<double>(SOsszeg) * static_cast<double>(OwnSumWeight) - static_cast<double>(EOsszeg)) *
      static_cast<double>(Multiplier));
}

template <bool BothColours, int S>
void TPositionEvaluator::Log(int cell, int direction) {
  if (log_length_ >= kLogSize) throw LogFull{};
  const TAllasTer& t = *AllasTer;
  LogEntry& e = log_[log_length_++];
  e.cell = static_cast<int16_t>(cell);
  e.direction = static_cast<int16_t>(direction);
  for (int c = 1; c <= 2; ++c) {
    if (!BothColours && c != S) {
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
  const lineshape::Shape s = lineshape::Classify<Colour>(LineRecords[cell][direction]);
  t.TipTomb[Colour][cell][direction] = static_cast<uint8_t>(s.cls);
  t.AlTipTomb[Colour][cell][direction] = static_cast<uint8_t>(s.sub);
  const int32_t old = t.CellValues[Colour][cell];
  t.CellValues[Colour][cell] = ValueOf(t, cell, Colour);
  return t.CellValues[Colour][cell] - old;
}

// A stone on center changes, for the empty cells within four steps along
// each line, only the shape of that one line.
template <bool BothColours, int S>
void TPositionEvaluator::UpdateAround(int center, int32_t& delta_s, int32_t& delta_o) {
  constexpr int O = OpponentOf(S);
  const int32_t* cells = decl::Cells;
  for (int d = 1; d <= 4; ++d) {
    const int16_t* line = LineRecords[center][d].c;
    for (int k = 3; k <= 11; ++k) {
      const int c = line[k];
      if (c == 0 || cells[c] != kEmpty) continue;
      Log<BothColours, S>(c, d);
      if constexpr (BothColours) {
        const int32_t change_black = Reclassify<1>(c, d);
        const int32_t change_white = Reclassify<2>(c, d);
        delta_s += S == 1 ? change_black : change_white;
        delta_o += O == 1 ? change_black : change_white;
      } else {
        delta_s += Reclassify<S>(c, d);
      }
    }
  }
}

// The wanted empty cells of largest value for the mover, largest first; a
// cell goes behind cells of equal value, so the lower cell number leads.
void TPositionEvaluator::CollectReplies(int mover, int wanted) {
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

// Isolated stones (all eight neighbours empty) of the other colours minus
// those of S, over the inner 18 x 18 cells; blocked cells count as other.
template <int S>
int TPositionEvaluator::IsolatedBalance() const {
  const int32_t* cells = decl::Cells;
  int balance = 0;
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
      if (isolated) balance += cells[m] == S ? -1 : 1;
    }
  return balance;
}

template <int S>
float TPositionEvaluator::EvaluateMoveFor(int move) {
  constexpr int O = OpponentOf(S);
  TAllasTer& t = *AllasTer;
  int32_t* cells = decl::Cells;
  log_length_ = 0;
  int reply_on_board = 0;
  try {
    bool four = false;
    for (int d = 1; d <= 4; ++d) {
      const int cls = t.TipTomb[S][move][d];
      four = four || cls == lineshape::kFourTwoWins || cls == lineshape::kFour;
    }

    cells[move] = S;
    for (int d = 1; d <= 4; ++d) Log<true, S>(move, d);
    // The move's cell no longer counts among the empty cells.
    int32_t delta_s = -t.CellValues[S][move];
    int32_t delta_o = -t.CellValues[O][move];
    UpdateAround<true, S>(move, delta_s, delta_o);

    // After a four the opponent has one sensible answer.
    int wanted = four ? 1 : MaxReplies;
    if (wanted > kMaxReplies) wanted = kMaxReplies;
    CollectReplies(S, wanted);

    const double weight = OwnSumWeight;
    float best = kNoReplyYet;
    BestReply = 0;
    const int move_log = log_length_;
    for (int i = 0; i < ReplyCount; ++i) {
      const int r = ReplyCells[i];
      int32_t reply_delta_s = delta_s;
      int32_t unused_delta_o = 0;  // the opponent's values are not followed after its reply
      cells[r] = O;
      reply_on_board = r;
      for (int d = 1; d <= 4; ++d) Log<false, S>(r, d);
      reply_delta_s -= t.CellValues[S][r];
      UpdateAround<false, S>(r, reply_delta_s, unused_delta_o);
      const float score = static_cast<float>(static_cast<double>(reply_delta_s) * weight - delta_o);
      cells[r] = kEmpty;
      reply_on_board = 0;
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

    double bonus = 0.0;
    if (UseIsolatedStoneBonus) bonus = static_cast<double>(IsolatedStoneWeight) * IsolatedBalance<S>();

    cells[move] = kEmpty;
    RollBackLog(0);
    return static_cast<float>(static_cast<double>(Multiplier) * best + static_cast<double>(t.Ertek) + bonus);
  } catch (...) {
    if (reply_on_board != 0) cells[reply_on_board] = kEmpty;
    cells[move] = kEmpty;
    RollBackLog(0);
    return 0.0f;
  }
}

float TPositionEvaluator::EvaluateMove(int cell) {
  if (!AllasTer || cell < 1 || cell > kCellCount || decl::Cells[cell] != kEmpty) return 0.0f;
  return decl::SideToMove == 1 ? EvaluateMoveFor<1>(cell) : EvaluateMoveFor<2>(cell);
}

}  // namespace tessel
