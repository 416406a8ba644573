// The whole move decision of a level player: the early exits, the lost game,
// the late-game plan, finished boards, the stale-choice and error mends,
// determinism, the statistics texts, trace stops and the keeping of a tree.
#include <algorithm>
#include <string>
#include <vector>

#include "brain/time_guard.h"
#include "search_support.h"

namespace tessel::searchtest {
namespace {

using search::TMelyNode;

const Position kQuiet{"J10 K11 J12", "K10 L12 H9"};
// A middle game with nothing forced: the tree decides.
const Position kMiddle{"K11 L11 L13 L14 N12 J14 I11 I12", "K12 M11 N13 L12 I13 K14 J12 H11"};
// Black to move; black owns the four H10..K10, stopped at G10.
const Position kOwnFour{"H10 I10 J10 K10", "G10 H12 I13 M14"};
// Black to move against white's four H10..K10, stopped at G10.
const Position kTheirFour{"G10 H12 I13 M14 B2", "H10 I10 J10 K10 S19"};

bool HasValue(const TPlayer& p, float v) {
  for (int m = 1; m <= kCellCount; ++m)
    if (p.ValueTable.cell(m) == v) return true;
  return false;
}

class DriverTest : public SearchTest {};

TEST_F(DriverTest, AFivePointDecidesWithoutATree) {
  struct Case {
    const char* name;
    Position position;
    const char* move;
  };
  for (const Case& c : {Case{"own five", kOwnFour, "L10"},
                        Case{"own five, colours exchanged", {kOwnFour.white + " A20", kOwnFour.black}, "L10"},
                        Case{"their five", kTheirFour, "L10"},
                        Case{"their five, colours exchanged", {kTheirFour.white, kTheirFour.black + " A1"}, "L10"}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(c.position);
    auto player = NewPlayer(1);
    ScriptedSearcher& vct = ScriptSearcher(*player);
    ASSERT_TRUE(player->Think());
    EXPECT_EQ(Name(CellIndex(decl::BestMove.x, decl::BestMove.y)), c.move);
    EXPECT_EQ(player->Search->Root, nullptr);
    EXPECT_TRUE(vct.calls.empty());
    EXPECT_FALSE(HasValue(*player, -201.0f));
    // The value is the pattern value of the move, no search verdict.
    EXPECT_GT(player->CandidateValues[player->ChosenIndex], 0.0f);
    EXPECT_NE(player->CandidateValues[player->ChosenIndex], 150.0f);
  }
}

TEST_F(DriverTest, ARootWinIsPlayedWith150AndNothingPublished) {
  Load(kQuiet);
  auto player = NewPlayer(1);
  ScriptedSearcher& vct = ScriptSearcher(*player);
  vct.rule = [](const VctCall& c) { return c.path.empty() ? Cell("M13") : 0; };
  ASSERT_TRUE(player->Think());
  EXPECT_EQ(Name(CellIndex(decl::BestMove.x, decl::BestMove.y)), "M13");
  EXPECT_EQ(player->CandidateValues[player->ChosenIndex], 150.0f);
  EXPECT_EQ(player->Search->IterationCount, 0);
  EXPECT_FALSE(HasValue(*player, -201.0f));
}

TEST_F(DriverTest, ALostGamePlaysTheFirstMoveEverExamined) {
  Load(kQuiet);
  auto player = NewPlayer(1);
  ScriptedSearcher& vct = ScriptSearcher(*player);
  const int engine = decl::SideToMove;
  // Whatever the engine plays, the opponent wins by force.
  vct.rule = [engine](const VctCall& c) { return c.side != engine ? Cell("A1") : 0; };
  ASSERT_TRUE(player->Think());
  int first_examined = 0;
  for (const VctCall& c : vct.calls)
    if (c.side != engine) {
      first_examined = c.path.back();
      break;
    }
  ASSERT_NE(first_examined, 0);
  EXPECT_LT(player->Search->Root->Value, -175.0f);
  EXPECT_EQ(player->CandidateCount, 1);
  EXPECT_EQ(player->ChosenIndex, 1);
  EXPECT_EQ(player->CandidateValues[1], -170.0f);
  EXPECT_EQ(CellIndex(decl::BestMove.x, decl::BestMove.y), first_examined);
}

TEST_F(DriverTest, ALostGameWithoutRefutationsPlaysTheBestPatternMove) {
  // White has two open threes far apart: whichever black blocks, the other
  // becomes an open four. Without any refutation run the tree sees it alone.
  Load(Position{"Q2 S4 Q6 S8 B10 R19", "K10 L10 M10 C15 C16 C17"});
  auto player = NewPlayer(1);
  ScriptSearcher(*player);
  search::TDeepSearch& s = *player->Search;
  s.WideningOn = 0;
  s.SavVedOn = 0;
  s.KiegOn = 0;
  ASSERT_TRUE(player->Think());
  EXPECT_LT(s.Root->Value, -175.0f);
  EXPECT_EQ(s.LostMoveCell, -1);
  ASSERT_EQ(player->CandidateCount, 1);
  EXPECT_EQ(player->ChosenIndex, 1);
  // The first best cell of the pattern evaluator, with its pattern value.
  tavolsag::CellList list;
  CellValueList values;
  int32_t count = 0;
  s.PatternEvaluator->EvaluateList(list, values, count);
  int best = 1;
  for (int i = 2; i <= count; ++i)
    if (values[i] > values[best]) best = i;
  EXPECT_EQ(CellIndex(decl::BestMove.x, decl::BestMove.y), list[best]);
  EXPECT_EQ(player->CandidateValues[1], values[best]);
}

// 150 stones of a pattern without a five or a threat: two-stone runs on
// every line, the same number of each colour.
Position CrowdedBoard(int stones) {
  Position p;
  int placed = 0;
  for (int x = 1; x <= 20 && placed < stones; ++x)
    for (int y = 1; y <= 20 && placed < stones; ++y, ++placed) {
      const std::string name = std::string(1, static_cast<char>('A' + x - 1)) + std::to_string(y);
      ((x + 2 * y) % 4 < 2 ? p.black : p.white) += name + " ";
    }
  return p;
}

TEST_F(DriverTest, LateInTheGameThePlanIsShorter) {
  struct Case {
    int stones;
    int cycles;
  };
  for (const Case c : {Case{142, 9}, Case{150, 7}}) {
    SCOPED_TRACE(c.stones);
    SetUp();
    Load(CrowdedBoard(c.stones));
    ASSERT_EQ(decl::MoveCount, c.stones);
    auto player = NewPlayer(1);
    ASSERT_TRUE(player->Think());
    EXPECT_EQ(player->Search->EffectiveCycles, c.cycles);
    platform::TextLines form;
    player->Search->Describe(form);
    const std::string expected =
        "F\xF6Menetsz\xE1m : 9" + (c.cycles < 9 ? " -> " + std::to_string(c.cycles) : std::string());
    EXPECT_NE(std::find(form.lines.begin(), form.lines.end(), expected), form.lines.end());
  }
}

TEST_F(DriverTest, AFullBoardEndsAsADraw) {
  // Every cell taken but one: its only move leads to a full board.
  Load(Position{"A1 C1", "B1 D1"});
  for (int m = 1; m <= kCellCount; ++m)
    if (decl::Cells[m] == kEmpty) decl::Cells[m] = kBlocked;
  decl::Cells[Cell("K10")] = kEmpty;
  auto player = NewPlayer(1);
  ScriptSearcher(*player);
  ASSERT_TRUE(player->Think());
  EXPECT_EQ(Name(CellIndex(decl::BestMove.x, decl::BestMove.y)), "K10");
  EXPECT_EQ(player->CandidateValues[player->ChosenIndex], 0.0f);

  // No move at all: the player says so.
  decl::Cells[Cell("K10")] = kBlocked;
  auto none = NewPlayer(1);
  ScriptSearcher(*none);
  EXPECT_FALSE(none->Think());
  EXPECT_EQ(none->Search->Root->EntryCount, 0);
}

TEST_F(DriverTest, AChoiceFromAnEarlierPassIsNotPlayedAfterAWin) {
  Load(kQuiet);
  auto player = NewPlayer(1);
  ScriptedSearcher& vct = ScriptSearcher(*player);
  search::TDeepSearch& s = *player->Search;
  s.LostMoveCell = -1;
  s.Root = s.NewRoot();
  s.EvaluateLeaf(*s.Root);
  s.WidenLeaf(*s.Root);
  s.FoAgGyokerMelyites();
  // The completion pass records the player's choice, and its move falls.
  const int engine = decl::SideToMove;
  vct.rule = [engine](const VctCall& c) { return c.side != engine ? Cell("A1") : 0; };
  s.CycleDone = 1;
  s.KiegPass();
  ASSERT_EQ(s.CycleDone, 0);
  ASSERT_GE(player->ChosenIndex, 1);
  const int refuted = s.SelectedRootEntry;
  // The search resumes (a new pass start) and then wins with another move.
  s.ChoiceX = 0;
  const int winner = refuted == 1 ? 2 : 1;
  s.Root->E(winner).Value = 194.3f;
  s.BackUpValue(*s.Root, winner);
  ASSERT_TRUE(s.IsDecided());
  s.PublishResult();
  EXPECT_EQ(player->ChosenIndex, -1);  // chosen afresh from the final list
  ASSERT_EQ(player->CandidateCount, 1);
  EXPECT_EQ(CellIndex(player->Candidates[1].x, player->Candidates[1].y), s.Root->E(winner).Cell);
}

// The completion pass refutes every move it is asked about, so each of its
// passes would send the search back for another round. Once the budget has
// been extended ten times and is used up, the search ends instead, and the
// move it last refuted is not played.
TEST_F(DriverTest, AChoiceThatKeepsFallingEndsTheSearchOnceTheBudgetIsSpent) {
  Load(kQuiet);
  auto player = NewPlayer(1);
  ScriptedSearcher& vct = ScriptSearcher(*player);
  const search::TDeepSearch& s = *player->Search;
  const int engine = decl::SideToMove;
  vct.rule = [&](const VctCall& c) { return c.side != engine && c.level == s.KiegVct.Level ? Cell("A1") : 0; };
  ASSERT_TRUE(player->Think());
  std::vector<int> refuted;
  for (const VctCall& c : vct.calls)
    if (c.side != engine && c.level == s.KiegVct.Level) refuted.push_back(c.path.back());
  EXPECT_EQ(s.NALimitExtensions, search::TDeepSearch::kMaxBudgetExtensions);
  EXPECT_TRUE(s.BudgetSpent());
  // Rounds that extended the budget, and the one that found it spent.
  EXPECT_LE(refuted.size(), static_cast<std::size_t>(search::TDeepSearch::kMaxBudgetExtensions) + 1);
  ASSERT_GE(s.Root->EntryCount, static_cast<int>(refuted.size()) + 5);  // far from every move refuted
  EXPECT_FALSE(s.IsDecided());
  const int played = CellIndex(decl::BestMove.x, decl::BestMove.y);
  EXPECT_EQ(std::count(refuted.begin(), refuted.end(), played), 0) << Name(played);
  // Chosen afresh from the final values.
  ASSERT_GE(player->ChosenIndex, 1);
  EXPECT_GE(player->CandidateValues[player->ChosenIndex] + player->CandidateWindow, s.Root->Value);
}

// Three stones on which the completion pass kept reopening the search round
// after round, long after its budget: a level-1 turn without a time limit
// now ends within a round of the budget's last extension.
TEST_F(DriverTest, AFewScatteredStonesEndWithinTheBudget) {
  Load(Position{"J8 I9", "A2"});
  auto player = NewPlayer(1);
  ASSERT_TRUE(player->Think());
  const search::TDeepSearch& s = *player->Search;
  EXPECT_EQ(s.NALimitExtensions, search::TDeepSearch::kMaxBudgetExtensions);
  EXPECT_LT(s.NodeCount + s.PositionCount, s.NALimit + 10000);
  EXPECT_LE(s.MainLineCount, s.MainLineBudget + s.Root->EntryCount);
}

TEST_F(DriverTest, AnEscapingErrorLeavesTheGameOnTheBoard) {
  Load(kQuiet);
  auto player = NewPlayer(1);
  ScriptedSearcher& vct = ScriptSearcher(*player);
  const int engine = decl::SideToMove;
  int refutations = 0;
  // The first refutation run fails, one move deep, outside any deepening.
  vct.rule = [&](const VctCall& c) {
    if (c.side != engine && ++refutations == 1) throw AssertionFailure("scripted failure", "Test", 2);
    return 0;
  };
  int32_t before[kCellCount + 1];
  std::copy(decl::Cells, decl::Cells + kCellCount + 1, before);
  EXPECT_THROW(player->Think(), AssertionFailure);
  EXPECT_EQ(decl::SearchMoveCount, 0);
  EXPECT_TRUE(std::equal(decl::Cells + 1, decl::Cells + kCellCount + 1, before + 1));
  EXPECT_EQ(decl::SideToMove, engine);
  EXPECT_GE(player->Search->IdoLepes, 0.0);
}

// Out of time, the player takes the root moves as they stand. Here the root's
// threat-space run already found the clock run out: no move was deepened.
TEST_F(DriverTest, AnExpiredTurnPlaysTheBestRootMoveSoFar) {
  Load(kMiddle);
  auto player = NewPlayer(1);
  const timeguard::TurnLimit none(0);
  ASSERT_TRUE(player->Think());
  const search::TDeepSearch& s = *player->Search;
  ASSERT_GE(s.Root->EntryCount, 2);
  for (int i = 1; i <= s.Root->EntryCount; ++i) EXPECT_EQ(s.Root->E(i).Child, nullptr) << i;
  EXPECT_EQ(CellIndex(decl::BestMove.x, decl::BestMove.y), s.Root->E(s.Root->BestEntry).Cell);
  EXPECT_EQ(player->CandidateValues[player->ChosenIndex], s.Root->Value);
  EXPECT_EQ(decl::SearchMoveCount, 0);
}

// The clock runs out among the replies of a deepening: the move goes back to
// the leaf it was, value included, and the board to the root position.
TEST_F(DriverTest, AnExpansionCutShortByTheClockIsUndone) {
  Load(kMiddle);
  auto player = NewPlayer(1);
  search::TDeepSearch& s = *player->Search;
  s.Root = s.NewRoot();
  s.EvaluateLeaf(*s.Root);
  s.WidenLeaf(*s.Root);
  const float value = s.Root->E(1).Value;
  const int64_t live = s.Arena.LiveNodes();
  const timeguard::TurnLimit none(0);  // read at the eighth check, inside the replies
  EXPECT_ANY_THROW(s.DeepenEntry(*s.Root, 1));
  EXPECT_GT(s.NodeCount, 1);
  EXPECT_EQ(s.Root->E(1).Child, nullptr);
  EXPECT_EQ(s.Root->E(1).Value, value);
  EXPECT_EQ(s.Arena.LiveNodes(), live);
  EXPECT_EQ(decl::SearchMoveCount, 0);
}

TEST_F(DriverTest, TheSameGameGivesTheSameSearch) {
  std::string status[2];
  XY move[2];
  for (int run = 0; run < 2; ++run) {
    SetUp();
    Load(kMiddle);
    auto player = NewPlayer(1);
    ASSERT_TRUE(player->Think());
    move[run] = decl::BestMove;
    player->GetStatusText(status[run]);
  }
  EXPECT_EQ(move[0], move[1]);
  EXPECT_EQ(status[0], status[1]);
  EXPECT_NE(status[0].substr(0, 5), "    0");
}

// --- Statistics and trace stops -----------------------------------------------

TEST_F(DriverTest, StatusLineAndDescribe) {
  Load(kQuiet);
  auto player = NewPlayer(1);
  search::TDeepSearch& s = *player->Search;
  std::string text;
  s.StatusLine(text);
  EXPECT_EQ(text, "    0       0       0     0");
  player->GetStatusText(text);
  EXPECT_EQ(text, "    0       0       0     0");

  platform::TextLines form;
  form.lines.push_back("old line");
  s.Describe(form);
  ASSERT_GE(form.lines.size(), 4u);
  EXPECT_EQ(form.lines[0], "Z Limit    : 0.0000000");
  EXPECT_EQ(form.lines[1], "Menetsz\xE1m : 0");
  EXPECT_EQ(form.lines.back(), "Allas/Sec        0");  // nothing timed: no division by zero

  s.Root = s.NewRoot();
  s.StatusLine(text);
  EXPECT_EQ(text, "    0       0       0     0   1.0000000");
  EXPECT_EQ(s.GetName(), "M\xE9lys\xE9g Z");
}

TEST_F(DriverTest, TheFirstTraceStopIsSilent) {
  Load(kQuiet);
  auto player = NewPlayer(1);
  std::vector<std::string> shown;
  auto previous = search::SetTraceStopHandler(
      [&](search::TDeepSearch&, std::string_view text, TMelyNode*, int) { shown.emplace_back(text); });
  player->Search->TraceStop("one", nullptr, 0);
  player->Search->TraceStop("two", nullptr, 0);
  search::SetTraceStopHandler(previous);
  EXPECT_EQ(shown, std::vector<std::string>{"two"});
  EXPECT_EQ(search::TraceStopCount, 2);

  // An ordinary search makes no stop at all.
  search::InitSearch();
  SetUp();
  Load(kMiddle);
  player = NewPlayer(1);
  ASSERT_TRUE(player->Think());
  ASSERT_GT(player->Search->IterationCount, 0);
  EXPECT_EQ(search::TraceStopCount, 0);
}

// --- Keeping a tree ---------------------------------------------------------------

class KeepTreeTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    Load(kQuiet);
    player = NewPlayer(1);
    s = player->Search.get();
    s->Root = s->NewRoot();
    Give(*s->Root, {"L11", "M12"});
  }

  void Give(TMelyNode& node, std::vector<const char*> cells) {
    s->ReplaceEntries(node, static_cast<int>(cells.size()));
    for (std::size_t i = 0; i < cells.size(); ++i) node.E(static_cast<int>(i) + 1).Cell = static_cast<int16_t>(Cell(cells[i]));
    s->RecomputeBest(node);
  }

  std::unique_ptr<TVunaPlayer> player;
  search::TDeepSearch* s = nullptr;
};

TEST_F(KeepTreeTest, ANewSearchObjectHasNoTree) {
  Load(kQuiet);
  auto fresh = NewPlayer(1);
  EXPECT_EQ(fresh->Search->Root, nullptr);
  EXPECT_EQ(fresh->Search->NodeCount, 0);
}

TEST_F(KeepTreeTest, TrivialOrDecidedSubtreesAreNotKept) {
  TMelyNode* opp = s->NewChildNode(*s->Root, 1);
  Give(*opp, {"N13"});  // one reply, not expanded
  decl::BestMove = XY{CellX(Cell("L11")), CellY(Cell("L11"))};
  s->KeepPlayedSubtree();
  EXPECT_EQ(s->Root, nullptr);

  SetUp();
  TMelyNode* other = s->NewChildNode(*s->Root, 1);
  Give(*other, {"N13", "H11"});
  s->Root->Value = 190.0f;
  decl::BestMove = XY{CellX(Cell("L11")), CellY(Cell("L11"))};
  s->KeepPlayedSubtree();
  EXPECT_EQ(s->Root, nullptr);
}

// The player's release after its move keeps the played subtree only when
// the search keeps trees.
TEST_F(KeepTreeTest, ReleaseAfterTheMoveKeepsThePlayedSubtreeOnlyWithKeepTree) {
  for (uint8_t keep : {uint8_t{1}, uint8_t{0}}) {
    SetUp();
    s->KeepTree = keep;
    TMelyNode* opp = s->NewChildNode(*s->Root, 1);
    Give(*opp, {"N13", "H11"});
    decl::BestMove = XY{CellX(Cell("L11")), CellY(Cell("L11"))};
    player->ReleaseSearch();
    EXPECT_EQ(s->Root, keep ? opp : nullptr);
    EXPECT_EQ(s->Arena.LiveNodes(), keep ? 1 : 0);
  }
}

TEST_F(KeepTreeTest, AKeptTreeAdvancesByTheReply) {
  TMelyNode* opp = s->NewChildNode(*s->Root, 1);
  Give(*opp, {"N13", "H11"});
  TMelyNode* answer = s->NewChildNode(*opp, 2);
  Give(*answer, {"G8", "G9"});
  TMelyNode* deeper = s->NewChildNode(*answer, 1);
  Give(*deeper, {"F7"});
  deeper->MainLineMark = 1;
  s->NewChildNode(*deeper, 1);
  decl::BestMove = XY{CellX(Cell("L11")), CellY(Cell("L11"))};
  s->KeepPlayedSubtree();
  ASSERT_EQ(s->Root, opp);
  EXPECT_EQ(opp->Ply, 2);
  EXPECT_EQ(s->Arena.LiveNodes(), 4);

  s->AdvanceRootByReply(Cell("H11"));
  ASSERT_EQ(s->Root, answer);
  EXPECT_EQ(answer->Parent, nullptr);
  EXPECT_EQ(answer->Ply, 1);
  EXPECT_EQ(deeper->Ply, 2);
  EXPECT_EQ(deeper->MainLineMark, 0);
  EXPECT_EQ(s->KeptNodes, 3);
  EXPECT_EQ(answer->Z, 1.0f);
  EXPECT_EQ(s->Arena.LiveNodes(), 3);
}

}  // namespace
}  // namespace tessel::searchtest
