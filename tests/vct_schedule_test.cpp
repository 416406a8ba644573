// The searcher's Evaluate: plain deepening and the level schedule, what it
// publishes into its player (one candidate, 150.0) and what it leaves alone,
// the fields it restores, and its guards against parameters out of range.
#include <string>

#include "brain/hash.h"
#include "brain/time_guard.h"
#include "vct_support.h"

namespace tessel::vcttest {
namespace {

class VctScheduleTest : public VctTest {
 protected:
  // A fresh searcher for the position, as the deep search makes one per turn.
  void Start(const Position& p) {
    SetUp();
    Load(p);
    searcher = std::make_unique<vct::TVctSearcher>(*player);
    player->CandidateCount = 0;
  }

  void Evaluate(int level, int32_t nodes = 100000, int maxDepth = 20, int startDepth = 0) {
    searcher->VctLevel = level;
    searcher->Max.nodesszam = nodes;
    searcher->Max.melyseg = maxDepth;
    searcher->StartDepth = startDepth;
    searcher->Evaluate();
  }

  // The published cell, or "" when nothing was published.
  std::string Published() const {
    if (player->CandidateCount == 0) return "";
    EXPECT_EQ(player->CandidateCount, 1);
    const XY xy = player->Candidates[1];
    EXPECT_EQ(player->CandidateValues[1], 150.0f);
    EXPECT_EQ(player->ValueTable(xy.x, xy.y), 150.0f);
    return std::string(1, char(64 + xy.x)) + std::to_string(xy.y);
  }
};

const Position kOpenThree = {"J10 K10 L10", "B2 B19 S2"};

struct EvaluateCase {
  const char* name;
  Position position;
  int level;
  const char* published;  // "" for nothing
  int32_t totalNodes;
  int32_t currentDepth;
};

// Plain deepening runs depths 1, 2, ... and reports the last depth's nodes;
// the schedule sums every continuous-four step and row and leaves no depth.
TEST_F(VctScheduleTest, BothModesPublishTheWin) {
  const EvaluateCase cases[] = {
      {"open three", kOpenThree, 0, "M10", 0, 0},
      {"open three, schedule", kOpenThree, 1, "M10", 0, 0},
      {"four-three", kFourThree, 0, "M10", 0, 1},
      {"four-three, schedule", kFourThree, 1, "M10", 0, 0},
      {"two fours", kTwoFours, 0, "M10", 2, 2},
      {"two fours, schedule", kTwoFours, 1, "M10", 2, 0},
      {"counter-four, schedule", kFoursPastCounterFour, 1, "M10", 10, 0},
      {"double three", kDoubleThree, 0, "M10", 3, 2},
      {"double three, schedule", kDoubleThree, 1, "M10", 3, 0},
      {"a win beyond the rows of level 1", kQuietWin, 1, "", -1, 0},
      {"found by the rows of level 2", kQuietWin, 2, "L12", -1, 0},
      {"refuted", kCounterFour, 3, "", -1, 0},
  };
  for (const EvaluateCase& c : cases)
    for (const Position& p : {c.position, Swapped(c.position)}) {
      SCOPED_TRACE(std::string(c.name) + (p.toMove == kBlack ? "" : " (colours exchanged)"));
      Start(p);
      Evaluate(c.level);
      EXPECT_EQ(Published(), c.published);
      if (c.totalNodes >= 0) {
        EXPECT_EQ(searcher->TotalNodes, c.totalNodes);
      }
      EXPECT_EQ(searcher->CurrentDepth, c.currentDepth);
      EXPECT_EQ(searcher->CutFlag, 1);
      EXPECT_EQ(searcher->AttackerColour, p.toMove);
    }
}

TEST_F(VctScheduleTest, PlainDeepeningCountsPerDepth) {
  for (const Position& p : {kTwoFours, Swapped(kTwoFours)}) {
    Start(p);
    Evaluate(0);
    EXPECT_EQ(searcher->DepthNodes[1], 0);
    EXPECT_EQ(searcher->DepthNodes[2], 2);
    EXPECT_EQ(searcher->IterationNodes, 2);
  }
}

// Decided positions are settled by the board analysis, in both modes.
TEST_F(VctScheduleTest, DecidedPositions) {
  const struct {
    const char* name;
    Position position;
    const char* published;
  } cases[] = {
      {"highest own five point", {"J10 K10 L10 M10", "B2 B19 S2"}, "N10"},
      {"block that makes an open four", {"B3 G4 G5 G6", "C3 D3 E3 F3"}, "G3"},
      {"opponent has two five points", {"G4 G5 G6 B19", "C3 D3 E3 F3"}, ""},
      {"fives of both colours", {"J10 K10 L10 M10 N10", "J12 K12 L12 M12 N12"}, ""},
      {"own five on the board", {"J10 K10 L10 M10 N10", "J12 K12 L12 B2"}, ""},
  };
  for (const auto& c : cases)
    for (bool swap : {false, true})
      for (int level : {0, 5}) {
        SCOPED_TRACE(std::string(c.name) + (swap ? " (colours exchanged)" : "") +
                     (level ? " schedule" : ""));
        Start(swap ? Swapped(c.position) : c.position);
        Evaluate(level);
        EXPECT_EQ(Published(), c.published);
        EXPECT_EQ(searcher->TotalNodes, 0);
      }
}

// The opponent's single five point is the first move of the search.
TEST_F(VctScheduleTest, ForcedFirstMove) {
  const Position base = {"B3 G4 G5 G6 H4 I5", "C3 D3 E3 F3 G7"};
  for (const Position& p : {base, Swapped(base)})
    for (int level : {0, 1}) {
      Start(p);
      Evaluate(level);
      EXPECT_EQ(searcher->RootForcedCell, Cell("G3"));
      EXPECT_EQ(Published(), "G3");
    }
}

// A search that proves nothing leaves the player's list and table as they were.
TEST_F(VctScheduleTest, NothingProvenLeavesThePlayerAlone) {
  for (int level : {0, 4}) {
    Start(kCounterFour);
    player->CandidateCount = 2;
    player->Candidates[1] = XY{3, 4};
    player->Candidates[2] = XY{5, 6};
    player->CandidateValues[1] = 1.5f;
    player->ValueTable(13, 10) = -2.0f;
    Evaluate(level);
    EXPECT_EQ(player->CandidateCount, 2);
    EXPECT_EQ(player->Candidates[1], (XY{3, 4}));
    EXPECT_EQ(player->CandidateValues[1], 1.5f);
    EXPECT_EQ(player->ValueTable(13, 10), -2.0f);
  }
}

TEST_F(VctScheduleTest, DeepeningStartsAfterStartDepth) {
  for (const Position& p : {kCounterFour, Swapped(kCounterFour)}) {
    Start(p);
    Evaluate(0, 100000, 6, 3);
    EXPECT_EQ(searcher->StartDepth, 0);
    EXPECT_EQ(searcher->CurrentDepth, 6);
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(searcher->DepthNodes[d], 0) << d;
    for (int d = 4; d <= 6; ++d) EXPECT_GT(searcher->DepthNodes[d], 0) << d;
    EXPECT_EQ(searcher->DepthNodes[7], 0);
    EXPECT_EQ(searcher->TotalNodes, searcher->DepthNodes[6]);
    // An iteration that reaches the node limit is the last.
    Start(p);
    Evaluate(0, 30, 20, 3);
    EXPECT_EQ(searcher->CurrentDepth, 4);
    EXPECT_GE(searcher->TotalNodes, 30);
  }
}

// Plain deepening searches at least one depth, the one after the start,
// even when the last depth is not above the start.
TEST_F(VctScheduleTest, PlainDeepeningRunsAtLeastOnce) {
  for (const Position& p : {kTwoFours, Swapped(kTwoFours)})
    for (const auto& [last, start] : {std::pair{3, 3}, std::pair{1, 3}, std::pair{0, 1}}) {
      SCOPED_TRACE(std::to_string(last) + " after " + std::to_string(start));
      Start(p);
      Evaluate(0, 100000, last, start);
      EXPECT_EQ(searcher->CurrentDepth, start + 1);
      EXPECT_EQ(searcher->TotalNodes, searcher->DepthNodes[start + 1]);
      EXPECT_EQ(searcher->DepthNodes[start + 2], 0);
      EXPECT_EQ(Published(), "M10");
    }
}

// Depths beyond the move stacks are never searched: a start at or past 400
// runs depth 400 alone, and a last depth above 400 is lowered.
TEST_F(VctScheduleTest, DepthsStayWithinTheStacks) {
  Start(kCounterFour);
  Evaluate(0, 100000, 6, 6);
  EXPECT_EQ(searcher->CurrentDepth, 7);
  EXPECT_GT(searcher->TotalNodes, 0);
  EXPECT_EQ(searcher->TotalNodes, searcher->DepthNodes[7]);
  for (int start : {400, 1000}) {
    Start(kCounterFour);
    Evaluate(0, 100000, 400, start);
    EXPECT_EQ(searcher->CurrentDepth, 400);
    EXPECT_EQ(searcher->TotalNodes, searcher->DepthNodes[400]);
  }

  Start(kCounterFour);
  testing::internal::CaptureStderr();
  Evaluate(0, 100000, 1000, 395);
  const std::string diagnostic = testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostic.find("above 400"), std::string::npos) << diagnostic;
  EXPECT_EQ(searcher->CurrentDepth, 400);
  EXPECT_EQ(searcher->Max.melyseg, 1000);
  EXPECT_EQ(Published(), "");
}

// Levels above 12 run the schedule of level 12, levels below 0 plain
// deepening; both say so on standard error.
TEST_F(VctScheduleTest, LevelsOutOfRange) {
  for (int level : {13, 100, -1}) {
    SCOPED_TRACE(level);
    Start(kDoubleThree);
    testing::internal::CaptureStderr();
    Evaluate(level);
    const std::string diagnostic = testing::internal::GetCapturedStderr();
    EXPECT_NE(diagnostic.find("outside 0..12"), std::string::npos) << diagnostic;
    EXPECT_EQ(Published(), "M10");
    EXPECT_EQ(searcher->CurrentDepth, level < 0 ? 2 : 0);
    EXPECT_EQ(searcher->VctLevel, level);
  }
}

// The schedule restores the node limit and the three budgets it sets per
// row; the counter-four budget stays at the rows' 3.
TEST_F(VctScheduleTest, ScheduleRestoresItsFields) {
  for (const Position& p : {kCounterFour, kDoubleThree, kOpenThree}) {
    Start(p);
    searcher->LinkSzam = 5;
    searcher->QuietMoveBudget = 4;
    searcher->HarmasSzam = 9;
    searcher->EllenFourLinkSzam = 1;
    Evaluate(3, 777);
    EXPECT_EQ(searcher->Max.nodesszam, 777);
    EXPECT_EQ(searcher->LinkSzam, 5);
    EXPECT_EQ(searcher->QuietMoveBudget, 4);
    EXPECT_EQ(searcher->HarmasSzam, 9);
    EXPECT_EQ(searcher->EllenFourLinkSzam, p.black == kOpenThree.black ? 1 : 3);
  }
}

// A level tries its first rows with their budgets, the continuous-four
// deepening first: the same work as running those rows by hand.
TEST_F(VctScheduleTest, LevelTriesItsRows) {
  EXPECT_EQ(vct::VctLevelRows[3], 13);
  const Position p = kCounterFour;
  Start(p);
  Evaluate(3);
  const int32_t total = searcher->TotalNodes;

  auto rowsByHand = [&](int rows) {
    Start(p);
    searcher->AttackerColour = p.toMove;
    EXPECT_EQ(searcher->AnalyseBoard(), 0);
    int32_t sum = 0;
    searcher->VcfDeepening(p.toMove, sum);
    for (int row = 1; row <= rows; ++row) {
      const vct::TVctScheduleRow& r = vct::VctSchedule[row];
      searcher->ResetIteration();
      searcher->EllenFourLinkSzam = 3;
      searcher->HarmasSzam = r.three;
      searcher->LinkSzam = r.link;
      searcher->QuietMoveBudget = r.quiet;
      EXPECT_NE(searcher->RootVctSearch(p.toMove, r.depth), p.toMove);
      sum += searcher->IterationNodes;
    }
    return sum;
  };
  EXPECT_EQ(total, rowsByHand(13));
  EXPECT_LT(rowsByHand(12), total);
}

// A row that reaches the node limit ends the schedule. The caller's limit
// holds over the level's; without one, the level's own applies.
TEST_F(VctScheduleTest, NodeLimitOfTheSchedule) {
  const Position busy = {"M13 J12 K14 N8 H14 M12 N14 F8 J6 I7", "H11 L13 K7 H9 J10 K6 N7 G10 F7 J8"};
  Start(busy);
  Evaluate(12, 0);
  const int32_t all = searcher->TotalNodes;
  EXPECT_EQ(Published(), "");
  Start(busy);
  Evaluate(12, 50);
  EXPECT_GE(searcher->LastIterationNodes, 50);
  EXPECT_LT(searcher->TotalNodes, all);
  EXPECT_EQ(searcher->Max.nodesszam, 50);

  const Position large = {"M8 L14 L10 I13 F13 G14 J10 F12 N14 K9",
                          "F14 H9 K6 F11 K12 M11 G13 I9 F6 K11"};
  Start(large);
  Evaluate(1, 0);
  EXPECT_GE(searcher->LastIterationNodes, vct::VctLevelNodeLimit[1]);
  const int32_t limited = searcher->TotalNodes;
  EXPECT_EQ(searcher->Max.nodesszam, 0);
  Start(large);
  Evaluate(1, 100000);
  EXPECT_GT(searcher->TotalNodes, limited);
}

// A turn out of time starts no further iteration, row or continuous-four
// step in either mode; a turn with time to spare searches as without a limit.
TEST_F(VctScheduleTest, AnExpiredTurnRunsNoFurtherIteration) {
  const Position busy = {"M13 J12 K14 N8 H14 M12 N14 F8 J6 I7", "H11 L13 K7 H9 J10 K6 N7 G10 F7 J8"};
  // Stones placed by the whole run: plain deepening reports its last depth only.
  auto stones = [&](int level) {
    Start(busy);
    Evaluate(level, level == 0 ? 100000 : 0);
    int32_t sum = 0;
    for (int32_t n : searcher->DepthNodes) sum += n;
    return level == 0 ? sum : searcher->TotalNodes;
  };
  for (int level : {0, 12}) {
    SCOPED_TRACE(level);
    const int32_t all = stones(level);
    ASSERT_GT(all, 500);
    {
      const timeguard::TurnLimit hour(3600000);
      EXPECT_EQ(stones(level), all);
    }
    const timeguard::TurnLimit none(0);
    timeguard::Poll();
    EXPECT_LE(stones(level), 2 * 20);
    EXPECT_EQ(Published(), "");
    EXPECT_LE(searcher->CurrentDepth, 1);
  }
}

// The table switches follow the caller's choice; the search still works
// without the table.
TEST_F(VctScheduleTest, TablesCanBeSwitchedOff) {
  for (uint8_t use : {0, 1}) {
    Start(kDoubleThree);
    hash::UseHash = use;
    Evaluate(0);
    EXPECT_EQ(hash::PermanentHashOn, use);
    EXPECT_EQ(hash::AgedHashOn, use);
    EXPECT_EQ(Published(), "M10");
  }
  hash::UseHash = 1;
}

TEST_F(VctScheduleTest, ScheduleTables) {
  const int32_t limits[13] = {0,     1000,  2000,   4000,   8000,   16000,  32000,
                              50000, 90000, 130000, 180000, 250000, 5000000};
  const int32_t rows[13] = {0, 5, 9, 13, 17, 22, 27, 32, 37, 41, 45, 49, 52};
  for (int level = 1; level <= 12; ++level) {
    EXPECT_EQ(vct::VctLevelNodeLimit[level], limits[level]);
    EXPECT_EQ(vct::VctLevelRows[level], rows[level]);
  }
  // Spot checks of the rows: depth, quiet moves, links, threes.
  const auto row = [](int r) {
    const vct::TVctScheduleRow& s = vct::VctSchedule[r];
    return std::array<int, 4>{s.depth, s.quiet, s.link, s.three};
  };
  EXPECT_EQ(row(1), (std::array<int, 4>{1, 0, 0, 3}));
  EXPECT_EQ(row(9), (std::array<int, 4>{4, 1, 0, 3}));
  EXPECT_EQ(row(27), (std::array<int, 4>{7, 1, 1, 6}));
  EXPECT_EQ(row(45), (std::array<int, 4>{8, 2, 1, 6}));
  EXPECT_EQ(row(52), (std::array<int, 4>{10, 2, 1, 6}));
  int depthSum = 0, quietSum = 0, linkSum = 0, threeSum = 0;
  for (int r = 1; r <= 52; ++r) {
    depthSum += vct::VctSchedule[r].depth;
    quietSum += vct::VctSchedule[r].quiet;
    linkSum += vct::VctSchedule[r].link;
    threeSum += vct::VctSchedule[r].three;
  }
  EXPECT_EQ(depthSum, 473);
  EXPECT_EQ(quietSum, 23);
  EXPECT_EQ(linkSum, 41);
  EXPECT_EQ(threeSum, 312);
}

}  // namespace
}  // namespace tessel::vcttest
