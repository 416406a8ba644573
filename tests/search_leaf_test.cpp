// Leaves of the deep search on real positions: the single best pattern move
// and its value, forced verdicts, forced defence, widening, the replies of an
// opponent node, finished games, and the two-ply deepening with its error path.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "search_support.h"
#include "tests/support/scratch_folder.h"

namespace tessel::searchtest {
namespace {

using search::TMelyNode;

// Black has a four H10..K10 that white stopped at G10: black's only five
// point is L10.
const Position kBlackFour{"H10 I10 J10 K10", "G10 H12 I13 M14"};

// Begin loads a position, makes a player at the given level and gives its search a fresh root. The
// player is a member so the returned search reference stays valid in the test body.
class LeafTest : public SearchTest {
 protected:
  search::TDeepSearch& Begin(const Position& p, int level = 1) {
    Load(p);
    player = NewPlayer(level);
    search::TDeepSearch& s = *player->Search;
    s.Root = s.NewRoot();
    return s;
  }

  std::unique_ptr<TVunaPlayer> player;
};

// A single five point yields 200 and two five points yield 199. Each verdict is stored both as
// ForcedValue and in the single entry, and no position is evaluated.
TEST_F(LeafTest, ForcedVerdictsNeedNoPositionValue) {
  struct Case {
    const char* name;
    Position position;
    bool swap;
    float value;
  };
  const Position open_four{"H10 I10 J10 K10", "H12 I13 M14 B2"};
  for (const Case& c : {Case{"one five point", kBlackFour, false, 200.0f},
                        Case{"one five point, colours exchanged", kBlackFour, true, 200.0f},
                        Case{"two five points", open_four, false, 199.0f},
                        Case{"two five points, colours exchanged", open_four, true, 199.0f}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Exchanged colours: white owns the four and moves, one stone behind.
    Position p = c.position;
    // Exchanging gives black white's stones plus A20, five stones against four, so white is to
    // move and owns the four.
    if (c.swap) p = Position{p.white + " A20", p.black};
    search::TDeepSearch& s = Begin(p);
    ASSERT_EQ(decl::SideToMove, c.swap ? kWhite : kBlack);
    s.EvaluateLeaf(*s.Root);
    EXPECT_EQ(s.Root->ForcedValue, static_cast<int>(c.value));
    EXPECT_EQ(s.Root->Value, c.value);
    EXPECT_EQ(s.PositionCount, 0);
    ASSERT_EQ(s.Root->EntryCount, 1);
    EXPECT_EQ(s.Root->E(1).Value, c.value);
    // The lone entry takes the node's whole Z as its share.
    EXPECT_EQ(s.Root->E(1).Share, s.Root->Z);
    EXPECT_EQ(s.Root->BestEntry, 1);
  }
}

// T1 leaves the four's owner one stone ahead, so the other side moves and must block L10. One
// position is evaluated and nothing is left to widen.
TEST_F(LeafTest, TheBlockOfAFiveIsTheOnlyMoveAndStaysSo) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    SetUp();
    // The side to move faces the other side's four and must take L10.
    const Position p = swap ? Position{kBlackFour.white + " A20", kBlackFour.black + " T1"}
                            : Position{kBlackFour.black + " T1", kBlackFour.white};
    search::TDeepSearch& s = Begin(p);
    s.EvaluateLeaf(*s.Root);
    ASSERT_EQ(s.Root->EntryCount, 1);
    EXPECT_EQ(Name(s.Root->E(1).Cell), "L10");
    EXPECT_EQ(s.Root->SingleMoveLeaf, 0);  // nothing left to widen
    EXPECT_EQ(s.Root->ForcedValue, 0);
    EXPECT_EQ(s.PositionCount, 1);
  }
}

TEST_F(LeafTest, ALeafThatSeemsLostIsWidenedAtOnce) {
  search::TDeepSearch& s = Begin(Position{"J10 K11 J12", "K10 L12"});
  // Scaled up against its sign, the ordinary value of the best pattern move
  // falls far below -180.
  s.EvaluateLeaf(*s.Root);
  ASSERT_EQ(s.Root->SingleMoveLeaf, 1);
  ASSERT_GT(std::fabs(s.Root->Value), 0.2f);
  // The assertion makes |Value| exceed 0.2, so scaling by 1000 with the sign turned against it
  // carries the value past -200; for example, -0.25 becomes -250. The counter is reset so that
  // only the second look is counted.
  s.PositionEvaluator->Multiplier *= s.Root->Value > 0.0f ? -1000.0f : 1000.0f;
  s.PositionCount = 0;
  s.EvaluateLeaf(*s.Root);
  TMelyNode& r = *s.Root;
  ASSERT_GT(r.EntryCount, 1);
  EXPECT_EQ(r.SingleMoveLeaf, 0);
  // This expects one evaluation for the single best move plus one per entry of the widened list.
  // The node then takes the first strictly highest entry.
  EXPECT_EQ(s.PositionCount, 1 + r.EntryCount);
  float best = -99999.0f;
  int best_index = 0;
  for (int i = 1; i <= r.EntryCount; ++i)
    if (r.E(i).Value > best) {
      best = r.E(i).Value;
      best_index = i;
    }
  EXPECT_EQ(r.Value, best);
  EXPECT_EQ(r.BestEntry, best_index);
}

TEST_F(LeafTest, WideningBelowTheOldValueKeepsItButPointsAtTheBestMove) {
  search::TDeepSearch& s = Begin(Position{"J10 K11 J12", "K10 L12"});
  s.EvaluateLeaf(*s.Root);
  ASSERT_EQ(s.Root->SingleMoveLeaf, 1);
  // The artificial 100 is kept, whereas -100 below is replaced by the best entry's value. Either
  // way BestEntry moves to the first highest entry, and LastStep records a one-ply step.
  s.Root->Value = 100.0f;  // more than any static value
  s.WidenLeaf(*s.Root);
  TMelyNode& r = *s.Root;
  ASSERT_GT(r.EntryCount, 1);
  EXPECT_EQ(r.Value, 100.0f);
  int best_index = 1;
  for (int i = 2; i <= r.EntryCount; ++i)
    if (r.E(i).Value > r.E(best_index).Value) best_index = i;
  EXPECT_EQ(r.BestEntry, best_index);
  EXPECT_EQ(r.SingleMoveLeaf, 0);
  EXPECT_EQ(s.LastStep, 1);

  // Without the artificial lead the best new move takes over.
  SetUp();
  search::TDeepSearch& t = Begin(Position{"J10 K11 J12", "K10 L12"});
  t.EvaluateLeaf(*t.Root);
  t.Root->Value = -100.0f;
  t.WidenLeaf(*t.Root);
  EXPECT_EQ(t.Root->Value, t.Root->E(t.Root->BestEntry).Value);
}

TEST_F(LeafTest, AForcedReplyMakesOneEntryWithItsAnswerNode) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    SetUp();
    // The engine has just made its four; the opponent must answer on L10.
    Position p = kBlackFour;
    if (swap) p = Position{kBlackFour.white + " A20", kBlackFour.black};
    search::TDeepSearch& s = Begin(p);
    s.ReplaceEntries(*s.Root, 1);
    TMelyNode* opp = s.NewChildNode(*s.Root, 1);
    // The child node belongs to the opponent, so the board's side to move is switched before its
    // replies are expanded.
    decl::SideToMove = OpponentOf(decl::SideToMove);
    s.ExpandReplies(*opp);
    ASSERT_EQ(opp->EntryCount, 1);
    EXPECT_EQ(Name(opp->E(1).Cell), "L10");
    ASSERT_NE(opp->E(1).Child, nullptr);
    EXPECT_EQ(opp->E(1).Child->Maximizing, 1);
    EXPECT_EQ(opp->BestEntry, 1);
    EXPECT_EQ(opp->Value, opp->E(1).Value);
    EXPECT_EQ(s.NodeCount, 2);
    // A move count of 0 shows that every move played while expanding the answer was taken back.
    EXPECT_EQ(decl::SearchMoveCount, 0);
  }
}

// With every cell blocked there is no move: the leaf gets no entries and value 0, a draw, and no
// evaluation is spent.
TEST_F(LeafTest, AFullBoardIsADrawNotAWin) {
  search::TDeepSearch& s = Begin(Position{"", ""});
  for (int m = 1; m <= kCellCount; ++m) decl::Cells[m] = kBlocked;
  s.EvaluateLeaf(*s.Root);
  EXPECT_EQ(s.Root->EntryCount, 0);
  EXPECT_EQ(s.Root->Value, 0.0f);
  EXPECT_EQ(s.Root->SingleMoveLeaf, 0);
  EXPECT_EQ(s.PositionCount, 0);

  // An opponent node on the same full board also ends at 0 with no replies.
  s.ReplaceEntries(*s.Root, 1);
  TMelyNode* opp = s.NewChildNode(*s.Root, 1);
  s.ExpandReplies(*opp);
  EXPECT_EQ(opp->EntryCount, 0);
  EXPECT_EQ(opp->Value, 0.0f);
}

TEST_F(LeafTest, ReplayingAPathPlaysItsMovesAndRefusesAnOccupiedCell) {
  search::TDeepSearch& s = Begin(Position{"J10 K11", "K10 L12"});
  s.ReplaceEntries(*s.Root, 1);
  s.Root->E(1).Cell = static_cast<int16_t>(Cell("L11"));
  TMelyNode* opp = s.NewChildNode(*s.Root, 1);
  s.ReplaceEntries(*opp, 2);
  opp->E(2).Cell = static_cast<int16_t>(Cell("M10"));
  TMelyNode* answer = s.NewChildNode(*opp, 2);
  const int to_move = decl::SideToMove;
  // The replay plays L11 for the side to move and then M10 for the opponent, leaving the original
  // side to move. UnmakeAll takes both moves back.
  s.AllasFelrak(*answer);
  ASSERT_EQ(decl::SearchMoveCount, 2);
  EXPECT_EQ(decl::Cells[Cell("L11")], to_move);
  EXPECT_EQ(decl::Cells[Cell("M10")], OpponentOf(to_move));
  EXPECT_EQ(decl::SideToMove, to_move);
  util::UnmakeAll();

  // An occupied cell on the path makes the replay throw an AssertionFailure naming AllasFelrak in
  // module MelyZ. The UnmakeAll after the catch clears any move it left.
  decl::Cells[Cell("M10")] = kBlocked;
  try {
    s.AllasFelrak(*answer);
    FAIL() << "no assertion";
  } catch (const AssertionFailure& e) {
    EXPECT_STREQ(e.what(), "AllasFelrak");
    EXPECT_EQ(e.module, "MelyZ");
  }
  util::UnmakeAll();
}

TEST_F(LeafTest, DeepeningExpandsTwoPliesAndBacksTheValueUp) {
  search::TDeepSearch& s = Begin(Position{"J10 K11 J12", "K10 L12"});
  s.EvaluateLeaf(*s.Root);
  s.WidenLeaf(*s.Root);
  const int best = s.Root->BestEntry;
  // Deepening grows two plies, the entry's opponent node and a child under each reply, and returns
  // the board to the root.
  s.DeepenEntry(*s.Root, best);
  const TMelyNode* opp = s.Root->E(best).Child;
  ASSERT_NE(opp, nullptr);
  EXPECT_EQ(opp->Maximizing, 0);
  ASSERT_GT(opp->EntryCount, 0);
  for (int i = 1; i <= opp->EntryCount; ++i) ASSERT_NE(opp->E(i).Child, nullptr) << i;
  EXPECT_EQ(s.Root->E(best).Value, opp->Value);  // no shrink inside 175
  EXPECT_EQ(opp->Value, opp->E(opp->BestEntry).Value);
  EXPECT_EQ(s.LastStep, 2);
  EXPECT_EQ(decl::SearchMoveCount, 0);
}

TEST_F(LeafTest, AnErrorInADeepeningIsReportedAndTheBoardRestored) {
  const test::ScratchFolder scratch;
  // Dumps go into a scratch folder so that the hiba.txt written on error can be checked.
  decl::DumpFolder = scratch.path();
  const std::string dump = scratch.path() + "hiba.txt";
  search::TDeepSearch& s = Begin(Position{"J10 K11 J12", "K10 L12"});
  ScriptedSearcher& vct = ScriptSearcher(*player);
  // Verification sends the first searcher call, two moves deep, into a throw. The deepening must
  // catch it, show one message box, write the dump and restore the cells, the side to move and the
  // hash key.
  s.VerifyVctOn = 1;  // the verification asks the searcher, which fails
  vct.throw_on_call = 1;
  s.EvaluateLeaf(*s.Root);
  s.WidenLeaf(*s.Root);
  int32_t before[kCellCount + 1];
  std::copy(decl::Cells, decl::Cells + kCellCount + 1, before);
  const int side = decl::SideToMove;
  const auto key = hash::PositionKey;
  CapturedBoxes boxes;
  s.DeepenEntry(*s.Root, s.Root->BestEntry);
  ASSERT_EQ(vct.calls.size(), 1u);
  EXPECT_EQ(vct.calls[0].path.size(), 2u);  // it failed two moves deep
  EXPECT_EQ(decl::SearchMoveCount, 0);
  EXPECT_TRUE(std::equal(decl::Cells + 1, decl::Cells + kCellCount + 1, before + 1));
  EXPECT_EQ(decl::SideToMove, side);
  EXPECT_EQ(hash::PositionKey, key);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Melyitesben van valami hiba !");
  EXPECT_TRUE(std::filesystem::exists(dump));
  EXPECT_EQ(s.LastStep, 2);

  // The search goes on: the next deepening works.
  vct.throw_on_call = 0;
  s.VerifyVctOn = 0;
  // After the failure, the first entry still without a child deepens normally, and no further
  // message appears.
  for (int i = 1; i <= s.Root->EntryCount; ++i)
    if (s.Root->E(i).Child == nullptr) {
      s.DeepenEntry(*s.Root, i);
      EXPECT_NE(s.Root->E(i).Child, nullptr);
      break;
    }
  EXPECT_EQ(boxes.texts.size(), 1u);
}

}  // namespace
}  // namespace tessel::searchtest
