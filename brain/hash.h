// Cell keys, the position key of the search and the two transposition
// tables. Keys are relative to the search root: a reset empties the position
// key, so it describes only the stones that search moves placed since.
#pragma once

#include <cstdint>

#include "brain/types.h"

namespace tessel::hash {

// Bit sets of cells: cell m is bit BitMask[m] of word BitWord[m] (1..13).
constexpr int kBitSetWords = 13;
extern uint32_t BitPower[32];           // BitPower[31] is the sign bit
extern int32_t BitWord[kCellCount + 1];   // 1-based word of cell m
extern uint32_t BitMask[kCellCount + 1];

// Per colour (1, 2) and cell, keys in 1..5,000,000; the same after every reset.
extern int32_t PrimaryKey[3][kCellCount + 1];
extern int32_t CheckKey[3][kCellCount + 1];

// Sums of the keys of the stones placed by search moves since the last reset.
// At most 400 keys of at most 5,000,000 each, so the sums never overflow and
// Primary is never negative.
struct TPositionKey {
  int32_t Primary;
  int32_t Check;
  friend bool operator==(const TPositionKey&, const TPositionKey&) = default;
};
extern TPositionKey PositionKey;

struct TBitSet {
  uint32_t w[kBitSetWords];  // word BitWord[m] is w[BitWord[m] - 1]
  friend bool operator==(const TBitSet&, const TBitSet&) = default;
};
extern TBitSet ColourBitSets[3];  // [colour 1..2]; [0] unused

// The key contract of every search placement after which a probe may follow.
inline void PlaceStoneKey(int colour, int m) {
  PositionKey.Primary += PrimaryKey[colour][m];
  PositionKey.Check += CheckKey[colour][m];
  ColourBitSets[colour].w[BitWord[m] - 1] |= BitMask[m];
}
inline void RemoveStoneKey(int colour, int m) {
  PositionKey.Primary -= PrimaryKey[colour][m];
  PositionKey.Check -= CheckKey[colour][m];
  ColourBitSets[colour].w[BitWord[m] - 1] &= ~BitMask[m];
}

// Transposition tables, one per attacking colour. An entry is split in two:
// a header that every probe reads, and the two bit sets, read only when the
// header's check sum matches. A reset does not sweep the tables: it starts a
// new generation, and a header written in an older one reads as empty.
constexpr int kHashTableSize = 300001;           // slots 0..300,000
constexpr int32_t kPermanentStamp = 2000000000;  // stamp of a permanent entry

enum HashResult : int32_t {
  kUndecided = 0,  // the search ran out of depth or nodes
  // 1, 2: a proven win for that attacking colour
  kRefuted = 3,
  kEmptySlot = 4,
};

struct alignas(32) THashHeader {
  int32_t RawResult;       // read and written through SlotResult / SetSlotResult only
  int32_t Stamp;           // kPermanentStamp or the colour's AgeStampCounter
  int32_t RemainingDepth;  // DepthLimit + 1 - Ply of the storing node
  int32_t LinkSzam;
  int32_t QuietMoveBudget;
  int32_t EllenFourLinkSzam;
  int32_t Check;           // PositionKey.Check when stored
  uint32_t Generation;     // the HashGeneration RawResult was written in
};
struct THashPosition {
  TBitSet Black;
  TBitSet White;
};
static_assert(sizeof(THashHeader) == 32);

// [attacker colour - 1][slot]; static storage, allocated once for the process.
extern THashHeader HashHeaders[2][kHashTableSize];
extern THashPosition HashPositions[2][kHashTableSize];

extern int32_t HashModulus;  // 299,983 after every reset

// Counts the resets; 0 is never current, so the zeroed tables start empty.
extern uint32_t HashGeneration;

// The slot's result; kEmptySlot for a slot not written since the last reset.
inline int32_t SlotResult(const THashHeader& e) {
  return e.Generation == HashGeneration ? e.RawResult : int32_t{kEmptySlot};
}
inline void SetSlotResult(THashHeader& e, int32_t result) {
  e.RawResult = result;
  e.Generation = HashGeneration;
}

// Settings; the per-colour ones are indexed by the attacking colour (1, 2).
extern uint8_t UseHash;  // set by the threat-space searcher, never by a reset
extern uint8_t PermanentHashOn;
extern uint8_t AgedHashOn;
extern int32_t HashingDepth[3];
extern double HashFillLimit[3];
extern int32_t PermanentEntryCount[3];
extern int32_t AgeStampCounter[3];
extern int32_t AgeThreshold[3];
extern int32_t AgeWindow;
extern int32_t HashCollisionSzam;
extern int32_t HashPlyOffset;

// Rebuilds keys and bit tables, empties the tables and the position key and
// restores the settings. Only ever called while no search move is on the board.
void ResetHashTables();
// Trial division; true for n <= 1 as well.
bool IsPrime(int32_t n);

// Start-up step: ResetHashTables.
void InitHash();
// Start-up step of the engine, once per process: memory for every page of the
// tables now, on huge pages where the system offers them, so that no search
// waits for a first touch and random probes miss fewer address translations.
void PrepareTables();
// Stop step: nothing to release.
void DoneHash();

}  // namespace tessel::hash
