// Shared helpers of the pattern evaluator tests: positions written as cell
// texts for "the side to move" and "its opponent", so every case runs in
// both colours from one description.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "brain/declarations.h"
#include "brain/types.h"
#include "players/player.h"

namespace tessel::testing {

// "K10" -> its cell number; column letters A..T.
inline int Cell(std::string_view text) {
  const int x = text[0] - 'A' + 1;
  const int y = std::stoi(std::string(text.substr(1)));
  return CellIndex(x, y);
}

inline std::string Text(int cell) {
  return std::string(1, static_cast<char>('A' + CellX(cell) - 1)) + std::to_string(CellY(cell));
}

struct Position {
  std::vector<std::string_view> mover;     // stones of the side to move
  std::vector<std::string_view> opponent;  // stones of the other side
  std::vector<std::string_view> blocked = {};
};

// A fresh game holding the position with `side` to move; the engine plays
// `side` too unless `engine` says otherwise.
inline void SetPosition(const Position& p, int side, int engine = 0) {
  decl::InitDeclarations();
  for (std::string_view c : p.mover) decl::Cells[Cell(c)] = side;
  for (std::string_view c : p.opponent) decl::Cells[Cell(c)] = OpponentOf(side);
  for (std::string_view c : p.blocked) decl::Cells[Cell(c)] = kBlocked;
  decl::SideToMove = side;
  decl::CurrentColour = engine == 0 ? side : engine;
  decl::StonesOnBoard = decl::MoveCount = static_cast<int32_t>(p.mover.size() + p.opponent.size());
}

// An owner for evaluators under test.
class TestPlayer : public TPlayer {
 public:
  void Evaluate() override {}
};

}  // namespace tessel::testing
