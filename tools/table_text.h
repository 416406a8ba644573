// The two text formats of the pattern table files, as the table programs
// write them (make_tables.cpp from its rules, the fitter from play): CR LF
// line ends, a value list with one record per sub-code and its class as a
// comment, a pair matrix with three header lines and one line per column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "players/line_shape.h"
#include "players/pattern_tables.h"

namespace tessel::table_text {

constexpr int kClasses = lineshape::kClassCount;
constexpr int kLastSubCode = lineshape::kSubCodeCount - 1;

// The line classes' names in the files' comments.
constexpr const char* kClassNames[kClasses] = {
    "no room", "five", "open four", "four", "open three", "three", "open two", "two", "single", "single one window",
};

inline const char* kEol = "\r\n";

// One record per sub-code 0..116: "sub first [second] class k name". No
// header: every line is a record. second == nullptr writes one value.
inline std::string ValueList(const int32_t* first, const int32_t* second) {
  std::string out;
  for (int sub = 0; sub <= kLastSubCode; ++sub) {
    out += std::to_string(sub) + " " + std::to_string(first[sub]);
    if (second != nullptr) out += " " + std::to_string(second[sub]);
    const int cls = lineshape::ClassOfSubCode(sub);
    out += std::string(" class ") + std::to_string(cls) + " " + kClassNames[cls];
    out += kEol;
  }
  return out;
}

// Three header lines, then one line per column j: rows 0..9 of m[i][j]. The
// line end follows the last value directly and the last line has none.
template <class Matrix>
std::string PairFile(const std::string& title, const std::string& rows_are, const Matrix& m) {
  std::string out = title + kEol;
  out += rows_are + kEol;
  out += "each line is one column j after the colon, then its rows 0 to 9";
  for (int j = 0; j < kClasses; ++j) {
    out += kEol;
    out += std::string("column ") + kClassNames[j] + ": " + std::to_string(j);
    for (int i = 0; i < kClasses; ++i) out += " " + std::to_string(m[i][j]);
  }
  return out;
}

// The header texts of the four pair files.
inline const char* kByDirection = "rows i and columns j are the line classes of two directions, lower first";
inline const char* kOwnAgainstOpponent = "rows i are the own line class, columns j the opponent line class";

struct TableFile {
  std::string name;
  std::string bytes;
};

// The six files of a set of tables, under the names the engine reads; a
// non-empty origin ends each pair file's title (", fitted by ...").
inline std::vector<TableFile> TableFiles(const patterns::MoveTables& m, const patterns::PositionTables& p,
                                         const std::string& origin) {
  const std::string end = origin.empty() ? "" : ", " + origin;
  const patterns::MoveTableFiles move;
  const patterns::PositionTableFiles position;
  return {
      {move.Values, ValueList(m.OwnSubCodeValues.data(), m.OpponentSubCodeValues.data())},
      {move.Own, PairFile("M1Sajat own pair values of the pattern move evaluator" + end, kByDirection,
                          m.OwnPairValues)},
      {move.Opponent, PairFile("M1Ellen opponent pair values of the pattern move evaluator" + end, kByDirection,
                               m.OpponentPairValues)},
      {move.Mixed, PairFile("M1Vegyes mixed pair values of the pattern move evaluator" + end, kOwnAgainstOpponent,
                            m.MixedPairValues)},
      {position.Values, ValueList(p.SubCodeValues.data(), nullptr)},
      {position.Pairs, PairFile("E6Sajat pair values of the position evaluator" + end, kByDirection, p.PairValues)},
  };
}

}  // namespace tessel::table_text
