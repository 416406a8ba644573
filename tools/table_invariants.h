// What the evaluators rely on in the six tables, computed from loaded
// tables: the bounds behind "own five first, then blocking the opponent's
// five", and the usual priority order of moves all else equal. The table
// tests check these on the shipped tables; the fitter keeps them while it
// fits and sets the five values from the bounds.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "players/line_shape.h"
#include "players/pattern_tables.h"

namespace tessel::table_invariants {

using patterns::kClassCount;
using patterns::kQuadEntries;
using patterns::MoveTables;
using patterns::PositionTables;
using patterns::QuadTable;
using patterns::SubCodeTable;

using lineshape::kFirstSubCode;

inline int32_t SubMax(const SubCodeTable& s, int cls) {
  return *std::max_element(s.begin() + kFirstSubCode[cls], s.begin() + kFirstSubCode[cls + 1]);
}
inline int32_t SubMin(const SubCodeTable& s, int cls) {
  return *std::min_element(s.begin() + kFirstSubCode[cls], s.begin() + kFirstSubCode[cls + 1]);
}

using Classes = std::array<int, 4>;

// Extreme of quad + four sub-code values over the class combinations that
// pass keep(): every combination counts as possible.
inline int64_t PartBound(const QuadTable& q, const SubCodeTable& s, bool want_max,
                         const std::function<bool(const Classes&)>& keep) {
  int64_t best = want_max ? INT64_MIN : INT64_MAX;
  for (int i = 0; i < kQuadEntries; ++i) {
    Classes c = {i / 1000, i / 100 % 10, i / 10 % 10, i % 10};
    if (!keep(c)) continue;
    int64_t v = q[i];
    for (int k : c) v += want_max ? SubMax(s, k) : SubMin(s, k);
    best = want_max ? std::max(best, v) : std::min(best, v);
  }
  return best;
}

inline auto Has(int cls) {
  return [cls](const Classes& c) { return std::find(c.begin(), c.end(), cls) != c.end(); };
}
inline auto HasNot(int cls) {
  return [cls](const Classes& c) { return std::find(c.begin(), c.end(), cls) == c.end(); };
}
inline bool Any(const Classes&) { return true; }

// Move values are own part + opponent part + mixed part. "lower" must stay
// below "upper" for the order to hold.
struct Order {
  int64_t upper;
  int64_t lower;
};

// Every cell where the mover completes five over every cell where it does
// not, even one that blocks four opponent fives.
inline Order OwnFiveOverAll(const MoveTables& m) {
  int32_t mixed_max = 0, mixed_min = INT32_MAX;
  for (auto& row : m.MixedPairValues)
    for (int32_t v : row) mixed_max = std::max(mixed_max, v), mixed_min = std::min(mixed_min, v);
  const int64_t opp_max = PartBound(m.OpponentQuadValues, m.OpponentSubCodeValues, true, Any);
  const int64_t opp_min = PartBound(m.OpponentQuadValues, m.OpponentSubCodeValues, false, Any);
  return {PartBound(m.OwnQuadValues, m.OwnSubCodeValues, false, Has(1)) + opp_min + 16 * mixed_min,
          PartBound(m.OwnQuadValues, m.OwnSubCodeValues, true, HasNot(1)) + opp_max + 16 * mixed_max};
}

// Without an own five, blocking the opponent's five over everything else.
inline Order BlockFiveOverRest(const MoveTables& m) {
  int32_t mixed_max = 0, mixed_min = INT32_MAX;
  for (auto& row : m.MixedPairValues)
    for (int32_t v : row) mixed_max = std::max(mixed_max, v), mixed_min = std::min(mixed_min, v);
  const int64_t own_max = PartBound(m.OwnQuadValues, m.OwnSubCodeValues, true, HasNot(1));
  const int64_t own_min = PartBound(m.OwnQuadValues, m.OwnSubCodeValues, false, HasNot(1));
  return {own_min + PartBound(m.OpponentQuadValues, m.OpponentSubCodeValues, false, Has(1)) + 16 * mixed_min,
          own_max + PartBound(m.OpponentQuadValues, m.OpponentSubCodeValues, true, HasNot(1)) + 16 * mixed_max};
}

// The position evaluator: the least five point and the largest other cell.
inline Order PositionFiveOverOther(const PositionTables& p) {
  return {PartBound(p.QuadValues, p.SubCodeValues, false, Has(1)),
          PartBound(p.QuadValues, p.SubCodeValues, true, HasNot(1))};
}

// --- The usual priority order, all else equal ------------------------------

// One direction of a cell: the line the side to move would make there and
// the line the opponent would make.
struct Line {
  int own_class, own_sub, opp_class, opp_sub;
};
using Cell = std::array<Line, 4>;

inline int32_t MoveValue(const MoveTables& m, const Cell& l) {
  using patterns::QuadIndex;
  int32_t v = m.OwnQuadValues[QuadIndex(l[0].own_class, l[1].own_class, l[2].own_class, l[3].own_class)] +
              m.OpponentQuadValues[QuadIndex(l[0].opp_class, l[1].opp_class, l[2].opp_class, l[3].opp_class)];
  for (const Line& a : l) {
    for (const Line& b : l) v += m.MixedPairValues[a.own_class][b.opp_class];
    v += m.OwnSubCodeValues[a.own_sub] + m.OpponentSubCodeValues[a.opp_sub];
  }
  return v;
}

// Calls visit(upper tier name, lower tier name, a cell of the upper tier, a
// cell of the next tier down) for every pair the order compares: each
// tier's key lines in the first one or two directions, the rest filled with
// the same quiet surroundings.
inline void ForEachOrderedPair(
    const std::function<void(const char*, const char*, const Cell&, const Cell&)>& visit) {
  // Key lines. A stone beside the opponent's stones leaves the other colour a
  // single one-window line there (9/114).
  const Line own_five{1, 1, 0, 0}, own_open_four{2, 2, 9, 114}, own_four{3, 6, 9, 114};
  const Line own_three{4, 22, 9, 114}, own_split_three{4, 26, 9, 114}, own_two{6, 80, 9, 114};
  const Line opp_five{0, 0, 1, 1}, opp_open_four{9, 114, 2, 2}, opp_four{9, 114, 3, 6};
  const Line opp_three{9, 114, 4, 22}, opp_two{9, 114, 6, 80};
  const Line single{8, 113, 8, 113};
  const Line none{-1, 0, 0, 0};  // the slot takes a filler
  struct Tier {
    const char* name;
    std::vector<std::pair<Line, Line>> moves;
  };
  const std::vector<Tier> tiers = {
      {"own five", {{own_five, none}}},
      {"block a five", {{opp_five, none}}},
      {"own open four or double four", {{own_open_four, none}, {own_four, own_four}}},
      {"own four-three", {{own_four, own_three}, {own_four, own_split_three}}},
      {"block an open-four point", {{opp_open_four, none}}},
      {"block a four-three point", {{opp_four, opp_three}}},
      {"own double three", {{own_three, own_three}, {own_three, own_split_three}}},
      {"block a double-three point", {{opp_three, opp_three}}},
      {"own four", {{own_four, none}}},
      {"own open three", {{own_three, none}, {own_split_three, none}}},
      {"block a four or three point", {{opp_four, none}, {opp_three, none}}},
      {"twos", {{own_two, none}, {opp_two, none}}},
      {"single", {{single, none}}},
  };
  // Quiet surroundings, the same for every tier.
  const std::vector<Line> fillers = {
      single, {9, 114, 9, 114}, {0, 0, 0, 0}, {8, 111, 0, 0}, {0, 0, 8, 111}, {7, 97, 9, 114}, {9, 114, 7, 97}};
  for (const Line& f2 : fillers)
    for (const Line& f3 : fillers)
      for (const Line& f4 : fillers) {
        auto cell = [&](const std::pair<Line, Line>& mv) {
          return Cell{mv.first, mv.second.own_class < 0 ? f2 : mv.second, f3, f4};
        };
        for (size_t k = 0; k + 1 < tiers.size(); ++k)
          for (const auto& upper : tiers[k].moves)
            for (const auto& lower : tiers[k + 1].moves)
              visit(tiers[k].name, tiers[k + 1].name, cell(upper), cell(lower));
      }
}

}  // namespace tessel::table_invariants
