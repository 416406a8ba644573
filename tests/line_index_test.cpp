// The kept line indices must always equal what the line readers read from the
// board, however the board got there: stone by stone, in large jumps, or on
// records where part of the board reads as off the board.
#include "brain/line_index.h"

#include <gtest/gtest.h>

#include <random>

#include "brain/declarations.h"
#include "players/line_shape.h"
#include "vct/line_threat.h"

namespace tessel {
namespace {

using lineindex::TLineIndex;

// Every cell and direction of the index against a fresh read of the board.
void ExpectMatchesBoard(const TLineIndex& index, const char* where) {
  for (int m = 1; m <= kCellCount; ++m)
    for (int d = 1; d <= 4; ++d) {
      const decl::TLineRecord& r = decl::LineRecords[m][d];
      decl::BorderCell() = kWhite;
      ASSERT_EQ(index.Of<kBlack>(m, d), lineshape::IndexOf<kBlack>(r)) << where << " cell " << m << " dir " << d;
      ASSERT_EQ(index.Of<kBlack>(m, d), linethreat::detail::LineIndex<kBlack>(r)) << where;
      decl::BorderCell() = kBlack;
      ASSERT_EQ(index.Of<kWhite>(m, d), lineshape::IndexOf<kWhite>(r)) << where << " cell " << m << " dir " << d;
      ASSERT_EQ(index.Of<kWhite>(m, d), linethreat::detail::LineIndex<kWhite>(r)) << where;
      uint32_t empty = 0;
      uint32_t mirrored = 0;
      for (int slot = 0; slot < 8; ++slot) {
        const int entry = TLineIndex::EntryOfSlot(slot);
        const int c = r.c[entry];
        if (c != 0 && decl::Cells[c] == kEmpty) empty |= 1u << (2 * slot);
        if (c != 0 && decl::LineRecords[c][d].c[14 - entry] == m) mirrored |= 1u << slot;
      }
      ASSERT_EQ(index.EmptySlots(m, d), empty) << where << " cell " << m << " dir " << d;
      ASSERT_EQ(index.MirroredSlots(m, d), mirrored) << where << " cell " << m << " dir " << d;
    }
}

class LineIndex : public ::testing::Test {
 protected:
  void SetUp() override { decl::InitDeclarations(); }
  void TearDown() override { decl::InitDeclarations(); }

  // A random cell state, mostly stones, sometimes a blocked cell.
  int32_t RandomState() {
    const int r = static_cast<int>(random_() % 10);
    return r < 4 ? kBlack : r < 8 ? kWhite : r < 9 ? kBlocked : kEmpty;
  }
  int RandomCell() { return 1 + static_cast<int>(random_() % kCellCount); }

  std::mt19937 random_{20240611};
};

TEST_F(LineIndex, FollowsEveryWayOfChangingTheBoard) {
  TLineIndex index;
  index.Sync();
  ExpectMatchesBoard(index, "empty board");
  for (int step = 0; step < 300; ++step) {
    const int m = RandomCell();
    const int32_t state = decl::Cells[m] == kEmpty ? RandomState() : kEmpty;
    decl::Cells[m] = state;
    // Set is told the new state; Follow reads it from the board.
    if (step % 2 == 0)
      index.Set(m, state);
    else
      index.Follow(m);
    if (step % 25 == 0) ExpectMatchesBoard(index, "stone by stone");
  }
  ExpectMatchesBoard(index, "stone by stone");

  // A few cells changed behind its back, then a whole new board.
  for (int i = 0; i < 7; ++i) decl::Cells[RandomCell()] = RandomState();
  index.Sync();
  ExpectMatchesBoard(index, "few changes");
  for (int m = 1; m <= kCellCount; ++m) decl::Cells[m] = random_() % 3 == 0 ? RandomState() : kEmpty;
  index.Sync();
  ExpectMatchesBoard(index, "new board");
}

// A board announced smaller than 20 x 20 reads beyond its size as off the
// board: the records of in-size cells no longer list those cells, though the
// outer cells' records may still list the inner ones.
TEST_F(LineIndex, NewRecordsAreFollowedEvenWhenOneSided) {
  TLineIndex index;
  decl::Cells[CellIndex(15, 15)] = kBlack;
  index.Sync();
  constexpr int kSize = 15;
  for (int m = 1; m <= kCellCount; ++m) {
    if (CellX(m) > kSize || CellY(m) > kSize) continue;
    for (int d = 1; d <= 4; ++d)
      for (int16_t& c : decl::LineRecords[m][d].c)
        if (c != 0 && (CellX(c) > kSize || CellY(c) > kSize)) c = 0;
  }
  ++decl::LineRecordsVersion;
  index.Sync();
  ExpectMatchesBoard(index, "new records");
  // Stones on both sides of the edge, stone by stone.
  for (int step = 0; step < 200; ++step) {
    const int m = RandomCell();
    decl::Cells[m] = decl::Cells[m] == kEmpty ? RandomState() : kEmpty;
    index.Follow(m);
  }
  ExpectMatchesBoard(index, "stones across the edge");
}

}  // namespace
}  // namespace tessel
