// Line indices kept stone by stone. For every cell and direction, the two-bit
// codes of the eight cells around it along the line (offsets -4..-1, +1..+4,
// low bits first: 0 empty, 1 own stone, 2 opponent stone or off the board,
// 3 blocked), as black sees them in the low half of a word and as white sees
// them in the high half. The line-shape and the line-threat tables are indexed
// by exactly this number, so a classifier that keeps an index answers with one
// load instead of reading sixteen cells.
//
// An index describes the board it last saw: Sync brings it to decl::Cells,
// Set and Follow move one cell. Which cells see which comes from
// decl::LineRecords; new records (a new LineRecordsVersion) rebuild the index.
#pragma once

#include <cstdint>
#include <cstring>

#include "brain/declarations.h"
#include "brain/types.h"

namespace tessel::lineindex {

// The codes of a cell state for black (low half) and white (high half). Board
// cells hold 0..3; anything else reads as blocked, as the line-shape reader has it.
constexpr uint32_t PairCode(int32_t state) {
  constexpr uint32_t kPairs[4] = {0u, 1u | 2u << 16, 2u | 1u << 16, 3u | 3u << 16};
  return static_cast<uint32_t>(state) < 4 ? kPairs[state] : kPairs[kBlocked];
}
// Off the board reads as the opponent's stone for either colour.
constexpr uint32_t kOffBoardPair = 2u | 2u << 16;

// Where the lines of one cell are seen: every (cell, direction) whose record
// lists the cell, and the shift of its slot there. Derived from the records.
struct TWatcher {
  uint16_t entry;  // 4 * cell + direction - 1
  uint16_t shift;
};
struct TWatchers {
  TWatcher w[32];  // at most 8 per direction
  int32_t count;
  // [direction 1..4]: bit slot when the cell in that slot of this cell's
  // line sees this cell in the mirrored slot (7 - slot) of its own.
  uint8_t mirrored[5];
};
// The watchers of every cell for the current records.
const TWatchers* WatchersOfRecords();

class TLineIndex {
 public:
  // The index of every cell and direction, computed afresh from the board.
  void Build();
  // Brings the index to the board, cell by cell where few cells changed;
  // false when it described the board already.
  bool Sync() {
    if (Current() &&
        std::memcmp(board_ + 1, decl::Cells + 1, sizeof(int32_t) * kCellCount) == 0)
      return false;
    SyncChanged();
    return true;
  }
  // Cell m now holds state (the board need not show it yet); after a build.
  void Set(int m, int32_t state) {
    const uint32_t delta = PairCode(state) - PairCode(board_[m]);
    board_[m] = state;
    if (delta == 0) return;
    // Slots never carry into each other: a slot only moves between the codes
    // of two states, and modular arithmetic makes the difference exact.
    const TWatchers& ws = watchers_[m];
    uint32_t* const v = &v_[0][0];
    for (int i = 0; i < ws.count; ++i) v[ws.w[i].entry] += delta << ws.w[i].shift;
  }
  // Follows cell m to what the board shows there (builds when needed).
  void Follow(int m) {
    if (!Current())
      Build();
    else if (board_[m] != decl::Cells[m])
      Set(m, decl::Cells[m]);
  }

  // The lines that see cell m (after a build).
  const TWatchers& WatchersOf(int m) const { return watchers_[m]; }

  // The empty cells among the eight around m in direction d, as bits 2 * slot
  // (slots 0..7 are offsets -4..-1, +1..+4): a cell off the board is never empty.
  uint32_t EmptySlots(int m, int d) const {
    const uint32_t v = v_[m][d - 1] & 0xFFFFu;
    return ~(v | v >> 1) & 0x5555u;
  }
  // The slots of m's line d whose cells see m in turn (bits 0..7).
  uint32_t MirroredSlots(int m, int d) const { return watchers_[m].mirrored[d]; }
  // The record entry (7 + offset) of a slot.
  static constexpr int EntryOfSlot(int slot) { return slot < 4 ? 3 + slot : 4 + slot; }

  // Colour 1 (black) or 2 (white): the table index of the line through m in
  // direction d (1..4).
  template <int Colour>
  uint32_t Of(int m, int d) const {
    static_assert(Colour == kBlack || Colour == kWhite);
    return Colour == kBlack ? v_[m][d - 1] & 0xFFFFu : v_[m][d - 1] >> 16;
  }

 private:
  void SyncChanged();
  // Built, and for the records as they are.
  bool Current() const { return watchers_ != nullptr && version_ == decl::LineRecordsVersion; }

  uint32_t version_ = 0;               // LineRecordsVersion at the build
  const TWatchers* watchers_ = nullptr;
  int32_t board_[kCellCount + 1] = {};  // the board the index describes; [0] unused
  uint32_t v_[kCellCount + 1][4] = {};  // [cell][direction - 1]
};

}  // namespace tessel::lineindex
