// The position evaluator's switched-off variants: the uncached cell value,
// the simple board and list values, the influence value, the two reply
// options of the move value, and the debug listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "pattern_eval_fixture.h"
#include "players/line_shape.h"
#include "players/position_eval.h"
#include "players/tavolsag.h"
#include "tests/support/scratch_folder.h"

namespace tessel {
namespace {

using testing::Cell;
using testing::IsolatedBalance;
using testing::Position;
using testing::QuadCellValue;
using testing::SetPosition;
using testing::Text;

using Evaluator = testing::SearchPositionEvaluator;

// Middle-game positions of both colours with a few blocked cells; every
// third one reaches the edge.
void RandomPosition(int seed, int stones) { testing::ScatteredPosition(seed, stones, 4242u, 1009u, 30); }

// Returns the shape class and sub-code of the line through cell in direction d (1..4) for colour,
// read from that cell's line record.
lineshape::Shape Peek(int colour, int cell, int d) { return lineshape::PeekShape(colour, decl::LineRecords[cell][d]); }

// The uncached value by its formula: pairs only where the lower direction has a class.
int32_t PairValue(const patterns::PositionTables& t, int cell, int colour) {
  // Index 0 is unused so that directions keep their numbers 1..4.
  int cls[5];
  int32_t v = 0;
  for (int d = 1; d <= 4; ++d) {
    const lineshape::Shape s = Peek(colour, cell, d);
    cls[d] = s.cls;
    // Each direction adds the value of its sub-code, whatever its class.
    v += t.SubCodeValues[s.sub];
  }
  // The six pairs i<j of the four directions. A pair counts only when the lower direction has a
  // class above 0, so a class-0 line in direction 1 drops pairs (1,2), (1,3) and (1,4) whatever
  // their classes.
  for (int i = 1; i <= 3; ++i)
    for (int j = i + 1; j <= 4; ++j)
      if (cls[i] > 0) v += t.PairValues[cls[i]][cls[j]];
  return v;
}

// The fresh total of quad cell values over empty cells, the reference for the cached sums.
int64_t QuadSum(const patterns::PositionTables& t, int colour) {
  int64_t sum = 0;
  for (int m = 1; m <= kCellCount; ++m)
    if (decl::Cells[m] == kEmpty) sum += QuadCellValue(t, m, colour);
  return sum;
}

// --- Uncached cell value -------------------------------------------------------

TEST(PositionVariants, UncachedValueEqualsCachedWhenClassZeroPairsAreZero) {
  Evaluator e;
  patterns::PositionTables zero_row = e.eval.Tables;
  // Zeroing class row 0 makes the pairs the uncached formula skips worth nothing in the cached
  // value too, so the two must agree. QuadValues is derived again because the cached value reads
  // it.
  for (int j = 0; j < patterns::kClassCount; ++j) zero_row.PairValues[0][j] = 0;
  patterns::DeriveQuadValues(zero_row.PairValues, zero_row.QuadValues);
  int compared = 0;
  for (int seed = 0; seed < 6; ++seed)
    for (bool halving : {false, true}) {
      RandomPosition(seed, 10 + 5 * seed);
      decl::SideToMove = 1 + seed % 2;
      e.eval.Tables = zero_row;
      // Negating the flag covers both halving settings for each seed.
      e.eval.SkipHalving = !halving;
      e.PrepareAllEmpty();
      for (int m = 1; m <= kCellCount; ++m)
        for (int colour : {1, 2}) {
          if (decl::Cells[m] != kEmpty) continue;
          ASSERT_EQ(e.eval.CellValueNoCache(m, colour), e.eval.CellValue(m, colour))
              << Text(m) << " colour " << colour << " seed " << seed;
          ++compared;
        }
    }
  // Guards against a run in which the positions left too few empty cells to compare.
  EXPECT_GT(compared, 4000);
}

TEST(PositionVariants, UncachedValueLeavesOutPairsBelowAClassZeroLine) {
  Evaluator e(false);
  // Setting each pair to 1000*i+j lets a sum show which class pairs went into it.
  for (int i = 0; i < patterns::kClassCount; ++i)
    for (int j = 0; j < patterns::kClassCount; ++j) e.eval.Tables.PairValues[i][j] = 1000 * i + j;
  // K10 black; the cell K11 has a line of its own in direction 2 and sees
  // nothing else when the other three lines are walled in by white stones.
  SetPosition({{"K10"}, {"J11", "L11", "J10", "L12", "J12", "L10"}}, 1);
  const int c = Cell("K11");
  EXPECT_EQ(e.eval.CellValueNoCache(c, 1), PairValue(e.eval.Tables, c, 1));
  int classes_zero = 0;
  for (int d = 1; d <= 4; ++d) {
    // CellValueNoCache leaves the per-direction classes and sub-codes it read in the scratch
    // arrays.
    EXPECT_EQ(e.eval.ScratchClasses[d], Peek(1, c, d).cls);
    EXPECT_EQ(e.eval.ScratchSubCodes[d], Peek(1, c, d).sub);
    classes_zero += e.eval.ScratchClasses[d] == 0;
  }
  ASSERT_EQ(classes_zero, 3);
  // Only direction 2 is live: no pair has a live lower direction but (2, 3)
  // and (2, 4), whose higher class is 0.
  const int k = e.eval.ScratchClasses[2];
  // The tables are empty apart from PairValues, so sub-codes add nothing. Only pairs (2,3) and
  // (2,4) count, each PairValues[k][0] = 1000*k, giving 2000*k in total.
  EXPECT_EQ(e.eval.CellValueNoCache(c, 1), 2 * (1000 * k));
}

// --- Simple board and list values ---------------------------------------------

struct SimpleOracle {
  // own is the mover's sum over the cells. answered is the opponent's sum after the mover takes
  // the opponent's best cell.
  int32_t own = 0, answered = 0;
  int max_cell = -1;
  float value = 0.0f;
};

SimpleOracle SimpleByFormula(const TPositionEvaluator& e, const std::vector<int>& cells) {
  const int s = decl::SideToMove;
  const int o = OpponentOf(s);
  SimpleOracle r;
  // max starts at -99, so on a board with no empty cell max_cell stays -1.
  int32_t max = -99;
  for (int c : cells) {
    if (decl::Cells[c] != kEmpty) continue;
    r.own += PairValue(e.Tables, c, s);
    const int32_t v = PairValue(e.Tables, c, o);
    // A strict comparison keeps the first cell holding the opponent's highest value.
    if (v > max) {
      max = v;
      r.max_cell = c;
    }
  }
  if (r.max_cell > 0) {
    // The mover occupies the opponent's best cell, the opponent's sum is taken again over the same
    // cells, and then the cell is cleared.
    decl::Cells[r.max_cell] = s;
    for (int c : cells)
      if (decl::Cells[c] == kEmpty) r.answered += PairValue(e.Tables, c, o);
    decl::Cells[r.max_cell] = kEmpty;
  }
  // Example: own 100, weight 1.25 and answered 80 give (125 - 80) = 45 times Multiplier.
  r.value = static_cast<float>((static_cast<double>(r.own) * static_cast<double>(e.OwnSumWeight) - r.answered) *
                               static_cast<double>(e.Multiplier));
  return r;
}

TEST(PositionVariants, SimpleBoardValueStopsTheOpponentsBestCell) {
  for (int seed = 0; seed < 6; ++seed) {
    RandomPosition(seed, 8 + 4 * seed);
    decl::SideToMove = 1 + seed % 2;
    SCOPED_TRACE("seed " + std::to_string(seed));
    Evaluator e;
    e.eval.OwnSumWeight = seed % 2 ? 1.25f : 1.0f;
    std::vector<int> all;
    for (int m = 1; m <= kCellCount; ++m) all.push_back(m);
    const SimpleOracle want = SimpleByFormula(e.eval, all);
    int32_t board_before[kCellCount + 1];
    // The whole array is copied, but comparisons start at cell 1 because cell 0, the border, may
    // be written by line readers.
    std::memcpy(board_before, decl::Cells, sizeof board_before);

    EXPECT_EQ(e.eval.EvaluateBoardSimple(), want.value);
    EXPECT_EQ(e.eval.BestReply, want.max_cell);
    EXPECT_EQ(e.eval.SOsszeg, want.own);
    EXPECT_EQ(e.eval.EOsszeg, want.answered);
    EXPECT_EQ(std::memcmp(board_before + 1, decl::Cells + 1, sizeof(int32_t) * kCellCount), 0);

    // The list variant over every empty cell agrees and leaves BestReply alone.
    tavolsag::CellList list;
    int32_t n = 0;
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty) list[++n] = m;
    // The sentinel shows that the list variant leaves BestReply as it found it.
    e.eval.BestReply = 12345;
    EXPECT_EQ(e.eval.EvaluateListSimple(list, n), want.value);
    EXPECT_EQ(e.eval.BestReply, 12345);

    // Over the candidate cells only, occupied cells in the list skipped.
    tavolsag::CandidateCells(1, list, n);
    std::vector<int> some(list + 1, list + 1 + n);
    // (10,10) may hold a stone, which the evaluator must skip just as the oracle does.
    list[++n] = CellIndex(10, 10);  // maybe occupied
    // The first cell appears twice, and the oracle's list repeats it too, so both count it twice.
    list[++n] = some.front();       // twice: counted twice
    some.push_back(CellIndex(10, 10));
    some.push_back(some.front());
    const SimpleOracle part = SimpleByFormula(e.eval, some);
    EXPECT_EQ(e.eval.EvaluateListSimple(list, n), part.value);
    EXPECT_EQ(e.eval.SOsszeg, part.own);
    EXPECT_EQ(e.eval.EOsszeg, part.answered);
  }
}

TEST(PositionVariants, SimpleValuesOfAFullBoardAreZero) {
  decl::InitDeclarations();
  // The alternating colours leave no empty cell, and A1 is blocked on top of that.
  for (int m = 1; m <= kCellCount; ++m) decl::Cells[m] = 1 + (CellX(m) / 2 + CellY(m)) % 2;
  decl::Cells[Cell("A1")] = kBlocked;
  decl::SideToMove = 1;
  int32_t before[kCellCount + 1];
  std::memcpy(before, decl::Cells, sizeof before);
  Evaluator e;
  EXPECT_EQ(e.eval.EvaluateBoardSimple(), 0.0f);
  // With no empty cell, BestReply is -1, like max_cell's start in the oracle.
  EXPECT_EQ(e.eval.BestReply, -1);
  EXPECT_EQ(e.eval.SOsszeg, 0);
  EXPECT_EQ(e.eval.EOsszeg, 0);
  // Count 3 over cells 1, 2 and 400, all occupied, with slot 0 unused.
  tavolsag::CellList list = {0, 1, 2, 400};
  EXPECT_EQ(e.eval.EvaluateListSimple(list, 3), 0.0f);
  EXPECT_EQ(std::memcmp(before + 1, decl::Cells + 1, sizeof(int32_t) * kCellCount), 0);
}

// --- Influence value -----------------------------------------------------------

// One spreading pass by the formula, straight from the board.
float InfluenceOnePass(TPositionEvaluator& e, int move, int* reply_out) {
  const int s = decl::SideToMove;
  const int o = OpponentOf(s);
  // With the move on the board, a holds the opponent's raw values and reply is the mover's best
  // empty cell, the first in order under a strict comparison. b then holds the mover's values
  // after the opponent takes reply.
  decl::Cells[move] = s;
  std::vector<int32_t> a(kCellCount + 1, 0), b(kCellCount + 1, 0);
  int reply = 0;
  double best = -9999.0;
  for (int m = 1; m <= kCellCount; ++m)
    if (decl::Cells[m] == kEmpty) {
      a[m] = PairValue(e.Tables, m, o);
      if (PairValue(e.Tables, m, s) > best) {
        best = PairValue(e.Tables, m, s);
        reply = m;
      }
    }
  // reply stays 0 when no empty cell remains, and b then stays all zero.
  if (reply != 0) {
    decl::Cells[reply] = o;
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty) b[m] = PairValue(e.Tables, m, s);
    decl::Cells[reply] = kEmpty;
  }
  double sum_a = 0, sum_b = 0;
  for (int m = 1; m <= kCellCount; ++m) {
    if (decl::Cells[m] != kEmpty) continue;
    double sa = a[m], sb = b[m];
    // Pairs cells within 4 in both x and y, empty cells only. A straight step weighs
    // 0.0009/sqrt(distance), so dy=4 gives 0.00045. A diagonal weighs 0.0008/sqrt(dx). A (1,2) or
    // (2,1) step weighs 0.00035. Every other offset, the cell itself included, weighs nothing.
    for (int m2 = 1; m2 <= kCellCount; ++m2) {
      const int dx = std::abs(CellX(m) - CellX(m2)), dy = std::abs(CellY(m) - CellY(m2));
      if (dx > 4 || dy > 4 || decl::Cells[m2] != kEmpty) continue;
      double w = 0;
      // The weights are rounded to float before use.
      if ((dx == 0) != (dy == 0)) w = static_cast<float>(0.0009 / std::sqrt(static_cast<double>(dx + dy)));
      if (dx == dy && dx > 0) w = static_cast<float>(0.0008 / std::sqrt(static_cast<double>(dx)));
      if (dx * dy == 2) w = 0.00035f;
      if (w == 0) continue;
      // Products are formed in 64 bits so that large raw values do not overflow.
      sa += w * static_cast<double>(static_cast<int64_t>(a[m]) * a[m2]);
      sb += w * static_cast<double>(static_cast<int64_t>(b[m]) * b[m2]);
    }
    // Halved because each pair is reached from both of its cells; each cell's total is rounded to
    // float before it is added.
    sum_a += static_cast<float>(sa / 2);
    sum_b += static_cast<float>(sb / 2);
  }
  decl::Cells[move] = kEmpty;
  *reply_out = reply;
  // The mover's spread after the reply, minus the weighted spread of the opponent's values, scaled
  // by Multiplier.
  return static_cast<float>(static_cast<double>(e.Multiplier) * (sum_b - static_cast<double>(e.OwnSumWeight) * sum_a));
}

TEST(PositionVariants, InfluenceWithOnePassIsTheSpreadOfTheRawValues) {
  for (int seed = 0; seed < 3; ++seed)
    for (int side : {1, 2}) {
      RandomPosition(seed, 12 + 6 * seed);
      decl::SideToMove = side;
      SCOPED_TRACE("seed " + std::to_string(seed) + " side " + std::to_string(side));
      Evaluator e;
      e.eval.OwnSumWeight = 1.5f;
      tavolsag::CellList moves;
      int32_t n = 0;
      tavolsag::CandidateCells(0, moves, n);
      for (int i = 1; i <= std::min(n, 6); ++i) {
        int reply = 0;
        const float want = InfluenceOnePass(e.eval, moves[i], &reply);
        int32_t before[kCellCount + 1];
        std::memcpy(before, decl::Cells, sizeof before);
        // A float comparison within a few ulps, so small rounding differences pass.
        EXPECT_FLOAT_EQ(e.eval.EvaluateMoveInfluence(moves[i]), want) << Text(moves[i]);
        EXPECT_EQ(e.eval.BestReply, reply);
        EXPECT_EQ(std::memcmp(before + 1, decl::Cells + 1, sizeof(int32_t) * kCellCount), 0);
      }
    }
}

TEST(PositionVariants, InfluencePassesWrapTheirIntegerProductsAndStayDeterministic) {
  // Values this large overflow 32-bit products in the first two passes.
  SetPosition({{"K10", "K11", "L12"}, {"J9", "M10"}}, 1);
  Evaluator e(false);
  // Every sub-code worth 90000 makes the products grow past 32 bits. The test asks only for a
  // finite value that repeats and a board left as it was.
  e.eval.Tables.SubCodeValues.fill(90000);
  e.eval.Iterations = 4;
  const float first = e.eval.EvaluateMoveInfluence(Cell("K12"));
  EXPECT_TRUE(std::isfinite(first));
  EXPECT_EQ(e.eval.EvaluateMoveInfluence(Cell("K12")), first);
  EXPECT_EQ(decl::Cells[Cell("K12")], kEmpty);
}

TEST(PositionVariants, InfluenceOfTheBoardFillingMoveHasNoReply) {
  decl::InitDeclarations();
  // K10 is the only empty cell, so after the move no reply exists: the value is 0 and BestReply is
  // set to 0 over the 77.
  for (int m = 1; m <= kCellCount; ++m) decl::Cells[m] = 1 + (CellX(m) / 2 + CellY(m)) % 2;
  decl::Cells[Cell("K10")] = kEmpty;
  decl::SideToMove = 2;
  Evaluator e;
  e.eval.BestReply = 77;
  EXPECT_EQ(e.eval.EvaluateMoveInfluence(Cell("K10")), 0.0f);
  EXPECT_EQ(e.eval.BestReply, 0);
  EXPECT_EQ(decl::Cells[Cell("K10")], kEmpty);
  EXPECT_EQ(e.eval.EvaluateMoveInfluence(Cell("A1")), 0.0f);  // occupied: nothing to value
}

// --- Reply options -------------------------------------------------------------

struct ReplyOracle {
  float value = 0.0f;
  std::vector<int> replies;
  int marked = 0;  // replies followed through their four
};

// The move value with both options, from fresh sums of the positions
// after each stone; the opponent's sum is followed only through a four reply
// and its forced block.
ReplyOracle MoveValueByFormula(const TPositionEvaluator& prepared, int move, bool follow, bool threat_reply) {
  // Follows the evaluator's move value with both reply options, recomputing sums from the board
  // after each placed stone.
  const patterns::PositionTables& t = prepared.Tables;
  const int s = decl::SideToMove;
  const int o = OpponentOf(s);
  // The sums before the move come from the prepared cache, as the evaluator's own deltas do.
  const int64_t s0 = prepared.AllasTer->SOsszeg, o0 = prepared.AllasTer->EOsszeg;
  bool four = false;
  // A move that makes a four-class shape in any direction leaves a single forced reply.
  for (int d = 1; d <= 4; ++d) {
    const int cls = Peek(s, move, d).cls;
    four = four || cls == lineshape::kFourTwoWins || cls == lineshape::kFour;
  }
  decl::Cells[move] = s;
  const int64_t o_after_move = QuadSum(t, o);
  std::vector<std::pair<int32_t, int>> ranked;
  for (int m = 1; m <= kCellCount; ++m)
    if (decl::Cells[m] == kEmpty) ranked.emplace_back(-QuadCellValue(t, m, s), m);
  // Sorting on the negated value puts the highest values first, and the stable sort keeps the
  // lower cell first among equals.
  std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
  ReplyOracle r;
  const std::size_t wanted = four ? 1 : static_cast<std::size_t>(prepared.MaxReplies);
  for (std::size_t i = 0; i < std::min(wanted, ranked.size()); ++i) r.replies.push_back(ranked[i].second);
  // Unless the move made a four, the last empty cell in order whose opponent value is at least
  // FourThreeValue but below 10000 is added as one more reply.
  if (threat_reply && !four) {
    int last = 0;
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty && QuadCellValue(t, m, o) >= t.FourThreeValue && QuadCellValue(t, m, o) < 10000)
        last = m;
    if (last) r.replies.push_back(last);
  }
  const double w = prepared.OwnSumWeight;
  float best = 99999.0f;
  bool failed = false;
  for (int reply : r.replies) {
    bool marked = false;
    // A reply is followed through only when the option is on and the reply gives the opponent a
    // kFour line in some direction.
    for (int d = 1; d <= 4; ++d) marked = marked || (follow && Peek(o, reply, d).cls == lineshape::kFour);
    decl::Cells[reply] = o;
    int64_t delta_o = o_after_move - o0;
    std::vector<int> placed{reply};
    if (marked) {
      ++r.marked;
      int five = 0;
      // Scans positions 3..11 of each direction's line record. c == 0 is off the board, and the
      // last five-completing cell found is kept.
      for (int d = 1; d <= 4; ++d)
        for (int k = 3; k <= 11; ++k) {
          const int c = decl::LineRecords[reply][d].c[k];
          if (c && decl::Cells[c] == kEmpty && Peek(o, c, d).cls == lineshape::kFive) five = c;
        }
      // When the four has no five cell, the whole move is valued 0.
      if (five == 0) failed = true;
      if (five) {
        decl::Cells[five] = s;
        placed.push_back(five);
        // After the block, the opponent's delta is taken from the board holding the reply and the
        // block.
        delta_o = QuadSum(t, o) - o0;
        int next = 0;
        double top = -999.0;
        // The opponent answers once more on the cell worth most to the mover; >= picks the last
        // such cell in order.
        for (int m = 1; m <= kCellCount; ++m)
          if (decl::Cells[m] == kEmpty && QuadCellValue(t, m, s) >= top) {
            top = QuadCellValue(t, m, s);
            next = m;
          }
        if (next) {
          decl::Cells[next] = o;
          placed.push_back(next);
        }
      }
    }
    // The mover's delta counts every stone still placed.
    const int64_t delta_s = QuadSum(t, s) - s0;
    for (int c : placed) decl::Cells[c] = kEmpty;
    const float score = static_cast<float>(static_cast<double>(delta_s) * w - static_cast<double>(delta_o));
    // The lowest score across replies is kept, so the move is valued by the opponent's strongest
    // answer.
    if (score < best) best = score;
  }
  const int balance = IsolatedBalance(s);
  decl::Cells[move] = kEmpty;
  r.value = failed ? 0.0f
                   : static_cast<float>(static_cast<double>(prepared.Multiplier) * best +
                                        static_cast<double>(prepared.AllasTer->Ertek) +
                                        static_cast<double>(prepared.IsolatedStoneWeight) * balance);
  return r;
}

TEST(PositionVariants, ReplyOptionsMatchFreshRecomputation) {
  int marked = 0, threat_replies = 0;
  for (int seed = 0; seed < 10; ++seed)
    for (int side : {1, 2}) {
      RandomPosition(seed, 14 + 3 * seed);
      decl::SideToMove = side;
      SCOPED_TRACE("seed " + std::to_string(seed) + " side " + std::to_string(side));
      Evaluator e;
      e.eval.FollowFourReplies = true;
      e.eval.AddOpponentThreatReply = seed % 2 == 0;
      e.PrepareAllEmpty();
      const auto cache_before = std::make_unique<TAllasTer>(*e.eval.AllasTer);
      int32_t board_before[kCellCount];
      std::memcpy(board_before, decl::Cells + 1, sizeof board_before);
      tavolsag::CellList moves;
      int32_t n = 0;
      tavolsag::CandidateCells(1, moves, n);
      for (int i = 1; i <= n; ++i) {
        const int move = moves[i];
        const float got = e.eval.EvaluateMove(move);
        const std::vector<int> replies(e.eval.ReplyCells.begin(), e.eval.ReplyCells.begin() + e.eval.ReplyCount);
        ASSERT_EQ(std::memcmp(e.eval.AllasTer, cache_before.get(), sizeof(TAllasTer)), 0) << Text(move);
        ASSERT_EQ(std::memcmp(board_before, decl::Cells + 1, sizeof board_before), 0) << Text(move);
        const ReplyOracle want = MoveValueByFormula(e.eval, move, true, e.eval.AddOpponentThreatReply);
        ASSERT_EQ(replies, want.replies) << Text(move);
        ASSERT_EQ(got, want.value) << Text(move);
        marked += want.marked;
        // A list longer than MaxReplies can only come from the added threat reply.
        threat_replies += static_cast<int>(want.replies.size()) > e.eval.MaxReplies;
      }
    }
  // Both options were exercised.
  EXPECT_GT(marked, 20);
  EXPECT_GT(threat_replies, 20);
}

TEST(PositionVariants, OptionsOffGiveThePlainMoveValue) {
  RandomPosition(4, 24);
  decl::SideToMove = 2;
  Evaluator e;
  e.PrepareAllEmpty();
  tavolsag::CellList moves;
  int32_t n = 0;
  tavolsag::CandidateCells(1, moves, n);
  for (int i = 1; i <= n; ++i) {
    // With both options off, the formula reduces to the plain move value.
    const ReplyOracle want = MoveValueByFormula(e.eval, moves[i], false, false);
    EXPECT_EQ(e.eval.EvaluateMove(moves[i]), want.value) << Text(moves[i]);
  }
}

// --- Listings ------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the \r\n line ends, so listings compare byte for byte.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Small hand tables, so the listings do not change with the shipped files:
// stronger shapes are worth more.
void HandTables(patterns::PositionTables& t) {
  // A sub-code is worth 10 times (10 minus its class), so a class-2 sub-code is worth 80. Pairs
  // are worth 100/(i+j), so classes 1 and 1 give 50.
  for (int s = 1; s < lineshape::kSubCodeCount; ++s) t.SubCodeValues[s] = 10 * (10 - lineshape::ClassOfSubCode(s));
  for (int i = 1; i < patterns::kClassCount; ++i)
    for (int j = 1; j < patterns::kClassCount; ++j) t.PairValues[i][j] = 100 / (i + j);
  patterns::DeriveQuadValues(t.PairValues, t.QuadValues);
  // 100/(4+3) gives 14 in integer division.
  t.FourThreeValue = t.PairValues[4][3];
}

// A corner of 7 x 7 cells left open, the rest blocked: the boards stay short.
void CornerGame(const Position& p, int side) {
  SetPosition(p, side);
  // Every cell with x or y beyond 7 is blocked.
  for (int m = 1; m <= kCellCount; ++m)
    if (CellX(m) > 7 || CellY(m) > 7) decl::Cells[m] = kBlocked;
}

struct ListingTest : ::testing::Test {
  // Setting up a position resets the engine's state, the dump folder with
  // it: the listings go to the test's own folder only when set after it.
  void Game(const Position& p, int side) {
    SetPosition(p, side);
    decl::DumpFolder = scratch.path();
  }
  void Corner(const Position& p, int side) {
    CornerGame(p, side);
    decl::DumpFolder = scratch.path();
  }
  void TearDown() override {
    // Clears the flag and folder so later tests write no listings.
    decl::DebugOutputFlag = false;
    decl::DumpFolder.clear();
  }
  // TESSEL_SOURCE_DIR is a string literal joined to the path when the code is compiled.
  static std::string Golden(const char* name) { return ReadFile(std::string(TESSEL_SOURCE_DIR "/tests/golden/") + name); }
  test::ScratchFolder scratch;
};

TEST_F(ListingTest, MoveListingWithAFourReplyFollowedUp) {
  // Black's best answer C5 (two open threes) is where white makes a four in
  // column C (C2 C3 C4, C1 black): the follow-up blocks at C6 and lets white
  // answer once more. The threat reply option adds one more reply. The move
  // itself is far away and changes neither.
  Game({{"C1", "D5", "E5", "D6", "E7"}, {"C2", "C3", "C4", "A9", "H2"}}, 1);
  Evaluator e(false);
  HandTables(e.eval.Tables);
  // One reply by value plus the threat reply makes the two replies checked below.
  e.eval.MaxReplies = 1;
  e.eval.FollowFourReplies = true;
  e.eval.AddOpponentThreatReply = true;
  // Only the cells near the stones, so the class listing stays short.
  tavolsag::CellList list;
  int32_t n = 0;
  tavolsag::CandidateCells(0, list, n);
  // Preparing only the cells near the stones keeps the class listing short.
  e.eval.Prepare(list, n);
  const float plain = e.eval.EvaluateMove(Cell("Q17"));
  decl::DebugOutputFlag = true;
  EXPECT_EQ(e.eval.EvaluateMove(Cell("Q17")), plain);  // the listing changes nothing
  decl::DebugOutputFlag = false;
  ASSERT_EQ(e.eval.ReplyCount, 2);
  EXPECT_EQ(Text(e.eval.ReplyCells[0]), "C5");
  const std::string text = ReadFile(decl::DumpFolder + "teszt.txt");
  // The expected bytes are UTF-8, as the listing is written.
  EXPECT_NE(text.find("JoXY n\xC3\xA9gyes volt. ValaszXY:C6"), std::string::npos);  // UTF-8
  EXPECT_EQ(text, Golden("teszt.txt"));
}

TEST_F(ListingTest, AFourReplyWithoutAFiveCellValuesTheMoveZero) {
  // Blocked cells within reach of C6 leave white's four in column C without
  // a five cell the classifier can see: the follow-up has nothing to block.
  Corner({{"C1", "D5", "E5"}, {"C2", "C3", "C4", "A7"}}, 1);
  Evaluator e(false);
  HandTables(e.eval.Tables);
  e.eval.MaxReplies = 2;
  e.PrepareAllEmpty();
  const auto cache_before = std::make_unique<TAllasTer>(*e.eval.AllasTer);
  // Without the follow-up the move has a nonzero value; with it, the four that has no five cell
  // values the move at 0.
  EXPECT_NE(e.eval.EvaluateMove(Cell("G7")), 0.0f);
  e.eval.FollowFourReplies = true;
  decl::DebugOutputFlag = true;
  EXPECT_EQ(e.eval.EvaluateMove(Cell("G7")), 0.0f);
  // Every stone placed while following the four is removed again.
  for (const char* c : {"G7", "C5", "C6"}) EXPECT_EQ(decl::Cells[Cell(c)], kEmpty) << c;
  EXPECT_EQ(std::memcmp(e.eval.AllasTer, cache_before.get(), sizeof(TAllasTer)), 0);
  // The listing ends with the opponent's classes around the reply.
  const std::string text = ReadFile(decl::DumpFolder + "teszt.txt");
  // Listing lines end in \r\n.
  EXPECT_NE(text.find("\r\nC6  2 0\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 9), "G1  4 7\r\n");
}

TEST_F(ListingTest, BoardListing) {
  Corner({{"D4", "E4", "B6"}, {"C2", "C3", "C4"}}, 2);
  Evaluator e(false);
  HandTables(e.eval.Tables);
  const float plain = e.eval.EvaluateBoardSimple();
  decl::DebugOutputFlag = true;
  EXPECT_EQ(e.eval.EvaluateBoardSimple(), plain);
  decl::DebugOutputFlag = false;
  const std::string text = ReadFile(decl::DumpFolder + "teszt0.txt");
  EXPECT_EQ(text, Golden("teszt0.txt"));
}

TEST_F(ListingTest, AListingWithNowhereToGoChangesNoValue) {
  // An empty folder and one that does not exist: the listing has nowhere to be written, yet the
  // values must stay the same.
  for (const char* folder : {"", "/nonexistent-tessel-folder/"}) {
    SCOPED_TRACE(folder);
    // SetPosition resets the dump folder, so the folder is set after it.
    SetPosition({{"K10", "K11"}, {"L10"}}, 2);
    decl::DumpFolder = folder;
    Evaluator e;
    e.PrepareAllEmpty();
    const float move = e.eval.EvaluateMove(Cell("K12"));
    const float board = e.eval.EvaluateBoardSimple();
    const auto cache_before = std::make_unique<TAllasTer>(*e.eval.AllasTer);
    decl::DebugOutputFlag = true;
    EXPECT_EQ(e.eval.EvaluateMove(Cell("K12")), move);
    EXPECT_EQ(e.eval.EvaluateBoardSimple(), board);
    decl::DebugOutputFlag = false;
    EXPECT_EQ(decl::Cells[Cell("K12")], kEmpty);
    EXPECT_EQ(std::memcmp(e.eval.AllasTer, cache_before.get(), sizeof(TAllasTer)), 0);
  }
}

}  // namespace
}  // namespace tessel
