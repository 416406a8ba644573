// The position evaluator: its incremental move value against a fresh
// recomputation, the reply choice, the isolated-stone term and the
// board-filling move.
#include "players/position_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pattern_eval_fixture.h"
#include "players/line_shape.h"
#include "players/tavolsag.h"

namespace tessel {
namespace {

using testing::Cell;
using testing::IsolatedBalance;
using testing::Position;
using testing::QuadCellValue;
using testing::SetPosition;
using testing::Text;

using Evaluator = testing::SearchPositionEvaluator;

// The move's value computed the slow way: every position after the move and
// after each reply is prepared afresh. The opponent's sum is taken after the
// move only, as the evaluator does.
struct OracleResult {
  float value;
  std::vector<int> replies;
  int best_reply;
};

OracleResult OracleValue(const TPositionEvaluator& prepared, int move) {
  const int s = decl::SideToMove;
  const int o = OpponentOf(s);
  bool four = false;
  for (int d = 1; d <= 4; ++d) {
    const int cls = lineshape::PeekShape(s, decl::LineRecords[move][d]).cls;
    four = four || cls == lineshape::kFourTwoWins || cls == lineshape::kFour;
  }
  Evaluator fresh(false);
  fresh.eval.Tables = prepared.Tables;
  decl::Cells[move] = s;
  fresh.PrepareAllEmpty();
  const int64_t delta_o = int64_t{fresh.eval.EOsszeg} - prepared.EOsszeg;
  const int64_t delta_s = int64_t{fresh.eval.SOsszeg} - prepared.SOsszeg;

  std::vector<std::pair<int, int>> ranked;  // (-value, cell): ties keep the lower cell first
  for (int m = 1; m <= kCellCount; ++m)
    if (decl::Cells[m] == kEmpty) ranked.emplace_back(-fresh.eval.AllasTer->CellValues[s][m], m);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::size_t wanted = four ? 1 : static_cast<std::size_t>(prepared.MaxReplies);
  OracleResult r{0.0f, {}, 0};
  for (std::size_t i = 0; i < std::min(wanted, ranked.size()); ++i) r.replies.push_back(ranked[i].second);

  const double w = prepared.OwnSumWeight;
  float best = 99999.0f;
  for (int reply : r.replies) {
    decl::Cells[reply] = o;
    Evaluator after(false);
    after.eval.Tables = prepared.Tables;
    after.PrepareAllEmpty();
    decl::Cells[reply] = kEmpty;
    const float score =
        static_cast<float>(static_cast<double>(after.eval.SOsszeg - prepared.SOsszeg) * w - delta_o);
    if (score < best) {
      best = score;
      r.best_reply = reply;
    }
  }
  if (r.replies.empty()) best = static_cast<float>(static_cast<double>(delta_s) * w - delta_o);
  const double bonus = static_cast<double>(prepared.IsolatedStoneWeight) * IsolatedBalance(s);
  decl::Cells[move] = kEmpty;
  r.value = static_cast<float>(static_cast<double>(prepared.Multiplier) * best +
                               static_cast<double>(prepared.AllasTer->Ertek) + bonus);
  return r;
}

// Deterministic middle-game positions: stones of both colours around the
// centre, a few blocked cells, some near the edge.
void RandomPosition(int seed, int stones) { testing::ScatteredPosition(seed, stones, 12345u, 977u, 25); }

TEST(PositionEvaluator, IncrementalMoveValueMatchesFreshRecomputation) {
  int fours_seen = 0;
  for (int seed = 0; seed < 10; ++seed)
    for (int side : {1, 2}) {
      RandomPosition(seed, 6 + 4 * seed);
      decl::SideToMove = side;
      SCOPED_TRACE("seed " + std::to_string(seed) + " side " + std::to_string(side));
      Evaluator e;
      e.eval.OwnSumWeight = seed % 2 ? 1.25f : 1.0f;
      e.PrepareAllEmpty();

      int64_t own_sum = 0, other_sum = 0;
      for (int m = 1; m <= kCellCount; ++m)
        if (decl::Cells[m] == kEmpty) {
          own_sum += QuadCellValue(e.eval.Tables, m, side);
          other_sum += QuadCellValue(e.eval.Tables, m, OpponentOf(side));
        }
      ASSERT_EQ(e.eval.SOsszeg, own_sum);
      ASSERT_EQ(e.eval.EOsszeg, other_sum);

      const auto cache_before = std::make_unique<TAllasTer>(*e.eval.AllasTer);
      // The board proper; cell 0, the border, is every line reader's to write.
      int32_t board_before[kCellCount];
      std::memcpy(board_before, decl::Cells + 1, sizeof board_before);

      tavolsag::CellList moves;
      int32_t n = 0;
      tavolsag::CandidateCells(1, moves, n);
      for (int i = 1; i <= n; ++i) {
        const int move = moves[i];
        const float got = e.eval.EvaluateMove(move);
        const std::vector<int> replies(e.eval.ReplyCells.begin(), e.eval.ReplyCells.begin() + e.eval.ReplyCount);
        const int best_reply = e.eval.BestReply;
        ASSERT_EQ(std::memcmp(e.eval.AllasTer, cache_before.get(), sizeof(TAllasTer)), 0) << Text(move);
        ASSERT_EQ(std::memcmp(board_before, decl::Cells + 1, sizeof board_before), 0) << Text(move);
        ASSERT_EQ(decl::SideToMove, side);
        ASSERT_EQ(e.eval.EvaluateMove(move), got) << Text(move);

        const OracleResult want = OracleValue(e.eval, move);
        ASSERT_EQ(got, want.value) << Text(move);
        ASSERT_EQ(replies, want.replies) << Text(move);
        ASSERT_EQ(best_reply, want.best_reply) << Text(move);
        fours_seen += want.replies.size() == 1;
      }
    }
  EXPECT_GT(fours_seen, 5);  // the one-reply path was exercised
}

// A search prepares one evaluator again and again from the root's list while
// stones come and go: each Prepare must leave what a fresh one would, also
// when the tables, the halving switch or the list change in between.
TEST(PositionEvaluator, RepeatedPrepareMatchesAFreshOne) {
  RandomPosition(3, 30);
  decl::SideToMove = kBlack;
  tavolsag::CellList list;
  int32_t count = 0;
  for (int m = 1; m <= kCellCount; ++m)
    if (decl::Cells[m] == kEmpty) list[++count] = m;
  Evaluator kept;
  uint32_t x = 99;
  auto next = [&x](int n) {
    x = x * 134775813u + 1u;
    return static_cast<int>((static_cast<uint64_t>(x) * static_cast<uint64_t>(n)) >> 32);
  };
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // A few stones placed or taken, listed cells or not, now and then more.
    for (int k = 0, n = step % 10 == 9 ? 40 : 1 + next(3); k < n; ++k) {
      const int m = CellIndex(4 + next(13), 4 + next(13));
      decl::Cells[m] = decl::Cells[m] != kEmpty ? kEmpty : next(12) == 0 ? kBlocked : 1 + next(2);
    }
    decl::SideToMove = 1 + step % 2;
    if (step == 20) kept.eval.SkipHalving = false;
    if (step == 30) kept.eval.Tables.SubCodeValues[112] += 7;  // a sub-code that quiet lines use
    if (step == 40) count -= 3;
    kept.eval.Prepare(list, count);
    if (step % 4 == 0) kept.eval.EvaluateMove(list[1 + next(count)]);

    Evaluator fresh;
    fresh.eval.SkipHalving = kept.eval.SkipHalving;
    fresh.eval.Tables = kept.eval.Tables;
    fresh.eval.Prepare(list, count);
    const TAllasTer& a = *kept.eval.AllasTer;
    const TAllasTer& b = *fresh.eval.AllasTer;
    ASSERT_EQ(a.SOsszeg, b.SOsszeg);
    ASSERT_EQ(a.EOsszeg, b.EOsszeg);
    ASSERT_EQ(a.Ertek, b.Ertek);
    for (int i = 1; i <= count; ++i) {
      const int c = list[i];
      if (decl::Cells[c] != kEmpty) continue;
      for (int colour = 1; colour <= 2; ++colour) {
        ASSERT_EQ(a.CellValues[colour][c], b.CellValues[colour][c]) << Text(c);
        for (int d = 1; d <= 4; ++d) {
          ASSERT_EQ(a.TipTomb[colour][c][d], b.TipTomb[colour][c][d]) << Text(c);
          ASSERT_EQ(a.AlTipTomb[colour][c][d], b.AlTipTomb[colour][c][d]) << Text(c);
        }
      }
    }
    for (int i = 1; i <= count; i += 37)
      ASSERT_EQ(kept.eval.EvaluateMove(list[i]), fresh.eval.EvaluateMove(list[i])) << Text(list[i]);
  }
}

TEST(PositionEvaluator, FourIsAnsweredOnceAtTheFivePoint) {
  for (int side : {1, 2}) {
    SCOPED_TRACE(side);
    SetPosition({{"K8", "K9", "K10"}, {"K7", "D4"}}, side);
    Evaluator e;
    e.PrepareAllEmpty();
    e.eval.EvaluateMove(Cell("K11"));
    ASSERT_EQ(e.eval.ReplyCount, 1);
    EXPECT_EQ(Text(e.eval.ReplyCells[0]), "K12");
    EXPECT_EQ(Text(e.eval.BestReply), "K12");
  }
}

TEST(PositionEvaluator, EqualTopRepliesLowerCellFirst) {
  // Symmetric about the pair K10 L10: J10 and M10 are worth the same to the mover.
  SetPosition({{"K10"}, {"B19"}}, 1);
  Evaluator e;
  e.PrepareAllEmpty();
  e.eval.EvaluateMove(Cell("L10"));
  ASSERT_EQ(e.eval.ReplyCount, 4);
  const std::vector<int> replies(e.eval.ReplyCells.begin(), e.eval.ReplyCells.begin() + 4);
  const auto j = std::find(replies.begin(), replies.end(), Cell("J10"));
  const auto m = std::find(replies.begin(), replies.end(), Cell("M10"));
  ASSERT_NE(j, replies.end());
  ASSERT_NE(m, replies.end());
  EXPECT_EQ(m - j, 1);
}

struct IsolatedCase {
  const char* name;
  Position position;
  const char* move;
  int balance;  // isolated stones of others minus the mover's, after the move
};

const IsolatedCase kIsolatedCases[] = {
    {"IsolatedMoveCosts", {{"A1"}, {}}, "D4", -1},
    {"MoveBesideOwnStoneCostsNothing", {{"E4"}, {}}, "E5", 0},
    {"TwoIsolatedOwnStones", {{"E4"}, {}}, "D10", -2},
    {"OpponentStoneAndBlockedCellCountForTheMover", {{}, {"M12"}, {"C17"}}, "D4", 1},
    {"OuterRowsDoNotCount", {{"T20"}, {"M12"}}, "A10", 1},
    {"MoveBesideOpponentStoneEndsItsIsolation", {{}, {"M12"}}, "M13", 0},
};

TEST(PositionEvaluator, ZeroTablesLeaveOnlyTheIsolatedStoneTerm) {
  for (const IsolatedCase& c : kIsolatedCases)
    for (int side : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (side == 1 ? " black" : " white"));
      SetPosition(c.position, side);
      Evaluator e(/*shipped_tables=*/false);
      e.PrepareAllEmpty();
      EXPECT_EQ(e.eval.AllasTer->Ertek, 0.0f);
      const float want = static_cast<float>(0.18f * static_cast<double>(c.balance));
      EXPECT_EQ(e.eval.EvaluateMove(Cell(c.move)), want);
      // Later valuations of one prepared position count from what they share.
      EXPECT_EQ(e.eval.EvaluateMove(Cell(c.move)), want);
      e.eval.UseIsolatedStoneBonus = false;
      EXPECT_EQ(e.eval.EvaluateMove(Cell(c.move)), 0.0f);
    }
}

TEST(PositionEvaluator, BoardFillingMoveIsNotAWin) {
  for (int side : {1, 2}) {
    decl::InitDeclarations();
    // Stones everywhere but K10, which completes five for both colours, so
    // the last cell is worth much to each side.
    for (int x = 1; x <= kBoardSize; ++x)
      for (int y = 1; y <= kBoardSize; ++y) decl::Board(x, y) = 1 + (x / 2 + y) % 2;
    for (const char* c : {"G10", "H10", "I10", "J10"}) decl::Cells[Cell(c)] = side;
    for (const char* c : {"L10", "M10", "N10", "O10"}) decl::Cells[Cell(c)] = OpponentOf(side);
    decl::Cells[Cell("K10")] = kEmpty;
    decl::SideToMove = side;
    Evaluator e;
    e.PrepareAllEmpty();
    ASSERT_GT(e.eval.AllasTer->CellValues[side][Cell("K10")], 10000);
    ASSERT_GT(e.eval.AllasTer->CellValues[OpponentOf(side)][Cell("K10")], 10000);
    const float v = e.eval.EvaluateMove(Cell("K10"));
    EXPECT_EQ(e.eval.ReplyCount, 0);
    EXPECT_LT(std::fabs(v), 0.001f) << v;
  }
}

TEST(PositionEvaluator, NoPreparedPositionOrOccupiedCellValuesZero) {
  SetPosition({{"K10"}, {"L11"}}, 1);
  Evaluator e;
  EXPECT_EQ(e.eval.EvaluateMove(Cell("K11")), 0.0f);
  e.PrepareAllEmpty();
  EXPECT_EQ(e.eval.EvaluateMove(Cell("K10")), 0.0f);
  EXPECT_EQ(decl::Cells[Cell("K10")], kBlack);
  EXPECT_EQ(e.eval.EvaluateMove(0), 0.0f);
  EXPECT_EQ(e.eval.EvaluateMove(kCellCount + 1), 0.0f);
}

// The cache is released with the evaluator only when the evaluator
// allocated it; one a host lent it is used and left alone.
TEST(PositionEvaluator, OnlyTheCacheItAllocatedGoesWithIt) {
  SetPosition({{"K10"}, {"L11"}}, 1);
  auto lent = std::make_unique<TAllasTer>();
  {
    Evaluator e;
    e.eval.AllasTer = lent.get();
    e.PrepareAllEmpty();
    EXPECT_EQ(e.eval.AllasTer, lent.get());
    EXPECT_FALSE(e.eval.OwnsAllasTer);
  }
  EXPECT_NE(lent->CellValues[kBlack][Cell("K11")], 0);  // still there, and filled

  Evaluator own;
  EXPECT_FALSE(own.eval.OwnsAllasTer);
  own.PrepareAllEmpty();
  EXPECT_NE(own.eval.AllasTer, nullptr);
  EXPECT_TRUE(own.eval.OwnsAllasTer);
}

// A cache lent after a Prepare knows nothing of it: the next Prepare of the
// same position fills it whole.
TEST(PositionEvaluator, ACacheLentBetweenPreparesIsFilledWhole) {
  SetPosition({{"K10", "J9"}, {"L11"}}, 2);
  Evaluator e;
  e.PrepareAllEmpty();
  TAllasTer* own = e.eval.AllasTer;
  auto lent = std::make_unique<TAllasTer>();
  e.eval.AllasTer = lent.get();
  e.PrepareAllEmpty();
  e.eval.AllasTer = own;  // released with the evaluator, which allocated it
  EXPECT_EQ(lent->SOsszeg, own->SOsszeg);
  EXPECT_EQ(lent->EOsszeg, own->EOsszeg);
  for (int m = 1; m <= kCellCount; ++m) {
    if (decl::Cells[m] != kEmpty) continue;
    for (int colour = 1; colour <= 2; ++colour)
      ASSERT_EQ(lent->CellValues[colour][m], own->CellValues[colour][m]) << Text(m);
  }
}

TEST(PositionEvaluator, NamesAndDescribesItself) {
  decl::InitDeclarations();
  Evaluator e(false);
  EXPECT_EQ(e.eval.GetName(), "\xC1" "ll" "\xE1" "s " "\xE9" "rt" "\xE9" "kel" "\xE9" "s");
  platform::TextLines form{{"old"}};
  e.eval.Describe(form);
  EXPECT_EQ(form.lines, std::vector<std::string>{"Szorz\xF3:0.0055"});
}

}  // namespace
}  // namespace tessel
