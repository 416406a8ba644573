// Five / open-four detector for the candidate pruning: would a stone of one
// colour on a cell make five at once on one line, or a four with two winning
// cells, and which further cells would stop that four? It reads offsets
// -5..+5 (never the cell itself) and, unlike the line classifiers, leaves the
// border cell to its caller, who stores the opponent's colour there first.
#pragma once

#include <cstdint>

#include "brain/declarations.h"

namespace tessel::fivefour {

// FourCheckResult values.
constexpr int32_t kNothing = 0;
constexpr int32_t kFive = 1;
constexpr int32_t kFourTwoWins = 5;  // open four or double four in the line
// FourCheckOff2 when a single further cell stops the four.
constexpr int32_t kNoSecondCell = 99;

// Outputs. Every call writes FourCheckResult; the offsets (from the cell)
// only with kFourTwoWins, so after other results they hold earlier values.
extern int32_t FourCheckResult;
extern int32_t FourCheckOff1;
extern int32_t FourCheckOff2;

// Returns FourCheckResult as well.
template <int Colour>
int32_t FourCheck(const decl::TLineRecord& r);
extern template int32_t FourCheck<1>(const decl::TLineRecord&);
extern template int32_t FourCheck<2>(const decl::TLineRecord&);

inline void FourCheckBlack(const decl::TLineRecord& r) { FourCheck<1>(r); }
inline void FourCheckWhite(const decl::TLineRecord& r) { FourCheck<2>(r); }
// Colour 1 checks for black, any other value for white.
int32_t FourCheck(int colour, const decl::TLineRecord& r);

// Start-up step; also resets the outputs for tests.
void InitFiveFour();

}  // namespace tessel::fivefour
