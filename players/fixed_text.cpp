/*
 * Rounds to `precision` significant digits by printing and reparsing in exponent form, and keeps
 * that form only when the rounded value reaches 10^precision.
 */
#include "players/fixed_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessel {

std::string FormatFixed(double v, int precision, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", precision - 1, v);
  const double rounded = std::strtod(buf, nullptr);
  double limit = 1.0;  // 10^precision, exact
  for (int i = 0; i < precision; ++i) limit *= 10.0;
  if (std::fabs(rounded) < limit) {
    std::snprintf(buf, sizeof buf, "%.*f", digits, rounded);
    return buf;
  }
  // "d.ddddE+dd" -> "d.ddddE+ddd".
  std::string s = buf;
  const std::size_t e = s.find('E');
  // Example: "-1.2346E+05" has two exponent digits after the sign, so one '0' is inserted, giving
  // "-1.2346E+005".
  if (e != std::string::npos && s.size() - (e + 2) < 3) s.insert(e + 2, 3 - (s.size() - (e + 2)), '0');
  return s;
}

}  // namespace tessel
