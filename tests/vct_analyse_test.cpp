// The board analysis that settles decided positions before a search, the
// continuous-four deepening of the level schedule, and publishing a win into
// the owning player.
#include "platform/message_box.h"
#include "vct_support.h"

namespace tessel::vcttest {
namespace {

using VctAnalyseTest = VctTest;

struct AnalyseCase {
  const char* name;
  Position position;     // black to move
  int result;            // for black to move: 1 black, 2 white, 0 none
  const char* winning;   // WinningMove when the side to move wins at once
  bool searchNeeded;
  const char* forced;    // RootForcedCell, or ""
};

const AnalyseCase kAnalyseCases[] = {
    {"own five point", {"J10 K10 L10 M10", "I10 B2 B19"}, kBlack, "N10", false, ""},
    {"highest of two five points", {"J10 K10 L10 M10", "B2 B19 S2"}, kBlack, "N10", false, ""},
    {"block that makes an open four", {"B3 G4 G5 G6", "C3 D3 E3 F3"}, kBlack, "G3", false, ""},
    {"block to play first", {"B3 G4 G5 G6", "C3 D3 E3 F3 G7"}, 0, nullptr, true, "G3"},
    {"opponent has two five points", {"G4 G5 G6 B19", "C3 D3 E3 F3"}, kWhite, nullptr, false, ""},
    {"highest open-four cell", {"J10 K10 L10", "B2 B19"}, kBlack, "M10", false, ""},
    {"nothing decided", {"J10 K10", "B2 B19"}, 0, nullptr, true, ""},
    {"five on the board", {"J10 K10 L10 M10 N10", "B2 B19 S2 S19"}, kBlack, nullptr, false, ""},
    {"opponent's five on the board", {"B2 B19 S2 S19", "J10 K10 L10 M10 N10"}, kWhite, nullptr,
     false, ""},
    {"fives of both colours", {"J10 K10 L10 M10 N10", "J12 K12 L12 M12 N12"}, 0, nullptr, false, ""},
    {"blocked cell is no five point", {"J10 K10 L10 M10 #N10", "I10 B2 B19"}, 0, nullptr, true, ""},
};

TEST_F(VctAnalyseTest, ImmediateWinsAndForcedBlocks) {
  for (const AnalyseCase& c : kAnalyseCases)
    for (bool swap : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (swap ? " (colours exchanged)" : ""));
      // "#" marks a blocked cell among the stones.
      Position p = c.position;
      std::string blocked;
      if (auto at = p.black.find('#'); at != std::string::npos) {
        blocked = p.black.substr(at + 1);
        p.black.erase(at);
      }
      if (swap) p = Swapped(p);
      Load(p);
      if (!blocked.empty()) decl::Cells[Cell(blocked)] = kBlocked;
      searcher->WinningMove = 0;
      const int expected = c.result == 0 ? 0 : (swap ? OpponentOf(c.result) : c.result);
      EXPECT_EQ(searcher->AnalyseBoard(), expected);
      EXPECT_EQ(searcher->WinningMove, c.winning ? Cell(c.winning) : 0);
      EXPECT_EQ(searcher->SearchNeeded != 0, c.searchNeeded);
      EXPECT_EQ(searcher->RootForcedCell, *c.forced ? Cell(c.forced) : 0);
    }
}

TEST_F(VctAnalyseTest, FiveOnBoardIsRecorded) {
  Load({"J10 K10 L10 M10 N10", "J12 K12 L12 M12"});
  searcher->AnalyseBoard();
  EXPECT_EQ(searcher->FiveOnBoard[kBlack], 1);
  EXPECT_EQ(searcher->FiveOnBoard[kWhite], 0);
}

struct DeepeningCase {
  const char* name;
  Position position;
  bool found;
  const char* first;  // WinningMove
  int32_t total;      // nodes of every step
  int32_t cutFlag;
  int32_t lastNodes;  // LastIterationNodes
};

// The steps stop on a win, at 2,000 nodes, or when a step adds no nodes.
TEST_F(VctAnalyseTest, ContinuousFourDeepening) {
  const DeepeningCase cases[] = {
      {"four-three", {"J10 K10 L10 M11 M12", "I10 B2 B19 S2 S19"}, true, "M10", 0, 1, 0},
      {"two steps", {"J10 K10 L10 M12 M13 N11 O11", "I10 M14 B2 B19 S2"}, true, "M10", 2, 1, 2},
      // Depth 2 uses 6 nodes, the winning depth 3 only 4.
      {"counter-four",
       {"J10 K10 L10 M12 M13 N11 O11 R6", "I10 M14 B2 B19 S2 O9 P8 Q7"},
       true, "M10", 10, 0, 4},
      {"no win", {"J10 K10 L10 M11 E5", "I10 B2 B19 S2"}, false, nullptr, 8, 0, 4},
  };
  for (const DeepeningCase& c : cases)
    for (const Position& p : {c.position, Swapped(c.position)}) {
      SCOPED_TRACE(std::string(c.name) + (p.toMove == kBlack ? " black" : " white"));
      Load(p);
      searcher->WinningMove = 0;
      ASSERT_EQ(searcher->AnalyseBoard(), 0);
      int32_t total = 0;
      EXPECT_EQ(searcher->VcfDeepening(p.toMove, total), c.found);
      EXPECT_EQ(searcher->WinningMove, c.first ? Cell(c.first) : 0);
      EXPECT_EQ(total, c.total);
      EXPECT_EQ(searcher->CutFlag, c.cutFlag);
      EXPECT_EQ(searcher->LastIterationNodes, c.lastNodes);
    }
}

TEST_F(VctAnalyseTest, PublishWritesTheOnlyCandidate) {
  player->CandidateCount = 0;
  searcher->WinCell = 0;
  searcher->PublishWin();
  EXPECT_EQ(player->CandidateCount, 0);
  searcher->WinCell = Cell("M10");
  searcher->PublishWin();
  EXPECT_EQ(player->CandidateCount, 1);
  EXPECT_EQ(player->Candidates[1], (XY{13, 10}));
  EXPECT_EQ(player->CandidateValues[1], 150.0f);
  EXPECT_EQ(player->ValueTable(13, 10), 150.0f);
  EXPECT_EQ(player->ValueTable(12, 10), 0.0f);
}

// The searcher's own entry points take a position from the board to a
// published winning move.
TEST_F(VctAnalyseTest, FoundWinIsPublished) {
  const Position base = {"J10 K10 L10 M12 M13 N11 O11", "I10 M14 B2 B19 S2"};
  for (const Position& p : {base, Swapped(base)}) {
    Load(p);
    player->CandidateCount = 0;
    ASSERT_EQ(searcher->AnalyseBoard(), 0);
    int32_t total = 0;
    ASSERT_TRUE(searcher->VcfDeepening(p.toMove, total));
    searcher->WinCell = searcher->WinningMove;
    searcher->PublishWin();
    EXPECT_EQ(player->CandidateCount, 1);
    EXPECT_EQ(player->Candidates[1], (XY{13, 10}));
  }
}

}  // namespace
}  // namespace tessel::vcttest
