// The level personalities: names, the level table as each level's search
// sees it, what all levels share, the components and their owner, and the
// pattern tables read afresh for every player.
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "players/pattern_tables.h"
#include "search_support.h"
#include "support/scratch_folder.h"

namespace tessel::searchtest {
namespace {

// Adds nothing to SearchTest, so each case gets that fixture's setup unchanged.
class VunaTest : public SearchTest {};

TEST_F(VunaTest, NamesAndTheFactory) {
  // Levels 1 through 11 are the valid range; 0 and 12, checked below, are one step past each end
  // and give nullptr.
  for (int level = 1; level <= 11; ++level) {
    auto p = CreateVunaPlayer(level);
    ASSERT_NE(p, nullptr) << level;
    // Level 1 carries no number: "VunaX", while level 5 gives "Vuna5X".
    EXPECT_EQ(p->Name, level == 1 ? "VunaX" : "Vuna" + std::to_string(level) + "X");
    EXPECT_EQ(p->InfoCount, 3);
    EXPECT_EQ(p->CandidateWindow, 0.35f);
  }
  EXPECT_EQ(CreateVunaPlayer(0), nullptr);
  EXPECT_EQ(CreateVunaPlayer(12), nullptr);
}

TEST_F(VunaTest, BudgetsAddUpOverEachPlan) {
  // Both arrays are indexed by level; entry 0 only pads so that level 1 sits at index 1.
  const int cycles[12] = {0, 9, 9, 9, 10, 10, 10, 10, 10, 10, 10, 11};
  const int budget[12] = {0, 52000, 90000, 135000, 225000, 298000, 367000, 418000, 535000, 690000, 820000, 1000000};
  for (int level = 1; level <= 11; ++level) {
    TVunaPlayer p(level);
    const search::TDeepSearch& s = *p.Search;
    EXPECT_EQ(s.CycleCount, cycles[level]) << level;
    // The cycle arrays are 1-based: the range CycleNALimit+1 to +CycleCount+1 sums entries
    // 1..CycleCount. For level 1 that is nine entries adding to 52000.
    EXPECT_EQ(std::accumulate(s.CycleNALimit + 1, s.CycleNALimit + s.CycleCount + 1, 0), budget[level]) << level;
    // After the plan: the search object's defaults.
    EXPECT_EQ(s.CycleB[s.CycleCount + 1], 1.0f) << level;
    // Entry CycleCount+1 must keep the defaults, which shows that a level's plan writes no cells
    // beyond its own length.
    EXPECT_EQ(s.CycleZLimit[s.CycleCount + 1], 0.0f) << level;
    EXPECT_EQ(s.CycleNALimit[s.CycleCount + 1], 0) << level;
  }
}

// Checks the first and last cycle of each plan plus the per-level scalars. The last cell is found
// through CycleCount, so it follows each level's own plan length.
TEST_F(VunaTest, CellsOfTheLevelTable) {
  struct Row {
    int level;
    float b1, z1;
    int na1;
    float b_last, z_last;
    int na_last;
    float step;
    int min_node;
    float min_delta;
    int stability;
  };
  // Level 2's MinNode, delta and stability differ from levels 1 and 4 on either side, and levels 5
  // and 11 have MinNode 0.
  const Row rows[] = {
      {1, 1.1f, 0.035f, 10000, 1.0f, 0.01f, 10000, 2e-6f, 18000, -0.004f, 130},
      {2, 0.9f, 0.03f, 20000, 1.0f, 0.012f, 10000, 3e-7f, 26000, -0.00005f, 160},
      {4, 0.9f, 0.02f, 40000, 1.0f, 0.007f, 40000, 1e-7f, 18000, -0.004f, 130},
      {5, 0.9f, 0.027f, 50000, 1.0f, 0.006f, 60000, 5e-8f, 0, -0.004f, 300},
      {11, 0.8f, 0.019f, 70000, 1.0f, 0.0013f, 200000, 1e-8f, 0, -0.004f, 300},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    TVunaPlayer p(r.level);
    const search::TDeepSearch& s = *p.Search;
    EXPECT_EQ(s.CycleB[1], r.b1);
    EXPECT_EQ(s.CycleZLimit[1], r.z1);
    EXPECT_EQ(s.CycleNALimit[1], r.na1);
    EXPECT_EQ(s.CycleB[s.CycleCount], r.b_last);
    EXPECT_EQ(s.CycleZLimit[s.CycleCount], r.z_last);
    EXPECT_EQ(s.CycleNALimit[s.CycleCount], r.na_last);
    EXPECT_EQ(s.ZLimitStep, r.step);
    EXPECT_EQ(s.MinNode, r.min_node);
    EXPECT_EQ(s.MinNodeZLimitDelta, r.min_delta);
    EXPECT_EQ(s.StabilityLimit, r.stability);
  }
  // Cells from the middle of the table, where it is not monotone.
  TVunaPlayer three(3), seven(7), eleven(11);
  // Cell 6 lies inside level 3's nine cycles; cells 7 and 8 lie inside level 11's eleven.
  EXPECT_EQ(three.Search->CycleB[6], 1.4f);
  EXPECT_EQ(seven.Search->CycleZLimit[6], 0.00035f);
  EXPECT_EQ(eleven.Search->CycleB[7], 1.9f);
  EXPECT_EQ(eleven.Search->CycleNALimit[7], 30000);
  EXPECT_EQ(eleven.Search->CycleZLimit[8], 0.00005f);
}

TEST_F(VunaTest, ThreatSpaceParametersOfTheLevels) {
  struct Row {
    int level;
    search::VctCallParams root, kieg, savved, reply, widening;
    int replies, main_line;
  };
  const Row rows[] = {
      {1, {15, 6, 100000, 7}, {15, 6, 100000, 7}, {8, 3, 8000, 0}, {10, 5, 30000, 0}, {7, 3, 800, 0}, 5, 200},
      {2, {18, 7, 300000, 7}, {18, 7, 300000, 7}, {9, 4, 20000, 0}, {10, 5, 35000, 0}, {8, 3, 1200, 0}, 6, 200},
      {6, {20, 8, 800000, 9}, {20, 8, 1000000, 9}, {10, 5, 25000, 0}, {12, 6, 40000, 0}, {9, 4, 5000, 0}, 10, 400},
      {11, {21, 9, 1800000, 12}, {21, 9, 2200000, 12}, {13, 7, 50000, 0}, {14, 8, 150000, 0}, {11, 6, 22000, 0}, 11, 500},
  };
  // Compares the four fields named; any other field of VctCallParams goes unchecked.
  auto same = [](const search::VctCallParams& a, const search::VctCallParams& b) {
    return a.Depth == b.Depth && a.HarmasSzam == b.HarmasSzam && a.Nodes == b.Nodes && a.Level == b.Level;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    TVunaPlayer p(r.level);
    const search::TDeepSearch& s = *p.Search;
    EXPECT_TRUE(same(s.RootVct, r.root));
    EXPECT_TRUE(same(s.KiegVct, r.kieg));
    EXPECT_TRUE(same(s.SavVedVct, r.savved));
    EXPECT_TRUE(same(s.KiegReplyVct, r.reply));
    EXPECT_TRUE(same(s.WideningVct, r.widening));
    EXPECT_EQ(s.KiegReplyCount, r.replies);
    EXPECT_EQ(s.MainLineBudget, r.main_line);
  }
}

TEST_F(VunaTest, WhatEveryLevelShares) {
  // Samples the lowest, a middle and the highest level.
  for (int level : {1, 7, 11}) {
    SCOPED_TRACE(level);
    TVunaPlayer p(level);
    const search::TDeepSearch& s = *p.Search;
    EXPECT_EQ(s.SplitMargin, 5.5f);
    EXPECT_EQ(s.VerifyBestReply, 1);
    EXPECT_EQ(s.KeepTree, 1);
    EXPECT_EQ(s.ZLimitDefault, 0.06f);
    EXPECT_EQ(s.StabilityLead, 2.0f);
    EXPECT_EQ(s.MinNodeB, 1.2f);
    EXPECT_EQ(s.WideningZ, 5e-5f);
    EXPECT_EQ(s.FoAgStartCycle, 4);
    EXPECT_EQ(s.FoAgBudget, 5);
    EXPECT_EQ(s.WideMargin, 0.7f);
    EXPECT_EQ(s.NearBestMargin, 0.35f);
    // The flags are uint8_t and must equal exactly 1 (or 0 below), not just be nonzero.
    for (uint8_t on : {s.StabilityOn, s.RootVctOn, s.WideningOn, s.KiegOn, s.SavVedOn, s.FoAgOn, s.UseVctLevel,
                       s.KiegRepliesOn})
      EXPECT_EQ(on, 1);
    for (uint8_t off : {s.NearBestVctOn, s.VerifyVctOn, s.ZUtOn, s.LeafVcfOn, s.LocalityOn, s.PatternBonusOn,
                        s.AltEvaluatorOn, s.RescaleOn, s.ExternalPriorOn})
      EXPECT_EQ(off, 0);
    EXPECT_EQ(s.ZSplitMode, 0);
    EXPECT_EQ(s.PatternEvaluator->Multiplier, 0.008f);
    EXPECT_EQ(s.PositionEvaluator->Multiplier, 0.0055f);
    EXPECT_EQ(s.PositionEvaluator->MaxReplies, 4);
    EXPECT_EQ(s.VctSearcher->QuietMoveBudget, 0);
    EXPECT_EQ(s.VctSearcher->VctLevel, 0);
  }
}

// Abilities lists the search first and then its three components. They are the very objects the
// search holds, and each has the player as Owner.
TEST_F(VunaTest, TheSearchAndItsComponentsWorkForThePlayer) {
  TVunaPlayer p(3);
  const search::TDeepSearch& s = *p.Search;
  ASSERT_EQ(p.Abilities.size(), 4u);
  EXPECT_EQ(p.Abilities[0], &s);
  EXPECT_EQ(p.Abilities[1], s.PatternEvaluator.get());
  EXPECT_EQ(p.Abilities[2], s.PositionEvaluator.get());
  EXPECT_EQ(p.Abilities[3], s.VctSearcher.get());
  for (TAbility* a : p.Abilities) EXPECT_EQ(a->Owner, &p);
}

// Copies every .dat file from the source data folder into a scratch folder and points
// decl::DataFolder at it, so tests can edit or delete tables without touching the source copies.
class VunaTablesTest : public VunaTest {
 protected:
  void SetUp() override {
    VunaTest::SetUp();
    // directory_iterator does not recurse: only top-level .dat files are copied.
    for (const auto& f : std::filesystem::directory_iterator(SourceDataFolder()))
      if (f.path().extension() == ".dat") std::filesystem::copy_file(f.path(), folder / f.path().filename());
    decl::DataFolder = scratch.path();
  }

  // One folder per test: ctest runs the cases side by side.
  test::ScratchFolder scratch;
  // Declared after scratch, so scratch is constructed first and its path exists when this member
  // is initialised.
  const std::filesystem::path folder{scratch.path()};
};

// If tables were cached between players, the second player would still see the old value.
TEST_F(VunaTablesTest, EveryPlayerReadsTheTablesAgain) {
  TVunaPlayer before(1);
  // Read before the file is edited, from the first player's load.
  const int32_t old_value = before.Search->PatternEvaluator->Tables.OwnSubCodeValues[1];
  // Double the value of sub-code 1 in the move evaluator's value list.
  std::ifstream in(folder / "M1Ertek.dat", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string content = text.str();
  std::istringstream lines(content);
  std::string line, out;
  bool changed = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int index = -1;
    long value = 0;
    // Only the first line whose first two fields parse as integers with index 1 is rewritten;
    // every other line is copied unchanged. For example, "1 40 x" becomes "1 80 x".
    if (!changed && (fields >> index >> value) && index == 1) {
      std::string rest;
      std::getline(fields, rest);
      // rest keeps everything after the value, its leading whitespace and any trailing CR
      // included.
      line = "1 " + std::to_string(value * 2) + rest;
      changed = true;
    }
    out += line + "\n";
  }
  // Fails if no line starts with index 1, so the test cannot pass without editing anything.
  ASSERT_TRUE(changed);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the next player reads it.
  std::ofstream(folder / "M1Ertek.dat", std::ios::binary) << out;

  TVunaPlayer after(1);
  EXPECT_EQ(after.Search->PatternEvaluator->Tables.OwnSubCodeValues[1], 2 * old_value);
}

TEST_F(VunaTablesTest, AMissingTableFailsTheConstruction) {
  // Removing one table must make construction throw, not yield a player.
  std::filesystem::remove(folder / "M1Vegyes.dat");
  EXPECT_THROW(CreateVunaPlayer(1), patterns::TableLoadError);
}

}  // namespace
}  // namespace tessel::searchtest
