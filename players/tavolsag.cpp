/*
 * Finds candidate cells near the stones and adds distance-based values to the owning player's
 * value table for the empty cells. CandidateCells marks the cells one and two steps along each
 * line from every stone. TavOs::Spread chooses which stones to spread from: the board, or the move
 * history with sides told apart by parity. SpreadFrom picks the spread shape, and AddWeight adds
 * each inverse-distance share. TNearDistanceEvaluator first runs Spread or the edge values, then
 * adds the largest ring value that any stone gives each cell.
 */
#include "players/tavolsag.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brain/declarations.h"
#include "players/fixed_text.h"
#include "players/player.h"

namespace tessel {

namespace tavolsag {

// Mode 0 lists the empty cells one step from a stone. Mode 1 lists those, then the cells only two
// steps away. Mode 2 lists just the two-step cells. Any mode above 2 leaves the list empty.
void CandidateCells(uint8_t mode, CellList& list, int32_t& count) {
  count = 0;
  if (mode > 2) return;
  const bool two_steps = mode != 0;
  // Bit 0: a stone one step along a line, bit 1: two steps; one step wins.
  // Entry 0 collects the marks of line positions off the board; it is never
  // listed.
  uint8_t mark[kCellCount + 1] = {};
  const int32_t* cells = decl::Cells;
  for (int m = 1; m <= kCellCount; ++m) {
    if (cells[m] == kEmpty) continue;
    for (int d = 1; d <= 4; ++d) {
      const int16_t* c = decl::LineRecords[m][d].c;
      // Entries 6 and 8 of a line record are taken as the neighbours one step either way, and 5
      // and 9 as those two steps away.
      mark[c[6]] |= 1;
      mark[c[8]] |= 1;
      if (two_steps) {
        mark[c[5]] |= 2;
        mark[c[9]] |= 2;
      }
    }
  }
  if (mode <= 1)
    for (int m = 1; m <= kCellCount; ++m)
      if ((mark[m] & 1) != 0 && cells[m] == kEmpty) list[++count] = m;
  // Testing mark == 2 leaves out cells already listed for being one step away, so no cell is
  // listed twice.
  if (two_steps)
    for (int m = 1; m <= kCellCount; ++m)
      if (mark[m] == 2 && cells[m] == kEmpty) list[++count] = m;
}

}  // namespace tavolsag

double TavOs::Weight(int stone_x, int stone_y, int cell_x, int cell_y) const {
  // Inverse Manhattan distance: a stone at (5,5) gives a cell at (7,6) a weight of 1/3. A distance
  // of 0 would divide by zero, which AddWeight rules out.
  return 1.0 / (std::abs(stone_x - cell_x) + std::abs(stone_y - cell_y));
}

void TavOs::AddWeight(int sx, int sy, int cx, int cy, double factor) {
  // The stone's own cell is never spread to, even when a taken-back stone
  // left it empty: its distance would be 0.
  if (!OnBoard(cx, cy) || (cx == sx && cy == sy) || decl::Board(cx, cy) != kEmpty) return;
  float& v = OwnerPlayer().ValueTable(cx, cy);
  // The sum is computed in double and then stored back as float.
  v = static_cast<float>(v + Weight(sx, sy, cx, cy) * factor);
}

void TavOs::SpreadFrom(int sx, int sy, double factor) {
  const auto square = [&](double f) {
    for (int dx = -SpreadRadius; dx <= SpreadRadius; ++dx)
      for (int dy = -SpreadRadius; dy <= SpreadRadius; ++dy) AddWeight(sx, sy, sx + dx, sy + dy, f);
  };
  const auto lines = [&](double f) {
    for (int d = 1; d <= 4; ++d) {
      const int dx = decl::Directions[d].dx;
      const int dy = decl::Directions[d].dy;
      for (int k = 1; k <= 4; ++k) AddWeight(sx, sy, sx + k * dx, sy + k * dy, f);
      for (int k = 1; k <= 4; ++k) AddWeight(sx, sy, sx - k * dx, sy - k * dy, f);
    }
  };
  // Mode 1 covers every empty cell scaled by 0.9. Mode 2 covers the square of SpreadRadius. Mode 3
  // covers four steps each way on the four lines, scaled by 1.3. Mode 4 does both at 0.65, so a
  // cell on a line inside the square gets two shares. Any other mode adds nothing.
  switch (SpreadMode) {
    case 1:
      factor *= 0.9;
      for (int x = 1; x <= kBoardSize; ++x)
        for (int y = 1; y <= kBoardSize; ++y) AddWeight(sx, sy, x, y, factor);
      break;
    case 2:
      square(factor);
      break;
    case 3:
      lines(factor * 1.3);
      break;
    case 4:
      factor *= 0.65;
      square(factor);
      lines(factor);
      break;
    default:
      break;
  }
}

void TavOs::Spread() {
  TPlayer& player = OwnerPlayer();
  const double own = static_cast<double>(SpreadWeight) * static_cast<double>(OwnFactor);
  const double other = SpreadWeight;
  // On an empty board only (8,8) gets a value.
  if (decl::StonesOnBoard == 0) {
    player.ValueTable(8, 8) = 10.0f;
  } else if (player.IgnoreMoveHistory) {
    for (int x = 1; x <= decl::GameWidth; ++x)
      for (int y = 1; y <= decl::GameHeight; ++y) {
        const int32_t cell = decl::Board(x, y);
        if (cell != kEmpty) SpreadFrom(x, y, cell == decl::SideToMove ? own : other);
      }
  } else {
    // Only the first kMaxMoves moves are spread. Stones whose parity differs from MoveCount's
    // count as the side to move's: after three moves, move 2 is own and moves 1 and 3 are not.
    const int32_t n = decl::MoveCount < decl::kMaxMoves ? decl::MoveCount : decl::kMaxMoves;
    for (int32_t i = 1; i <= n; ++i)
      SpreadFrom(decl::MoveList[i].x, decl::MoveList[i].y,
                 i % 2 != decl::MoveCount % 2 ? own : other);
  }
  if (EdgeValues) AddEdgeValues();
}

void TavOs::AddEdgeValues() {
  // The edges of the announced board.
  const auto edge = [](int k, int size) { return k == 1 || k == size ? -0.15 : k == 2 || k == size - 1 ? -0.07 : 0.0; };
  TPlayer& player = OwnerPlayer();
  for (int x = 1; x <= decl::GameWidth; ++x)
    for (int y = 1; y <= decl::GameHeight; ++y) {
      if (decl::Board(x, y) != kEmpty) continue;
      // Rows first, then columns, each stored as float32.
      float& v = player.ValueTable(x, y);
      if (const double e = edge(y, decl::GameHeight); e != 0.0) v = static_cast<float>(v + e);
      if (const double e = edge(x, decl::GameWidth); e != 0.0) v = static_cast<float>(v + e);
    }
}

TNearDistanceEvaluator::TNearDistanceEvaluator(EngineObject& owner) : TavOs(owner) {
  SpreadRadius = 3;
  SpreadWeight = 0.1f;
}

void TNearDistanceEvaluator::Evaluate() {
  if (CallTavOs)
    Spread();
  else if (EdgeValues)
    AddEdgeValues();
  // G[x + 1][y + 1] for x, y = -1..22: room for the ring around edge stones.
  float g[kBoardSize + 4][kBoardSize + 4];
  for (auto& column : g)
    for (float& v : column) v = FarValue;
  // Overlapping rings keep the larger value; they do not add up.
  const auto raise = [&g](int x, int y, float v) {
    float& cell = g[x + 1][y + 1];
    if (cell < v) cell = v;
  };
  // Only stones of the announced board: the blocked cells beyond it are its edge.
  for (int x = 1; x <= decl::GameWidth; ++x)
    for (int y = 1; y <= decl::GameHeight; ++y) {
      const int32_t cell = decl::Board(x, y);
      if (cell == kEmpty) continue;
      const bool own = cell == decl::SideToMove;
      const float v = own ? Ertek1S : Ertek1;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (dx != 0 || dy != 0) raise(x + dx, y + dy, v);
      // The second ring is just the border of the 5x5 square around the stone.
      if (UseRing2) {
        const float w = own ? Ertek2S : Ertek2;
        for (int dx = -2; dx <= 2; ++dx)
          for (int dy = -2; dy <= 2; ++dy)
            if (dx == -2 || dx == 2 || dy == -2 || dy == 2) raise(x + dx, y + dy, w);
      }
    }
  TPlayer& player = OwnerPlayer();
  // Positions off the board are dropped here. Occupied cells get their grid value as well.
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y) player.ValueTable(x, y) += g[x + 1][y + 1];
}

std::string_view TNearDistanceEvaluator::GetName() const { return "T\xE1v.k\xF6zel"; }

void TNearDistanceEvaluator::Describe(platform::TextLines& form) const {
  TAbility::Describe(form);
  form.lines.push_back("Ertek1:" + FormatFixed(Ertek1, 5, 3));
  form.lines.push_back("Ertek1S:" + FormatFixed(Ertek1S, 5, 3));
  form.lines.push_back("Ertek2:" + FormatFixed(Ertek2, 5, 3));
  form.lines.push_back("Ertek2S:" + FormatFixed(Ertek2S, 5, 3));
  if (CallTavOs) form.lines.push_back("Megh\xEDvja a TavOs-t is.");
}

}  // namespace tessel
