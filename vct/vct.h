// The threat-space searcher: per-colour threat bookkeeping that follows every
// stone a threat search places, the continuous-four (VCF) search, the proof
// search for wins by continuous threats (VCT) with its quiet attacking moves
// and defender zones, the transposition probe and store, the board analysis
// that settles decided positions before a search, and Evaluate with its level
// schedule, which hands a proven win to the owning player.
//
// Colour twins are member templates over the colour (1 black, 2 white); the
// named ...Black / ...White forms exist only where a caller wants a name.
#pragma once

#include <array>
#include <cmath>
#include <utility>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "brain/declarations.h"
#include "brain/line_index.h"
#include "brain/time_guard.h"
#include "brain/types.h"
#include "players/ability.h"
#include "vct/line_threat.h"

namespace tessel::vct {

// ---------------------------------------------------------------------------
// Line threat codes: (4^k - 1) / 3, so the sum of a cell's four direction codes
// tells which codes occur how often.
using linethreat::kCodeDeadThree;
using linethreat::kCodeDeadTwo;
using linethreat::kCodeFive;
using linethreat::kCodeFour;
using linethreat::kCodeNothing;
using linethreat::kCodeOpenFour;
using linethreat::kCodeSplitThree;
using linethreat::kCodeThree;
using linethreat::kCodeTwo;

constexpr int kCodeSumCount = 87381;  // sums of four codes: 0..87,380

// Code index 1..9 as the value tables store them (not in code order).
constexpr int32_t kCodeOfIndex[10] = {0,    0,     341, 1365, 5461,
                                      21845, 1,    5,   21,   85};

// Value a single line code adds to a cell, and a pair of codes of one cell,
// both indexed by code index 1..9.
extern const std::array<int32_t, 10> VctSingleValues;
extern const std::array<std::array<int32_t, 10>, 10> VctPairValues;

// Indexed by the sum of a cell's four direction codes (of one colour); only
// the 495 sums of four codes have entries, all others are 0. Immutable.
extern const std::array<int32_t, kCodeSumCount> CellValueTable;
extern const std::array<int32_t, kCodeSumCount> CombinedCodeTable;

// The combined code from the sum of four codes: they are base-4 repunits,
// so four of one code stay below the next (4 * 341 < 1365), and the sum alone
// tells the strongest code and whether two fours meet. What the table above
// holds, without its 350 KB.
constexpr int32_t CombinedCodeOfSum(int32_t sum) {
  return sum >= kCodeFive           ? kCodeFive
         : sum >= 2 * kCodeFour     ? kCodeOpenFour
         : sum >= kCodeFour         ? kCodeFour
         : sum >= kCodeThree        ? kCodeThree
                                    : kCodeNothing;
}

// Five-or-better for X decides the game; four cells are 1365 and 5461.
constexpr bool IsFourCode(int32_t combined) {
  return combined == kCodeFour || combined == kCodeOpenFour;
}

// The combined code of a cell: 21845 five, 5461 open or double four, 1365 one
// four, 341 at least one three, 0 otherwise.
constexpr int32_t CombineDirectionCodes(int32_t a, int32_t b, int32_t c, int32_t d) {
  const int32_t codes[4] = {a, b, c, d};
  int fours = 0;
  int threes = 0;
  for (int32_t code : codes) {
    if (code == kCodeFive) return kCodeFive;
    if (code == kCodeFour) ++fours;
    else if (code == kCodeOpenFour) fours = 2;
    else if (code == kCodeThree) ++threes;
  }
  if (fours >= 2) return kCodeOpenFour;
  if (fours == 1) return kCodeFour;
  return threes >= 1 ? kCodeThree : kCodeNothing;
}

// ---------------------------------------------------------------------------
// Line neighbours: the cells at offsets -4..-1, +1..+4 along a direction that
// the cell's line record lists, only where that line holds five cells (a
// shorter one holds no five), so they end at the announced edge and at
// blocked cells as the records do. A searcher fits them to the records when
// it is made.
struct TLineNeighbours {
  int16_t cell[8];
  int32_t count;
};
extern std::array<std::array<TLineNeighbours, 5>, kCellCount + 1> LineNeighbours;
// Derives LineNeighbours again unless they follow decl's current line records.
void FitLineNeighbours();

// ---------------------------------------------------------------------------
// Bookkeeping lists. Capacities are the worst cases: an empty cell is a four
// cell at most once, and makes a three at most once per direction. Board
// threes may repeat a pair (one append path tests no duplicate), so that list
// is larger still and guarded like the others: an append to a full list is
// dropped and the run publishes nothing.
constexpr int kFoursCapacity = kCellCount;
constexpr int kThreeThreatCapacity = 4 * kCellCount;
constexpr int kBoardThreeCapacity = 2048;

template <int Capacity>
struct TCellList {
  int32_t count;
  int16_t cells[Capacity + 1];  // 1-based
  static constexpr int kCapacity = Capacity;
};

template <int Capacity>
struct TPairList {
  int32_t count;
  int16_t cells[Capacity + 1];  // 1-based: an empty cell, or a three's key
  int16_t dirs[Capacity + 1];
  static constexpr int kCapacity = Capacity;
};

// One colour's view of one cell, kept together so that a cell's codes share a
// cache line. While a stone stands on the cell its values are those from when
// it was last empty.
struct TCellThreat {
  int32_t code[4];     // direction codes, directions 1..4 at [0..3]
  int32_t defence[4];  // where the other colour answers a four, valid while code is 1365
  int32_t combined;    // CombineDirectionCodes of the four codes
  int32_t codeSum;     // sum of the four codes: index of the cell tables
};

struct TThreatBook {
  TCellThreat cell[kCellCount + 1];
  TCellList<kFoursCapacity> FoursList;
  TPairList<kThreeThreatCapacity> ThreeThreatList;
  TPairList<kBoardThreeCapacity> BoardThreeList;
};

// The last continuous-four line stored by a won VCF.
struct TVcfLine {
  int32_t Moves[kCellCount + 1];
  int32_t Replies[kCellCount + 1];
  int32_t Length;
};

// What a stone's repair returns for the two colours, in the order repaired.
struct TThreatRepair {
  int32_t first = 0;
  int32_t second = 0;
};

// The values of a proof-search node that the transposition table reads and
// writes; Slot is set by the probe and read by the store.
struct THashNode {
  int32_t Ply;
  int32_t DepthLimit;
  int32_t PlyOffset;
  int32_t LinkSzam;
  int32_t QuietMoveBudget;
  int32_t EllenFourLinkSzam;
  int32_t Slot;
};

// Probe answers besides the stored results 0, A and 3.
constexpr int32_t kProbeStoreHere = 4;
constexpr int32_t kProbeNoSlot = 5;

constexpr int kMaxDepth = 400;  // move stacks and per-depth counts hold 400

// The values a proof-search node hands on to its children, in the order the
// search takes them.
struct TVctParams {
  int32_t Ply;         // move pair of the node, 1 at the root
  int32_t DepthLimit;  // the last ply: an attacker node there places nothing
  int32_t PlyOffset;   // added to Ply when the table picks its region
  int32_t HarmasSzam;  // three moves the attacker may still make
  int32_t NodeSide;    // the attacker's colour makes an attacker node
  int32_t LinkSzam;    // fours and threes the attacker may still play off its lines
  int32_t QuietMoveBudget;
  int32_t LastAttackerMove;   // 0 at the root
  int32_t EllenFourLinkSzam;  // counter-four chains the defender may still start
  bool CounterFourChain;      // the defender's last reply was a chained counter-four
  bool VcfThreat;             // a quiet move left a continuous-four win not yet answered
};

// The lists one proof-search node walks, kept apart from its children's.
// A node uses `list` for one long list at a time (the attacker's fours, then
// its threes; the defender's counter-fours, then its zone).
struct TVctFrame {
  int16_t lineFours[4 * 8 + 1];
  int16_t lineThrees[4 * 8 + 1];
  int16_t quiet[16 + 1];
  int16_t list[kThreeThreatCapacity + 1];
};
// An attacker node of ply p uses frame 2p - 2, its defender node 2p - 1.
constexpr int kVctFrameCount = 2 * kMaxDepth;

// The level schedule: per level 1..12 the node limit and how many rows it
// tries; per row 1..52 the depth limit and the budgets of its proof search.
struct TVctScheduleRow {
  int8_t depth;
  int8_t quiet;
  int8_t link;
  int8_t three;
};
constexpr int kVctLevels = 12;
constexpr int kVctScheduleRows = 52;
extern const std::array<int32_t, kVctLevels + 1> VctLevelNodeLimit;
extern const std::array<int32_t, kVctLevels + 1> VctLevelRows;
extern const std::array<TVctScheduleRow, kVctScheduleRows + 1> VctSchedule;

// The order in which the defender tries the defence cells d1, d2, d3 of the
// attacker's three, given which of them also make a three of its own (w1..w3):
// those first. A cell 0 stays where it falls and is skipped by the caller.
constexpr std::array<int, 3> ThreeDefenceOrder(int d1, int d2, int d3, bool w1, bool w2, bool w3) {
  if (!w2) {
    if (w1) {
      std::swap(d1, d2);
      std::swap(w1, w2);
    }
    if (w3) {
      if (w2) std::swap(d3, d1);
      else std::swap(d3, d2);
    }
  } else if (!w1 && w3) {
    std::swap(d3, d1);
  }
  return {d2, d1, d3};
}

// Rating of a quiet attacking move of threat potential p > 2000 on a cell of
// the attacker's cell value v: half-to-even rounding in double precision.
inline int32_t QuietMoveRating(int32_t p, int32_t v) {
  return static_cast<int32_t>(std::nearbyint(std::log2(static_cast<double>(p - 2000)) * 1000.0)) +
         2000 + 50 * v;
}

// ---------------------------------------------------------------------------
class TVctSearcher : public TAbility {
 public:
  // Also empties the transposition tables and rebuilds the cell keys.
  explicit TVctSearcher(EngineObject& owner);
  ~TVctSearcher() override;

  // Proves a win by continuous threats for the side to move, by plain
  // deepening (VctLevel 0) or the level schedule (1..12), and publishes it
  // into the owner as its only candidate, value 150.0. Reads the parameters
  // below; leaves TotalNodes, CurrentDepth, DepthNodes and CutFlag.
  void Evaluate() override;
  std::string_view GetName() const override { return "VCT"; }
  void Describe(platform::TextLines& form) const override;

  // --- Parameters and results (defaults as the constructor leaves them) ---
  int32_t RankBudget[11] = {0, 100, 2, 2, 2, 2, 0, 0, 1, 0, 1};  // 1..10
  int32_t VcfRankBudget[11] = {0, 100, 2, 1, 0, 0, 0, 0, 0, 0, 0};
  int32_t QuietCandidateLimit = 8;
  int32_t QuietPlyLimit = 8;
  int32_t ForcedQuietPlyLimit = 8;
  int32_t BlockQuietPlyLimit = 6;
  int32_t WinCell = 0;
  int32_t AttackerColour = 0;
  TVcfLine VcfLine = {};
  int32_t WinningMove = 0;
  int32_t AttackerMoves[kMaxDepth + 1] = {};
  int32_t DefenderMoves[kMaxDepth + 1] = {};
  uint8_t FiveOnBoard[3] = {};
  uint8_t CutFlag = 1;
  int32_t DefenderForcedCell = 0;
  int32_t StartDepth = 0;
  int32_t CurrentDepth = 0;
  int32_t TotalNodes = 0;
  int32_t IterationNodes = 0;
  int32_t VcfNodes = 0;
  int32_t DepthNodes[kMaxDepth + 1] = {};
  int32_t LastIterationNodes = -1;
  uint8_t SearchNeeded = 0;
  struct {
    int32_t melyseg = 20;       // last depth of the plain deepening
    int32_t nodesszam = 100000;  // node limit of one iteration
  } Max;
  int32_t VctLevel = 0;
  int32_t VcfForcedCell = 0;
  int32_t AttackerForcedCell = 0;
  int32_t RootForcedCell = 0;
  uint8_t VcfFollowMove = 0;
  uint8_t ForcedQuietMoveIsLast = 0;
  uint8_t BlockMoveIsLast = 1;
  int32_t EllenFourLinkSzam = 3;
  int32_t HarmasSzam = 7;
  int32_t LinkSzam = 1;
  int32_t QuietMoveBudget = 1;
  uint8_t CheckVct = 0;
  int32_t VcfConfirmLinks = 0;
  int32_t VcfConfirmDepth = 4;

  // Cells within two and within three steps of each cell (nothing reads them).
  struct TRing {
    int16_t cells[48];
    int32_t count;
  };
  TRing SearchRingCells2[kCellCount + 1] = {};
  TRing SearchRingCells3[kCellCount + 1] = {};

  // Quiet attacking moves [attacker colour] and defender zones [defender colour].
  int16_t ThreatPotentialCells[3][kCellCount + 1] = {};
  int32_t ThreatPotentialValues[3][kCellCount + 1] = {};
  int32_t ThreatPotentialCount[3] = {};
  int16_t DefenderZoneCells[3][kCellCount + 1] = {};
  int32_t DefenderZoneValues[3][kCellCount + 1] = {};
  int32_t DefenderZoneCount[3] = {};

  // Threat bookkeeping per colour [1..2].
  TThreatBook Book[3];

  // Set when a bookkeeping list could not take an entry during this run (the
  // board analysis clears it); a run that saw it publishes nothing.
  bool BookkeepingOverflow = false;

  // --- Threat bookkeeping ---
  int32_t DirectionCode(int x, int d, int c) const { return Book[x].cell[c].code[d - 1]; }
  int32_t DefenceCell(int x, int d, int c) const { return Book[x].cell[c].defence[d - 1]; }
  int32_t CombinedCode(int x, int c) const { return Book[x].cell[c].combined; }
  // The first direction 1..4 in which x's code at c is `code`; 0 when none.
  int FirstDirectionWith(int x, int c, int32_t code) const {
    for (int d = 1; d <= 4; ++d)
      if (DirectionCode(x, d, c) == code) return d;
    return 0;
  }
  // The cell that answers the four colour x makes on c: the defence cell of
  // the first direction whose code is a simple four; 0 when there is none.
  int32_t FourDefence(int x, int c) const {
    const int d = FirstDirectionWith(x, c, kCodeFour);
    return d != 0 ? DefenceCell(x, d, c) : 0;
  }
  // Cell value of colour x at c: orders every candidate list.
  int32_t CellValue(int x, int c) const { return CellValueTable[Book[x].cell[c].codeSum]; }

  // Full classification of cell c for colour X; returns its combined code.
  template <int X>
  int32_t ClassifyCell(int c) {
    Lines.Sync();
    return ClassifyIndexed<X>(c);
  }
  // Repair after the stone on c was placed (mode 0) or a stone of colour
  // `mode` was removed; the board already shows the new state. Returns the
  // threat an own placed stone made (5461, 1365, 341), else 0. Between two
  // board analyses every change of the board goes through this repair.
  template <int X>
  int32_t UpdateThreats(int c, int mode);
  int32_t UpdateThreatsBlack(int c, int mode) { return UpdateThreats<kBlack>(c, mode); }
  int32_t UpdateThreatsWhite(int c, int mode) { return UpdateThreats<kWhite>(c, mode); }
  // UpdateThreats<A> and then that of A's opponent, in one walk over the
  // line neighbours; first and second are their results.
  template <int A>
  TThreatRepair UpdateBothThreats(int c, int mode);
  // A cell from which X wins by force against Y (open or double four, or a
  // four-three whose forced block gives Y no four), first in list order; 0.
  template <int X>
  int32_t FindFourThree() const;

  // --- Board analysis ---
  // Rebuilds the bookkeeping from the board; 1 or 2 when that colour has won
  // or wins at once, else 0. Sets FiveOnBoard, WinningMove, SearchNeeded and
  // RootForcedCell; reads AttackerColour as the side to move.
  int32_t AnalyseBoard();
  // Before every proof-search or VCF run of an iteration.
  void ResetIteration();
  // The level schedule's continuous-four deepening for `side`: depths 1..15,
  // stopping on a win, 2,000 nodes or a step that adds no nodes. Adds the
  // nodes to total; on a win sets WinningMove to the line's first move.
  bool VcfDeepening(int side, int32_t& total);
  // Writes WinCell into the owner as its only candidate, value 150.0.
  void PublishWin();
  // The level schedule for `side`: board analysis, continuous-four deepening,
  // then the first rows of the schedule. nodeLimit 0 takes the level's own.
  // Sets WinCell on a win; restores the node limit and the three budgets.
  bool LevelSearch(int side, int level, int32_t nodeLimit);

  // --- Proof search ---
  // 0 undecided, A proven win (WinningMove holds the first move when the win
  // is at ply 1), 3 refuted. The caller resets the iteration first.
  // The root call of an iteration with the searcher's own budgets.
  int32_t RootVctSearch(int side, int depthLimit);
  // The iteration has used its nodes, or the turn its time: nodes return
  // undecided and no further iteration starts.
  bool OutOfBudget() const { return IterationNodes >= Max.nodesszam || timeguard::Expired(); }
  void RecordRootWin(int ply) {
    if (ply == 1) WinningMove = AttackerMoves[1];
  }

  // --- Quiet attacking moves and defender zones ---
  // Opens a generation of imagined stones: A's four cells and the cells that
  // their other lines flag.
  template <int A>
  void MarkFourZones();
  // Fills A's ThreatPotentialCells with the quiet cells worth trying, best first.
  template <int A>
  void ThreatPotentialCandidates();
  // The same with any potential(cell) -> int32_t in place of the threat
  // potential (after the zone marking, which it leaves to the caller).
  template <int A, class Potential>
  void RateQuietMoves(Potential&& potential);
  // Builds the zone of A's opponent from VcfLine, best first.
  template <int A>
  void MarkVcfZone();
  void MarkFourZonesBlack() { MarkFourZones<kBlack>(); }
  void MarkFourZonesWhite() { MarkFourZones<kWhite>(); }
  void ThreatPotentialCandidatesBlack() { ThreatPotentialCandidates<kBlack>(); }
  void ThreatPotentialCandidatesWhite() { ThreatPotentialCandidates<kWhite>(); }
  void MarkVcfZoneBlack() { MarkVcfZone<kBlack>(); }
  void MarkVcfZoneWhite() { MarkVcfZone<kWhite>(); }

  // --- Continuous-four search ---
  // Returns A when A wins by continuous fours (VcfLine holds the line), else 0.
  template <int A>
  int32_t VcfSearch(int ply, int depthLimit, int plyOffset, int linkAllowance,
                    int lastAttackerMove);
  int32_t VcfSearchBlack(int ply, int depthLimit, int plyOffset, int link, int last) {
    return VcfSearch<kBlack>(ply, depthLimit, plyOffset, link, last);
  }
  int32_t VcfSearchWhite(int ply, int depthLimit, int plyOffset, int link, int last) {
    return VcfSearch<kWhite>(ply, depthLimit, plyOffset, link, last);
  }

  // --- Transposition table of attacker A ---
  // 0, A or 3: a usable stored result; 4: none, node.Slot names the slot for
  // the store; 5: none and nowhere to store.
  template <int A>
  int32_t HashProbe(THashNode& node);
  // Only after a probe answered 4.
  template <int A>
  void HashStore(const THashNode& node, int32_t result);

  // --- Failure dump ---
  // Appends an entry to "vct_error.txt" in the dump folder, if one is named.
  void DumpVctError(std::string_view message) const;

  // "Baj Van: " problems: one report per run and list, then the run is void.
  void ReportOverflow(const char* text);

 private:
  // ClassifyCell on the line index as it stands.
  template <int X>
  int32_t ClassifyIndexed(int c);
  // The threat of colour X on the line through c in direction d.
  template <int X>
  linethreat::LineThreat LineThreatAt(int c, int d) const {
    return linethreat::ClassifyIndex<X>(Lines.Of<X>(c, d), decl::LineRecords[c][d]);
  }
  template <int X, bool Both>
  TThreatRepair Repair(int c, int mode);
  // The repair's steps: the changed cell itself (done: nothing more of X's
  // bookkeeping is read before the stone goes), the threes on the board, one
  // line neighbour.
  template <int X>
  int32_t RepairCell(int c, int mode, bool& done);
  template <int X>
  void RepairBoardThrees();
  template <int X>
  void RepairNeighbour(int q, int d, int32_t state);
  // A list that could not take an entry: reported at once, or held back for
  // the colour whose repair runs inside the other's.
  template <int X>
  void NoteOverflow(const char* text);
  template <int X>
  void DropThreeThreats(int c);
  template <int X>
  void ReAddThreeThreats(int c, int mode);
  template <int A>
  int32_t VcfTry(int q, int ply, int depthLimit, int plyOffset, int childLink,
                 int childLast, int slot);
  template <int A>
  int32_t VcfWalk(const int16_t* list, int n, int ply, int depthLimit, int plyOffset,
                  int childLink, const int16_t* skip, int skipCount);

  template <int A>
  int32_t VctNode(const TVctParams& node);
  template <int A>
  int32_t AttackerNode(const TVctParams& node, TVctFrame& frame);
  template <int A>
  int32_t DefenderNode(const TVctParams& node, TVctFrame& frame);
  // One move of either side, placed, searched (or answered by the table) and
  // taken back. `forced` is the other side's forced cell after the move.
  template <int A>
  int32_t VctTry(const TVctParams& node, int c, int forced, const TVctParams& child,
                 bool confirm);
  template <int A>
  bool ContinuousFourStands(int ply);
  // The rating's shortcut. A line through m scores or flags anything only
  // with two or more of A's stones or imagined stones within four cells of m
  // (fewer make no three through m), so a cell with at most one on every
  // line has threat potential 0. The imagined ones are counted per line once
  // the zone marking is done.
  void CountImaginedReach();
  template <int A>
  bool OutOfThreatReach(int m) const;

  // Per-level lists of the proof search; allocated with the searcher.
  std::unique_ptr<TVctFrame[]> Frames;
  // The lines of the board the bookkeeping follows: the board analysis
  // brings it to the board, every repair follows its cell.
  lineindex::TLineIndex Lines;
  // While both colours are repaired in one walk: the second colour, and the
  // first report its lists gave, sent once the walk is done.
  int32_t DeferredColour = 0;
  const char* DeferredOverflow = nullptr;
  // Keys of the ordering under way (never held across a child search).
  int32_t OrderKeys[kThreeThreatCapacity + 1] = {};
  // Per cell and direction - 1: the imagined stones of the zone generation
  // within four cells of it on that line, as they count there.
  uint8_t ImaginedReach[kCellCount + 1][4] = {};
};

// ---------------------------------------------------------------------------
// Candidate ordering: decreasing key, equal keys keep their order; cells move
// with their keys. Lists are 1-based; keys are computed once by the caller.
inline void OrderByKeys(int16_t* cells, int32_t* keys, int n) {
  for (int i = 2; i <= n; ++i) {
    const int32_t key = keys[i];
    if (key <= keys[i - 1]) continue;
    const int16_t cell = cells[i];
    int j = i;
    while (j > 1 && keys[j - 1] < key) {
      keys[j] = keys[j - 1];
      cells[j] = cells[j - 1];
      --j;
    }
    keys[j] = key;
    cells[j] = cell;
  }
}

// By A's cell value: every list of the attacker.
template <int A>
void OrderByCellValue(const TVctSearcher& s, int16_t* cells, int32_t* keys, int n) {
  for (int i = 1; i <= n; ++i) keys[i] = s.CellValue(A, cells[i]);
  OrderByKeys(cells, keys, n);
}

// By D's plus A's cell value: the defender's counter-fours in an attack by A.
template <int A>
void OrderByCounterFourValue(const TVctSearcher& s, int16_t* cells, int32_t* keys, int n) {
  for (int i = 1; i <= n; ++i) keys[i] = s.CellValue(3 - A, cells[i]) + s.CellValue(A, cells[i]);
  OrderByKeys(cells, keys, n);
}

// 1-based position of the first entry equal to cell; 0 when absent.
inline int ListIndex(int cell, const int16_t* cells, int n) {
  for (int i = 1; i <= n; ++i)
    if (cells[i] == cell) return i;
  return 0;
}

// ---------------------------------------------------------------------------
// Text helpers of the dump.
int CellIndexOrZero(int x, int y);
XY CellToXY(int cell);
std::string SpacesString(int n);
std::string RightAlignedNumber(int64_t value, int width);
std::string CellName(int cell);

// What the threat potential of a quiet move reads of the searcher: colour X's
// direction codes and the cell value table.
template <int X>
struct TThreatView {
  const TVctSearcher& s;
  int32_t DirectionCode(int d, int m) const { return s.DirectionCode(X, d, m); }
  int32_t CellValueBySum(int32_t sum) const { return CellValueTable[sum]; }
};

// Name of the dump file, inside decl::DumpFolder.
inline constexpr const char* kVctErrorFile = "vct_error.txt";

template <int A, class Potential>
void TVctSearcher::RateQuietMoves(Potential&& potential) {
  int16_t* const cells = ThreatPotentialCells[A];
  int32_t* const values = ThreatPotentialValues[A];
  int n = 0;
  for (int m = 1; m <= kCellCount; ++m) {
    if (decl::Cells[m] != kEmpty || CombinedCode(A, m) != kCodeNothing) continue;
    const int32_t p = potential(m);
    if (p <= 2000) continue;
    ++n;
    cells[n] = static_cast<int16_t>(m);
    values[n] = QuietMoveRating(p, CellValue(A, m));
  }
  ThreatPotentialCount[A] = n;
  OrderByKeys(cells, values, n);
}

}  // namespace tessel::vct
