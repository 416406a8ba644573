// Shared helpers of the pattern evaluator tests: positions written as cell
// texts for "the side to move" and "its opponent", so every case runs in
// both colours from one description.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brain/declarations.h"
#include "brain/types.h"
#include "players/line_shape.h"
#include "players/pattern_tables.h"
#include "players/player.h"
#include "players/position_eval.h"
#include "players/tavolsag.h"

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

// A position evaluator as the deep search sets it up.
struct SearchPositionEvaluator {
  TestPlayer player;
  TPositionEvaluator eval{player};
  explicit SearchPositionEvaluator(bool shipped_tables = true) {
    eval.Multiplier = 0.0055f;
    eval.MaxReplies = 4;
    if (shipped_tables) eval.LoadTables();
  }
  void PrepareAllEmpty() {
    tavolsag::CellList list;
    int32_t n = 0;
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty) list[++n] = m;
    eval.Prepare(list, n);
  }
};

// Deterministic middle-game positions of both colours around the centre with
// a few blocked cells (one stone in blocked_one_in); every third seed reaches
// the edge. start and stride pick a test's own series.
inline void ScatteredPosition(int seed, int stones, uint32_t start, uint32_t stride, int blocked_one_in) {
  decl::InitDeclarations();
  uint32_t x = start + stride * static_cast<uint32_t>(seed);
  auto next = [&x](int n) {
    x = x * 134775813u + 1u;
    return static_cast<int>((static_cast<uint64_t>(x) * static_cast<uint64_t>(n)) >> 32);
  };
  const int lo = seed % 3 == 0 ? 1 : 6;
  const int span = seed % 3 == 0 ? 8 : 9;
  for (int placed = 0; placed < stones;) {
    const int m = CellIndex(lo + next(span), lo + next(span));
    if (decl::Cells[m] != kEmpty) continue;
    decl::Cells[m] = next(blocked_one_in) == 0 ? kBlocked : 1 + placed % 2;
    ++placed;
  }
}

// The cached cell value by its formula, from the board as it stands.
inline int32_t QuadCellValue(const patterns::PositionTables& t, int cell, int colour) {
  int cls[5], sub[5];
  for (int d = 1; d <= 4; ++d) {
    const lineshape::Shape s = lineshape::PeekShape(colour, decl::LineRecords[cell][d]);
    cls[d] = s.cls;
    sub[d] = s.sub;
  }
  int32_t v = t.QuadValues[patterns::QuadIndex(cls[1], cls[2], cls[3], cls[4])];
  for (int d = 1; d <= 4; ++d) v += t.SubCodeValues[sub[d]];
  return v;
}

// The isolated-stone term's balance for mover: -1 per own stone with no
// neighbour, +1 per such opponent stone (the outer ring is not counted).
inline int IsolatedBalance(int mover) {
  int balance = 0;
  for (int x = 2; x <= 19; ++x)
    for (int y = 2; y <= 19; ++y) {
      const int v = decl::Board(x, y);
      if (v == kEmpty) continue;
      bool alone = true;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if ((dx || dy) && decl::Board(x + dx, y + dy) != kEmpty) alone = false;
      if (alone) balance += v == mover ? -1 : 1;
    }
  return balance;
}

}  // namespace tessel::testing
