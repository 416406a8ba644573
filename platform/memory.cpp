#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tessel::platform {

void PrepareLargeTable(void* start, std::size_t bytes) {
  if (bytes == 0) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(start);
  const uintptr_t end = begin + bytes;
  const uintptr_t pageBegin = begin & ~(page - 1);

#ifdef MADV_HUGEPAGE
  // Only whole huge pages inside the table: the advice must not reach the
  // memory around it.
  constexpr uintptr_t kHugePage = uintptr_t{1} << 21;
  const uintptr_t hugeBegin = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t hugeEnd = end & ~(kHugePage - 1);
  if (hugeEnd > hugeBegin)
    madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
#endif

#ifdef MADV_POPULATE_WRITE
  const uintptr_t pageEnd = (end + page - 1) & ~(page - 1);
  if (madvise(reinterpret_cast<void*>(pageBegin), pageEnd - pageBegin, MADV_POPULATE_WRITE) == 0)
    return;
#endif
  // Without the populating advice: one byte of every page written back as
  // it is.
  volatile unsigned char* const table = static_cast<volatile unsigned char*>(start);
  for (uintptr_t p = pageBegin; p < end; p += page) {
    const uintptr_t at = (p < begin ? begin : p) - begin;
    table[at] = table[at];
  }
}

}  // namespace tessel::platform
