// Threat potential of a cell on hand-made positions, for both colours. It
// reads the threat-space searcher's own bookkeeping of the position, after
// the searcher's zone marking, as the rating of quiet moves does.
#include <map>
#include <string>
#include <vector>

#include "lines/threat_potential.h"
#include "vct_support.h"

namespace tessel::vcttest {
namespace {

using lines::PotentialStage;

std::string Name(int m) { return std::string(1, char(64 + CellX(m))) + std::to_string(CellY(m)); }

struct CallCounter {
  int* calls;
  std::map<PotentialStage, int>* scores;
  void operator()(PotentialStage stage) const {
    ++*calls;
    (*scores)[stage] += lines::LineScore;
  }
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

using Gains = std::vector<std::string>;

class ThreatPotentialTest : public VctTest {
 protected:
  // The position with the searcher's bookkeeping and zone marking for the
  // side to move.
  void Prepare(const Position& p) {
    SetUp();
    Load(p);
    searcher->AnalyseBoard();
    p.toMove == kBlack ? searcher->MarkFourZonesBlack() : searcher->MarkFourZonesWhite();
  }

  template <class Hook = lines::NoEvaluatorHook>
  int32_t Potential(int own, const std::string& cell, Hook hook = {}) const {
    return own == kBlack ? lines::ThreatPotential<kBlack>(vct::TThreatView<kBlack>{*searcher}, Cell(cell), hook)
                         : lines::ThreatPotential<kWhite>(vct::TThreatView<kWhite>{*searcher}, Cell(cell), hook);
  }

  Outcome Run(const Position& pos, const std::string& cell) {
    Prepare(pos);
    const std::vector<int32_t> board(decl::Cells + 1, decl::Cells + kCellCount + 1);
    Outcome out;
    const int64_t before = lines::StampCounter;
    out.p = Potential(pos.toMove, cell, CallCounter{&out.calls, &out.scores});
    out.counterRise = lines::StampCounter - before;
    EXPECT_EQ(lines::CandidateGeneration, lines::StampCounter);
    EXPECT_EQ(std::vector<int32_t>(decl::Cells + 1, decl::Cells + kCellCount + 1), board) << "board changed";
    for (int i = 1; i <= lines::GainCellCount; ++i) out.gains.push_back(Name(lines::GainCellList[i]));
    out.stamps.assign(std::begin(lines::VirtualStoneStamp), std::end(lines::VirtualStoneStamp));
    out.directions.assign(std::begin(lines::VirtualStoneDirection), std::end(lines::VirtualStoneDirection));
    EXPECT_EQ(lines::VirtualStoneStamp[0], 0);
    EXPECT_EQ(lines::VirtualStoneDirection[0], 0);
    return out;
  }

  // Black to move; white computes the same on the colour-exchanged board.
  Outcome PotentialOfBoth(const Position& pos, const std::string& cell) {
    const Outcome white = Run(Swapped(pos), cell);
    const Outcome black = Run(pos, cell);
    EXPECT_EQ(white.p, black.p);
    EXPECT_EQ(white.calls, black.calls);
    EXPECT_EQ(white.gains, black.gains);
    EXPECT_EQ(white.stamps, black.stamps);
    EXPECT_EQ(white.directions, black.directions);
    return black;
  }
};

TEST_F(ThreatPotentialTest, EmptyBoardAndLoneStone) {
  Outcome o = PotentialOfBoth({"", ""}, "J10");
  EXPECT_EQ(o.p, 0);
  EXPECT_EQ(o.calls, 8);
  EXPECT_EQ(o.counterRise, 1);
  EXPECT_TRUE(o.gains.empty());
  o = PotentialOfBoth({"K10", ""}, "J10");
  EXPECT_EQ(o.p, 0);
}

// A five flags no gain cell: the second look at c's lines finds the five again.
TEST_F(ThreatPotentialTest, FiveWithoutGainCells) {
  const Outcome o = PotentialOfBoth({"K10 L10 M10 N10", "I10 O10"}, "J10");
  EXPECT_EQ(o.p, 6000);
  EXPECT_EQ(o.calls, 8);
  EXPECT_TRUE(o.gains.empty());
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLines), 3000);
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLinesAgain), 3000);
}

TEST_F(ThreatPotentialTest, ClosedThree) {
  const Outcome o = PotentialOfBoth({"K10 L10", "M10"}, "J10");
  EXPECT_EQ(o.p, 380);
  EXPECT_EQ(o.calls, 20);
  EXPECT_EQ(o.gains, (Gains{"I10", "H10"}));
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLines), 100);
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLinesAgain), 100);
}

TEST_F(ThreatPotentialTest, TwoCrossingClosedThrees) {
  const Outcome o = PotentialOfBoth({"K10 L10 J11 J12", "M10 J13"}, "J10");
  EXPECT_EQ(o.p, 952);
  EXPECT_EQ(o.calls, 32);
  EXPECT_EQ(o.gains, (Gains{"I10", "H10", "J9", "J8"}));
}

TEST_F(ThreatPotentialTest, OpenThree) {
  const Outcome o = PotentialOfBoth({"K10 L10", ""}, "J10");
  EXPECT_EQ(o.p, 4510);
  EXPECT_EQ(o.calls, 32);
  EXPECT_EQ(o.gains, (Gains{"M10", "N10", "I10", "H10"}));
  // c's own line does not see its gain cells: they carry its direction.
  EXPECT_EQ(o.scores.at(PotentialStage::kOwnLinesAgain), 2000);
}

// A cell flagged twice is listed twice and counts twice; its later line
// gives it its direction, so it counts on the line it was first flagged on.
TEST_F(ThreatPotentialTest, CellListedTwice) {
  const Outcome o = PotentialOfBoth({"K10 L10 J11 J12 H11 G12", "M10 J13"}, "J10");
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

// The zone marking made the four cells I10, J10, N10 and O10 imagined
// stones; the potential counts them.
TEST_F(ThreatPotentialTest, ZoneStonesCount) {
  const Position zone = {"K10 L10 M10 O13", ""};
  const Outcome o = PotentialOfBoth(zone, "O12");
  EXPECT_EQ(o.p, 4244);
  EXPECT_EQ(o.calls, 38);
  EXPECT_EQ(o.gains, (Gains{"O14", "O15", "O16", "O11", "O9"}));
  EXPECT_EQ(o.p - 2000 - 100 - 2000, 44 + 30 + 30 + 30 + 10);
  // Zone stones keep their generation and direction through the potential.
  EXPECT_EQ(o.stamps[size_t(Cell("O10"))], lines::CurrentGeneration);
  EXPECT_EQ(o.directions[size_t(Cell("O10"))], 1);

  EXPECT_EQ(PotentialOfBoth({"O13", ""}, "O12").p, 0);
}

// The next potential starts a fresh list and retires the last candidate
// stones, while the zone stones still count.
TEST_F(ThreatPotentialTest, NextCellStartsAfresh) {
  Prepare({"K10 L10 M10 O13", ""});
  const int32_t first = Potential(kBlack, "O12");
  const int64_t firstGeneration = lines::CandidateGeneration;
  EXPECT_EQ(lines::GainCellCount, 5);
  EXPECT_EQ(lines::VirtualStoneStamp[Cell("O14")], firstGeneration);
  EXPECT_EQ(Potential(kBlack, "A1"), 0);
  EXPECT_EQ(lines::GainCellCount, 0);
  EXPECT_EQ(lines::CandidateGeneration, firstGeneration + 1);
  EXPECT_EQ(Potential(kBlack, "O12"), first);
  EXPECT_EQ(first, 4244);
}

// A stone on the asked cell is put back, not erased.
TEST_F(ThreatPotentialTest, KeepsWhatTheCellHeld) {
  for (int held : {int(kBlack), int(kWhite), int(kBlocked)}) {
    Prepare({"K10 L10", "M10"});
    decl::Cells[Cell("J10")] = held;
    Potential(kBlack, "J10");
    EXPECT_EQ(decl::Cells[Cell("J10")], held);
    Potential(kWhite, "J10");
    EXPECT_EQ(decl::Cells[Cell("J10")], held);
  }
}

}  // namespace
}  // namespace tessel::vcttest
