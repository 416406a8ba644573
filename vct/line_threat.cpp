/*
 * Holds the key cells that ClassifyLineThreat leaves behind, zeroes them at start-up, and gives
 * callers plain Black and White entry points to the classifier.
 */
#include "vct/line_threat.h"

namespace tessel::linethreat {

int32_t KeyOffset1;
int32_t KeyOffset2;
int32_t KeyOffset3;
int32_t KeyCount;
int32_t ThreeKeyOffset;

void InitLineThreat() { KeyOffset1 = KeyOffset2 = KeyOffset3 = KeyCount = ThreeKeyOffset = 0; }

int32_t ClassifyLineThreatBlack(const decl::TLineRecord& r) { return ClassifyLineThreat<kBlack>(r); }
int32_t ClassifyLineThreatWhite(const decl::TLineRecord& r) { return ClassifyLineThreat<kWhite>(r); }

}  // namespace tessel::linethreat
