// The Tobo and Kessa personalities: Kessa's width rule and refinement, the
// components both are built from, and whole games played through Think on
// the shared board.
#include "players/tobo_kessa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "brain/declarations.h"
#include "brain/util.h"
#include "pattern_eval_fixture.h"

namespace tessel {
namespace {

using testing::Cell;
using testing::Position;
using testing::SetPosition;
using testing::TestPlayer;
using testing::Text;

// --- Kessa's width rule --------------------------------------------------------

struct SelectCase {
  const char* name;
  std::vector<float> values;  // in list order; the cells are 1, 2, 3, ...
  int32_t kept;
  std::vector<int> best_first;  // the cells of positions 1..kept afterwards
};

const SelectCase kSelectCases[] = {
    // k = 2: 2 * sqrt(2) * 1 < 8.4; k = 3: 3 * sqrt(3) * 4 >= 8.4.
    {"WidthReachedAtTheThirdCell", {5.0f, 4.0f, 1.0f, 0.5f, 0.25f}, 3, {1, 2, 3}},
    {"WidthReachedAtTheSecondCell", {10.0f, 5.0f, 4.0f}, 2, {1, 2}},
    {"OneCandidate", {3.0f}, 1, {1}},
    {"AllEqualKeepsEveryCandidate", {2.0f, 2.0f, 2.0f, 2.0f, 2.0f}, 5, {1, 2, 3, 4, 5}},
    {"NoCandidates", {}, 0, {}},
    // The passes bubble from the end: equal values keep their list order.
    {"UnsortedEqualValuesKeepTheirOrder", {1.0f, 5.0f, 4.0f, 5.0f}, 4, {2, 4, 3, 1}},
};

// Each case fills 1-based arrays (index 0 unused) with cell i holding the i-th listed value, runs
// SelectTop at Kessa's width 8.4, and checks the count, the order of the kept cells, and that each
// value moved with its cell.
TEST(Kessa, SelectionKeepsTheBestUntilTheGapIsWideEnough) {
  for (const SelectCase& c : kSelectCases) {
    SCOPED_TRACE(c.name);
    tavolsag::CellList list;
    CellValueList values;
    const int32_t n = static_cast<int32_t>(c.values.size());
    for (int32_t i = 1; i <= n; ++i) {
      list[i] = i;
      values[i] = c.values[i - 1];
    }
    // The expected counts follow from the first kept value minus the k-th, times k times sqrt(k),
    // reaching 8.4. For {1, 5, 4, 5}, sorted as 5, 5, 4, 1: k = 2 gives 0, k = 3 gives 3 * 1.73 *
    // 1 = 5.2, and k = 4 gives 4 * 2 * 4 = 32, so all four stay.
    const int32_t kept = TKessaPlayer::SelectTop(list, values, n, 8.4f);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(std::vector<int>(list + 1, list + 1 + kept), c.best_first);
    // The value at each kept position must be the one first given to the cell now there, so the
    // sort has to swap both arrays together.
    for (int32_t i = 1; i <= kept; ++i) EXPECT_EQ(values[i], c.values[list[i] - 1]);
  }
}

// --- Kessa's evaluation ----------------------------------------------------------

// Kessa's candidates and the K it keeps, worked out by the components alone.
struct Selection {
  tavolsag::CellList list = {};
  CellValueList values = {};
  int32_t n = 0;
  int32_t kept = 0;
};

// Recomputes Kessa's candidate list and kept count from the board that the caller has just set. It
// uses the pattern multiplier 0.008 and width 8.4, which are the factory settings checked in
// BuiltFromTheirComponentsInOrder.
Selection SelectionByComponents() {
  Selection s;
  TestPlayer owner;
  TPatternMoveEvaluator pattern(owner);
  pattern.LoadTables();
  pattern.Multiplier = 0.008f;
  pattern.EvaluateList(s.list, s.values, s.n);
  s.kept = TKessaPlayer::SelectTop(s.list, s.values, s.n, 8.4f);
  return s;
}

// The player's evaluation gives want on every cell and leaves the board and
// the side to move as it found them.
void ExpectEvaluation(TPlayer& player, const CellTable<float>& want, int side) {
  // The snapshot also copies index 0, but only cells 1..kCellCount are compared afterwards.
  int32_t board[kCellCount + 1];
  std::memcpy(board, decl::Cells, sizeof board);
  player.Evaluate();
  for (int m = 1; m <= kCellCount; ++m) EXPECT_EQ(player.ValueTable.cell(m), want.cell(m)) << Text(m);
  EXPECT_EQ(std::memcmp(board + 1, decl::Cells + 1, sizeof(int32_t) * kCellCount), 0);
  EXPECT_EQ(decl::SideToMove, side);
}

const Position kQuietPosition = {{"K10", "L11", "J12", "M9"}, {"K11", "L10", "J11", "K12"}};

// Expected values are -30 on every cell, except the cells that survive selection, which get the
// position evaluator's move value. This holds for both sides to move.
TEST(Kessa, FactoryPlayerRefinesTheKeptCellsWithTheMoveValue) {
  for (int side : {1, 2}) {
    SCOPED_TRACE(side);
    SetPosition(kQuietPosition, side);
    const Selection s = SelectionByComponents();
    // These two assertions make sure the position keeps some candidates and drops others, so both
    // the refined and the baseline branches are checked.
    ASSERT_GT(s.kept, 0);
    ASSERT_LT(s.kept, s.n);

    TestPlayer owner;
    TPositionEvaluator position(owner);
    position.Multiplier = 0.006f;
    position.LoadTables();
    tavolsag::CellList empty;
    int32_t count = 0;
    // Prepare is given every empty cell in board order, collected the same way for each side.
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty) empty[++count] = m;
    position.Prepare(empty, count);
    CellTable<float> want;
    for (float& v : want.v) v = -30.0f;
    for (int32_t i = 1; i <= s.kept; ++i) want.cell(s.list[i]) = position.EvaluateMove(s.list[i]);

    std::unique_ptr<TPlayer> kessa = CreateKessaPlayer();
    ExpectEvaluation(*kessa, want, side);
  }
}

// Builds the expected table without the player. The baseline is -30, or -10 when seeded, where
// every candidate also adds its pattern value. Each kept cell is then played, valued by the
// opponent, and taken back.
TEST(Kessa, OnePlyRefinementValuesThePositionForTheOpponent) {
  for (bool seed : {false, true})
    for (int side : {1, 2}) {
      SCOPED_TRACE(std::string(seed ? "seeded " : "") + (side == 1 ? "black" : "white"));
      SetPosition(kQuietPosition, side);
      const Selection s = SelectionByComponents();
      tavolsag::CellList candidates;
      int32_t n = 0;
      tavolsag::CandidateCells(1, candidates, n);

      TestPlayer owner;
      TPositionEvaluator position(owner);
      position.Multiplier = 0.006f;
      position.LoadTables();
      CellTable<float> want;
      for (float& v : want.v) v = seed ? -10.0f : -30.0f;
      if (seed)
        for (int32_t i = 1; i <= s.n; ++i)
          want.cell(s.list[i]) = static_cast<float>(-10.0 + static_cast<double>(s.values[i]));
      for (int32_t i = 1; i <= s.kept; ++i) {
        const int c = s.list[i];
        // The stone and the side change only for the length of one evaluation. Both are undone
        // before the next candidate, so each kept cell is valued from the same starting board.
        decl::Cells[c] = side;
        decl::SideToMove = OpponentOf(side);
        const double after = position.EvaluateListSimple(candidates, n);
        decl::Cells[c] = kEmpty;
        decl::SideToMove = side;
        // The sum is done in double before the cast. For example, unseeded with after = 12 gives
        // -30 + 30 - 12 = -12; seeded with a pattern value of 2 gives -10 + 2 + 30 - 12 = 10.
        want.cell(c) = static_cast<float>(static_cast<double>(want.cell(c)) + 30.0 - after);
      }

      std::unique_ptr<TKessaPlayer> kessa = TKessaPlayer::CreateBase();
      // CreateBase leaves full-board refinement off, unlike the factory player, so this test
      // checks only the refinement of the candidate list.
      EXPECT_FALSE(kessa->FullBoardRefinement);
      kessa->SeedWithValues = seed;
      ExpectEvaluation(*kessa, want, side);
    }
}

// Both colour assignments are tried with each side to move. Kessa's table must then equal the
// plain pattern evaluator's on every cell.
TEST(Kessa, AFiveOnTheBoardLeavesTheMoveToThePatternValues) {
  // White to move holds K7..K10; black holds C3..F3: either colour's five point
  // skips the selection, whoever is to move.
  for (const Position& p : {Position{{"K7", "K8", "K9", "K10"}, {"B2", "C4", "M12"}},
                            Position{{"B2", "C4", "M12"}, {"K7", "K8", "K9", "K10"}}})
    for (int side : {1, 2}) {
      SetPosition(p, side);
      TestPlayer owner;
      TPatternMoveEvaluator pattern(owner);
      pattern.LoadTables();
      pattern.Multiplier = 0.008f;
      pattern.Evaluate();
      std::unique_ptr<TPlayer> kessa = CreateKessaPlayer();
      // A value of 7.0 everywhere makes any cell that Evaluate fails to overwrite show up as a
      // mismatch.
      for (float& v : kessa->ValueTable.v) v = 7.0f;  // Think's reset is redone here
      kessa->Evaluate();
      for (int m = 1; m <= kCellCount; ++m) ASSERT_EQ(kessa->ValueTable.cell(m), owner.ValueTable.cell(m)) << Text(m);
    }
}

// With no stones there is no candidate, so every cell keeps only the baseline: -10 when seeded and
// -30 otherwise.
TEST(Kessa, NoCandidatesLeavesTheBaselineEverywhere) {
  for (bool seed : {false, true}) {
    decl::InitDeclarations();  // nothing on the board: no candidate cells
    decl::SideToMove = 1;
    std::unique_ptr<TKessaPlayer> kessa = TKessaPlayer::CreateBase();
    kessa->SeedWithValues = seed;
    kessa->Evaluate();
    for (float v : kessa->ValueTable.v) ASSERT_EQ(v, seed ? -10.0f : -30.0f);
  }
}

// --- Components ----------------------------------------------------------------

TEST(Personalities, BuiltFromTheirComponentsInOrder) {
  // The personalities are checked against these fixed settings, and the abilities against their
  // order, which is the order in which they run.
  decl::InitDeclarations();
  std::unique_ptr<TPlayer> tobo_player = CreateToboPlayer();
  auto& tobo = dynamic_cast<TToboPlayer&>(*tobo_player);
  EXPECT_EQ(tobo.Name, "");
  EXPECT_EQ(tobo.CandidateWindow, 0.35f);
  ASSERT_EQ(tobo.Abilities.size(), 2u);
  EXPECT_EQ(tobo.Abilities[0], tobo.NearEvaluator.get());
  EXPECT_EQ(tobo.Abilities[1], tobo.PatternEvaluator.get());
  EXPECT_TRUE(tobo.NearEvaluator->UseRing2);
  EXPECT_EQ(tobo.NearEvaluator->Ertek1, 1.0f);
  EXPECT_EQ(tobo.NearEvaluator->Ertek1S, 1.0f);
  EXPECT_EQ(tobo.PatternEvaluator->Multiplier, 0.01f);
  EXPECT_FALSE(tobo.PatternEvaluator->UseThreats);

  // Only the factory hands out a Kessa, with its position tables read.
  static_assert(!std::is_default_constructible_v<TKessaPlayer>);
  std::unique_ptr<TPlayer> kessa_player = CreateKessaPlayer();
  auto& kessa = dynamic_cast<TKessaPlayer&>(*kessa_player);
  EXPECT_EQ(kessa.Name, "");
  EXPECT_EQ(kessa.CandidateWindow, 0.35f);
  ASSERT_EQ(kessa.Abilities.size(), 2u);
  EXPECT_EQ(kessa.Abilities[0], kessa.PatternEvaluator.get());
  EXPECT_EQ(kessa.Abilities[1], kessa.PositionEvaluator.get());
  EXPECT_EQ(kessa.PatternEvaluator->Multiplier, 0.008f);
  EXPECT_EQ(kessa.PositionEvaluator->Multiplier, 0.006f);
  EXPECT_EQ(kessa.PositionEvaluator->MaxReplies, 1);
  EXPECT_EQ(kessa.TopKWidth, 8.4f);
  EXPECT_FALSE(kessa.SeedWithValues);
  EXPECT_TRUE(kessa.FullBoardRefinement);
  // Prepare has read the position tables.
  EXPECT_NE(kessa.PositionEvaluator->Tables.FourThreeValue, 0);
}

// Only the near evaluator runs here. Cells next to K10 get 1, cells two away get 0, and cells
// farther out, as well as the occupied K10 itself, get -20.
TEST(Personalities, ToboNearEvaluatorWouldGiveOneNextToAStoneAndZeroTwoAway) {
  SetPosition({{"K10"}, {}}, 2);
  std::unique_ptr<TPlayer> player = CreateToboPlayer();
  auto& tobo = dynamic_cast<TToboPlayer&>(*player);
  tobo.NearEvaluator->Evaluate();
  struct Case {
    const char* cell;
    float value;
  };
  for (const Case& c : {Case{"K11", 1.0f}, Case{"L9", 1.0f}, Case{"K12", 0.0f}, Case{"M11", 0.0f}, Case{"I8", 0.0f},
                        Case{"K13", -20.0f}, Case{"A1", -20.0f}, Case{"K10", -20.0f}})
    EXPECT_EQ(tobo.ValueTable.cell(Cell(c.cell)), c.value) << c.cell;
}

// Tobo's result has to match a standalone pattern evaluator with its loaded tables on every cell.
TEST(Personalities, ToboPlaysThePatternValues) {
  SetPosition(kQuietPosition, 2);
  TestPlayer owner;
  TPatternMoveEvaluator pattern(owner);
  pattern.LoadTables();
  pattern.Evaluate();
  std::unique_ptr<TPlayer> tobo = CreateToboPlayer();
  tobo->Evaluate();
  for (int m = 1; m <= kCellCount; ++m) EXPECT_EQ(tobo->ValueTable.cell(m), owner.ValueTable.cell(m)) << Text(m);
  // The near evaluator is never run: far cells keep their 0.
  EXPECT_EQ(tobo->ValueTable(1, 1), 0.0f);
}

// Both factories must throw when the data folder is missing. The second InitDeclarations restores
// the folder, so later tests can still read tables.
TEST(Personalities, AMissingTableLeavesNothingBehind) {
  decl::InitDeclarations();
  decl::DataFolder = "/nonexistent-tessel-data/";
  EXPECT_THROW(CreateToboPlayer(), patterns::TableLoadError);
  EXPECT_THROW(CreateKessaPlayer(), patterns::TableLoadError);
  decl::InitDeclarations();
}

// --- Whole games -----------------------------------------------------------------

using Mover = std::function<XY()>;

// A personality as the turn runs it: a fresh player every move.
Mover Engine(std::unique_ptr<TPlayer> (*create)()) {
  // The side to move comes from MoveCount parity: an even count is black (1), an odd count is
  // white (2). Each call builds a new player, so no state carries over between moves.
  return [create] {
    decl::SideToMove = decl::MoveCount % 2 + 1;
    decl::OpponentSide = OpponentOf(decl::SideToMove);
    decl::CurrentColour = decl::SideToMove;
    std::unique_ptr<TPlayer> player = create();
    int32_t board[kCellCount + 1];
    std::memcpy(board, decl::Cells, sizeof board);
    const int32_t side = decl::SideToMove;
    // When Think returns false, the empty XY is returned, which Play treats as having no move.
    if (!player->Think()) return XY{};
    // Thinking leaves the game as it found it.
    EXPECT_EQ(std::memcmp(board + 1, decl::Cells + 1, sizeof(int32_t) * kCellCount), 0);
    EXPECT_EQ(decl::SideToMove, side);
    return decl::BestMove;
  };
}

// A scripted opponent: a fixed pseudo-random empty cell near the centre, or
// the first empty cell once the centre is crowded.
Mover Scripted(uint32_t seed) {
  // The seed lives on in the mutable capture, so each call carries on the same sequence, and a
  // given seed always yields the same moves.
  return [x = seed]() mutable {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      x = x * 134775813u + 1u;
      // Multiplying the 32-bit x by 10 and keeping the top 32 bits maps it onto 0..9, so
      // coordinates fall in 6..15. For example, x = 2^31 gives 5, which is coordinate 11.
      const int cx = 6 + static_cast<int>((static_cast<uint64_t>(x) * 10u) >> 32);
      x = x * 134775813u + 1u;
      const int cy = 6 + static_cast<int>((static_cast<uint64_t>(x) * 10u) >> 32);
      if (decl::Board(cx, cy) == kEmpty) return XY{cx, cy};
    }
    // The fallback scans cells in index order. The empty XY comes back only when no cell is free.
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty) return XY{CellX(m), CellY(m)};
    return XY{};
  };
}

// Counts the run through (x, y) in each of the four directions, walking both ways until the edge
// or a stone of another colour. A run of five or more counts, so overlines also win.
bool MakesFive(int x, int y) {
  const int colour = decl::Board(x, y);
  for (int d = 1; d <= 4; ++d) {
    int run = 1;
    for (int sign : {-1, 1})
      for (int k = 1;; ++k) {
        const int cx = x + sign * k * decl::Directions[d].dx, cy = y + sign * k * decl::Directions[d].dy;
        if (cx < 1 || cx > kBoardSize || cy < 1 || cy > kBoardSize || decl::Board(cx, cy) != colour) break;
        ++run;
      }
    if (run >= 5) return true;
  }
  return false;
}

struct Game {
  std::vector<XY> moves;
  int winner = 0;  // 0: the board filled up
};

// Each game starts from a fresh board. The colour is read from MoveCount on every pass, and an
// empty move is accepted only once no free cell is left.
Game Play(const Mover& black, const Mover& white) {
  decl::InitDeclarations();
  Game g;
  for (;;) {
    const int colour = decl::MoveCount % 2 + 1;
    const XY m = (colour == 1 ? black : white)();
    if (m == XY{}) {
      for (int c = 1; c <= kCellCount; ++c) EXPECT_NE(decl::Cells[c], kEmpty) << "no move with a free cell left";
      return g;
    }
    EXPECT_TRUE(m.x >= 1 && m.x <= kBoardSize && m.y >= 1 && m.y <= kBoardSize) << m.x << "," << m.y;
    // Returning at the first failure keeps an out-of-range or occupied move from being placed.
    if (::testing::Test::HasFailure()) return g;
    EXPECT_EQ(decl::Board(m.x, m.y), kEmpty) << "move " << g.moves.size() + 1 << " on an occupied cell";
    if (::testing::Test::HasFailure()) return g;
    util::PutStone(m.x, m.y, colour);
    g.moves.push_back(m);
    if (MakesFive(m.x, m.y)) {
      g.winner = colour;
      return g;
    }
  }
}

// Both colour orders are played twice from a fresh board each time, so any nondeterminism in the
// players shows up as a different move list.
TEST(Games, ToboAndKessaPlayLegallyAndTheSameGameTwice) {
  for (bool tobo_black : {true, false}) {
    SCOPED_TRACE(tobo_black ? "Tobo black" : "Kessa black");
    const Mover tobo = Engine(CreateToboPlayer), kessa = Engine(CreateKessaPlayer);
    const Game first = tobo_black ? Play(tobo, kessa) : Play(kessa, tobo);
    ASSERT_FALSE(HasFailure());
    EXPECT_NE(first.winner, 0);
    EXPECT_GT(first.moves.size(), 8u);
    EXPECT_EQ(first.moves[0], (XY{11, 11}));
    // Black opens at the centre (11, 11), and white's first stone lands right next to it at (11,
    // 12).
    EXPECT_EQ(first.moves[1], (XY{11, 12}));  // the first-stone rule
    const Game second = tobo_black ? Play(tobo, kessa) : Play(kessa, tobo);
    EXPECT_EQ(second.moves, first.moves);
    EXPECT_EQ(second.winner, first.winner);
  }
}

// Each personality meets a scripted opponent seeded 18 or 19 by colour, and must win in the colour
// it plays.
TEST(Games, EachBeatsAScriptedOpponentInBothColours) {
  struct Entry {
    const char* name;
    std::unique_ptr<TPlayer> (*create)();
  };
  for (const Entry& e : {Entry{"Tobo", CreateToboPlayer}, Entry{"Kessa", CreateKessaPlayer}})
    for (int colour : {1, 2}) {
      SCOPED_TRACE(std::string(e.name) + (colour == 1 ? " black" : " white"));
      const Mover engine = Engine(e.create);
      const Mover script = Scripted(17u + colour);
      const Game g = colour == 1 ? Play(engine, script) : Play(script, engine);
      ASSERT_FALSE(HasFailure());
      EXPECT_EQ(g.winner, colour) << g.moves.size() << " moves";
    }
}

TEST(Games, ABoardThatFillsUpEndsWithoutAMove) {
  // A 6 x 6 game, the cells beyond it blocked. Row 3 and column 3 are
  // blocked too, which cuts every line of five cells: the board fills up.
  const Mover tobo = Engine(CreateToboPlayer), kessa = Engine(CreateKessaPlayer);
  decl::InitDeclarations();
  // Row 3 and column 3 leave at most two free cells in a row along any line, so a five is
  // impossible.
  for (int m = 1; m <= kCellCount; ++m)
    if (CellX(m) > 6 || CellY(m) > 6 || CellX(m) == 3 || CellY(m) == 3) decl::Cells[m] = kBlocked;
  // Two stones are placed first, so MoveCount is even and Tobo, as black, moves first in the loop.
  util::PutStone(1, 1, 1);
  util::PutStone(6, 6, 2);
  int moves = 0;
  for (;;) {
    const int colour = decl::MoveCount % 2 + 1;
    const XY m = (colour == 1 ? tobo : kessa)();
    if (m == XY{}) break;
    ASSERT_EQ(decl::Board(m.x, m.y), kEmpty);
    util::PutStone(m.x, m.y, colour);
    ASSERT_FALSE(MakesFive(m.x, m.y));
    ++moves;
  }
  for (int c = 1; c <= kCellCount; ++c) EXPECT_NE(decl::Cells[c], kEmpty);
  // More than five moves shows that the players kept playing on the small board, rather than
  // stopping early.
  EXPECT_GT(moves, 5);
}

}  // namespace
}  // namespace tessel
