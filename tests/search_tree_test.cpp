// The deep search's tree core on hand-built trees: the softmax split, the
// float32 details, the minimax back-up with its won/lost shrink, the best-first
// selection, publishing, the display sorts and the arena.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "brain/declarations.h"
#include "players/player.h"
#include "search/tree.h"

namespace tessel::search {
namespace {

// An Evaluate that does nothing lets the tests build a player just to receive what
// PublishRootValues writes.
class StubPlayer : public TPlayer {
 public:
  void Evaluate() override {}
};

class TreeTest : public ::testing::Test {
 protected:
  // Declarations are set up before the root is built. Tests that loop over cases call SetUp again
  // so that each case starts on a fresh root.
  void SetUp() override {
    decl::InitDeclarations();
    tree.Root = tree.NewRoot();
  }

  // Gives the node unexpanded entries with these values on cells 1, 2, ...
  void Fill(TMelyNode& node, std::initializer_list<float> values, int first_cell = 1) {
    // ReplaceEntries sizes the node to the list, then the values land on consecutive cells from
    // first_cell; for example, first_cell 11 with four values gives cells 11 to 14.
    tree.ReplaceEntries(node, static_cast<int>(values.size()));
    int i = 1;
    for (float v : values) {
      node.E(i).Value = v;
      node.E(i).Cell = static_cast<int16_t>(first_cell + i - 1);
      ++i;
    }
    // RecomputeBest runs last so that BestEntry and Value match the new values. Later checks rely
    // on this, such as the best entry being 1 for {4, 3, 3.5}.
    tree.RecomputeBest(node);
  }

  TMelyNode& Root() { return *tree.Root; }

  SearchTree tree;
};

// --- The split -------------------------------------------------------------

TEST_F(TreeTest, EqualValuesShareTheMassEvenly) {
  Fill(Root(), {1.5f, 1.5f, 1.5f, 1.5f});
  Root().Z = 0.6f;
  tree.B = 1.6f;
  // Four equal values split Z 0.6 evenly: 0.6 / 4 = 0.15 each.
  tree.DistributeZ(Root());
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(Root().E(i).Share, 0.15f) << i;
}

// The entry exactly 5.5 from the best gets no share, while the one 5.4 away still does. The
// expected ratio equals exp(1.3 × (−3.4 − 2.0)), written relative to the −3.5 cut; on the
// minimizing case the signs mirror. With entry 2 at zero, entries 1 and 3 carry all of Z 1.0.
TEST_F(TreeTest, MarginDecidesWhoGetsMass) {
  struct Case {
    uint8_t maximizing;
    float best, exactly_margin, inside_margin;
  };
  // On opponent nodes the best is the smallest value.
  for (const Case c : {Case{1, 2.0f, -3.5f, -3.4f}, Case{0, -2.0f, 3.5f, 3.4f}}) {
    SCOPED_TRACE(static_cast<int>(c.maximizing));
    // Starts each case on a fresh root before Maximizing is set for it.
    TreeTest::SetUp();
    Root().Maximizing = c.maximizing;
    Fill(Root(), {c.best, c.exactly_margin, c.inside_margin});
    Root().Z = 1.0f;
    tree.B = 1.3f;
    tree.DistributeZ(Root());
    EXPECT_EQ(Root().E(2).Share, 0.0f);
    const double ratio = static_cast<double>(Root().E(3).Share) / Root().E(1).Share;
    EXPECT_NEAR(ratio, std::exp(0.1 * 1.3) / std::exp(5.5 * 1.3), 1e-6);
    EXPECT_FLOAT_EQ(Root().E(1).Share + Root().E(3).Share, 1.0f);
  }
}

// With no entries, DistributeZ has nothing to split and SetNodeZ just stores the new mass: Z
// becomes 0.5 and EntryCount stays 0.
TEST_F(TreeTest, NodeWithoutEntriesKeepsItsMass) {
  Root().Z = 0.25f;
  tree.DistributeZ(Root());
  tree.SetNodeZ(Root(), 0.5f);
  EXPECT_EQ(Root().Z, 0.5f);
  EXPECT_EQ(Root().EntryCount, 0);
}

TEST_F(TreeTest, SetNodeZRescalesOrResplits) {
  Fill(Root(), {1.0f, 0.0f});
  Root().Z = 1.0f;
  tree.DistributeZ(Root());
  Root().E(1).Share = 0.8f;  // proportions of its own, not the values'
  Root().E(2).Share = 0.2f;
  Root().ZLMax = 0.8f;
  // Halving Z from 1.0 to 0.5 scales every share and ZLMax by the same 0.5: 0.8 becomes 0.4, 0.2
  // becomes 0.1, and ZLMax 0.8 becomes 0.4.
  tree.SetNodeZ(Root(), 0.5f);
  EXPECT_FLOAT_EQ(Root().E(1).Share, 0.4f);
  EXPECT_FLOAT_EQ(Root().E(2).Share, 0.1f);
  EXPECT_FLOAT_EQ(Root().ZLMax, 0.4f);

  // Without mass the proportions come back from the values.
  Root().Z = 0.0f;
  // From Z 0 there is no old mass to scale. The shares are expected to come from a new split of
  // the values 1.0 and 0.0 rather than the 0.8/0.2 proportions, while still summing to 0.5.
  tree.SetNodeZ(Root(), 0.5f);
  EXPECT_NE(Root().E(1).Share, 0.4f);
  EXPECT_FLOAT_EQ(Root().E(1).Share + Root().E(2).Share, 0.5f);
}

TEST_F(TreeTest, PruningThresholdIsTakenInDouble) {
  // One tenth of ZLimit 0.01 is 0.0009999999 in double, 0.0010000000 in
  // float: a share of the former must still be searched.
  tree.ZLimit = 0.01f;
  Fill(Root(), {0.0f});
  // The child's single entry holds all of its own share (1.0), so its Z is whatever share the root
  // hands down.
  TMelyNode* child = tree.NewChildNode(Root(), 1);
  Fill(*child, {0.0f});
  child->E(1).Share = 1.0f;
  // The share sits exactly at the threshold as computed in double, then rounded to float.
  const float share = static_cast<float>(0.1 * static_cast<double>(tree.ZLimit));
  Root().E(1).Share = share;
  tree.RecomputeSubtreeZ(Root());
  // At the threshold the child's mass passes through unchanged, and the root's ZLMax takes that
  // same share.
  EXPECT_EQ(child->Z, share);
  EXPECT_EQ(Root().ZLMax, share);

  // Just below the threshold the subtree drops out of the selection.
  Root().E(1).Share = std::nextafter(share, 0.0f);
  // nextafter lowers the share by one float step, which is enough to drop both ZLMax values to
  // zero.
  tree.RecomputeSubtreeZ(Root());
  EXPECT_EQ(child->ZLMax, 0.0f);
  EXPECT_EQ(Root().ZLMax, 0.0f);
}

// Near 0.019 a float step is 2^-29, about 1.86e-9, so each added 1e-8 rounds to five steps, about
// 9.31e-9. Adding that 100000 times gives 0.019 + 0.000931 = 0.0199313.
TEST_F(TreeTest, ProbabilityLimitAccumulatesInFloat) {
  tree.ZLimit = 0.019f;
  tree.ZLimitStep = 1e-8f;
  for (int i = 0; i < 100000; ++i) tree.StepZLimit();
  EXPECT_NEAR(tree.ZLimit, 0.0199313f, 5e-8f);  // 0.0200000 if summed in double
}

// --- Back-up -----------------------------------------------------------------

// root (engine) -> a (opponent) -> c (engine), one move each.
struct Chain {
  // The opponent node under the root's only entry.
  TMelyNode* a;
  // The engine node under a's only entry, where the back-ups start.
  TMelyNode* c;
};

// Builds the chain with one entry per node, on cells 1, 2 and 3, with BestEntry set by hand. The
// values stay as ReplaceEntries leaves them until each test writes its own.
Chain BuildChain(SearchTree& tree) {
  TMelyNode& root = *tree.Root;
  tree.ReplaceEntries(root, 1);
  root.E(1).Cell = 1;
  root.BestEntry = 1;
  TMelyNode* a = tree.NewChildNode(root, 1);
  tree.ReplaceEntries(*a, 1);
  a->E(1).Cell = 2;
  a->BestEntry = 1;
  TMelyNode* c = tree.NewChildNode(*a, 1);
  tree.ReplaceEntries(*c, 1);
  c->E(1).Cell = 3;
  c->BestEntry = 1;
  return {a, c};
}

TEST_F(TreeTest, WonAndLostValuesShrinkPerPly) {
  struct Case {
    float leaf;
    float in_a;
    float at_root;
  };
  // 195 and −193 lose 0.35 toward zero at each ply they climb (195 → 194.65 → 194.3, written as
  // their float results), while 175 and −3.25 climb unchanged. The leaf node's own Value keeps the
  // unshrunk value, and the root's Value equals its entry's.
  for (const Case c : {Case{195.0f, 194.6499938965f, 194.2999877930f},
                       Case{-193.0f, -192.6499938965f, -192.2999877930f},
                       Case{175.0f, 175.0f, 175.0f}, Case{-3.25f, -3.25f, -3.25f}}) {
    SCOPED_TRACE(c.leaf);
    TreeTest::SetUp();
    const Chain ch = BuildChain(tree);
    ch.c->E(1).Value = c.leaf;
    tree.BackUpValue(*ch.c, 1);
    EXPECT_EQ(ch.c->Value, c.leaf);
    EXPECT_EQ(ch.a->E(1).Value, c.in_a);
    EXPECT_EQ(Root().E(1).Value, c.at_root);
    EXPECT_EQ(Root().Value, c.at_root);
  }
}

TEST_F(TreeTest, BestEntryAlwaysCopiesOthersOnlyWhenOvertaking) {
  const Chain ch = BuildChain(tree);
  // Fill makes entry 1 (2.0) the best of c, on cells 10 and 11. The parent entry is then set to a
  // stale 7.0 so each check can show whether a back-up reached it.
  Fill(*ch.c, {2.0f, 1.0f}, 10);
  ch.a->E(1).Value = 7.0f;  // stale copy in the parent

  // The best entry, value unchanged: copied all the same.
  tree.BackUpValue(*ch.c, 1);
  EXPECT_EQ(ch.a->E(1).Value, 2.0f);

  // Another entry that only ties: nothing climbs.
  ch.a->E(1).Value = 7.0f;
  ch.c->E(2).Value = 2.0f;
  // A tie at 2.0 does not displace the earlier best entry, so the stale 7.0 in a stays.
  tree.BackUpValue(*ch.c, 2);
  EXPECT_EQ(ch.c->BestEntry, 1);
  EXPECT_EQ(ch.a->E(1).Value, 7.0f);

  // Strictly better: it becomes the best and climbs.
  ch.c->E(2).Value = 2.5f;
  // 2.5 beats 2.0 strictly: BestEntry moves to 2, and the value climbs through a to the root's
  // Value.
  tree.BackUpValue(*ch.c, 2);
  EXPECT_EQ(ch.c->BestEntry, 2);
  EXPECT_EQ(ch.a->E(1).Value, 2.5f);
  EXPECT_EQ(Root().Value, 2.5f);
}

TEST_F(TreeTest, BestEntryThatFallsBackHandsOverTheLead) {
  Fill(Root(), {4.0f, 3.0f, 3.5f});
  EXPECT_EQ(Root().BestEntry, 1);
  Root().E(1).Value = 1.0f;
  // After entry 1 drops from 4.0 to 1.0, the remaining 3.0 and 3.5 make entry 3 the new best and
  // 3.5 the node's Value.
  tree.BackUpValue(Root(), 1);
  EXPECT_EQ(Root().BestEntry, 3);
  EXPECT_EQ(Root().Value, 3.5f);
}

TEST_F(TreeTest, TiesGoToTheFirstEntry) {
  Fill(Root(), {3.0f, 5.0f, 5.0f});
  // Of the two 5.0 entries the first, entry 2, is best. SecondBestValue then returns the other
  // 5.0, not 3.0.
  EXPECT_EQ(Root().BestEntry, 2);
  EXPECT_EQ(tree.SecondBestValue(Root()), 5.0f);

  // On a minimizing node the smaller value wins, and again the first of two equal entries (1.0)
  // takes the lead.
  Root().Maximizing = 0;
  Fill(Root(), {3.0f, 1.0f, 1.0f});
  EXPECT_EQ(Root().BestEntry, 2);
  EXPECT_EQ(Root().Value, 1.0f);
}

TEST_F(TreeTest, SecondBestOfASingleEntryIsTheFloor) {
  Fill(Root(), {3.0f});
  // With a single entry there is no second value, and −999 is returned in its place.
  EXPECT_EQ(tree.SecondBestValue(Root()), -999.0f);
}

// --- Selection ---------------------------------------------------------------

TEST_F(TreeTest, SelectionLowersAStaleMaximumUntilALeafQualifies) {
  // Both entries are unexpanded and have equal shares of 0.3.
  Fill(Root(), {1.0f, 1.0f});
  Root().E(1).Share = 0.3f;
  Root().E(2).Share = 0.3f;
  Root().ZLMax = 0.30004f;  // left a little above every share
  TMelyNode* leaf = nullptr;
  int entry = 0;
  tree.PathLength = 0;
  // Selection has to lower ZLMax toward the largest share until entry 1 qualifies. The leaf is the
  // root itself, so no node joins the path.
  ASSERT_TRUE(tree.SelectLeaf(Root(), leaf, entry));
  EXPECT_EQ(leaf, &Root());
  EXPECT_EQ(entry, 1);
  EXPECT_LT(Root().ZLMax, 0.30004f);  // the lowered value stays stored
  // The lowered ZLMax stays within 1e-5 of the share that qualified.
  EXPECT_GE(Root().ZLMax, 0.3f - 1e-5f);
  EXPECT_EQ(tree.PathLength, 0);
}

TEST_F(TreeTest, SelectionDescendsByTheLargestShare) {
  // At each level the entry with the larger share is followed: root entry 2 (0.5 over 0.2), then
  // opp's single entry, then answer's entry 2 (0.4 over 0.3). That last entry is unexpanded and
  // ends the descent.
  Fill(Root(), {1.0f, 2.0f});
  Root().E(1).Share = 0.2f;
  Root().E(2).Share = 0.5f;
  TMelyNode* opp = tree.NewChildNode(Root(), 2);
  Fill(*opp, {2.0f});
  opp->E(1).Share = 0.5f;
  TMelyNode* answer = tree.NewChildNode(*opp, 1);
  Fill(*answer, {2.0f, 1.9f});
  answer->E(1).Share = 0.3f;
  answer->E(2).Share = 0.4f;
  answer->ZLMax = 0.4f;
  opp->ZLMax = 0.4f;
  Root().ZLMax = 0.4f;
  TMelyNode* leaf = nullptr;
  int entry = 0;
  tree.PathLength = 0;
  ASSERT_TRUE(tree.SelectLeaf(Root(), leaf, entry));
  EXPECT_EQ(leaf, answer);
  EXPECT_EQ(entry, 2);
  ASSERT_EQ(tree.PathLength, 2);
  // SelectionPath counts from 1 and holds the nodes passed through but not the leaf node: here the
  // root and then opp, length 2.
  EXPECT_EQ(tree.SelectionPath[1], &Root());
  EXPECT_EQ(tree.SelectionPath[2], opp);
}

TEST_F(TreeTest, FinishedGamesEndTheSelectionInsteadOfLooping) {
  // The only move leads to a full board: nothing can be selected.
  Fill(Root(), {0.0f});
  Root().E(1).Share = 1.0f;
  TMelyNode* full = tree.NewChildNode(Root(), 1);
  full->Value = 0.0f;
  // The child has no entries and Value 0, yet ZLMax claims the whole share. SelectLeaf must report
  // failure rather than keep descending into it.
  Root().ZLMax = 1.0f;
  TMelyNode* leaf = nullptr;
  int entry = 0;
  EXPECT_FALSE(tree.SelectLeaf(Root(), leaf, entry));

  // Beside a finished line, an ordinary leaf is still found.
  TreeTest::SetUp();
  // Entry 1 (share 0.9) leads through opp to an answer node without moves. The selection therefore
  // has to fall back to the root's unexpanded entry 2, despite its share of only 0.05.
  Fill(Root(), {0.0f, -1.0f});
  Root().E(1).Share = 0.9f;
  Root().E(2).Share = 0.05f;
  TMelyNode* opp = tree.NewChildNode(Root(), 1);
  Fill(*opp, {0.0f});
  opp->E(1).Share = 0.9f;
  tree.NewChildNode(*opp, 1);  // an answer node without moves
  opp->ZLMax = 0.9f;
  Root().ZLMax = 0.9f;
  ASSERT_TRUE(tree.SelectLeaf(Root(), leaf, entry));
  EXPECT_EQ(leaf, &Root());
  EXPECT_EQ(entry, 2);
}

// --- Publishing --------------------------------------------------------------

TEST_F(TreeTest, PublishWritesRootValuesOverAFloorOfMinus201) {
  StubPlayer player;
  // Cell (1, 1) is occupied, so its preset 3.0 must survive. The candidate count set to 2 is
  // expected to be cleared.
  decl::Board(1, 1) = kBlack;
  player.ValueTable(1, 1) = 3.0f;
  player.CandidateCount = 2;
  // Consecutive cell numbers step along the second coordinate, so entries starting at (2, 2) land
  // on (2, 2) and (2, 3). Every other empty cell, such as (20, 20), gets −201.
  Fill(Root(), {1.25f, -180.5f}, CellIndex(2, 2));
  tree.PublishRootValues(player);
  EXPECT_EQ(player.CandidateCount, 0);
  EXPECT_EQ(player.ValueTable(2, 2), 1.25f);
  EXPECT_EQ(player.ValueTable(2, 3), -180.5f);
  EXPECT_EQ(player.ValueTable(1, 1), 3.0f);  // stones keep theirs
  EXPECT_EQ(player.ValueTable(20, 20), -201.0f);
}

TEST_F(TreeTest, DecidedMeansBeyond175) {
  // The limit is strict on both sides: ±175 is not decided, while 175.1 and −179 are.
  for (const auto& [value, decided] : {std::pair{175.0f, false}, std::pair{175.1f, true},
                                       std::pair{-175.0f, false}, std::pair{-179.0f, true}}) {
    Root().Value = value;
    EXPECT_EQ(tree.IsDecided(), decided) << value;
  }
}

// --- Display sorts and statistics ----------------------------------------------

TEST_F(TreeTest, SortKeepsOrderedAndEqualEntriesAndFixesTheLinks) {
  // Values already in descending order, including a tie, keep cells 1 to 4, so the sort leaves
  // equal entries in their order.
  Fill(Root(), {5.0f, 3.0f, 3.0f, 1.0f});
  tree.SortEntries(Root());
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Root().E(i).Cell, i);

  Fill(Root(), {1.0f, 3.0f, 2.0f, 3.0f}, 11);
  TMelyNode* under_first = tree.NewChildNode(Root(), 1);
  TMelyNode* under_fourth = tree.NewChildNode(Root(), 4);
  EXPECT_EQ(Root().BestEntry, 2);
  // The descending order keeps ties in place: 3.0 (cell 12), 3.0 (14), 2.0 (13), 1.0 (11).
  // Children move with their entries, so the child from entry 4 reports index 2 and the one from
  // entry 1 reports index 4. BestEntry follows cell 12 from 2 to 1.
  tree.SortEntries(Root());
  const int expected[4] = {12, 14, 13, 11};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Root().E(i).Cell, expected[i - 1]) << i;
  EXPECT_EQ(Root().BestEntry, 1);
  EXPECT_EQ(under_fourth->IndexInParent, 2);
  EXPECT_EQ(under_first->IndexInParent, 4);
  EXPECT_EQ(Root().E(4).Child, under_first);

  // Opponent nodes sort ascending.
  under_first->Maximizing = 0;
  // Values 2.0, −1.0 and 0.5 on cells 20 to 22 sort ascending to cells 21, 22, 20.
  Fill(*under_first, {2.0f, -1.0f, 0.5f}, 20);
  tree.SortEntries(*under_first);
  EXPECT_EQ(under_first->E(1).Cell, 21);
  EXPECT_EQ(under_first->E(3).Cell, 20);
}

TEST_F(TreeTest, SortingTheTreeKeepsTheSelectedMove) {
  Fill(Root(), {1.0f, 2.0f, 3.0f}, 30);
  // Entry 1 holds the smallest value (1.0, cell 30). After the descending sort it is third, and
  // the selection index follows it there.
  tree.SelectedRootEntry = 1;
  tree.SortTreeKeepSelection();
  EXPECT_EQ(tree.SelectedRootEntry, 3);
  EXPECT_EQ(Root().E(3).Cell, 30);
}

TEST_F(TreeTest, SubtreeStatsCountLeavesAndDepth) {
  // Root entry 1 is an unexpanded leaf. Entry 2 goes to opp, whose entry 1 leads to answer with
  // three unexpanded entries. Depth counts the root, opp and answer; the leaves are the root's one
  // plus answer's three.
  Fill(Root(), {1.0f, 2.0f});
  TMelyNode* opp = tree.NewChildNode(Root(), 2);
  Fill(*opp, {2.0f, 3.0f});
  TMelyNode* answer = tree.NewChildNode(*opp, 1);
  Fill(*answer, {2.0f, 1.0f, 0.0f});
  tree.NewChildNode(*opp, 2);  // no moves: counts as nothing
  tree.SubtreeStats(Root());
  EXPECT_EQ(Root().SubtreeDepth, 3);
  EXPECT_EQ(Root().LeafCount, 1 + 3);
}

// --- Arena and release ---------------------------------------------------------

TEST_F(TreeTest, ReusedNodesAndEntriesComeBackClean) {
  Fill(Root(), {1.0f, 2.0f});
  TMelyNode* child = tree.NewChildNode(Root(), 1);
  // The child gets non-zero fields and an entry with a share, then is released through FaTorles,
  // which must also clear the root entry's link.
  child->VctDepth = 9;
  child->ForcedValue = 200;
  child->SingleMoveLeaf = 1;
  Fill(*child, {7.0f});
  child->E(1).Share = 0.5f;
  tree.FaTorles(child);
  EXPECT_EQ(Root().E(1).Child, nullptr);

  // The next node from the arena, and its new entries, must start from zeros and null links
  // whatever the released ones held.
  TMelyNode* again = tree.NewChildNode(Root(), 2);
  EXPECT_EQ(again->VctDepth, 0);
  EXPECT_EQ(again->ForcedValue, 0);
  EXPECT_EQ(again->SingleMoveLeaf, 0);
  EXPECT_EQ(again->BestEntry, 0);
  tree.ReplaceEntries(*again, 1);
  EXPECT_EQ(again->E(1).Share, 0.0f);
  EXPECT_EQ(again->E(1).Value, 0.0f);
  EXPECT_EQ(again->E(1).Child, nullptr);
}

TEST_F(TreeTest, ReplacingEntriesReleasesWhatHungBelowThem) {
  Fill(Root(), {1.0f});
  TMelyNode* opp = tree.NewChildNode(Root(), 1);
  Fill(*opp, {1.0f, 2.0f});
  tree.NewChildNode(*opp, 1);
  tree.NewChildNode(*opp, 2);
  // Live nodes: the root, opp and opp's two children.
  EXPECT_EQ(tree.Arena.LiveNodes(), 4);
  // Replacing the root's entries releases the whole subtree under them, leaving only the root.
  tree.ReplaceEntries(Root(), 3);
  EXPECT_EQ(tree.Arena.LiveNodes(), 1);
  // Releasing the root itself brings the arena count to zero and nulls tree.Root.
  tree.FaTorles(tree.Root);
  EXPECT_EQ(tree.Root, nullptr);
  EXPECT_EQ(tree.Arena.LiveNodes(), 0);
}

TEST(Closeness, SymmetricUnderEveryBoardSymmetryAndClosestOnTheLines) {
  // The bits of s mirror x, mirror y and swap the axes; 21 − x maps 1 to 20 and back. Both cells
  // are transformed, so the centre cell need not be the board's middle.
  auto transform = [](int s, int m) {
    int x = CellX(m), y = CellY(m);
    if (s & 1) x = 21 - x;
    if (s & 2) y = 21 - y;
    if (s & 4) std::swap(x, y);
    return CellIndex(x, y);
  };
  const int centre = CellIndex(10, 10);
  int class_two = 0;
  // Each cell is checked against the centre in both argument orders and under all seven
  // non-identity transforms.
  for (int m = 1; m <= kCellCount; ++m) {
    const int c = ClosenessClass(centre, m);
    EXPECT_EQ(c, ClosenessClass(m, centre));
    for (int s = 1; s < 8; ++s) EXPECT_EQ(ClosenessClass(transform(s, centre), transform(s, m)), c);
    if (c == 2) ++class_two;
  }
  EXPECT_EQ(class_two, 8 * 3);  // eight directions, distances 1..3
  EXPECT_EQ(ClosenessClass(centre, centre), 0);
  // Four steps along a diagonal and the (1, 2) step both land in class 1, while the (2, 4) offset
  // lands in class 0, as does the cell itself.
  EXPECT_EQ(ClosenessClass(centre, CellIndex(14, 14)), 1);
  EXPECT_EQ(ClosenessClass(centre, CellIndex(11, 12)), 1);
  EXPECT_EQ(ClosenessClass(centre, CellIndex(12, 14)), 0);
}

}  // namespace
}  // namespace tessel::search
