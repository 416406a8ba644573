/*
 * Holds the storage for the outputs and zone stamps that the header declares, resets them at
 * start-up, and gives each colour a plain function that calls the ThreeCostSquares template.
 */
#include "vct/cost_squares.h"

#include <algorithm>

namespace tessel::costsquares {

int32_t ThreeCostCount;
int32_t ThreeCostOffsets[5];
int64_t ZoneStamp[kCellCount + 1];
int64_t ZoneStampCounter;

void InitZoneStamps() {
  std::fill(std::begin(ZoneStamp), std::end(ZoneStamp), int64_t{0});
  ZoneStampCounter = 0;
  ThreeCostCount = 0;
  std::fill(std::begin(ThreeCostOffsets), std::end(ThreeCostOffsets), 0);
}

void FinalizeZoneStamps() {}

void ThreeCostSquaresBlack(const decl::TLineRecord& r) { ThreeCostSquares<kBlack>(r); }
void ThreeCostSquaresWhite(const decl::TLineRecord& r) { ThreeCostSquares<kWhite>(r); }

}  // namespace tessel::costsquares
