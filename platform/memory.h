// Memory of the large tables that the searches read and write at random.
#pragma once

#include <cstddef>

namespace tessel::platform {

// Asks for huge pages under the table where the system offers them (fewer
// address-translation misses on random probes), then gives every page of it
// its memory now, so that no search waits for the kernel on a first touch.
// The contents stay as they are; where the system refuses, nothing changes
// but the speed.
void PrepareLargeTable(void* start, std::size_t bytes);

}  // namespace tessel::platform
