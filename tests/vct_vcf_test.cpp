// The continuous-four search on hand-made positions, each also with the
// colours exchanged, checked against a brute-force search written from the
// rules of the game.
#include <algorithm>
#include <cstring>
#include <optional>

#include "vct_support.h"

namespace tessel::vcttest {
namespace {

// ---------------------------------------------------------------------------
// The oracle: five in a row (six or more count), nothing else.

bool MakesFive(int colour, int m) {
  constexpr int kStep[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, -1}};
  const int x = CellX(m), y = CellY(m);
  for (int d = 1; d <= 4; ++d) {
    int run = 1;
    for (int sign : {-1, 1})
      for (int k = 1;; ++k) {
        const int cx = x + sign * k * kStep[d][0], cy = y + sign * k * kStep[d][1];
        if (cx < 1 || cx > kBoardSize || cy < 1 || cy > kBoardSize) break;
        if (decl::Board(cx, cy) != colour) break;
        ++run;
      }
    if (run >= 5) return true;
  }
  return false;
}

std::vector<int> FivePoints(int colour) {
  std::vector<int> out;
  for (int m = 1; m <= kCellCount; ++m)
    if (decl::Cells[m] == kEmpty && MakesFive(colour, m)) out.push_back(m);
  return out;
}

// True when a, to move, wins with at most `moves` stones of its own, each
// making a five point (a four), the defender answering every four on its one
// cell and a must block the defender's own fours.
bool OracleVcf(int a, int moves) {
  const int d = OpponentOf(a);
  if (!FivePoints(a).empty()) return true;
  const std::vector<int> theirs = FivePoints(d);
  if (theirs.size() >= 2 || moves == 0) return false;
  std::vector<int> candidates = theirs;
  if (candidates.empty())
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty) candidates.push_back(m);
  for (int m : candidates) {
    decl::Cells[m] = a;
    const std::vector<int> mine = FivePoints(a);
    bool win = false;
    if (mine.size() >= 2) {
      win = true;
    } else if (mine.size() == 1) {
      decl::Cells[mine[0]] = d;
      win = OracleVcf(a, moves - 1);
      decl::Cells[mine[0]] = kEmpty;
    }
    decl::Cells[m] = kEmpty;
    if (win) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------

struct VcfRun {
  int32_t result;
  int32_t nodes;
  std::vector<int32_t> moves;    // the stored line, when won
  std::vector<int32_t> replies;  // the forced replies before the last move
};

class VctVcfTest : public QuietVctTest {
 protected:
  // One root call, as the level schedule makes it.
  VcfRun Run(const Position& p, int depth) {
    Load(p);
    searcher->AnalyseBoard();
    searcher->ResetIteration();
    const int a = p.toMove;
    const int32_t r = a == kBlack ? searcher->VcfSearchBlack(1, depth, 0, 1, 0)
                                  : searcher->VcfSearchWhite(1, depth, 0, 1, 0);
    VcfRun run{r, searcher->VcfNodes, {}, {}};
    if (r == a) {
      const auto& line = searcher->VcfLine;
      run.moves.assign(line.Moves + 1, line.Moves + 1 + line.Length);
      run.replies.assign(line.Replies + 1, line.Replies + line.Length);
    }
    return run;
  }

  // The least depth at which the search wins, if any up to maxDepth.
  std::optional<int> EngineDepth(const Position& p, int maxDepth) {
    for (int depth = 1; depth <= maxDepth; ++depth)
      if (Run(p, depth).result == p.toMove) return depth;
    return std::nullopt;
  }

  std::optional<int> OracleDepth(const Position& p, int maxMoves) {
    Load(p);
    for (int moves = 1; moves <= maxMoves; ++moves)
      if (OracleVcf(p.toMove, moves)) return moves;
    return std::nullopt;
  }
};

// The engine's first winning depth is the oracle's, or one less: a final
// four-three counts as a win one move before its open four.
TEST_F(VctVcfTest, AgreesWithTheOracle) {
  const struct {
    const char* name;
    Position position;
    std::optional<int> depth;
  } cases[] = {
      {"four-three", kFourThree, 1},  {"two-step", kTwoFours, 2},
      {"counter-four", kFoursPastCounterFour, 3}, {"none", kNoWin, std::nullopt},
      {"forced start", kForcedStart, 2},
  };
  for (const auto& c : cases)
    for (const Position& p : {c.position, Swapped(c.position)}) {
      SCOPED_TRACE(std::string(c.name) + (p.toMove == kBlack ? " black" : " white"));
      const auto engine = EngineDepth(p, 6);
      EXPECT_EQ(engine, c.depth);
      const auto oracle = OracleDepth(p, 7);
      ASSERT_EQ(engine.has_value(), oracle.has_value());
      if (engine) {
        EXPECT_GE(*engine, *oracle - 1);
        EXPECT_LE(*engine, *oracle);
      }
    }
}

// The searches of a position and of its colour exchange are the same search.
TEST_F(VctVcfTest, ColourExchangeGivesTheSameSearch) {
  for (const Position& p : {kFourThree, kTwoFours, kFoursPastCounterFour, kNoWin, kForcedStart})
    for (int depth = 1; depth <= 5; ++depth) {
      const VcfRun black = Run(p, depth);
      const VcfRun white = Run(Swapped(p), depth);
      EXPECT_EQ(black.result == kBlack, white.result == kWhite) << depth;
      EXPECT_EQ(black.nodes, white.nodes) << depth;
      EXPECT_EQ(black.moves, white.moves) << depth;
      EXPECT_EQ(black.replies, white.replies) << depth;
    }
}

TEST_F(VctVcfTest, TwoStepLine) {
  const VcfRun shallow = Run(kTwoFours, 1);
  EXPECT_EQ(shallow.result, 0);
  EXPECT_EQ(shallow.nodes, 0);
  const VcfRun run = Run(kTwoFours, 2);
  EXPECT_EQ(run.result, kBlack);
  EXPECT_EQ(run.nodes, 2);
  EXPECT_EQ(run.moves, (std::vector<int32_t>{Cell("M10"), Cell("M11")}));
  EXPECT_EQ(run.replies, (std::vector<int32_t>{Cell("N10")}));
}

// White's forced N10 makes a four: black must block at M11 and, at the depth
// limit, the forced node still plays it with no search below.
TEST_F(VctVcfTest, CounterFourNeedsOneMoreDepth) {
  const VcfRun two = Run(kFoursPastCounterFour, 2);
  EXPECT_EQ(two.result, 0);
  EXPECT_EQ(two.nodes, 6);
  const VcfRun three = Run(kFoursPastCounterFour, 3);
  EXPECT_EQ(three.result, kBlack);
  ASSERT_EQ(three.moves.size(), 3u);
  EXPECT_EQ(three.moves[0], Cell("M10"));
  EXPECT_EQ(three.moves[1], Cell("M11"));
  EXPECT_EQ(three.replies, (std::vector<int32_t>{Cell("N10"), Cell("M9")}));
}

TEST_F(VctVcfTest, ForcedStartBlocksFirst) {
  Load(kForcedStart);
  EXPECT_EQ(searcher->AnalyseBoard(), 0);
  EXPECT_EQ(searcher->RootForcedCell, Cell("G3"));
  const VcfRun one = Run(kForcedStart, 1);
  EXPECT_EQ(one.result, 0);
  EXPECT_EQ(one.nodes, 2);  // the block and its answer, with nothing below
  EXPECT_EQ(searcher->VcfForcedCell, 0);
  const VcfRun two = Run(kForcedStart, 2);
  EXPECT_EQ(two.result, kBlack);
  EXPECT_EQ(two.moves[0], Cell("G3"));
  EXPECT_EQ(two.replies[0], Cell("G2"));
}

TEST_F(VctVcfTest, OpenFourAtTheRootPlacesNothing) {
  const VcfRun run = Run({"J10 K10 L10", "B2 B19 S2"}, 1);
  EXPECT_EQ(run.result, kBlack);
  EXPECT_EQ(run.nodes, 0);
  EXPECT_EQ(run.moves, (std::vector<int32_t>{Cell("I10")}));  // first in list order
}

TEST_F(VctVcfTest, NoFoursMeansNoSearchEvenWhenForced) {
  Load({"J10 K10", "B2 B19"});
  searcher->AnalyseBoard();
  searcher->ResetIteration();
  searcher->VcfForcedCell = Cell("L10");
  searcher->VcfLine.Length = 7;
  EXPECT_EQ(searcher->VcfSearchBlack(1, 5, 0, 1, 0), 0);
  EXPECT_EQ(searcher->VcfNodes, 0);
  EXPECT_EQ(searcher->VcfLine.Length, 7);  // a failed call keeps the length
}

// A search leaves the board and both bookkeepings as it found them.
TEST_F(VctVcfTest, RestoresBoardAndBookkeeping) {
  for (const Position& p : {kFoursPastCounterFour, Swapped(kNoWin)}) {
    Load(p);
    searcher->AnalyseBoard();
    int32_t board[kCellCount + 1];
    std::memcpy(board, decl::Cells, sizeof board);
    const vct::TThreatBook before[2] = {searcher->Book[kBlack], searcher->Book[kWhite]};
    searcher->ResetIteration();
    searcher->VcfSearchBlack(1, 6, 0, 1, 0);
    searcher->VcfForcedCell = 0;
    searcher->VcfSearchWhite(1, 6, 0, 1, 0);
    EXPECT_EQ(0, std::memcmp(board + 1, decl::Cells + 1, sizeof(int32_t) * kCellCount));
    for (int x = kBlack; x <= kWhite; ++x) {
      const vct::TThreatBook& now = searcher->Book[x];
      const vct::TThreatBook& was = before[x - 1];
      for (int m = 1; m <= kCellCount; ++m) {
        ASSERT_EQ(0, std::memcmp(now.cell[m].code, was.cell[m].code, sizeof was.cell[m].code));
        ASSERT_EQ(now.cell[m].combined, was.cell[m].combined);
      }
      std::vector<int16_t> a(now.FoursList.cells + 1, now.FoursList.cells + 1 + now.FoursList.count);
      std::vector<int16_t> b(was.FoursList.cells + 1, was.FoursList.cells + 1 + was.FoursList.count);
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b);
      EXPECT_EQ(now.ThreeThreatList.count, was.ThreeThreatList.count);
      EXPECT_EQ(now.BoardThreeList.count, was.BoardThreeList.count);
    }
    const int32_t budget[11] = {0, 100, 2, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(searcher->VcfRankBudget[i], budget[i]);
  }
}

// With no link allowance left, a four off the lines of the last move is not
// tried while fours on those lines exist.
TEST_F(VctVcfTest, LinkAllowanceKeepsTheSearchOnItsLines) {
  // The last move J4 has fours at J6 and J3 on its column, which lead
  // nowhere; the win starts at M10, off its lines.
  const Position base = {"J10 K10 L10 M12 M13 N11 O11 J4 J5 J7", "I10 M14 J8 B2 B19 S2 S19"};
  for (const Position& p : {base, Swapped(base)}) {
    Load(p);
    searcher->AnalyseBoard();
    const int a = p.toMove;
    auto search = [&](int link) {
      searcher->ResetIteration();
      return a == kBlack ? searcher->VcfSearchBlack(1, 2, 0, link, Cell("J4"))
                         : searcher->VcfSearchWhite(1, 2, 0, link, Cell("J4"));
    };
    EXPECT_EQ(search(0), 0);
    EXPECT_EQ(search(1), a);
    EXPECT_EQ(searcher->VcfLine.Moves[1], Cell("M10"));
  }
}

// A listed four cell that makes no four is reported, and since it names no
// cell for the reply, nothing is placed for the defender.
TEST_F(VctVcfTest, FourCellThatMakesNoFourIsReported) {
  Load(kNoWin);
  searcher->AnalyseBoard();
  auto& fours = searcher->Book[kBlack].FoursList;
  const int corner = Cell("T20");
  fours.cells[++fours.count] = static_cast<int16_t>(corner);
  int32_t board[kCellCount + 1];
  std::memcpy(board, decl::Cells, sizeof board);
  searcher->ResetIteration();
  EXPECT_EQ(searcher->VcfSearchBlack(1, 2, 0, 1, 0), 0);
  EXPECT_EQ(0, std::memcmp(board + 1, decl::Cells + 1, sizeof(int32_t) * kCellCount));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Baj Van: VCF_DB"}));
  boxes.texts.clear();
}

}  // namespace
}  // namespace tessel::vcttest
