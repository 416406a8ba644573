// The deep search's questions to the threat-space searcher, answered by a
// scripted searcher: the root run, the widening run of a selected node and
// the refutation of a move, with the values they give and what they record.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "search_support.h"
#include "tests/support/scratch_folder.h"

namespace tessel::searchtest {
namespace {

using search::TMelyNode;

const Position kQuiet{"J10 K11 J12", "K10 L12 H9"};

class VctCallsTest : public SearchTest {
 protected:
  // Loads the position, makes player 1 with the scripted searcher in place, and gives its search a
  // fresh root. LostMoveCell −1 stands for no recorded move; the refutation tests check it stays
  // so when no call is made.
  search::TDeepSearch& Begin(const Position& p = kQuiet) {
    Load(p);
    player = NewPlayer(1);
    vct = &ScriptSearcher(*player);
    search::TDeepSearch& s = *player->Search;
    s.Root = s.NewRoot();
    s.LostMoveCell = -1;
    return s;
  }

  // Unexpanded moves on the named cells with these values.
  void Give(TMelyNode& node, std::initializer_list<std::pair<const char*, float>> moves) {
    search::TDeepSearch& s = *player->Search;
    // Entries follow list order, with cells taken from the names. RecomputeBest then sets
    // BestEntry and Value from the given values.
    s.ReplaceEntries(node, static_cast<int>(moves.size()));
    int i = 1;
    for (const auto& [name, value] : moves) {
      node.E(i).Cell = static_cast<int16_t>(Cell(name));
      node.E(i).Value = value;
      ++i;
    }
    s.RecomputeBest(node);
  }

  std::unique_ptr<TVunaPlayer> player;
  ScriptedSearcher* vct = nullptr;
};

TEST_F(VctCallsTest, ARootWinEndsTheSearchBeforeAnyTree) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    SetUp();
    search::TDeepSearch& s = Begin(swap ? Position{kQuiet.white, kQuiet.black} : kQuiet);
    // The root built by Begin is released first. The scripted rule answers M13 only to the
    // engine's side with an empty path, so only the root run finds a win.
    s.FaTorles(s.Root);
    const int engine = decl::SideToMove;
    vct->rule = [engine](const VctCall& c) { return c.side == engine && c.path.empty() ? Cell("M13") : 0; };
    // Once the root run wins, PrepareSearch returns false. The test expects one call with the
    // listed arguments, a root holding only M13 at 185, a published candidate value of 150, and no
    // tree nodes.
    EXPECT_FALSE(s.PrepareSearch());
    ASSERT_EQ(vct->calls.size(), 1u);
    const VctCall& c = vct->calls[0];
    EXPECT_EQ(c.depth, 15);
    EXPECT_EQ(c.harmas, 6);
    EXPECT_EQ(c.nodes, 100000);
    EXPECT_EQ(c.level, 7);
    EXPECT_EQ(c.quiet, 1);
    ASSERT_EQ(s.Root->EntryCount, 1);
    EXPECT_EQ(Name(s.Root->E(1).Cell), "M13");
    EXPECT_EQ(s.Root->E(1).Value, 185.0f);
    EXPECT_EQ(s.Root->Value, 185.0f);
    EXPECT_EQ(player->CandidateCount, 1);
    EXPECT_EQ(player->CandidateValues[1], 150.0f);
    EXPECT_EQ(s.NodeCount, 0);
  }
}

TEST_F(VctCallsTest, AWidenedWinTakesTheWinningMove) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<const char*, float>> moves;
    int entry;          // which entry becomes 195; 0 none
    const char* cell;   // the cell it holds then
    bool missing;
  };
  const Case cases[] = {
      {"listed", {{"L11", 1.0f}, {"M13", 0.5f}}, 2, "M13", false},
      {"single entry worth more than 75", {{"L11", 80.0f}}, 1, "M13", false},
      {"single entry worth less", {{"L11", 60.0f}}, 0, "L11", true},
      {"two entries, none of them", {{"L11", 80.0f}, {"H11", 90.0f}}, 0, "L11", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const test::ScratchFolder scratch;
    decl::DumpFolder = scratch.path();
    search::TDeepSearch& s = Begin();
    Give(*s.Root, c.moves);
    // In the single-entry case the winning move takes over entry 1, so a child hung under it shows
    // whether the link gets cleared.
    if (c.entry == 1) {
      // Whatever grew under the old move must not hang under the new one.
      TMelyNode* stale = s.NewChildNode(*s.Root, 1);
      (void)stale;
    }
    // VctDepth 3 becomes the start of the call; afterwards the node holds the depth 7 that the
    // call reached.
    s.Root->VctDepth = 3;
    vct->rule = [](const VctCall&) { return Cell("M13"); };
    s.VctWidening(*s.Root, s.WideningVct);
    ASSERT_EQ(vct->calls.size(), 1u);
    EXPECT_EQ(vct->calls[0].start, 3);
    EXPECT_EQ(vct->calls[0].level, 0);
    EXPECT_EQ(vct->calls[0].quiet, 0);
    EXPECT_EQ(vct->calls[0].depth, 7);
    EXPECT_EQ(s.Root->VctDepth, 7);  // the depth the searcher reached
    EXPECT_EQ(s.VctCalls, 1);
    EXPECT_EQ(s.LastStep, 3);
    // A listed winner, or a single entry worth more than 75, becomes 195 and the best. Otherwise
    // the move counts as missing, and hiba.brd and hiba.gam are written into DumpFolder.
    if (c.entry != 0) {
      EXPECT_EQ(Name(s.Root->E(c.entry).Cell), c.cell);
      EXPECT_EQ(s.Root->E(c.entry).Value, 195.0f);
      EXPECT_EQ(s.Root->E(c.entry).Child, nullptr);
      EXPECT_EQ(s.Root->BestEntry, c.entry);
      EXPECT_EQ(s.Root->Value, 195.0f);
      EXPECT_EQ(s.VctFound, 1);
      EXPECT_EQ(s.VctHits, 1);
    } else {
      EXPECT_EQ(Name(s.Root->E(1).Cell), c.cell);
      EXPECT_EQ(s.VctFound, 0);
      EXPECT_EQ(s.VctMoveMissing, 1);
      EXPECT_TRUE(std::filesystem::exists(scratch.path() + "hiba.brd"));
      EXPECT_TRUE(std::filesystem::exists(scratch.path() + "hiba.gam"));
    }
  }
}

TEST_F(VctCallsTest, NoWideningRunWithoutADeeperLimit) {
  search::TDeepSearch& s = Begin();
  Give(*s.Root, {{"L11", 1.0f}});
  // VctDepth is already 7, the depth the widening call asked for above, so no call is made and
  // LastStep stays 0.
  s.Root->VctDepth = 7;
  s.VctWidening(*s.Root, s.WideningVct);
  EXPECT_TRUE(vct->calls.empty());
  EXPECT_EQ(s.LastStep, 0);

  // A single-move leaf with VctDepth 0 is rejected by an assertion.
  s.Root->SingleMoveLeaf = 1;
  s.Root->VctDepth = 0;
  EXPECT_THROW(s.VctWidening(*s.Root, s.WideningVct), AssertionFailure);
}

TEST_F(VctCallsTest, AMoveExaminedAsDeepIsNotAskedAgain) {
  search::TDeepSearch& s = Begin();
  Give(*s.Root, {{"L11", 1.0f}});
  TMelyNode* child = s.NewChildNode(*s.Root, 1);
  // The child is already examined to depth 8, the depth requested, so no call is made and nothing
  // is recorded.
  child->VctDepth = 8;
  EXPECT_FALSE(s.VctRefutation(*s.Root, 1, 8, 3, 8000, 0));
  EXPECT_TRUE(vct->calls.empty());
  EXPECT_EQ(s.LostMoveCell, -1);
  EXPECT_EQ(s.VctCalls, 0);
}

TEST_F(VctCallsTest, ARefutedMoveLosesByItsDepthAndTheLossClimbs) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    SetUp();
    search::TDeepSearch& s = Begin(swap ? Position{kQuiet.white, kQuiet.black} : kQuiet);
    const int engine = decl::SideToMove;
    // root -> opponent node (one reply) -> engine node g with two moves.
    Give(*s.Root, {{"L11", 0.5f}});
    TMelyNode* opp = s.NewChildNode(*s.Root, 1);
    Give(*opp, {{"M12", 0.5f}});
    TMelyNode* g = s.NewChildNode(*opp, 1);
    Give(*g, {{"N13", 0.5f}, {"H11", 0.25f}});
    // This child, examined to depth 4, sets the call's start; afterwards it is raised to the
    // requested 8.
    TMelyNode* after = s.NewChildNode(*g, 1);
    after->VctDepth = 4;
    s.AllasFelrak(*g);
    // A nonzero answer for the opponent's side means the refutation is found; the engine's side
    // gets no answer.
    vct->rule = [engine](const VctCall& c) { return c.side != engine ? Cell("A1") : 0; };
    // AllasFelrak(*g) comes before each refutation and util::UnmakeAll after it. The call's path
    // holds the moves from the root to the refuted move. N13 becomes −192, g's best passes to H11
    // (0.25), and LostMoveCell records N13.
    EXPECT_TRUE(s.VctRefutation(*g, 1, 8, 3, 8000, 0));
    util::UnmakeAll();
    ASSERT_EQ(vct->calls.size(), 1u);
    EXPECT_EQ(vct->calls[0].path, Cells("L11 M12 N13"));
    EXPECT_EQ(vct->calls[0].start, 4);
    EXPECT_EQ(vct->calls[0].harmas, 3);
    EXPECT_EQ(vct->calls[0].nodes, 8000);
    EXPECT_EQ(g->E(1).Value, -192.0f);
    EXPECT_EQ(g->BestEntry, 2);
    EXPECT_EQ(g->Value, 0.25f);
    EXPECT_EQ(after->VctDepth, 8);
    EXPECT_EQ(Name(s.LostMoveCell), "N13");
    EXPECT_EQ(s.VctFound, 1);

    // Refuting the last move of g as well: the loss reaches the parent shrunk.
    s.AllasFelrak(*g);
    // With both entries at −192, g's Value is −192, and the parent entry receives it shrunk by
    // 0.35 toward zero: −191.65.
    EXPECT_TRUE(s.VctRefutation(*g, 2, 8, 3, 8000, 0));
    util::UnmakeAll();
    EXPECT_EQ(g->Value, -192.0f);
    EXPECT_EQ(opp->E(1).Value, -191.6499939f);
    EXPECT_EQ(Name(s.LostMoveCell), "N13");  // the first move examined stays
    EXPECT_EQ(s.VctHits, 2);
  }
}

TEST_F(VctCallsTest, RunsLeaveTheirTimersAndTheBoard) {
  search::TDeepSearch& s = Begin();
  Give(*s.Root, {{"L11", 1.0f}});
  const int side = decl::SideToMove;
  // The refutation returns false here. Afterwards the board cell, the move count and the side to
  // move are as before, and IdoVCT equals Veszit.
  EXPECT_FALSE(s.VctRefutation(*s.Root, 1, 8, 3, 8000, 0));
  EXPECT_EQ(decl::SearchMoveCount, 0);
  EXPECT_EQ(decl::Cells[Cell("L11")], kEmpty);
  EXPECT_EQ(decl::SideToMove, side);
  EXPECT_GE(s.IdoVCT, 0.0);
  EXPECT_EQ(s.IdoVCT, s.Veszit);
  EXPECT_EQ(s.VctNodes, 7);
}

}  // namespace
}  // namespace tessel::searchtest
