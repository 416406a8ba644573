// The two pseudo-random generators. Nothing random reaches a move of the
// console engine: the cell keys reseed the runtime generator with 0 before
// every draw, and only the opening book and the roulette choice of a
// candidate read the engine's own generator.
#pragma once

#include <cstdint>

namespace tessel::rnd {

// Runtime generator: a 32-bit linear congruential generator.
extern uint32_t RuntimeRandomSeed;

// 0..n-1 for n >= 1: the high half of n * seed after the advance.
inline int32_t RandomBelow(int32_t n) {
  RuntimeRandomSeed = RuntimeRandomSeed * 134775813u + 1u;
  return static_cast<int32_t>((static_cast<uint64_t>(static_cast<uint32_t>(n)) * RuntimeRandomSeed) >> 32);
}
// [0, 1): the advanced seed times 2^-32.
double RandomUnit();

// Seed := milliseconds of the current UTC day (platform::UtcDateTime, which
// tests pin).
void SeedRandomFromClock();

// The engine's own generator: five signed words combined with wrap-around.
struct OwnRandomState {
  int32_t w[5];
  int64_t stepCount;  // nothing reads the counters
  int64_t nextCount;
};
extern OwnRandomState OwnRandom;

void RandomStep();
void RandomNext();
// [0, 1): RandomNext, then w0 / 10,000,001.
double Random01();
// Seeds the runtime generator from the clock and the own generator from it.
void SeedOwnRandom();

// rangen: seed words that nothing draws from.
struct RangenWords {
  uint32_t seed;
  int32_t spare;  // set to -1
  uint32_t z1, z2, z3;
};
extern RangenWords Rangen;
void SeedGenerator(uint32_t seed);

}  // namespace tessel::rnd
