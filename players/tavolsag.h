// Candidate cells (the move generator of every pattern evaluation) and the
// distance evaluators.
#pragma once

#include <cstdint>
#include <string_view>

#include "brain/types.h"
#include "players/ability.h"

namespace tessel {

namespace tavolsag {

// Room for every cell, filled from index 1.
using CellList = int32_t[kCellCount + 1];

// The empty cells near the stones (blocked cells count as stones), by mode:
// 0 the cells next to a stone; 1 those, then the cells two steps from a
// stone along a line that are next to none; 2 only that second group;
// 3 and above nothing. Each group in cell-number order, no cell twice.
void CandidateCells(uint8_t mode, CellList& list, int32_t& count);

}  // namespace tavolsag

// Base of the distance evaluators: spreads values outward from the stones
// by their distance into the owner's value table.
class TavOs : public TAbility {
 public:
  explicit TavOs(EngineObject& owner) : TAbility(owner) {}

  // 1 / (Manhattan distance); only ever asked for an empty cell.
  virtual double Weight(int stone_x, int stone_y, int cell_x, int cell_y) const;

  // Adds every stone's spread into the owner's value table.
  void Spread();
  // Lowers the empty cells of the two outer rows and columns on each side.
  void AddEdgeValues();

  float SpreadWeight = 1.0f;
  float OwnFactor = 1.0f;  // further factor for the side to move's stones
  int32_t SpreadMode = 2;  // 1 whole board, 2 square, 3 four lines, 4 square and lines
  int32_t SpreadRadius = 4;
  bool EdgeValues = false;

 private:
  void SpreadFrom(int sx, int sy, double factor);
  void AddWeight(int sx, int sy, int cx, int cy, double factor);
};

// Gives every cell the largest value of the stones next to it (and, with
// UseRing2, two cells away); cells no stone reaches get FarValue.
class TNearDistanceEvaluator : public TavOs {
 public:
  explicit TNearDistanceEvaluator(EngineObject& owner);

  void Evaluate() override;
  std::string_view GetName() const override;
  void Describe(platform::TextLines& form) const override;

  float Ertek1 = 2.0f;   // next to any other stone or a blocked cell
  float Ertek1S = 2.0f;  // next to a stone of the side to move
  float Ertek2 = 0.0f;   // two cells away, same split
  float Ertek2S = 0.0f;
  float FarValue = -20.0f;
  bool UseRing2 = false;
  bool CallTavOs = false;
};

}  // namespace tessel
