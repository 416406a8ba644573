// The passes between and after the cycles, on hand-built trees: root
// deepening with its two margins, the refutation of near-best moves, the main
// line pass, the completion pass and its reply ordering. Expansions are
// scripted where the pass, not the position, is under test.
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "search_support.h"

namespace tessel::searchtest {
namespace {

using search::TMelyNode;

const Position kQuiet{"J10 K11 J12", "K10 L12 H9"};

// The deep search with a scripted expansion: a deepened move gets an
// opponent node with one reply whose answer keeps the move's value, so the
// values stay put and only the pass's own decisions show. The two cells lie
// on column A by depth (A1 and A2 below the root), so lines can grow.
class ScriptedDeepening : public search::TDeepSearch {
 public:
  using TDeepSearch::TDeepSearch;

  void DeepenEntry(TMelyNode& node, int i) override {
    deepened.emplace_back(&node, i);
    const float v = node.E(i).Value;
    TMelyNode* opp = NewChildNode(node, i);
    ReplaceEntries(*opp, 1);
    opp->E(1).Cell = static_cast<int16_t>(CellIndex(1, 2 * node.Ply - 1));
    opp->E(1).Value = v;
    opp->BestEntry = 1;
    opp->Value = v;
    TMelyNode* answer = NewChildNode(*opp, 1);
    ReplaceEntries(*answer, 1);
    answer->E(1).Cell = static_cast<int16_t>(CellIndex(1, 2 * node.Ply));
    answer->E(1).Value = v;
    answer->BestEntry = 1;
    answer->Value = v;
    answer->SingleMoveLeaf = 1;
    BackUpValue(node, i);
  }

  std::vector<std::pair<TMelyNode*, int>> deepened;
};

struct HostPlayer : TPlayer {
  void Evaluate() override {}
};

class PassesTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    Load(kQuiet);
    host = std::make_unique<HostPlayer>();
    s = std::make_unique<ScriptedDeepening>(*host);
    s->Root = s->NewRoot();
  }

  void Give(TMelyNode& node, std::initializer_list<float> values) {
    s->ReplaceEntries(node, static_cast<int>(values.size()));
    int i = 1;
    for (float v : values) {
      node.E(i).Cell = static_cast<int16_t>(CellIndex(3 + i, 3));
      node.E(i).Value = v;
      ++i;
    }
    s->RecomputeBest(node);
  }

  std::vector<int> DeepenedRootEntries() const {
    std::vector<int> out;
    for (const auto& [node, i] : s->deepened)
      if (node == s->Root) out.push_back(i);
    return out;
  }

  std::unique_ptr<HostPlayer> host;
  std::unique_ptr<ScriptedDeepening> s;
};

TEST_F(PassesTest, RootDeepeningUsesTheWideMarginForTheFirstFive) {
  Give(*s->Root, {1.0f, 0.5f, -1.0f});
  s->FoAgGyokerMelyites();
  EXPECT_EQ(DeepenedRootEntries(), (std::vector<int>{1, 2}));
  EXPECT_EQ(s->FoAgCount, 2);
}

TEST_F(PassesTest, AfterFiveRootDeepeningsOnlyTheWindowCounts) {
  Give(*s->Root, {1.0f, 0.5f, -1.0f});
  s->FoAgCount = 5;  // one more wide scan, but it would overrun the budget
  s->FoAgGyokerMelyites();
  EXPECT_EQ(DeepenedRootEntries(), (std::vector<int>{1}));
  EXPECT_EQ(s->FoAgCount, 6);
}

TEST_F(PassesTest, ReplyOrderPutsTheLowestFirstAndKeepsTies) {
  Give(*s->Root, {3.0f, 1.0f, 2.0f, 1.0f, 5.0f, 0.0f});
  int32_t idx[kCellCount + 1];
  search::TDeepSearch::SortIndexByValue(*s->Root, 5, idx);
  EXPECT_EQ((std::vector<int>{idx[1], idx[2], idx[3], idx[4], idx[5]}), (std::vector<int>{6, 2, 4, 3, 1}));
}

TEST_F(PassesTest, MainLinePassDoesNotReturnThroughItsOwnNodes) {
  Give(*s->Root, {1.0f, 0.9f, -1.0f});
  s->DeepenEntry(*s->Root, 1);
  s->DeepenEntry(*s->Root, 2);
  s->DeepenEntry(*s->Root, 3);
  s->deepened.clear();
  s->MainLineDeepening();
  // The two moves in the window, each once down its line.
  ASSERT_EQ(s->deepened.size(), 2u);
  EXPECT_EQ(s->MainLineCount, 2);
  for (const auto& [node, i] : s->deepened) EXPECT_EQ(node->Ply, 3) << i;
  s->deepened.clear();
  s->MainLineDeepening();
  EXPECT_TRUE(s->deepened.empty());
  EXPECT_EQ(s->MainLineCount, 2);
  EXPECT_EQ(decl::SearchMoveCount, 0);
}

// Every round after the plan calls the main-line pass; the budget counts
// the search's deepenings over all its calls. A call that finds it used up
// deepens nothing; one that starts within it finishes its pass.
TEST_F(PassesTest, MainLinePassesStopAtTheSearchBudget) {
  Give(*s->Root, {1.0f, 0.9f, -1.0f});
  for (int i = 1; i <= 3; ++i) s->DeepenEntry(*s->Root, i);
  s->MainLineBudget = 3;
  std::vector<int> counts;
  for (int round = 0; round < 4; ++round) {
    // The iterations in between have grown the lines beyond their marks.
    for (int i = 1; i <= 2; ++i)
      for (TMelyNode* n = s->Root->E(i).Child; n != nullptr; n = n->E(n->BestEntry).Child) n->MainLineMark = 0;
    s->MainLineDeepening();
    counts.push_back(s->MainLineCount);
  }
  EXPECT_EQ(counts, (std::vector<int>{2, 4, 4, 4}));
  EXPECT_EQ(decl::SearchMoveCount, 0);
}

TEST_F(PassesTest, BudgetExtendsAtMostTenTimes) {
  s->NALimit = 100;
  s->NodeCount = 500;
  s->PositionCount = 200;
  for (int k = 0; k < 12; ++k) {
    s->ExtendBudget();
    ++s->NodeCount;
  }
  EXPECT_EQ(s->NALimitExtensions, 10);
  EXPECT_EQ(s->NALimit, 500 + 9 + 200 + 1000);
}

// --- The completion pass on hand-built trees --------------------------------

// Refutations come from a script: the opponent wins after any of the engine's
// moves listed in `refuted`, wherever the move stands.
class CompletionPassTest : public PassesTest {
 protected:
  using Moves = std::initializer_list<std::pair<const char*, float>>;

  void SetUp() override {
    PassesTest::SetUp();
    refuted.clear();
    auto scripted = std::make_unique<ScriptedSearcher>(*host);
    vct = scripted.get();
    s->VctSearcher = std::move(scripted);
    const int engine = decl::SideToMove;
    vct->rule = [this, engine](const VctCall& c) {
      return c.side != engine && refuted.count(c.path.back()) ? Cell("A1") : 0;
    };
    Fill(*s->Root, {{"D3", 1.0f}, {"E3", 0.9f}});
  }

  void Fill(TMelyNode& node, Moves moves) {
    s->ReplaceEntries(node, static_cast<int>(moves.size()));
    int i = 1;
    for (const auto& [name, value] : moves) {
      node.E(i).Cell = static_cast<int16_t>(Cell(name));
      node.E(i++).Value = value;
    }
    if (node.EntryCount > 0) s->RecomputeBest(node);
  }

  // The child of entry i with its moves; the entry's value is already the
  // child's.
  TMelyNode& Grow(TMelyNode& node, int i, Moves moves) {
    TMelyNode& child = *s->NewChildNode(node, i);
    Fill(child, moves);
    return child;
  }

  int RunsEndingOn(const char* name) const {
    int n = 0;
    for (const VctCall& c : vct->calls) n += c.path.back() == Cell(name) ? 1 : 0;
    return n;
  }

  ScriptedSearcher* vct = nullptr;
  std::set<int> refuted;
};

// After the opponent's single reply the engine's answer is asked again while
// it is refuted and the move holds; the flag tells how the last round ended.
TEST_F(CompletionPassTest, ForcedReplyStepRepeatsWhileRefuted) {
  struct StepCase {
    const char* name;
    Moves answers;
    std::vector<const char*> refuted;
    int runs;
    int hits;
    uint8_t flag;
  };
  const StepCase cases[] = {
      {"nothing refuted", {{"G3", 1.0f}, {"H3", 0.95f}}, {}, 1, 0, 0},
      {"refuted once, then holds", {{"G3", 1.0f}, {"H3", 0.95f}, {"I3", 0.9f}}, {"G3"}, 2, 1, 0},
      // The second refutation leaves 0.5, out of the window of the other move's 0.9.
      {"refuted out of the window", {{"G3", 1.0f}, {"H3", 0.95f}, {"I3", 0.5f}}, {"G3", "H3", "I3"}, 2, 2, 1},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const char* name : c.refuted) refuted.insert(Cell(name));
    TMelyNode& reply = Grow(*s->Root, 1, {{"F3", 1.0f}});
    Grow(reply, 1, c.answers);
    s->FoVedStep(*s->Root, 1, 10, 3, 1000);
    EXPECT_EQ(static_cast<int>(vct->calls.size()), c.runs);
    EXPECT_EQ(s->FoVedHits, c.hits);
    EXPECT_EQ(s->VctFound, c.flag);
    for (const VctCall& call : vct->calls) {
      EXPECT_EQ(call.depth, 9);
      EXPECT_EQ(call.path.size(), 3u);
    }
    EXPECT_EQ(decl::SearchMoveCount, 0);
  }
}

// The completion pass verifies the chosen move's best replies; each reply
// step repeats only while its last refutation run refuted.
TEST_F(CompletionPassTest, ReplyStepRepeatsWhileItsLastRunRefuted) {
  struct ReplyCase {
    const char* name;
    std::vector<const char*> refuted;
    int first_answer_runs;   // runs on the opponent's forced reply to G3
    int second_answer_runs;  // on the one to G4, once G3 has fallen
    int kieg_hits;
  };
  const ReplyCase cases[] = {
      // G3 survives its second round: the step is over.
      {"refuted once, then holds", {"I3"}, 2, 0, 0},
      // G3 falls out of the window: the step goes on with the best answer G4.
      {"the answer falls", {"I3", "J3", "K3"}, 3, 1, 1},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const char* name : c.refuted) refuted.insert(Cell(name));
    s->KiegRepliesOn = 1;
    s->KiegReplyCount = 1;
    s->CycleDone = 1;
    // D3, then the opponent's best reply F3; the engine answers G3 or G4,
    // each met by one forced reply.
    TMelyNode& replies = Grow(*s->Root, 1, {{"F3", 1.0f}, {"F4", 1.2f}});
    TMelyNode& answers = Grow(replies, 1, {{"G3", 1.0f}, {"G4", 0.97f}});
    Grow(Grow(answers, 1, {{"H3", 1.0f}}), 1, {{"I3", 1.0f}, {"J3", 0.95f}, {"K3", 0.9f}});
    Grow(Grow(answers, 2, {{"H4", 0.97f}}), 1, {{"L3", 0.97f}});
    s->KiegPass();
    EXPECT_EQ(s->SelectedRootEntry, 1);
    EXPECT_EQ(RunsEndingOn("I3") + RunsEndingOn("J3") + RunsEndingOn("K3"), c.first_answer_runs);
    EXPECT_EQ(RunsEndingOn("L3"), c.second_answer_runs);
    EXPECT_EQ(s->KiegHits, c.kieg_hits);
    EXPECT_TRUE(s->deepened.empty());
    EXPECT_EQ(s->CycleDone, 1);  // D3 stays the best move
    EXPECT_EQ(decl::SearchMoveCount, 0);
  }
}

// An answer after which no cell is left is a finished game, a draw: the
// completion pass has nothing to verify there.
TEST_F(CompletionPassTest, AnAnswerThatFillsTheBoardIsADraw) {
  s->KiegRepliesOn = 1;
  s->CycleDone = 1;
  Fill(*s->Root, {{"D3", 0.0f}, {"E3", -0.1f}});
  TMelyNode& replies = Grow(*s->Root, 1, {{"F3", 0.0f}, {"F4", 0.0f}});
  for (int i = 1; i <= 2; ++i) {
    TMelyNode& answer = Grow(replies, i, {{i == 1 ? "G3" : "G4", 0.0f}});
    Grow(answer, 1, {}).Value = 0.0f;
  }
  s->KiegPass();
  EXPECT_EQ(vct->calls.size(), 1u);  // the chosen move itself
  EXPECT_EQ(s->VctFound, 0);
  EXPECT_EQ(s->CycleDone, 1);
  s->VctFound = 1;
  s->FoVedStep(*replies.E(1).Child, 1, 10, 3, 1000);
  EXPECT_EQ(s->VctFound, 0);
  EXPECT_EQ(vct->calls.size(), 1u);
  EXPECT_EQ(decl::SearchMoveCount, 0);
}

// --- Passes that ask the searcher -----------------------------------------

class SearcherPassesTest : public SearchTest {
 protected:
  search::TDeepSearch& Begin() {
    Load(kQuiet);
    player = NewPlayer(1);
    vct = &ScriptSearcher(*player);
    search::TDeepSearch& s = *player->Search;
    s.LostMoveCell = -1;
    s.Root = s.NewRoot();
    s.EvaluateLeaf(*s.Root);
    s.WidenLeaf(*s.Root);
    return s;
  }

  std::unique_ptr<TVunaPlayer> player;
  ScriptedSearcher* vct = nullptr;
};

TEST_F(SearcherPassesTest, NearBestRefutationsRescanUntilNothingFalls) {
  search::TDeepSearch& s = Begin();
  const int engine = decl::SideToMove;
  // Three moves near the best; the first two are refuted.
  ASSERT_GE(s.Root->EntryCount, 4);
  for (int i = 1; i <= s.Root->EntryCount; ++i) s.Root->E(i).Value = i <= 3 ? 1.0f - 0.1f * i : -2.0f;
  s.RecomputeBest(*s.Root);
  const int first = s.Root->E(1).Cell;
  const int second = s.Root->E(2).Cell;
  vct->rule = [&](const VctCall& c) {
    return c.side != engine && (c.path.back() == first || c.path.back() == second) ? Cell("A1") : 0;
  };
  s.SavVedPass();
  EXPECT_EQ(s.SavVedHits, 2);
  EXPECT_EQ(s.Root->E(1).Value, -192.0f);
  EXPECT_EQ(s.Root->E(2).Value, -192.0f);
  EXPECT_EQ(s.Root->BestEntry, 3);
  // Every run uses the pass's parameters; the last scan refutes nothing.
  for (const VctCall& c : vct->calls) {
    EXPECT_EQ(c.depth, 8);
    EXPECT_EQ(c.harmas, 3);
    EXPECT_EQ(c.nodes, 8000);
    EXPECT_EQ(c.level, 0);
  }
  // Rescans start from the first move: 1 refuted; 2 refuted; 3 and the
  // moves now near it asked, nothing refuted.
  ASSERT_GE(vct->calls.size(), 3u);
  EXPECT_EQ(vct->calls[0].path.back(), first);
  EXPECT_EQ(vct->calls[1].path.back(), second);
  EXPECT_EQ(vct->calls[2].path.back(), s.Root->E(3).Cell);
}

TEST_F(SearcherPassesTest, ARefutedChoiceReopensTheSearchWithMoreBudget) {
  search::TDeepSearch& s = Begin();
  s.FoAgGyokerMelyites();  // every move in the window has its replies
  s.CycleDone = 1;
  s.StabilityCount = 3;
  s.NALimit = 10;
  const int engine = decl::SideToMove;
  vct->rule = [&](const VctCall& c) { return c.side != engine && c.level == s.KiegVct.Level ? Cell("A1") : 0; };
  s.KiegPass();
  ASSERT_FALSE(vct->calls.empty());
  const VctCall& first = vct->calls[0];
  EXPECT_EQ(first.depth, 15);
  EXPECT_EQ(first.nodes, 100000);
  EXPECT_EQ(first.level, 7);
  EXPECT_EQ(first.path.size(), 1u);
  EXPECT_EQ(s.CycleDone, 0);
  EXPECT_EQ(s.StabilityCount, -2);
  EXPECT_EQ(s.NALimit, s.NodeCount + s.PositionCount + 1000);
  EXPECT_EQ(s.FoVedHits, 1);
  // The player's choice was recorded, then its move refuted.
  EXPECT_EQ(CellIndex(s.ChoiceX, s.ChoiceY), first.path[0]);
  EXPECT_EQ(decl::BestMove, (XY{s.ChoiceX, s.ChoiceY}));
  EXPECT_EQ(s.Root->E(s.SelectedRootEntry).Value, -185.0f);
  EXPECT_EQ(decl::SearchMoveCount, 0);
}

// Whatever the move count says, a chosen move the root deepening never
// reached is deepened before it is verified.
TEST_F(SearcherPassesTest, AnUnexpandedChoiceIsDeepenedFirst) {
  search::TDeepSearch& s = Begin();
  ASSERT_LT(decl::MoveCount, 115);
  s.CycleDone = 1;
  s.KiegPass();
  ASSERT_GE(s.SelectedRootEntry, 1);
  const TMelyNode* chosen = s.Root->E(s.SelectedRootEntry).Child;
  ASSERT_NE(chosen, nullptr);
  EXPECT_GT(chosen->EntryCount, 1);
  ASSERT_FALSE(vct->calls.empty());
  EXPECT_EQ(vct->calls[0].level, s.KiegVct.Level);
  EXPECT_EQ(decl::SearchMoveCount, 0);
}

}  // namespace
}  // namespace tessel::searchtest
