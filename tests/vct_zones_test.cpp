// Quiet attacking moves and defender zones: the imagined stones the zone
// marking makes of the attacker's fours, the rating and order of quiet
// moves, and the defender's zone built from a continuous-four line, each
// also with the colours exchanged.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "lines/threat_potential.h"
#include "lines/virtual_stones.h"
#include "vct_support.h"

namespace tessel::vcttest {
namespace {

std::string Name(int m) { return std::string(1, char(64 + CellX(m))) + std::to_string(CellY(m)); }

class VctZonesTest : public VctTest {
 protected:
  // The position with its bookkeeping built for the side to move.
  void Analyse(const Position& p) {
    Load(p);
    searcher->AnalyseBoard();
  }

  void MarkFourZones(int a) {
    a == kBlack ? searcher->MarkFourZonesBlack() : searcher->MarkFourZonesWhite();
  }

  // Cells of the live zone generation with their directions.
  static std::map<std::string, int> ZoneStones() {
    std::map<std::string, int> out;
    for (int m = 1; m <= kCellCount; ++m)
      if (lines::VirtualStoneStamp[m] == lines::CurrentGeneration)
        out[Name(m)] = lines::VirtualStoneDirection[m];
    return out;
  }

  std::vector<std::pair<std::string, int>> Zone(int defender) const {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 1; i <= searcher->DefenderZoneCount[defender]; ++i)
      out.emplace_back(Name(searcher->DefenderZoneCells[defender][i]),
                       searcher->DefenderZoneValues[defender][i]);
    return out;
  }

  // The stored line of a won continuous-four search at `depth`.
  void StoreLine(int a, int depth) {
    searcher->ResetIteration();
    const int32_t r = a == kBlack ? searcher->VcfSearchBlack(1, depth, 0, 1, 0)
                                  : searcher->VcfSearchWhite(1, depth, 0, 1, 0);
    ASSERT_EQ(r, a);
  }
};

const Position kThreeInARow = {"K10 L10 M10 O13", "", kBlack};

// Four cells first, then what their other lines flag; a flagged cell takes
// the direction of the line that flagged it, and a cell whose four is open
// keeps the direction it had (0 here, so all its lines are read).
TEST_F(VctZonesTest, FourCellsAndTheirLinesBecomeImaginedStones) {
  for (const Position& p : {kThreeInARow, Swapped(kThreeInARow)}) {
    SCOPED_TRACE(p.toMove);
    SetUp();
    Analyse(p);
    const int64_t before = lines::StampCounter;
    MarkFourZones(p.toMove);
    EXPECT_EQ(lines::CurrentGeneration, before + 1);
    EXPECT_EQ(ZoneStones(), (std::map<std::string, int>{{"I10", 1}, {"J10", 0}, {"N10", 1}, {"O10", 1}}));
    EXPECT_EQ(lines::VirtualStoneStamp[0], 0);

    // The threat potential then counts those stones.
    const int32_t potential =
        p.toMove == kBlack
            ? lines::ThreatPotential<kBlack>(vct::TThreatView<kBlack>{*searcher}, Cell("O12"))
            : lines::ThreatPotential<kWhite>(vct::TThreatView<kWhite>{*searcher}, Cell("O12"));
    EXPECT_EQ(potential, 4244);
  }
}

TEST_F(VctZonesTest, OpenFourCellKeepsItsOldDirection) {
  for (const Position& p : {kThreeInARow, Swapped(kThreeInARow)}) {
    SetUp();
    Analyse(p);
    lines::VirtualStoneDirection[Cell("J10")] = 3;
    MarkFourZones(p.toMove);
    EXPECT_EQ(ZoneStones(), (std::map<std::string, int>{{"I10", 1}, {"J10", 3}, {"N10", 1}, {"O10", 1}}));
  }
}

TEST_F(VctZonesTest, EmptyFoursListOnlyOpensAGeneration) {
  Analyse({"J10", "B2", kBlack});
  MarkFourZones(kBlack);
  EXPECT_EQ(lines::CurrentGeneration, 1);
  EXPECT_TRUE(ZoneStones().empty());
}

// Which cells are asked, the rating of their potentials and the order.
TEST_F(VctZonesTest, QuietMoveRatingAndOrder) {
  EXPECT_EQ(vct::QuietMoveRating(2001, 0), 2000);
  EXPECT_EQ(vct::QuietMoveRating(2002, 3), 3150);
  EXPECT_EQ(vct::QuietMoveRating(3000, 0), 2000 + 9966);
  EXPECT_EQ(vct::QuietMoveRating(2000 + 1448, 0), 2000 + 10500);  // 10499.8 rounds up

  const Position base = {"J10 K10", "C3", kBlack};
  for (const Position& p : {base, Swapped(base)}) {
    SCOPED_TRACE(p.toMove);
    Analyse(p);
    const int a = p.toMove;
    const std::map<std::string, int32_t> potentials = {
        {"A1", 2001}, {"B1", 2002}, {"C1", 3000}, {"D1", 2000}, {"E1", 1999},
        {"F1", 3000}, {"J12", 2001}, {"J11", 2001}, {"I10", 90000}, {"C3", 90000}};
    std::vector<std::string> asked;
    auto potential = [&](int m) {
      asked.push_back(Name(m));
      const auto it = potentials.find(Name(m));
      return it == potentials.end() ? 0 : it->second;
    };
    a == kBlack ? searcher->RateQuietMoves<kBlack>(potential)
                : searcher->RateQuietMoves<kWhite>(potential);
    // Stones, and cells where the attacker makes a three (I10), are not asked.
    EXPECT_EQ(asked.size(), 400u - 3 - 4);
    for (const char* skipped : {"J10", "K10", "C3", "I10", "H10", "L10", "M10"})
      EXPECT_EQ(std::count(asked.begin(), asked.end(), skipped), 0) << skipped;

    std::vector<std::pair<std::string, int32_t>> list;
    for (int i = 1; i <= searcher->ThreatPotentialCount[a]; ++i)
      list.emplace_back(Name(searcher->ThreatPotentialCells[a][i]),
                        searcher->ThreatPotentialValues[a][i]);
    const int32_t j11 = 2000 + 50 * searcher->CellValue(a, Cell("J11"));
    const int32_t j12 = 2000 + 50 * searcher->CellValue(a, Cell("J12"));
    EXPECT_GT(j11, j12);  // J11 has twos on two lines
    EXPECT_EQ(list, (std::vector<std::pair<std::string, int32_t>>{
                        {"C1", 11966}, {"F1", 11966}, {"J11", j11}, {"J12", j12},
                        {"B1", 3000}, {"A1", 2000}}));
  }
}

// The whole rating on a position: the zone marking runs first, so a cell's
// rating counts the imagined stones of the attacker's fours.
TEST_F(VctZonesTest, ThreatPotentialCandidatesOnAPosition) {
  std::vector<std::pair<std::string, int32_t>> lists[2];
  int i = 0;
  for (const Position& p : {kThreeInARow, Swapped(kThreeInARow)}) {
    SetUp();
    Analyse(p);
    const SearchState before(*searcher);
    const int a = p.toMove;
    a == kBlack ? searcher->ThreatPotentialCandidatesBlack()
                : searcher->ThreatPotentialCandidatesWhite();
    EXPECT_TRUE(SearchState(*searcher) == before);
    for (int k = 1; k <= searcher->ThreatPotentialCount[a]; ++k) {
      lists[i].emplace_back(Name(searcher->ThreatPotentialCells[a][k]),
                            searcher->ThreatPotentialValues[a][k]);
      EXPECT_EQ(searcher->CombinedCode(a, searcher->ThreatPotentialCells[a][k]), 0);
      if (k > 1) {
        EXPECT_GE(lists[i][k - 2].second, lists[i][k - 1].second);
      }
    }
    const int32_t o12 = vct::QuietMoveRating(4244, searcher->CellValue(a, Cell("O12")));
    EXPECT_EQ(std::count(lists[i].begin(), lists[i].end(), std::make_pair(std::string("O12"), o12)), 1);
    ++i;
  }
  EXPECT_FALSE(lists[0].empty());
  EXPECT_EQ(lists[0], lists[1]);
}

// The rating passes over cells with at most one of the attacker's stones or
// imagined stones within four cells on each line: it must list what asking
// every cell's threat potential lists, value and order alike.
TEST_F(VctZonesTest, RatingPassesOverFarCellsWithoutChangingTheList) {
  std::vector<Position> positions = {kThreeInARow, kFourThree,  kTwoFours, kFoursPastCounterFour,
                                     kQuietWin,    kCounterFour, kNoWin,    {"", "", kBlack},
                                     {"A1 A2 T20 T18", "A3 T19", kBlack}};
  // Middle games of 20 to 35 stones around the centre, fours and all.
  uint32_t seed = 99;
  auto next = [&seed](uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
  };
  for (int g = 0; g < 16; ++g) {
    std::vector<int> taken;
    Position p{"", "", 1 + g % 2};
    const int stones = 20 + static_cast<int>(next(16));
    while (static_cast<int>(taken.size()) < stones) {
      const int m = CellIndex(5 + static_cast<int>(next(11)), 5 + static_cast<int>(next(11)));
      if (std::count(taken.begin(), taken.end(), m) > 0) continue;
      (taken.size() % 2 == 0 ? p.black : p.white) += Name(m) + " ";
      taken.push_back(m);
    }
    positions.push_back(p);
  }
  int listed = 0;
  int withZone = 0;
  for (const Position& base : positions) {
    for (const Position& p : {base, Swapped(base)}) {
      SCOPED_TRACE(p.black + "/ " + p.white);
      SetUp();
      Analyse(p);
      const int a = p.toMove;
      auto list = [&] {
        std::vector<std::pair<int, int32_t>> out;
        for (int i = 1; i <= searcher->ThreatPotentialCount[a]; ++i)
          out.emplace_back(searcher->ThreatPotentialCells[a][i], searcher->ThreatPotentialValues[a][i]);
        return out;
      };
      a == kBlack ? searcher->ThreatPotentialCandidatesBlack() : searcher->ThreatPotentialCandidatesWhite();
      const auto rated = list();
      MarkFourZones(a);
      withZone += !ZoneStones().empty();
      if (a == kBlack) {
        searcher->RateQuietMoves<kBlack>([this](int m) {
          return lines::ThreatPotential<kBlack>(vct::TThreatView<kBlack>{*searcher}, m);
        });
      } else {
        searcher->RateQuietMoves<kWhite>([this](int m) {
          return lines::ThreatPotential<kWhite>(vct::TThreatView<kWhite>{*searcher}, m);
        });
      }
      EXPECT_EQ(rated, list());
      listed += !rated.empty();
    }
  }
  // The positions reach both sides of the shortcut.
  EXPECT_GT(listed, 20);
  EXPECT_GT(withZone, 10);
}

// A line of one four-three: nothing is placed; the zone holds the move, the
// block of its four and the blocks of its three, valued for both colours.
TEST_F(VctZonesTest, ZoneOfAOneMoveLine) {
  for (const Position& p : {kFourThree, Swapped(kFourThree)}) {
    SetUp();
    Analyse(p);
    const int a = p.toMove;
    StoreLine(a, 1);
    ASSERT_EQ(searcher->VcfLine.Length, 1);
    EXPECT_EQ(searcher->VcfLine.Moves[1], Cell("M10"));
    searcher->VcfNodes = 17;
    const SearchState before(*searcher);
    a == kBlack ? searcher->MarkVcfZoneBlack() : searcher->MarkVcfZoneWhite();
    EXPECT_EQ(Zone(OpponentOf(a)), (std::vector<std::pair<std::string, int>>{
                                       {"M10", 2020}, {"M9", 180}, {"M13", 180}, {"N10", 180}}));
    EXPECT_EQ(searcher->DefenderZoneCount[a], 0);
    EXPECT_EQ(searcher->VcfNodes, 17);
    EXPECT_TRUE(SearchState(*searcher) == before);
    EXPECT_EQ(costsquares::ZoneStampCounter, 1);
  }
}

// A line of two moves is replayed to read the second move's surroundings,
// and taken back; each replayed pair counts two stones.
TEST_F(VctZonesTest, ZoneOfATwoMoveLine) {
  const Position base = {"J10 K10 L10 M12 M13 N11 O11", "I10 M14 B2 B19 S2", kBlack};
  std::vector<std::pair<std::string, int>> zones[2];
  int i = 0;
  for (const Position& p : {base, Swapped(base)}) {
    SetUp();
    Analyse(p);
    const int a = p.toMove;
    StoreLine(a, 2);
    ASSERT_EQ(searcher->VcfLine.Length, 2);
    const int32_t nodes = searcher->VcfNodes;
    const SearchState before(*searcher);
    a == kBlack ? searcher->MarkVcfZoneBlack() : searcher->MarkVcfZoneWhite();
    EXPECT_EQ(searcher->VcfNodes, nodes + 2);
    EXPECT_TRUE(SearchState(*searcher) == before);
    zones[i] = Zone(OpponentOf(a));
    std::vector<std::string> cells;
    for (size_t k = 0; k < zones[i].size(); ++k) {
      cells.push_back(zones[i][k].first);
      const int m = Cell(zones[i][k].first);
      EXPECT_EQ(zones[i][k].second, searcher->CellValue(a, m) + searcher->CellValue(OpponentOf(a), m));
      if (k > 0) {
        EXPECT_GE(zones[i][k - 1].second, zones[i][k].second);
      }
    }
    // The moves M10, M11, the replies N10 and M9 (the last one the block of
    // the final four), and the blocks L11, P11 of the final three on row 11.
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<std::string>{"L11", "M10", "M11", "M9", "N10", "P11"}));
    ++i;
  }
  EXPECT_EQ(zones[0], zones[1]);
}

// The final open four marks its two cells that complete five.
TEST_F(VctZonesTest, ZoneOfAnOpenFour) {
  const Position base = {"J10 K10 L10", "B2 B19 S2", kBlack};
  for (const Position& p : {base, Swapped(base)}) {
    SetUp();
    Analyse(p);
    const int a = p.toMove;
    StoreLine(a, 1);
    EXPECT_EQ(searcher->VcfLine.Moves[1], Cell("I10"));
    a == kBlack ? searcher->MarkVcfZoneBlack() : searcher->MarkVcfZoneWhite();
    std::vector<std::string> cells;
    for (const auto& [cell, value] : Zone(OpponentOf(a))) cells.push_back(cell);
    EXPECT_EQ(cells, (std::vector<std::string>{"I10", "M10", "H10"}));
  }
}

// The defender's own four cells are no zone replies, and a new zone starts
// from nothing.
TEST_F(VctZonesTest, ZoneLeavesOutTheDefendersFours) {
  // White's J13 K13 L13 (I13 black) make a four at M13, one of the cells
  // that stop black's final three.
  const Position base = {"J10 K10 L10 M11 M12 I13", "I10 J13 K13 L13 B19 S2", kBlack};
  for (const Position& p : {base, Swapped(base)}) {
    SetUp();
    Analyse(p);
    const int a = p.toMove;
    ASSERT_EQ(searcher->CombinedCode(OpponentOf(a), Cell("M13")), vct::kCodeFour);
    StoreLine(a, 1);
    a == kBlack ? searcher->MarkVcfZoneBlack() : searcher->MarkVcfZoneWhite();
    std::vector<std::string> cells;
    for (const auto& [cell, value] : Zone(OpponentOf(a))) cells.push_back(cell);
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<std::string>{"M10", "M9", "N10"}));
  }
}

}  // namespace
}  // namespace tessel::vcttest
