// Shared set-up of the threat-space searcher tests: a player to own the
// searcher, positions written in cell names ("J10" = column J, row 10), and
// the colour exchange of a position.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/hash.h"
#include "players/player.h"
#include "vct/line_threat.h"
#include "vct/vct.h"

namespace tessel::vcttest {

struct OwnerPlayer : TPlayer {
  void Evaluate() override {}
};

// "J10" -> cell number; columns A..T with I included.
inline int Cell(const std::string& name) {
  const int x = name.at(0) - 'A' + 1;
  const int y = std::stoi(name.substr(1));
  return CellIndex(x, y);
}

inline std::vector<int> Cells(const std::string& names) {
  std::vector<int> out;
  std::istringstream in(names);
  std::string name;
  while (in >> name) out.push_back(Cell(name));
  return out;
}

struct Position {
  std::string black;
  std::string white;
  int toMove = kBlack;
};

// The same position with the colours exchanged.
inline Position Swapped(const Position& p) { return {p.white, p.black, OpponentOf(p.toMove)}; }

// Fresh engine state around one searcher.
class VctTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    linethreat::InitLineThreat();
    hash::InitHash();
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
