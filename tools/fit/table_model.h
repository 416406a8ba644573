// The numbers the fitter moves, as one flat vector per evaluator, and their
// way into the six pattern tables. Every value of both evaluators is a sum of
// table entries over the shapes of a cell (a pair matrix enters through its
// quad table, so as the sum of six pair entries), so a value is the dot
// product of the parameters with a vector of shape counts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "players/line_shape.h"
#include "players/pattern_tables.h"

namespace tessel::fit {

constexpr int kSubCodes = lineshape::kSubCodeCount;
constexpr int kClasses = patterns::kClassCount;

// Slot of a class pair in a symmetric matrix: the lower class first.
constexpr int PairSlot(int a, int b) { return a <= b ? a * kClasses + b : b * kClasses + a; }

// Move evaluator: M1Ertek's two columns, M1Sajat, M1Ellen (symmetric, slots
// by PairSlot) and M1Vegyes (own class * 10 + opponent class).
namespace move_layout {
constexpr int kOwnSub = 0;
constexpr int kOppSub = kOwnSub + kSubCodes;
constexpr int kOwnPair = kOppSub + kSubCodes;
constexpr int kOppPair = kOwnPair + kClasses * kClasses;
constexpr int kMixed = kOppPair + kClasses * kClasses;
constexpr int kSize = kMixed + kClasses * kClasses;
}  // namespace move_layout

// Position evaluator: E6Ertek and E6Sajat (symmetric).
namespace position_layout {
constexpr int kSub = 0;
constexpr int kPair = kSub + kSubCodes;
constexpr int kSize = kPair + kClasses * kClasses;
}  // namespace position_layout

using Params = std::vector<double>;

Params MoveParamsOf(const patterns::MoveTables& t);
Params PositionParamsOf(const patterns::PositionTables& t);
// Rounded half to even into the tables, with the quads (and FourThreeValue)
// derived as the loaders derive them.
patterns::MoveTables MoveTablesOf(const Params& p);
patterns::PositionTables PositionTablesOf(const Params& p);

// Writes the six files into folder (which exists); the titles say where the
// numbers came from. Throws std::runtime_error when a file cannot be written.
void WriteTables(const std::string& folder, const patterns::MoveTables& m, const patterns::PositionTables& p,
                 const std::string& origin);

}  // namespace tessel::fit
