// Shared set-up of the threat-space searcher tests: a player to own the
// searcher, positions written in cell names ("J10" = column J, row 10), and
// the colour exchange of a position.
#pragma once

#include "support/captured_boxes.h"
#include "support/cell_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "brain/declarations.h"
#include "brain/hash.h"
#include "lines/virtual_stones.h"
#include "players/player.h"
#include "vct/cost_squares.h"
#include "vct/line_threat.h"
#include "vct/vct.h"

namespace tessel::vcttest {

struct OwnerPlayer : TPlayer {
  void Evaluate() override {}
};

using test::Cell;
using test::Cells;

struct Position {
  std::string black;
  std::string white;
  int toMove = kBlack;
};

// The same position with the colours exchanged.
inline Position Swapped(const Position& p) { return {p.white, p.black, OpponentOf(p.toMove)}; }

// Everything a threat search must leave as it found it: the board, the
// position key, and both colours' codes with their lists as multisets (the
// order of list entries may change).
struct SearchState {
  std::vector<int32_t> board;
  hash::TPositionKey key;
  hash::TBitSet bits[3];
  std::vector<int32_t> codes[3];
  std::vector<std::pair<int, int>> lists[3][3];

  explicit SearchState(const vct::TVctSearcher& s)
      : board(decl::Cells + 1, decl::Cells + kCellCount + 1), key(hash::PositionKey) {
    for (int x = kBlack; x <= kWhite; ++x) {
      bits[x] = hash::ColourBitSets[x];
      const vct::TThreatBook& b = s.Book[x];
      for (int m = 1; m <= kCellCount; ++m) {
        if (decl::Cells[m] != kEmpty) continue;  // an occupied cell keeps old codes
        for (int d = 0; d < 4; ++d) {
          codes[x].push_back(b.cell[m].code[d]);
          codes[x].push_back(b.cell[m].code[d] == vct::kCodeFour ? b.cell[m].defence[d] : 0);
        }
        codes[x].push_back(b.cell[m].combined);
      }
      for (int i = 1; i <= b.FoursList.count; ++i) lists[x][0].emplace_back(b.FoursList.cells[i], 0);
      for (int i = 1; i <= b.ThreeThreatList.count; ++i)
        lists[x][1].emplace_back(b.ThreeThreatList.cells[i], b.ThreeThreatList.dirs[i]);
      for (int i = 1; i <= b.BoardThreeList.count; ++i)
        lists[x][2].emplace_back(b.BoardThreeList.cells[i], b.BoardThreeList.dirs[i]);
      for (auto& list : lists[x]) std::sort(list.begin(), list.end());
    }
  }
  bool operator==(const SearchState& o) const {
    for (int x = kBlack; x <= kWhite; ++x)
      for (int l = 0; l < 3; ++l)
        if (lists[x][l] != o.lists[x][l]) return false;
    return board == o.board && key == o.key && bits[1] == o.bits[1] && bits[2] == o.bits[2] &&
           codes[1] == o.codes[1] && codes[2] == o.codes[2];
  }
};

// Positions several threat-search tests share; black to move.
// A four-three at M10 wins at once.
inline const Position kFourThree = {"J10 K10 L10 M11 M12", "I10 B2 B19 S2 S19"};
// Continuous fours in two steps: M10, then M11.
inline const Position kTwoFours = {"J10 K10 L10 M12 M13 N11 O11", "I10 M14 B2 B19 S2"};
// The same fours, but white's forced N10 makes a four: one more step.
inline const Position kFoursPastCounterFour = {"J10 K10 L10 M12 M13 N11 O11 R6", "I10 M14 B2 B19 S2 O9 P8 Q7"};
// A double three at M10, no four.
inline const Position kDoubleThree = {"K10 L10 M11 M12", "B2 B19 S2 S19"};
// White's four C3..F3 must be blocked at G3, which gives black a four.
inline const Position kForcedStart = {"B3 G4 G5 G6 H4 I5", "C3 D3 E3 F3 G7"};
// Black's double three at M10 meets white's continuous fours F3, F4.
inline const Position kCounterFour = {"K10 L10 M11 M12 B3 F7", "C3 D3 E3 F5 F6 G4 H4"};
// Only a quiet move starts the win: K12, within three moves.
inline const Position kQuietWin = {"L9 L13 L11 I12", "J13 G13 M9"};
// No win by continuous fours, nor by threes within two moves.
inline const Position kNoWin = {"J10 K10 L10 M11 E5", "I10 B2 B19 S2"};

// The module state a searcher reads, as at start-up.
inline void ResetSearcherModules() {
  decl::InitDeclarations();
  linethreat::InitLineThreat();
  hash::InitHash();
  lines::InitVirtualStoneMaps();
  costsquares::InitZoneStamps();
}

// Fresh engine state around one searcher.
class VctTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSearcherModules();
    player = std::make_unique<OwnerPlayer>();
    searcher = std::make_unique<vct::TVctSearcher>(*player);
  }

  void Load(const Position& p) {
    std::fill(decl::Cells + 1, decl::Cells + kCellCount + 1, kEmpty);
    for (int c : Cells(p.black)) decl::Cells[c] = kBlack;
    for (int c : Cells(p.white)) decl::Cells[c] = kWhite;
    decl::SideToMove = p.toMove;
    searcher->AttackerColour = p.toMove;
  }

  std::unique_ptr<OwnerPlayer> player;
  std::unique_ptr<vct::TVctSearcher> searcher;
};

// A search that raises a message box has gone wrong: the boxes are caught,
// and a test that leaves any behind fails on the first.
class QuietVctTest : public VctTest {
 protected:
  void TearDown() override { EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front(); }

  test::CapturedBoxes boxes;
};

}  // namespace tessel::vcttest
