// Threat potential of a cell on hand-made positions, for both colours. The
// searcher's tables come from a plain reading of the line threat code rules
// and the cell value rules, built here for the position on the board.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "lines/threat_potential.h"

namespace tessel::lines {
namespace {

using decl::Cells;
using decl::LineRecords;

int Cell(const std::string& name) { return CellIndex(name[0] - 64, std::stoi(name.substr(1))); }
std::string Name(int m) { return std::string(1, char(64 + CellX(m))) + std::to_string(CellY(m)); }

// ---- Line threat codes, straight from their rules (no blocked cells). ----
enum : int { kE = 0, kX = 1, kO = 2 };
using Nine = std::array<int, 9>;  // offsets -4..+4, the centre own

bool WindowFull(const Nine& at, int a) {
  for (int k = a; k <= a + 4; ++k)
    if (at[size_t(k + 4)] != kX) return false;
  return true;
}

int FivePoints(const Nine& at) {
  int n = 0;
  for (int e = -4; e <= 4; ++e) {
    if (at[size_t(e + 4)] != kE) continue;
    Nine f = at;
    f[size_t(e + 4)] = kX;
    bool five = false;
    for (int a = -4; a <= 0; ++a) five = five || WindowFull(f, a);
    n += five;
  }
  return n;
}

bool IsFivePoint(const Nine& at, int e) {
  if (e < -4 || e > 4 || at[size_t(e + 4)] != kE) return false;
  Nine f = at;
  f[size_t(e + 4)] = kX;
  for (int a = -4; a <= 0; ++a)
    if (WindowFull(f, a)) return true;
  return false;
}

bool StraightFour(const Nine& at) {
  for (int a = -3; a <= 0; ++a) {
    bool run = true;
    for (int k = a; k <= a + 3; ++k) run = run && at[size_t(k + 4)] == kX;
    if (run && IsFivePoint(at, a - 1) && IsFivePoint(at, a + 4)) return true;
  }
  return false;
}

int ThreatCode(const Nine& at) {
  int best = -1;
  for (int a = -4; a <= 0; ++a) {
    int own = 0;
    bool free = true;
    for (int k = a; k <= a + 4; ++k) {
      free = free && at[size_t(k + 4)] != kO;
      own += at[size_t(k + 4)] == kX;
    }
    if (free) best = std::max(best, own);
  }
  if (best < 0) return 0;
  if (best == 5) return 21845;
  if (best == 4) return FivePoints(at) >= 2 ? 5461 : 1365;
  auto anyFill = [&](auto&& test) {
    for (int e = -4; e <= 4; ++e) {
      if (at[size_t(e + 4)] != kE) continue;
      Nine f = at;
      f[size_t(e + 4)] = kX;
      if (test(f)) return true;
    }
    return false;
  };
  if (best == 3) {
    if (anyFill([](const Nine& f) { return StraightFour(f); })) return 341;
    if (anyFill([](const Nine& f) { return FivePoints(f) >= 2; })) return 85;
    return 21;
  }
  if (best == 2)
    return anyFill([](const Nine& f) { const int c = ThreatCode(f); return c == 341 || c == 85; }) ? 5 : 1;
  return 0;
}

int CodeAt(int m, int d, int own) {
  Nine at{};
  for (int k = -4; k <= 4; ++k) {
    const int q = LineRecords[m][d].c[7 + k];
    const int v = k == 0 ? own : q == 0 ? OpponentOf(own) : Cells[q];
    at[size_t(k + 4)] = v == own ? kX : v == kEmpty ? kE : kO;
  }
  return ThreatCode(at);
}

// ---- Cell values by the sum of four codes. ----
constexpr int kCodes[9] = {0, 1, 5, 21, 85, 341, 1365, 5461, 21845};

int Single(int code) {
  static const std::map<int, int> v = {{0, 0},    {1, 10},    {5, 30},    {21, 70},     {85, 100},
                                       {341, 120}, {1365, 100}, {5461, 3000}, {21845, 15000}};
  return v.at(code);
}

int Pair(int a, int b) {
  if (a > b) std::swap(a, b);
  if (a == 0 || b == 5461 || b == 21845 || a == 5461) return 0;
  const bool threeA = a == 341 || a == 85, threeB = b == 341 || b == 85;
  if (b == 1365) {
    if (a == 1365) return 2600;
    if (threeA) return 1800;
    return a == 21 ? 60 : a == 5 ? 50 : 10;
  }
  if (threeB) {
    if (threeA) return 600;
    return a == 21 ? 50 : a == 5 ? 30 : 8;
  }
  if (b == 21) return a == 21 ? 35 : a == 5 ? 18 : 6;
  if (b == 5) return a == 5 ? 14 : 4;
  return 3;
}

const std::vector<int32_t>& CellValueTable() {
  static const std::vector<int32_t> table = [] {
    std::vector<int32_t> t(87381, -1);
    for (int a : kCodes)
      for (int b : kCodes)
        for (int c : kCodes)
          for (int d : kCodes) {
            const int v = Single(a) + Single(b) + Single(c) + Single(d) + Pair(a, b) + Pair(a, c) +
                          Pair(a, d) + Pair(b, c) + Pair(b, d) + Pair(c, d);
            int32_t& slot = t[size_t(a + b + c + d)];
            EXPECT_TRUE(slot == -1 || slot == v);  // a sum names its four codes
            slot = v;
          }
    return t;
  }();
  return table;
}

// The searcher's tables for the attacking colour on the current board.
struct Searcher {
  int32_t codes[5][kCellCount + 1] = {};
  ThreatTables view{};
  explicit Searcher(int own) {
    for (int m = 1; m <= kCellCount; ++m)
      for (int d = 1; d <= 4; ++d) codes[d][m] = Cells[m] == kEmpty ? CodeAt(m, d, own) : 0;
    for (int d = 1; d <= 4; ++d) view.directionCodes[d] = codes[d];
    view.cellValues = CellValueTable().data();
  }
  int Combined(int m) const {
    int fours = 0, threes = 0;
    for (int d = 1; d <= 4; ++d) {
      const int c = codes[d][m];
      if (c == 21845) return 21845;
      if (c == 1365) ++fours;
      if (c == 5461) fours = 2;
      if (c == 341) ++threes;
    }
    return fours >= 2 ? 5461 : fours == 1 ? 1365 : threes ? 341 : 0;
  }
};

// The zone marking as the threat-space search runs it before a rating.
void MarkFourZones(const Searcher& s, int own) {
  CurrentGeneration = OpenGeneration();
  std::vector<int> fours;
  for (int m = 1; m <= kCellCount; ++m)
    if (Cells[m] == kEmpty && (s.Combined(m) == 1365 || s.Combined(m) == 5461)) fours.push_back(m);
  for (int m : fours) {
    for (int d = 1; d <= 4; ++d)
      if (s.codes[d][m] == 1365) {
        VirtualStoneDirection[m] = d;
        break;
      }
    VirtualStoneStamp[m] = CurrentGeneration;
  }
  for (int m : fours)
    for (int d = 1; d <= 4; ++d) {
      if (VirtualStoneDirection[m] == d) continue;
      if (own == kBlack) LineThreatGainsBlack(LineRecords[m][d], d, CurrentGeneration);
      else LineThreatGainsWhite(LineRecords[m][d], d, CurrentGeneration);
      if (LineScore <= 0) continue;
      for (int i = 0; i < 10; ++i)
        if (GainFlags[i]) {
          const int q = LineRecords[m][d].c[7 + kGainFlagOffset[i]];
          VirtualStoneStamp[q] = CurrentGeneration;
          VirtualStoneDirection[q] = d;
        }
    }
}

struct CallCounter {
  int* calls;
  std::map<PotentialStage, int>* scores;
  void operator()(PotentialStage stage) const {
    ++*calls;
    (*scores)[stage] += LineScore;
  }
};

struct Position {
  std::vector<std::string> own, opp;
  bool zones = false;
};

struct Outcome {
  int32_t p = 0;
  int calls = 0;
  std::map<PotentialStage, int> scores;
  std::vector<std::string> gains;
  std::vector<int64_t> stamps;
  std::vector<int32_t> directions;
  int64_t counterRise = 0;
};

void Place(const Position& pos, int own) {
  decl::InitDeclarations();
  InitVirtualStoneMaps();
  for (const auto& n : pos.own) Cells[Cell(n)] = own;
  for (const auto& n : pos.opp) Cells[Cell(n)] = OpponentOf(own);
}

Outcome Potential(const Position& pos, const std::string& cell, int own) {
  Place(pos, own);
  Searcher searcher(own);
  if (pos.zones) MarkFourZones(searcher, own);
  else CurrentGeneration = OpenGeneration();  // the rating always opens a zone generation
  std::vector<int32_t> board(std::begin(Cells) + 1, std::end(Cells));
  Outcome out;
  const int64_t before = StampCounter;
  CallCounter counter{&out.calls, &out.scores};
  out.p = own == kBlack ? ThreatPotential<kBlack>(searcher.view, Cell(cell), counter)
                        : ThreatPotential<kWhite>(searcher.view, Cell(cell), counter);
  out.counterRise = StampCounter - before;
  EXPECT_EQ(CandidateGeneration, StampCounter);
  EXPECT_EQ(std::vector<int32_t>(std::begin(Cells) + 1, std::end(Cells)), board) << "board changed";
  for (int i = 1; i <= GainCellCount; ++i) out.gains.push_back(Name(GainCellList[i]));
  out.stamps.assign(std::begin(VirtualStoneStamp), std::end(VirtualStoneStamp));
  out.directions.assign(std::begin(VirtualStoneDirection), std::end(VirtualStoneDirection));
  EXPECT_EQ(VirtualStoneStamp[0], 0);
  EXPECT_EQ(VirtualStoneDirection[0], 0);
  // Both colours compute the same on the colour-exchanged board.
  if (own == kBlack) {
    const Outcome white = Potential(pos, cell, kWhite);
    EXPECT_EQ(white.p, out.p);
    EXPECT_EQ(white.calls, out.calls);
    EXPECT_EQ(white.gains, out.gains);
    EXPECT_EQ(white.stamps, out.stamps);
    EXPECT_EQ(white.directions, out.directions);
  }
  return out;
}

using Gains = std::vector<std::string>;

TEST(ThreatPotential, CellValueTableFollowsItsRules) {
  const auto& t = CellValueTable();
  EXPECT_EQ(t[21 + 21], 70 + 70 + 35);
  EXPECT_EQ(t[21 + 5], 118);
  EXPECT_EQ(t[1365 + 1365], 100 + 100 + 2600);
  EXPECT_EQ(t[5461 + 21845 + 1365], 3000 + 15000 + 100);
  EXPECT_EQ(t[1365 + 341 + 21], 100 + 120 + 70 + 1800 + 60 + 50);
  int32_t most = 0;
  for (int32_t v : t) most = std::max(most, v);
  EXPECT_LE(most, 60000);
}

TEST(ThreatPotential, EmptyBoardAndLoneStone) {
  Outcome o = Potential({}, "J10", kBlack);
  EXPECT_EQ(o.p, 0);
  EXPECT_EQ(o.calls, 8);
  EXPECT_EQ(o.counterRise, 1);
  EXPECT_TRUE(o.gains.empty());
  o = Potential({{"K10"}, {}}, "J10", kBlack);
  EXPECT_EQ(o.p, 0);
}

TEST(ThreatPotential, ClosedThree) {
  const Outcome o = Potential({{"K10", "L10"}, {"M10"}}, "J10", kBlack);
  EXPECT_EQ(o.p, 380);
  EXPECT_EQ(o.calls, 20);
  EXPECT_EQ(o.gains, (Gains{"I10", "H10"}));
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLines), 100);
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLinesAgain), 100);
}

TEST(ThreatPotential, TwoCrossingClosedThrees) {
  const Outcome o = Potential({{"K10", "L10", "J11", "J12"}, {"M10", "J13"}}, "J10", kBlack);
  EXPECT_EQ(o.p, 952);
  EXPECT_EQ(o.calls, 32);
  EXPECT_EQ(o.gains, (Gains{"I10", "H10", "J9", "J8"}));
}

TEST(ThreatPotential, OpenThree) {
  const Outcome o = Potential({{"K10", "L10"}, {}}, "J10", kBlack);
  EXPECT_EQ(o.p, 4510);
  EXPECT_EQ(o.calls, 32);
  EXPECT_EQ(o.gains, (Gains{"M10", "N10", "I10", "H10"}));
  // c's own line does not see its gain cells: they carry its direction.
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLinesAgain), 2000);
}

// A cell flagged twice is listed twice and counts twice; its later line
// gives it its direction, so it counts on the line it was first flagged on.
TEST(ThreatPotential, CellListedTwice) {
  const Outcome o = Potential({{"K10", "L10", "J11", "J12", "H11", "G12"}, {"M10", "J13"}}, "J10", kBlack);
  EXPECT_EQ(o.p, 15508);
  EXPECT_EQ(o.calls, 47);
  EXPECT_EQ(o.gains, (Gains{"I10", "H10", "J9", "J8", "J9", "K8", "F13", "E14", "J8"}));
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLines), 200);
  EXPECT_EQ(o.scores.at(PotentialStage::kGainLinesWithStone), 8000);
  EXPECT_EQ(o.scores.at(PotentialStage::kGainLines), 2200);
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLinesAgain), 3200);
  EXPECT_EQ(o.p - 200 - 8000 - 180 - 2200 - 3200, 1728);  // the cell values
  EXPECT_EQ(o.directions[size_t(Cell("J9"))], 4);
}

TEST(ThreatPotential, ZoneStonesCount) {
  const Position zone{{"K10", "L10", "M10", "O13"}, {}, true};
  // The zone marking: four cells and the cells flagged on their other lines.
  Place(zone, kBlack);
  Searcher searcher(kBlack);
  MarkFourZones(searcher, kBlack);
  std::map<std::string, int> dirs;
  for (int m = 1; m <= kCellCount; ++m)
    if (VirtualStoneStamp[m] == CurrentGeneration) dirs[Name(m)] = VirtualStoneDirection[m];
  EXPECT_EQ(dirs, (std::map<std::string, int>{{"I10", 1}, {"J10", 0}, {"N10", 1}, {"O10", 1}}));

  const Outcome o = Potential(zone, "O12", kBlack);
  EXPECT_EQ(o.p, 4244);
  EXPECT_EQ(o.calls, 38);
  EXPECT_EQ(o.gains, (Gains{"O14", "O15", "O16", "O11", "O9"}));
  EXPECT_EQ(o.p - 2000 - 100 - 2000, 44 + 30 + 30 + 30 + 10);
  // Zone stones keep their generation and direction through the potential.
  EXPECT_EQ(o.stamps[size_t(Cell("O10"))], CurrentGeneration);
  EXPECT_EQ(o.directions[size_t(Cell("O10"))], 1);

  EXPECT_EQ(Potential({{"O13"}, {}}, "O12", kBlack).p, 0);
}

// The next potential starts a fresh list and retires the last candidate
// stones, while the zone stones still count.
TEST(ThreatPotential, NextCellStartsAfresh) {
  Place({{"K10", "L10", "M10", "O13"}, {}}, kBlack);
  Searcher searcher(kBlack);
  MarkFourZones(searcher, kBlack);
  const int32_t first = ThreatPotentialBlack(searcher.view, Cell("O12"));
  const int64_t firstGeneration = CandidateGeneration;
  EXPECT_EQ(GainCellCount, 5);
  EXPECT_EQ(VirtualStoneStamp[Cell("O14")], firstGeneration);
  EXPECT_EQ(ThreatPotentialBlack(searcher.view, Cell("A1")), 0);
  EXPECT_EQ(GainCellCount, 0);
  EXPECT_EQ(CandidateGeneration, firstGeneration + 1);
  EXPECT_EQ(ThreatPotentialBlack(searcher.view, Cell("O12")), first);
  EXPECT_EQ(first, 4244);
}

// The searcher may keep its codes in any layout: here per cell, as a
// threat bookkeeping that holds each cell's four codes together would.
struct PerCellTables {
  struct Entry {
    int32_t code[4];
  } cell[kCellCount + 1];
  const int32_t* values;
  int32_t DirectionCode(int d, int m) const { return cell[m].code[d - 1]; }
  int32_t CellValueBySum(int32_t sum) const { return values[sum]; }
};

TEST(ThreatPotential, TakesTheSearchersOwnLayout) {
  Place({{"K10", "L10", "J11", "J12", "H11", "G12"}, {"M10", "J13"}}, kWhite);
  Searcher searcher(kWhite);
  static PerCellTables perCell;
  perCell.values = CellValueTable().data();
  for (int m = 1; m <= kCellCount; ++m)
    for (int d = 1; d <= 4; ++d) perCell.cell[m].code[d - 1] = searcher.codes[d][m];
  CurrentGeneration = OpenGeneration();
  EXPECT_EQ(ThreatPotential<kWhite>(perCell, Cell("J10")), 15508);
  EXPECT_EQ(ThreatPotentialWhite(searcher.view, Cell("J10")), 15508);
}

// A stone on the asked cell is put back, not erased.
TEST(ThreatPotential, KeepsWhatTheCellHeld) {
  for (int held : {int(kBlack), int(kWhite), int(kBlocked)}) {
    Place({{"K10", "L10"}, {"M10"}}, kBlack);
    Searcher searcher(kBlack);
    CurrentGeneration = OpenGeneration();
    Cells[Cell("J10")] = held;
    ThreatPotentialBlack(searcher.view, Cell("J10"));
    EXPECT_EQ(Cells[Cell("J10")], held);
    Cells[Cell("J10")] = held;
    ThreatPotentialWhite(searcher.view, Cell("J10"));
    EXPECT_EQ(Cells[Cell("J10")], held);
  }
}

}  // namespace
}  // namespace tessel::lines
