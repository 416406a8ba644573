/*
 * Instantiates ThreatPotential for black and for white as plain functions over ThreatTables.
 */
#include "lines/threat_potential.h"

namespace tessel::lines {

int32_t ThreatPotentialBlack(const ThreatTables& searcher, int c) { return ThreatPotential<kBlack>(searcher, c); }

int32_t ThreatPotentialWhite(const ThreatTables& searcher, int c) { return ThreatPotential<kWhite>(searcher, c); }

}  // namespace tessel::lines
