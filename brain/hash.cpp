#include "brain/hash.h"

#include "brain/random.h"
#include "platform/memory.h"

namespace tessel::hash {

uint32_t BitPower[32];
int32_t BitWord[kCellCount + 1];
uint32_t BitMask[kCellCount + 1];
int32_t PrimaryKey[3][kCellCount + 1];
int32_t CheckKey[3][kCellCount + 1];
TPositionKey PositionKey;
TBitSet ColourBitSets[3];
THashHeader HashHeaders[2][kHashTableSize];
THashPosition HashPositions[2][kHashTableSize];
int32_t HashModulus;
uint32_t HashGeneration;
uint8_t UseHash;
uint8_t PermanentHashOn;
uint8_t AgedHashOn;
int32_t HashingDepth[3];
double HashFillLimit[3];
int32_t PermanentEntryCount[3];
int32_t AgeStampCounter[3];
int32_t AgeThreshold[3];
int32_t AgeWindow;
int32_t HashCollisionSzam;
int32_t HashPlyOffset;

bool IsPrime(int32_t n) {
  int64_t d = 2;  // d * d must not overflow near the top of int32
  while (d * d <= n && n % d > 0) ++d;
  return d * d > n;
}

void ResetHashTables() {
  BitPower[0] = 1;
  for (int k = 1; k < 32; ++k) BitPower[k] = 2 * BitPower[k - 1];
  for (int m = 1; m <= kCellCount; ++m) {
    BitWord[m] = (m - 1) / 32 + 1;
    BitMask[m] = BitPower[(m - 1) % 32];
  }

  // Seed 0 gives the same keys on every reset, so a game replayed with the
  // same input searches identically.
  rnd::RuntimeRandomSeed = 0;
  rnd::SeedGenerator(12345);
  for (int m = 1; m <= kCellCount; ++m) {
    // These four draws only hold their place in the sequence.
    rnd::RandomBelow(16);
    rnd::RandomBelow(16);
    rnd::RandomBelow(100000);
    rnd::RandomBelow(100000);
    PrimaryKey[kBlack][m] = rnd::RandomBelow(5000000) + 1;
    PrimaryKey[kWhite][m] = rnd::RandomBelow(5000000) + 1;
  }
  for (int m = 1; m <= kCellCount; ++m) {
    CheckKey[kBlack][m] = rnd::RandomBelow(5000000) + 1;
    CheckKey[kWhite][m] = rnd::RandomBelow(5000000) + 1;
  }

  // A new generation empties every slot at once; only when the counter wraps
  // are the headers swept, so that no slot of an old generation comes back.
  if (++HashGeneration == 0) {
    for (auto& table : HashHeaders)
      for (auto& entry : table) entry = THashHeader{kEmptySlot, 0, 0, 0, 0, 0, 0, 0};
    HashGeneration = 1;
  }

  for (auto& set : ColourBitSets) set = TBitSet{};
  PositionKey = TPositionKey{};

  HashModulus = 299990;
  do --HashModulus;
  while (!IsPrime(HashModulus));

  PermanentHashOn = 1;
  AgedHashOn = 1;
  for (int c = kBlack; c <= kWhite; ++c) {
    HashingDepth[c] = 12;
    HashFillLimit[c] = 0.5;
    PermanentEntryCount[c] = 0;
    AgeStampCounter[c] = 0;
    AgeThreshold[c] = 0;
  }
  AgeWindow = 15000;
  HashCollisionSzam = 4;
  HashPlyOffset = 0;
}

void InitHash() { ResetHashTables(); }

void PrepareTables() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  platform::PrepareLargeTable(HashHeaders, sizeof HashHeaders);
  platform::PrepareLargeTable(HashPositions, sizeof HashPositions);
}

void DoneHash() {}

}  // namespace tessel::hash
