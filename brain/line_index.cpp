/*
 * Builds and maintains the per-cell line indices. WatchersOfRecords inverts the line records: for
 * each cell it lists the (cell, direction) lines that read it and the shift it has there, and
 * caches the result until LineRecordsVersion changes. TLineIndex::Build packs every line from the
 * board through the records. SyncChanged compares its saved board with decl::Cells and applies Set
 * to each changed cell, and falls back to Build when the records are new or too many cells
 * changed.
 */
#include "brain/line_index.h"

#include <cassert>
#include <cstring>

namespace tessel::lineindex {

namespace {

// Beyond this many changed cells a fresh build is cheaper than following them.
constexpr int kFollowLimit = 100;

TWatchers Watchers[kCellCount + 1];
bool WatchersBuilt = false;
uint32_t WatchersVersion = 0;

}  // namespace

const TWatchers* WatchersOfRecords() {
  if (WatchersBuilt && WatchersVersion == decl::LineRecordsVersion) return Watchers;
  for (TWatchers& ws : Watchers) ws = TWatchers{};
  for (int n = 1; n <= kCellCount; ++n)
    for (int d = 1; d <= 4; ++d)
      for (int slot = 0; slot < 8; ++slot) {
        // Slots 0..7 are entries 3..6 and 8..11; entries of 0 (the edge or past a blocked cell)
        // watch nothing.
        const int m = decl::LineRecords[n][d].c[TLineIndex::EntryOfSlot(slot)];
        if (m < 1 || m > kCellCount) continue;
        // A record lists a cell once: at most eight watchers a direction.
        assert(Watchers[m].count < 32);
        // The entry addresses v_ as one flat array: cell 10, direction 2 gives 41, which is
        // v_[10][1]. The shift is the slot's bit pair.
        Watchers[m].w[Watchers[m].count++] =
            TWatcher{static_cast<uint16_t>(4 * n + d - 1), static_cast<uint16_t>(2 * slot)};
      }
  for (int m = 1; m <= kCellCount; ++m)
    for (int d = 1; d <= 4; ++d)
      for (int slot = 0; slot < 8; ++slot) {
        const int n = decl::LineRecords[m][d].c[TLineIndex::EntryOfSlot(slot)];
        // Sets the bit only if the neighbour's own record lists m at the opposite offset, e.g.
        // slot 0 (-4) against slot 7 (+4).
        if (n >= 1 && n <= kCellCount && decl::LineRecords[n][d].c[TLineIndex::EntryOfSlot(7 - slot)] == m)
          Watchers[m].mirrored[d] |= static_cast<uint8_t>(1u << slot);
      }
  WatchersBuilt = true;
  WatchersVersion = decl::LineRecordsVersion;
  return Watchers;
}

void TLineIndex::Build() {
  watchers_ = WatchersOfRecords();
  version_ = decl::LineRecordsVersion;
  uint32_t pair[kCellCount + 1];
  // A 0 entry in a record reads as off the board, which both colours see as an opponent stone.
  pair[0] = kOffBoardPair;
  for (int m = 1; m <= kCellCount; ++m) {
    board_[m] = decl::Cells[m];
    pair[m] = PairCode(board_[m]);
  }
  for (int m = 1; m <= kCellCount; ++m)
    for (int d = 1; d <= 4; ++d) {
      const int16_t* line = decl::LineRecords[m][d].c;
      uint32_t v = 0;
      // One OR places both colours, since pair holds black low and white high; shifts reach 14 at
      // most, so the halves never mix.
      for (int slot = 0; slot < 8; ++slot) v |= pair[line[EntryOfSlot(slot)]] << (2 * slot);
      v_[m][d - 1] = v;
    }
}

void TLineIndex::SyncChanged() {
  if (Current()) {
    // Blocks of eight cells that match are passed over whole.
    int16_t changed[kFollowLimit];
    int count = 0;
    for (int block = 1; block <= kCellCount; block += 8) {
      // 400 cells make 50 whole blocks (1..8 up to 393..400), so the compare never reads past the
      // board.
      if (std::memcmp(board_ + block, decl::Cells + block, 8 * sizeof(int32_t)) == 0) continue;
      for (int m = block; m < block + 8; ++m) {
        if (board_[m] == decl::Cells[m]) continue;
        // A 101st changed cell triggers a full rebuild, which also covers the cells already
        // collected.
        if (count == kFollowLimit) {
          Build();
          return;
        }
        changed[count++] = static_cast<int16_t>(m);
      }
    }
    // Changes are applied only after the scan, so a rebuild midway leaves nothing half applied.
    for (int i = 0; i < count; ++i) Set(changed[i], decl::Cells[changed[i]]);
    return;
  }
  // Reached when the index was never built or the records have a newer version.
  Build();
}

}  // namespace tessel::lineindex
