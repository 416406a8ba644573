// The proof search for wins by continuous threats on hand-made positions,
// each also with the colours exchanged and with the transposition tables on
// and off, its claims checked against a brute-force oracle written from the
// rules of the game; and the rules of its nodes that a position alone does
// not show (limits, table hits, rank budgets, the defender's order).
#include <cstring>
#include <optional>
#include <string>

#include "brain/hash.h"
#include "brain/time_guard.h"
#include "platform/message_box.h"
#include "platform/window_hooks.h"
#include "vct_oracle.h"
#include "vct_support.h"

namespace tessel::vcttest {
namespace {

struct Budgets {
  int harmas = 7;
  int quiet = 0;
  int link = 1;
  int ellen = 3;
};

struct Outcome {
  int32_t result;
  int32_t winningMove;
  int32_t nodes;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

class VctProofTest : public QuietVctTest {
 protected:
  void Prepare(const Position& p, const Budgets& b, bool useHash = true) {
    SetUp();
    Load(p);
    searcher->AnalyseBoard();
    searcher->HarmasSzam = b.harmas;
    searcher->QuietMoveBudget = b.quiet;
    searcher->LinkSzam = b.link;
    searcher->EllenFourLinkSzam = b.ellen;
    hash::PermanentHashOn = hash::AgedHashOn = useHash;
  }

  // One root call of the proof search, as an iteration makes it.
  Outcome Search(int depth) {
    searcher->ResetIteration();
    searcher->WinningMove = 0;
    const int a = searcher->AttackerColour;
    const int32_t r = searcher->RootVctSearch(a, depth);
    return {r, r == a ? searcher->WinningMove : 0, searcher->IterationNodes};
  }

  Outcome SearchFresh(const Position& p, const Budgets& b, int depth, bool useHash = true) {
    Prepare(p, b, useHash);
    return Search(depth);
  }
};

// As kCounterFour, but white needs a chain of three fours.
const Position kCounterChain = {"K10 L10 M11 M12 A3 F2", "F8 B2 D5 F4 E5 A1 D1"};
// Quiet moves leave wins by fours that a zone reply refutes.
const Position kZoneRefutes = {"G12 H11 I9 H7 G9", "J11 J9 G13"};

constexpr int32_t kWin = -1;  // the attacker's colour, whichever it is

struct ProofCase {
  const char* name;
  Position position;
  Budgets budgets;
  int depth;
  int32_t result;      // kWin, 0 or 3
  const char* move;    // the first move of the win
  int32_t nodes;       // stones placed, -1 when not pinned
  int oracleStones;    // the oracle's answer within this many stones...
  bool oracleWins;     // ...is this
};

const ProofCase kProofCases[] = {
    {"four-three at once", kFourThree, {}, 1, kWin, "M10", 0, 3, true},
    {"four first, depth 1", kTwoFours, {}, 1, 0, nullptr, 0, 3, true},
    {"four, block, four-three", kTwoFours, {}, 2, kWin, "M10", 2, 3, true},
    {"double three, depth 1", kDoubleThree, {}, 1, 0, nullptr, 0, 3, true},
    {"double three", kDoubleThree, {}, 2, kWin, "M10", 3, 3, true},
    {"no threes allowed", kDoubleThree, {0, 0, 1, 3}, 2, 3, nullptr, 0, 3, true},
    {"forced block first", kForcedStart, {}, 2, kWin, "G3", 2, 3, true},
    {"counter-fours refute", kCounterFour, {}, 3, 3, nullptr, -1, 4, false},
    {"no counter-four allowed", kCounterFour, {7, 0, 1, 0}, 2, kWin, "M10", 3, 4, false},
    {"a chain of counter-fours runs on", kCounterChain, {7, 0, 1, 1}, 3, 0, nullptr, -1, 4,
     false},
    {"no chain allowed", kCounterChain, {7, 0, 1, 0}, 2, kWin, "M10", 3, 4, false},
    {"quiet move wins", kQuietWin, {7, 1, 1, 3}, 3, kWin, "K12", -1, 4, true},
    {"no quiet move, no win", kQuietWin, {7, 0, 1, 3}, 3, 0, nullptr, -1, 4, true},
    {"zone reply refutes", kZoneRefutes, {7, 1, 1, 3}, 3, 3, nullptr, -1, 4, false},
    {"no win within two", kNoWin, {}, 2, 0, nullptr, 12, 4, false},
};

TEST_F(VctProofTest, HandMadePositions) {
  for (const ProofCase& c : kProofCases) {
    SCOPED_TRACE(c.name);
    std::optional<Outcome> first;
    for (bool swap : {false, true})
      for (bool useHash : {true, false}) {
        SCOPED_TRACE(std::string(swap ? "colours exchanged" : "") + (useHash ? "" : " no table"));
        const Position p = swap ? Swapped(c.position) : c.position;
        const Outcome run = SearchFresh(p, c.budgets, c.depth, useHash);
        EXPECT_EQ(run.result, c.result == kWin ? p.toMove : c.result);
        EXPECT_EQ(run.winningMove, c.move ? Cell(c.move) : 0);
        if (c.nodes >= 0) {
          EXPECT_EQ(run.nodes, c.nodes);
        }
        // The colours are the search's only difference; the table only
        // saves work.
        if (!first) first = run;
        if (useHash) {
          EXPECT_EQ(run.nodes, first->nodes);
        } else {
          EXPECT_LE(first->nodes, run.nodes);
        }
      }
    Load(c.position);
    EXPECT_EQ(WinOracle().Wins(c.position.toMove, c.oracleStones), c.oracleWins);
  }
}

// Without its quiet move the quiet win is no win at any small depth, and the
// budgets that cut counter-fours off make the searches claim false wins.
TEST_F(VctProofTest, BudgetsDecideWhatIsTried) {
  for (int depth = 1; depth <= 4; ++depth)
    EXPECT_NE(SearchFresh(kQuietWin, {7, 0, 1, 3}, depth).result, kBlack) << depth;
  EXPECT_EQ(SearchFresh(kQuietWin, {7, 1, 1, 3}, 3).winningMove, Cell("K12"));
  EXPECT_EQ(searcher->CombinedCode(kBlack, Cell("K12")), 0);  // a quiet move indeed
  Load(kQuietWin);
  EXPECT_FALSE(WinOracle().Wins(kBlack, 3));
}

// A zone reply is what refutes: the defender answered at ply 1.
TEST_F(VctProofTest, ZoneRepliesAreTried) {
  for (const Position& p : {kZoneRefutes, Swapped(kZoneRefutes)}) {
    Prepare(p, {7, 1, 1, 3});
    searcher->DefenderMoves[1] = 0;
    EXPECT_EQ(Search(3).result, hash::kRefuted);
    EXPECT_NE(searcher->DefenderMoves[1], 0);
  }
}

// A search stopped by its node limit says nothing, and leaves the board,
// key, bit sets, codes, lists and rank budgets as it found them.
TEST_F(VctProofTest, NodeLimitEndsTheSearchUndecided) {
  for (const Position& p : {kNoWin, Swapped(kNoWin), kQuietWin})
    for (int32_t limit : {1, 10, 50}) {
      SCOPED_TRACE(limit);
      Prepare(p, {7, 1, 1, 3});
      searcher->Max.nodesszam = limit;
      const SearchState before(*searcher);
      const Outcome run = Search(5);
      EXPECT_EQ(run.result, 0);
      EXPECT_GE(run.nodes, limit);
      EXPECT_TRUE(SearchState(*searcher) == before);
      const int32_t budget[11] = {0, 100, 2, 2, 2, 2, 0, 0, 1, 0, 1};
      for (int i = 1; i <= 10; ++i) EXPECT_EQ(searcher->RankBudget[i], budget[i]);
    }
}

// Every search leaves the position as it found it.
TEST_F(VctProofTest, SearchesRestoreThePosition) {
  for (const ProofCase& c : kProofCases) {
    Prepare(c.position, c.budgets);
    const SearchState before(*searcher);
    Search(c.depth + 1);
    EXPECT_TRUE(SearchState(*searcher) == before) << c.name;
  }
}

// A forced cell that is taken can only come from a bookkeeping fault: the
// search raises its assertion instead of calling the node undecided, and
// takes back every stone it placed on the way out.
TEST_F(VctProofTest, ATakenForcedCellIsAnAssertion) {
  auto expectAssertion = [this](const char* what, int32_t stonesPlaced) {
    SCOPED_TRACE(what);
    const std::vector<int32_t> board(decl::Cells + 1, decl::Cells + kCellCount + 1);
    const hash::TPositionKey key = hash::PositionKey;
    searcher->ResetIteration();
    try {
      searcher->RootVctSearch(searcher->AttackerColour, 5);
      ADD_FAILURE() << "no assertion";
    } catch (const AssertionFailure& e) {
      EXPECT_EQ(e.module, "VCT");
    }
    EXPECT_EQ(searcher->IterationNodes, stonesPlaced);
    EXPECT_EQ(std::vector<int32_t>(decl::Cells + 1, decl::Cells + kCellCount + 1), board);
    EXPECT_TRUE(hash::PositionKey == key);
  };
  for (const Position& p : {kTwoFours, Swapped(kTwoFours)}) {
    const int a = p.toMove;
    // The attacker's forced cell at the root.
    Prepare(p, {});
    searcher->RootForcedCell = Cell(a == kBlack ? "J10" : "I10");
    expectAssertion("root", 0);
    // The defender's forced cell after the attacker's first four, one ply down.
    Prepare(p, {});
    vct::TThreatBook& own = searcher->Book[a];
    for (int i = 1; i <= own.FoursList.count; ++i)
      for (int32_t& cell : own.cell[own.FoursList.cells[i]].defence) cell = Cell("B2");
    expectAssertion("after a four", 1);
  }
}

// A child found in the table is not searched again, but its stone counts.
TEST_F(VctProofTest, TableHitCountsItsStone) {
  Prepare(kDoubleThree, {});
  EXPECT_EQ(Search(2), (Outcome{kBlack, Cell("M10"), 3}));
  EXPECT_EQ(Search(2), (Outcome{kBlack, Cell("M10"), 1}));
  hash::PermanentHashOn = hash::AgedHashOn = 0;
  EXPECT_EQ(Search(2), (Outcome{kBlack, Cell("M10"), 3}));
}

// A quiet move after which the attacker has no win by fours is refuted
// without a search, and that is what the table keeps for it.
TEST_F(VctProofTest, FailedConfirmationIsStoredAsRefuted) {
  Prepare(kZoneRefutes, {7, 1, 1, 3});
  Search(3);
  int checked = 0;
  for (int m = 1; m <= kCellCount; ++m) {
    if (decl::Cells[m] != kEmpty || searcher->CombinedCode(kBlack, m) != 0) continue;
    decl::Cells[m] = kBlack;
    hash::PlaceStoneKey(kBlack, m);
    vct::THashNode node{1, 3, 0, 1, 1, 3, 0};
    const int32_t stored = searcher->HashProbe<kBlack>(node);
    if (stored <= hash::kRefuted) {
      searcher->UpdateThreatsBlack(m, 0);
      searcher->UpdateThreatsWhite(m, 0);
      searcher->ResetIteration();
      const bool fours = searcher->VcfSearchBlack(1, 4, 0, 0, 0) == kBlack;
      if (!fours) {
        EXPECT_EQ(stored, hash::kRefuted);
        ++checked;
      }
      decl::Cells[m] = kEmpty;
      searcher->UpdateThreatsBlack(m, kBlack);
      searcher->UpdateThreatsWhite(m, kBlack);
    } else {
      decl::Cells[m] = kEmpty;
    }
    hash::RemoveStoneKey(kBlack, m);
  }
  EXPECT_GT(checked, 0);
}

TEST_F(VctProofTest, WinningMoveChangesOnlyWithARootWin) {
  Prepare(kNoWin, {});
  searcher->ResetIteration();
  searcher->WinningMove = 123;
  EXPECT_NE(searcher->RootVctSearch(kBlack, 2), kBlack);
  EXPECT_EQ(searcher->WinningMove, 123);
}

// The forced cell is the attacker's only move.
TEST_F(VctProofTest, ForcedAttackerNode) {
  for (const Position& p : {Position{"J10 K10 L10", "B2 B19 S2"}, Swapped({"J10 K10 L10", "B2 B19 S2"})}) {
    const int a = p.toMove;
    // Blocking where the attacker makes an open four wins at once.
    Prepare(p, {});
    searcher->RootForcedCell = Cell("I10");
    EXPECT_EQ(Search(3), (Outcome{a, Cell("I10"), 0}));
    // A block that makes nothing, with no three, quiet move or pending
    // threat to go on with, is refuted without a stone.
    Prepare(p, {7, 0, 1, 3});
    searcher->Book[a].BoardThreeList.count = 0;
    searcher->RootForcedCell = Cell("A1");
    EXPECT_EQ(Search(3), (Outcome{hash::kRefuted, 0, 0}));
    EXPECT_EQ(Search(1), (Outcome{hash::kRefuted, 0, 0}));
    searcher->QuietMoveBudget = 1;
    EXPECT_EQ(Search(1), (Outcome{0, 0, 0}));
  }
}

// With every rank budget but the first spent, each ranked list is tried to
// its first entry only; the budgets are back when the search returns.
TEST_F(VctProofTest, RankBudgetsLimitTheLists) {
  for (const Position& p : {kNoWin, Swapped(kNoWin)}) {
    Prepare(p, {});
    const int32_t full = Search(3).nodes;
    const int32_t spent[11] = {0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(searcher->RankBudget, spent, sizeof spent);
    Prepare(p, {});
    std::memcpy(searcher->RankBudget, spent, sizeof spent);
    const Outcome narrow = Search(3);
    EXPECT_LT(narrow.nodes, full);
    EXPECT_EQ(0, std::memcmp(searcher->RankBudget, spent, sizeof spent));
  }
}

// The defender answers the attacker's three on the cells where it makes a
// three of its own first.
TEST(VctThreeDefence, OrderTable) {
  const struct {
    bool w1, w2, w3;
    std::array<int, 3> order;
  } rows[] = {
      {false, false, false, {2, 1, 3}}, {false, false, true, {3, 1, 2}},
      {false, true, false, {2, 1, 3}},  {false, true, true, {2, 3, 1}},
      {true, false, false, {1, 2, 3}},  {true, false, true, {1, 3, 2}},
      {true, true, false, {2, 1, 3}},   {true, true, true, {2, 1, 3}},
  };
  for (const auto& r : rows)
    EXPECT_EQ(vct::ThreeDefenceOrder(1, 2, 3, r.w1, r.w2, r.w3), r.order) << r.w1 << r.w2 << r.w3;
}

// Pending window boxes.texts are processed every 1,024 stones, from the first.
TEST_F(VctProofTest, ProcessesMessagesEvery1024Stones) {
  std::vector<int32_t> at;
  auto previous = platform::SetPendingMessagesHook([&] { at.push_back(searcher->IterationNodes); });
  Prepare(kCounterChain, {7, 1, 1, 3});
  const Outcome run = Search(8);
  platform::SetPendingMessagesHook(previous);
  ASSERT_GT(run.nodes, 2048);
  for (int32_t n : at) EXPECT_EQ(n % 1024, 0) << n;
  for (int32_t n : {0, 1024, 2048}) EXPECT_NE(std::find(at.begin(), at.end(), n), at.end()) << n;
}

// The turn's clock is read where the messages are processed. Once the turn
// is out of time the search goes down one more path at most, says nothing and
// leaves the position as it found it.
TEST_F(VctProofTest, AnExpiredTurnEndsTheSearchAtItsNextCheck) {
  Prepare(kCounterChain, {7, 1, 1, 3});
  const Outcome whole = Search(8);
  ASSERT_GT(whole.nodes, 2048);
  Prepare(kCounterChain, {7, 1, 1, 3});
  const SearchState before(*searcher);
  auto previous = platform::SetPendingMessagesHook([&] {
    if (searcher->IterationNodes == 1024) timeguard::Arm(0);
  });
  const Outcome cut = Search(8);
  platform::SetPendingMessagesHook(previous);
  timeguard::Disarm();
  EXPECT_EQ(cut.result, 0);
  EXPECT_GE(cut.nodes, 1024);
  EXPECT_LE(cut.nodes, 1024 + 2 * 8);
  EXPECT_TRUE(SearchState(*searcher) == before);
}

}  // namespace
}  // namespace tessel::vcttest
