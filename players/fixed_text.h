// Numbers in the settings texts of the personalities' components.
#pragma once

#include <string>

namespace tessel {

// v rounded to `precision` significant digits, then written with `digits`
// decimals; a value with more than `precision` integer digits goes to
// exponent form with at least three exponent digits ("-1.2346E+005").
std::string FormatFixed(double v, int precision, int digits);

}  // namespace tessel
