// The two text formats of the pattern table files, as the table programs
// write them (make_tables.cpp from its rules, the fitter from play): CR LF
// line ends, a value list with one record per sub-code and its class as a
// comment, a pair matrix with three header lines and one line per column.
#pragma once

#include <cstdint>
#include <string>

namespace tessel::table_text {

constexpr int kClasses = 10;
constexpr int kLastSubCode = 116;

// Line classes and the sub-codes that belong to them (the classifier's
// catalogue numbers them in class order).
struct LineClassInfo {
  int first_sub;
  int last_sub;
  const char* name;
};
constexpr LineClassInfo kClassInfo[kClasses] = {
    {0, 0, "no room"},       {1, 1, "five"},       {2, 5, "open four"},
    {6, 21, "four"},         {22, 43, "open three"}, {44, 76, "three"},
    {77, 96, "open two"},    {97, 110, "two"},     {111, 113, "single"},
    {114, 116, "single one window"},
};

inline int ClassOf(int sub) {
  for (int c = 0; c < kClasses; ++c)
    if (sub >= kClassInfo[c].first_sub && sub <= kClassInfo[c].last_sub) return c;
  return -1;
}

inline const char* kEol = "\r\n";

// One record per sub-code 0..116: "sub first [second] class k name". No
// header: every line is a record. second == nullptr writes one value.
inline std::string ValueList(const int32_t* first, const int32_t* second) {
  std::string out;
  for (int sub = 0; sub <= kLastSubCode; ++sub) {
    out += std::to_string(sub) + " " + std::to_string(first[sub]);
    if (second != nullptr) out += " " + std::to_string(second[sub]);
    out += std::string(" class ") + std::to_string(ClassOf(sub)) + " " + kClassInfo[ClassOf(sub)].name;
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
    out += std::string("column ") + kClassInfo[j].name + ": " + std::to_string(j);
    for (int i = 0; i < kClasses; ++i) out += " " + std::to_string(m[i][j]);
  }
  return out;
}

// The header texts of the four pair files.
inline const char* kByDirection = "rows i and columns j are the line classes of two directions, lower first";
inline const char* kOwnAgainstOpponent = "rows i are the own line class, columns j the opponent line class";

}  // namespace tessel::table_text
