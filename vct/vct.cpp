// The searcher object: tables, defaults, the board analysis and publishing.
#include "vct/vct.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brain/hash.h"
#include "platform/message_box.h"
#include "players/player.h"

namespace tessel::vct {

namespace {

// Each listed line code adds a fixed amount to a cell's value, and any other code adds 0. For
// example, a cell with code 5 in one direction and 21 in another gets 30 + 70 = 100 from its
// single values.
constexpr int32_t SingleValueOfCode(int32_t code) {
  switch (code) {
    case 1: return 10;
    case 5: return 30;
    case 21: return 70;
    case 85: return 100;
    case 341: return 120;
    case 1365: return 100;
    case 5461: return 3000;
    case 21845: return 15000;
    default: return 0;
  }
}

// Rank of a code among 1, 5, 21, 85, 341, 1365 in the pair table; -1 for the
// codes whose pairs are worth nothing (0, 5461, 21845).
constexpr int PairRank(int32_t code) {
  switch (code) {
    case 1: return 0;
    case 5: return 1;
    case 21: return 2;
    case 85: return 3;
    case 341: return 4;
    case 1365: return 5;
    default: return -1;
  }
}

// The table is symmetric, so the order of two codes never changes a pair's value. Rows 3 and 4 are
// equal, so codes 85 and 341 score alike in every pair.
constexpr int32_t kPairByRank[6][6] = {
    {3, 4, 6, 8, 8, 10},          {4, 14, 18, 30, 30, 50},
    {6, 18, 35, 50, 50, 60},      {8, 30, 50, 600, 600, 1800},
    {8, 30, 50, 600, 600, 1800},  {10, 50, 60, 1800, 1800, 2600},
};

// A code outside the six ranked ones gives the pair 0. For example, PairValueOfCodes(21, 85) reads
// kPairByRank[2][3] and returns 50.
constexpr int32_t PairValueOfCodes(int32_t a, int32_t b) {
  const int ra = PairRank(a);
  const int rb = PairRank(b);
  return ra < 0 || rb < 0 ? 0 : kPairByRank[ra][rb];
}

// Entry 0 stays 0, and entry 1 is also 0 because index 1 holds code 0.
constexpr std::array<int32_t, 10> BuildSingleValues() {
  std::array<int32_t, 10> t{};
  for (int i = 1; i <= 9; ++i) t[i] = SingleValueOfCode(kCodeOfIndex[i]);
  return t;
}

// Row 0 and column 0 stay 0; row 1 and column 1 are 0 because code 0 has no pair rank.
constexpr std::array<std::array<int32_t, 10>, 10> BuildPairValues() {
  std::array<std::array<int32_t, 10>, 10> t{};
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 9; ++j) t[i][j] = PairValueOfCodes(kCodeOfIndex[i], kCodeOfIndex[j]);
  return t;
}

// Which table a build fills: the cell values or the combined codes.
enum class CellTableKind { kValue, kCombined };

// Walks all 9^4 ordered quadruples. Every ordering of the same four codes gives the same sum and
// the same value, because all four singles and all six pairs are counted and the pair table is
// symmetric, so rewriting an entry never changes it. Example: codes 21, 21, 0, 0 give 70 + 70 +
// pair(21, 21) = 35, which is 175 at sum 42.
constexpr std::array<int32_t, kCodeSumCount> BuildCellTable(CellTableKind kind) {
  std::array<int32_t, kCodeSumCount> t{};
  constexpr auto single = BuildSingleValues();
  constexpr auto pair = BuildPairValues();
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 9; ++j)
      for (int k = 1; k <= 9; ++k)
        for (int l = 1; l <= 9; ++l) {
          const int32_t a = kCodeOfIndex[i], b = kCodeOfIndex[j];
          const int32_t c = kCodeOfIndex[k], d = kCodeOfIndex[l];
          const int32_t sum = a + b + c + d;
          if (kind == CellTableKind::kCombined) {
            t[sum] = CombineDirectionCodes(a, b, c, d);
          } else {
            t[sum] = single[i] + single[j] + single[k] + single[l] + pair[i][j] + pair[k][l] +
                     pair[i][k] + pair[j][l] + pair[i][l] + pair[j][k];
          }
        }
  return t;
}

// The version of the line records the neighbours were derived from; both
// start as 0 with no lines at all.
uint32_t g_neighbours_version = 0;

}  // namespace

// These definitions give the extern const tables declared in vct.h their contents, computed at
// compile time.
constexpr std::array<int32_t, 10> VctSingleValues = BuildSingleValues();
constexpr std::array<std::array<int32_t, 10>, 10> VctPairValues = BuildPairValues();
constexpr std::array<int32_t, kCodeSumCount> CellValueTable =
    BuildCellTable(CellTableKind::kValue);
constexpr std::array<int32_t, kCodeSumCount> CombinedCodeTable =
    BuildCellTable(CellTableKind::kCombined);
// Filled only by FitLineNeighbours; an entry left with count 0 lists no neighbours.
std::array<std::array<TLineNeighbours, 5>, kCellCount + 1> LineNeighbours;

// Record entries 3..11 cover offsets -4..+4 along the line, and entry 7 is the cell itself. Only
// non-zero entries are kept. While the records' version still equals the stored one, the stored
// neighbours are kept and nothing is rebuilt.
void FitLineNeighbours() {
  if (g_neighbours_version == decl::LineRecordsVersion) return;
  for (int m = 1; m <= kCellCount; ++m)
    for (int d = 1; d <= 4; ++d) {
      TLineNeighbours n{};
      const int16_t* line = decl::LineRecords[m][d].c;
      for (int k = 3; k <= 11; ++k)
        if (k != 7 && line[k] != 0) n.cell[n.count++] = line[k];
      // A record lists one unbroken run of cells, so m lies in a five-window
      // of this line exactly when four more lie within four steps.
      if (n.count < 4) n = TLineNeighbours{};
      LineNeighbours[m][d] = n;
    }
  g_neighbours_version = decl::LineRecordsVersion;
}

// A sum of four codes names its codes (they are base-4 repunits), so the
// table and the thresholds give every cell its combined code.
constexpr bool CombinedCodesAgree() {
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 9; ++j)
      for (int k = 1; k <= 9; ++k)
        for (int l = 1; l <= 9; ++l) {
          const int32_t a = kCodeOfIndex[i], b = kCodeOfIndex[j], c = kCodeOfIndex[k], d = kCodeOfIndex[l];
          const int32_t combined = CombineDirectionCodes(a, b, c, d);
          if (CombinedCodeTable[a + b + c + d] != combined || CombinedCodeOfSum(a + b + c + d) != combined)
            return false;
        }
  return true;
}
static_assert(CombinedCodesAgree());

// ---------------------------------------------------------------------------

namespace {

// The ring lists of every cell: the same for every searcher, so built once.
struct TRingTables {
  TVctSearcher::TRing two[kCellCount + 1] = {};
  TVctSearcher::TRing three[kCellCount + 1] = {};
  // Rings are Chebyshev distance 1, 2, 3, holding at most 8, 16 and 24 cells. The wider list can
  // reach 48, which fills cells[48] exactly. Off-board cells are skipped, so edge cells list
  // fewer.
  TRingTables() {
    for (int m = 1; m <= kCellCount; ++m) {
      const int x = CellX(m), y = CellY(m);
      // Ring 1, then ring 2 (then ring 3 for the wider list).
      for (int ring = 1; ring <= 3; ++ring)
        for (int dx = -ring; dx <= ring; ++dx)
          for (int dy = -ring; dy <= ring; ++dy) {
            if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
            if (!OnBoard(x + dx, y + dy)) continue;
            const auto cell = static_cast<int16_t>(CellIndex(x + dx, y + dy));
            if (ring <= 2) two[m].cells[two[m].count++] = cell;
            three[m].cells[three[m].count++] = cell;
          }
    }
  }
};

}  // namespace

TVctSearcher::TVctSearcher(EngineObject& owner) : TAbility(owner) {
  FitLineNeighbours();
  // A function-local static is built on the first construction and then copied into each searcher.
  static const TRingTables rings;
  std::copy(std::begin(rings.two), std::end(rings.two), std::begin(SearchRingCells2));
  std::copy(std::begin(rings.three), std::end(rings.three), std::begin(SearchRingCells3));
  std::memset(static_cast<void*>(Book), 0, sizeof Book);
  // Every list a proof-search node walks, for the deepest path allowed; the
  // search itself then allocates nothing.
  Frames.reset(new TVctFrame[kVctFrameCount]);
  // Hashing is switched on and the tables are emptied. The attacker is the side to move when the
  // searcher is made.
  hash::UseHash = 1;
  AttackerColour = decl::SideToMove;
  hash::ResetHashTables();
}

TVctSearcher::~TVctSearcher() = default;

// After the labelled counters, adds one row per depth from 1 to CurrentDepth, capped at kMaxDepth;
// "%3d %9d" fits the 32-byte buffer.
void TVctSearcher::Describe(platform::TextLines& form) const {
  TAbility::Describe(form);
  auto line = [&form](const char* label, int64_t value) {
    form.lines.push_back(std::string(label) + std::to_string(value));
  };
  line("Max.m\xE9lys\xE9g : ", Max.melyseg);
  line("Max.nodessz\xE1m : ", Max.nodesszam);
  line("H\xE1rmasSz\xE1m : ", HarmasSzam);
  line("LinkSz\xE1m : ", LinkSzam);
  line("Aktu\xE1lis m\xE9lys\xE9g : ", CurrentDepth);
  line("NodesSz\xE1m : ", TotalNodes);
  for (int i = 1; i <= CurrentDepth && i <= kMaxDepth; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%3d %9d", i, DepthNodes[i]);
    form.lines.emplace_back(text);
  }
}

// Only the first overflow of a run shows a message; the flag stays set until AnalyseBoard clears
// it.
void TVctSearcher::ReportOverflow(const char* text) {
  if (BookkeepingOverflow) return;
  BookkeepingOverflow = true;
  platform::ShowMessageBox(text);
}

// Every cell is classified for both colours after the line index is synced. A stone already part
// of a five sets FiveOnBoard; empty cells count five points and remember the last five point and
// the last open four.
int32_t TVctSearcher::AnalyseBoard() {
  FiveOnBoard[1] = FiveOnBoard[2] = 0;
  BookkeepingOverflow = false;
  for (int x = kBlack; x <= kWhite; ++x) {
    // Nothing reads a list past its count.
    TThreatBook& b = Book[x];
    b.FoursList.count = 0;
    b.ThreeThreatList.count = 0;
    b.BoardThreeList.count = 0;
  }

  int fivePoints[3] = {};
  int lastFivePoint[3] = {};
  int lastOpenFour[3] = {};
  Lines.Sync();
  for (int m = 1; m <= kCellCount; ++m) {
    const int32_t b = ClassifyIndexed<kBlack>(m);
    const int32_t w = ClassifyIndexed<kWhite>(m);
    switch (decl::Cells[m]) {
      case kEmpty:
        if (b == kCodeFive) ++fivePoints[kBlack], lastFivePoint[kBlack] = m;
        if (w == kCodeFive) ++fivePoints[kWhite], lastFivePoint[kWhite] = m;
        if (b == kCodeOpenFour) lastOpenFour[kBlack] = m;
        if (w == kCodeOpenFour) lastOpenFour[kWhite] = m;
        break;
      case kBlack:
        if (b == kCodeFive) FiveOnBoard[kBlack] = 1;
        break;
      case kWhite:
        if (w == kCodeFive) FiveOnBoard[kWhite] = 1;
        break;
      default:
        break;
    }
  }

  SearchNeeded = 0;
  int32_t forced = 0;
  int32_t result = 0;
  const int s = AttackerColour;
  // A five for exactly one colour decides the game. Fives for both, or an AttackerColour other
  // than 1 or 2, give 0 with no search.
  if (FiveOnBoard[kBlack] != FiveOnBoard[kWhite]) {
    result = FiveOnBoard[kBlack] ? kBlack : kWhite;
  } else if (!FiveOnBoard[kBlack] && (s == kBlack || s == kWhite)) {
    const int o = OpponentOf(s);
    if (fivePoints[s] > 0) {
      result = s;
      WinningMove = lastFivePoint[s];
    } else if (fivePoints[o] >= 2) {
      result = o;
    } else if (fivePoints[o] == 1) {
      // The side to move must block p. If p also makes its own open four it wins there; otherwise
      // the search runs with p as the forced first move. Example: code 1365 at p gives
      // SearchNeeded 1 and RootForcedCell p.
      const int p = lastFivePoint[o];
      if (CombinedCode(s, p) == kCodeOpenFour) {
        result = s;
        WinningMove = p;
      } else {
        SearchNeeded = 1;
        forced = p;
      }
    } else if (lastOpenFour[s] != 0) {
      result = s;
      WinningMove = lastOpenFour[s];
    } else {
      SearchNeeded = 1;
    }
  }
  RootForcedCell = forced;
  return result;
}

// Every iteration starts from the root's forced cell, so each deeper iteration repeats the same
// forced opening.
void TVctSearcher::ResetIteration() {
  IterationNodes = 0;
  VcfNodes = 0;
  AttackerForcedCell = RootForcedCell;
  VcfForcedCell = RootForcedCell;
}

// The depth grows by one per step. An iteration that visits no more nodes than the one before
// clears CutFlag and stops the loop. Example: 120 nodes at depth 4 after 120 at depth 3 stops it
// there. On an overflow the result is false even when a line was found, and WinningMove is left
// unchanged.
bool TVctSearcher::VcfDeepening(int side, int32_t& total) {
  constexpr int kMaxSteps = 15;
  constexpr int32_t kNodeStop = 2000;
  LastIterationNodes = -1;
  CutFlag = 1;
  bool found = false;
  for (int i = 1;; ++i) {
    ResetIteration();
    const int32_t r = side == kBlack ? VcfSearch<kBlack>(1, i, hash::HashPlyOffset, 1, 0)
                                     : VcfSearch<kWhite>(1, i, hash::HashPlyOffset, 1, 0);
    if (LastIterationNodes >= VcfNodes) CutFlag = 0;
    LastIterationNodes = VcfNodes;
    total += VcfNodes;
    found = r == side;
    if (found || i == kMaxSteps || VcfNodes >= kNodeStop || CutFlag == 0 || timeguard::Expired()) break;
  }
  if (BookkeepingOverflow) return false;
  if (found) WinningMove = VcfLine.Moves[1];
  return found;
}

// Replaces the owner's candidate list with WinCell alone and writes the same value into its value
// table.
void TVctSearcher::PublishWin() {
  // Lists that lost entries may have produced a false win: say nothing.
  if (WinCell <= 0 || WinCell > kCellCount || BookkeepingOverflow) return;
  const XY xy = CellToXY(WinCell);
  TPlayer& player = OwnerPlayer();
  player.CandidateCount = 1;
  player.Candidates[1] = xy;
  player.CandidateValues[1] = 150.0f;
  player.ValueTable(xy.x, xy.y) = 150.0f;
}

// ---------------------------------------------------------------------------

int CellIndexOrZero(int x, int y) { return OnBoard(x, y) ? CellIndex(x, y) : 0; }

// Cells are 1-based, and x advances once every kBoardSize cells. Example: cell kBoardSize + 1
// gives x = 2, y = 1.
XY CellToXY(int cell) { return XY{(cell - 1) / kBoardSize + 1, (cell - 1) % kBoardSize + 1}; }

// A negative count gives an empty string, and counts above 255 are capped.
std::string SpacesString(int n) { return std::string(std::clamp(n, 0, 255), ' '); }

// A number wider than `width` gets no padding. Example: 12345 at width 3 stays "12345".
std::string RightAlignedNumber(int64_t value, int width) {
  std::string text = std::to_string(value);
  return SpacesString(width - static_cast<int>(text.size())) + text;
}

// Column letter 'A' stands for x = 1. Single-digit rows get a trailing space, so every name is at
// least three characters. Example: x = 3, y = 7 gives "C7 ".
std::string CellName(int cell) {
  const XY xy = CellToXY(cell);
  std::string text(1, static_cast<char>(64 + xy.x));
  text += std::to_string(xy.y);
  if (xy.y < 10) text += ' ';
  return text;
}

}  // namespace tessel::vct
