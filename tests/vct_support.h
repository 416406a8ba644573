// Shared set-up of the threat-space searcher tests: a player to own the
// searcher, positions written in cell names ("J10" = column J, row 10), and
// the colour exchange of a position.
#pragma once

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

// Fresh engine state around one searcher.
class VctTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    linethreat::InitLineThreat();
    hash::InitHash();
    lines::InitVirtualStoneMaps();
    costsquares::InitZoneStamps();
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

}  // namespace tessel::vcttest
