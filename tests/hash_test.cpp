/*
 * Checks the hash module's tables and global state. The cell keys drawn by ResetHashTables come
 * out the same on every reset, whatever seed was set beforehand. Each cell maps to a word and a
 * bit of a bitset. A reset empties the slot tables, the position key and the colour bit sets, and
 * restores the tuning settings. PlaceStoneKey and RemoveStoneKey are tested as a pair that undo
 * each other on both the key and the bit sets. The tests share the module's globals, so each
 * starts with ResetHashTables and puts back by hand what a reset leaves as written.
 */
#include "brain/hash.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "brain/random.h"

namespace tessel::hash {
namespace {

// The expected values pin the keys a reset draws for cells 1, 2 and 400, so any change to the
// generator or to how the keys are drawn moves them.
TEST(CellKeys, DrawnKeysAreFixed) {
  ResetHashTables();
  struct Case {
    int m;
    int32_t blackPrimary, whitePrimary, blackCheck, whiteCheck;
  };
  const Case cases[] = {
      {1, 1364607, 3358273, 3170368, 4878711},
      {2, 410061, 2373971, 1365723, 4080237},
      {400, 1160224, 1512088, 429375, 262434},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m);
    EXPECT_EQ(PrimaryKey[kBlack][c.m], c.blackPrimary);
    EXPECT_EQ(PrimaryKey[kWhite][c.m], c.whitePrimary);
    EXPECT_EQ(CheckKey[kBlack][c.m], c.blackCheck);
    EXPECT_EQ(CheckKey[kWhite][c.m], c.whiteCheck);
  }
  // The reset leaves the generator where its 3,200th draw left it.
  EXPECT_EQ(rnd::RuntimeRandomSeed, 225428352u);
}

TEST(CellKeys, EveryResetDrawsTheSameKeysInRange) {
  rnd::RuntimeRandomSeed = 987654321;  // a clock seed must not matter
  ResetHashTables();
  // The copies are sized like the key tables, including colour row 0 and cell 0, so one flat copy
  // of 3 * (kCellCount + 1) values takes them whole. Only colours kBlack..kWhite and cells
  // 1..kCellCount are compared.
  int32_t primary[3][kCellCount + 1];
  int32_t check[3][kCellCount + 1];
  std::copy(&PrimaryKey[0][0], &PrimaryKey[0][0] + 3 * (kCellCount + 1), &primary[0][0]);
  std::copy(&CheckKey[0][0], &CheckKey[0][0] + 3 * (kCellCount + 1), &check[0][0]);
  ResetHashTables();
  for (int c = kBlack; c <= kWhite; ++c)
    for (int m = 1; m <= kCellCount; ++m) {
      ASSERT_EQ(PrimaryKey[c][m], primary[c][m]);
      ASSERT_EQ(CheckKey[c][m], check[c][m]);
      // Both kinds of key lie in 1..5000000, so no cell key is zero.
      ASSERT_GE(PrimaryKey[c][m], 1);
      ASSERT_LE(PrimaryKey[c][m], 5000000);
      ASSERT_GE(CheckKey[c][m], 1);
      ASSERT_LE(CheckKey[c][m], 5000000);
    }
}

TEST(CellBits, CellsMapToWordAndBit) {
  ResetHashTables();
  struct Case {
    int m;
    int32_t word;
    uint32_t mask;
  };
  // In every case cell m sits in word (m - 1) / 32 + 1 at bit (m - 1) % 32. For example, cell 400
  // gives 399 / 32 + 1 = 13 and bit 399 % 32 = 15.
  const Case cases[] = {
      {1, 1, 1u}, {2, 1, 2u}, {32, 1, 0x80000000u}, {33, 2, 1u}, {64, 2, 0x80000000u},
      {385, 13, 1u}, {400, 13, 1u << 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m);
    EXPECT_EQ(BitWord[c.m], c.word);
    EXPECT_EQ(BitMask[c.m], c.mask);
  }
  // BitPower[i] is 1 << i at both ends of the word.
  EXPECT_EQ(BitPower[0], 1u);
  EXPECT_EQ(BitPower[31], 0x80000000u);
}

TEST(HashTables, ResetEmptiesTablesKeyAndSettings) {
  ResetHashTables();
  // Dirty everything a search may touch.
  for (auto& table : HashHeaders) {
    SetSlotResult(table[0], 1);
    SetSlotResult(table[12345], 3);
    SetSlotResult(table[kHashTableSize - 1], 0);
  }
  PlaceStoneKey(kBlack, 7);
  PlaceStoneKey(kWhite, 400);
  PermanentHashOn = AgedHashOn = 0;
  for (int c = kBlack; c <= kWhite; ++c) {
    HashingDepth[c] = 5;
    HashFillLimit[c] = 0.875;
    PermanentEntryCount[c] = 1000;
    AgeStampCounter[c] = 77;
    AgeThreshold[c] = 50;
  }
  AgeWindow = HashCollisionSzam = 1;
  HashPlyOffset = 3;
  HashModulus = 17;
  UseHash = 1;

  // Every setting above differs from its default, so each expectation below shows that the reset
  // wrote that value.
  ResetHashTables();

  for (const auto& table : HashHeaders)
    for (const auto& entry : table) ASSERT_EQ(SlotResult(entry), kEmptySlot);
  EXPECT_EQ(PositionKey, (TPositionKey{0, 0}));
  EXPECT_EQ(ColourBitSets[kBlack], TBitSet{});
  EXPECT_EQ(ColourBitSets[kWhite], TBitSet{});
  EXPECT_EQ(HashModulus, 299983);
  EXPECT_EQ(PermanentHashOn, 1);
  EXPECT_EQ(AgedHashOn, 1);
  for (int c = kBlack; c <= kWhite; ++c) {
    EXPECT_EQ(HashingDepth[c], 12);
    EXPECT_EQ(HashFillLimit[c], 0.5);
    EXPECT_EQ(PermanentEntryCount[c], 0);
    EXPECT_EQ(AgeStampCounter[c], 0);
    EXPECT_EQ(AgeThreshold[c], 0);
  }
  EXPECT_EQ(AgeWindow, 15000);
  EXPECT_EQ(HashCollisionSzam, 4);
  EXPECT_EQ(HashPlyOffset, 0);
  EXPECT_EQ(UseHash, 1) << "the searcher owns UseHash";
  // Put back by hand, because the reset leaves UseHash as it found it and the globals outlive this
  // test.
  UseHash = 0;
}

TEST(HashTables, InitHashIsAReset) {
  ResetHashTables();  // the bit tables exist only after a reset
  SetSlotResult(HashHeaders[1][299986], 2);
  PlaceStoneKey(kBlack, 1);
  InitHash();
  EXPECT_EQ(SlotResult(HashHeaders[1][299986]), kEmptySlot);
  EXPECT_EQ(PositionKey, (TPositionKey{0, 0}));
  EXPECT_EQ(ColourBitSets[kBlack], TBitSet{});
}

// The start-up step gives the tables memory and touches no entry, however
// often it runs.
TEST(HashTables, PreparingTheTablesKeepsTheirEntries) {
  ResetHashTables();
  SetSlotResult(HashHeaders[0][7], kRefuted);
  HashPositions[1][kHashTableSize - 1].White.w[3] = 5;
  PrepareTables();
  PrepareTables();
  EXPECT_EQ(SlotResult(HashHeaders[0][7]), kRefuted);
  EXPECT_EQ(HashPositions[1][kHashTableSize - 1].White.w[3], 5u);
  // The position entry is returned to its default so later tests see no leftover stone bits.
  HashPositions[1][kHashTableSize - 1] = THashPosition{};
}

// Resets leave the headers alone; when the generation counter wraps, a slot
// written in a long-gone generation of the same number must not come back.
TEST(HashTables, GenerationWrapSweepsTheTables) {
  ResetHashTables();
  THashHeader& old = HashHeaders[0][4242];
  old.RawResult = kBlack;
  old.Generation = 1;
  // The next reset wraps the counter to 1, the same number stamped on old. Only a sweep of the
  // headers keeps that slot from reading as current.
  HashGeneration = 0xFFFFFFFFu;
  ResetHashTables();
  EXPECT_EQ(HashGeneration, 1u);
  EXPECT_EQ(SlotResult(old), kEmptySlot);
  SetSlotResult(old, kWhite);
  EXPECT_EQ(SlotResult(old), kWhite);
  // A plain reset also leaves the slot written in the previous generation reading as empty.
  ResetHashTables();
  EXPECT_EQ(SlotResult(old), kEmptySlot);
}

TEST(PositionKey, PlaceAndRemoveRestoreKeyAndSets) {
  ResetHashTables();
  PlaceStoneKey(kBlack, 33);
  EXPECT_EQ(PositionKey, (TPositionKey{PrimaryKey[kBlack][33], CheckKey[kBlack][33]}));
  // Cell 33 is BitWord 2, bit 0, which is w[1] of the set, because the word numbers from BitWord
  // count from 1.
  EXPECT_EQ(ColourBitSets[kBlack].w[1], 1u);
  EXPECT_EQ(ColourBitSets[kWhite], TBitSet{});
  // Removing the same stone returns the key and the set to what the reset left.
  RemoveStoneKey(kBlack, 33);
  EXPECT_EQ(PositionKey, (TPositionKey{0, 0}));
  EXPECT_EQ(ColourBitSets[kBlack], TBitSet{});
}

TEST(PositionKey, StoneColourChangesKeyAndSets) {
  ResetHashTables();
  PlaceStoneKey(kBlack, 210);
  const TPositionKey black = PositionKey;
  const TBitSet blackSet = ColourBitSets[kBlack];
  RemoveStoneKey(kBlack, 210);
  PlaceStoneKey(kWhite, 210);
  // Both key parts change with the colour, while the bit set keeps the same pattern and moves to
  // the other colour's set.
  EXPECT_NE(PositionKey.Primary, black.Primary);
  EXPECT_NE(PositionKey.Check, black.Check);
  EXPECT_EQ(ColourBitSets[kBlack], TBitSet{});
  EXPECT_EQ(ColourBitSets[kWhite], blackSet);
  RemoveStoneKey(kWhite, 210);
}

TEST(HashModulus, IsPrimeByTrialDivision) {
  struct Case {
    int32_t n;
    bool prime;
  };
  // Numbers below 2 count as prime; the reset only asks about numbers near 300,000.
  const Case cases[] = {
      {-7, true},      {0, true},       {1, true},       {2, true},
      {4, false},      {9, false},      {299989, false}, {299983, true},
      {299987, false}, {2147483647, true}, {2147483646, false}, {2147395600, false},
  };
  // 2147395600 is 46340 squared, so it is found composite only if the trial reaches the square
  // root itself. 2147483647 is the largest int32_t.
  for (const auto& c : cases) EXPECT_EQ(IsPrime(c.n), c.prime) << c.n;
  for (int32_t n = 299984; n < 299990; ++n) EXPECT_FALSE(IsPrime(n)) << n;
}

}  // namespace
}  // namespace tessel::hash
