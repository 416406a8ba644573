/*
 * Defines the process-wide storage of the imagined-stone maps, the gain-cell list and the
 * evaluator outputs, and resets all of it to zero in one start-up call; the stop call has nothing
 * to free.
 */
#include "lines/virtual_stones.h"

#include <algorithm>

namespace tessel::lines {

int64_t VirtualStoneStamp[kCellCount + 1];
int32_t VirtualStoneDirection[kCellCount + 1];
int64_t StampCounter;
int64_t CurrentGeneration;
int64_t CandidateGeneration;
int32_t GainCellList[kGainCellCapacity + 1];
int32_t GainCellCount;
int32_t LineScore;
bool GainFlags[10];
bool VirtualStoneFlags[10];

void InitVirtualStoneMaps() {
  // OpenGeneration never issues stamp 0, so a zeroed entry belongs to no generation.
  std::fill(std::begin(VirtualStoneStamp), std::end(VirtualStoneStamp), 0);
  std::fill(std::begin(VirtualStoneDirection), std::end(VirtualStoneDirection), 0);
  StampCounter = 0;
  GainCellCount = 0;
  std::fill(std::begin(GainCellList), std::end(GainCellList), 0);
  // Zero at process start already; cleared again so tests start alike.
  CurrentGeneration = 0;
  CandidateGeneration = 0;
  LineScore = 0;
  std::fill(std::begin(GainFlags), std::end(GainFlags), false);
  std::fill(std::begin(VirtualStoneFlags), std::end(VirtualStoneFlags), false);
}

void FinalizeVirtualStoneMaps() {}

}  // namespace tessel::lines
