/*
 * Provides three pseudo-random sources. RuntimeRandomSeed is a 32-bit linear congruential seed:
 * SeedRandomFromClock sets it and RandomUnit advances it. OwnRandom is a five-word state:
 * RandomNext mixes it, sometimes through RandomStep, and Random01 scales w[0]. SeedOwnRandom
 * reseeds from the clock, fills the words through RandomBelow, then steps once. SeedGenerator only
 * fills Rangen's words from a seed.
 */
#include "brain/random.h"

#include "platform/clock.h"

namespace tessel::rnd {

uint32_t RuntimeRandomSeed;
OwnRandomState OwnRandom;
RangenWords Rangen;

double RandomUnit() {
  // Unsigned arithmetic wraps the product modulo 2^32, and multiplying by 2^-32 maps the seed into
  // [0, 1).
  RuntimeRandomSeed = RuntimeRandomSeed * 134775813u + 1u;
  return RuntimeRandomSeed * (1.0 / 4294967296.0);
}

void SeedRandomFromClock() {
  const platform::DateTime t = platform::UtcDateTime();
  // The seed is milliseconds since midnight UTC: 01:02:03.004 gives ((1*60+2)*60+3)*1000+4 =
  // 3723004. The largest value, 86399999, fits in 32 bits.
  RuntimeRandomSeed =
      static_cast<uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond);
}

namespace {

// The own generator's words wrap like 32-bit registers; C++ signed overflow
// does not, so sums and products go through unsigned arithmetic.
int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t Shr(int32_t a, int k) { return static_cast<int32_t>(static_cast<uint32_t>(a) >> k); }

}  // namespace

void RandomStep() {
  int32_t* w = OwnRandom.w;
  w[0] = Add(w[2] % 2151498, Shr(w[0], 6));
  w[1] = Add(Add(w[0], w[1]) % 193197, 37);
  w[2] = Add(Add(Mul(w[0], 19), Mul(w[1], 371)), w[4]);
  w[3] = Add(w[1] % 449, w[4]);
  w[4] = w[3] / 7;
  if (w[0] < 17000) w[3] = Add(w[2] % 75, w[3] / 2);
  w[0] = Add(w[2], w[3]) % 10000001;
  ++OwnRandom.stepCount;
}

void RandomNext() {
  int32_t* w = OwnRandom.w;
  if (w[0] > 85463)
    w[1] = Add(w[0] % 2151498, 37);
  else
    w[1] = Add(w[1], w[2]) % 193197;
  w[2] = Add(Shr(w[2], 4), Mul(w[1], 371));
  w[0] = Add(w[2], w[4]) % 10000001;
  // RandomStep runs only when w[1] < 17820, so stepCount grows no faster than nextCount.
  if (w[1] < 17820) RandomStep();
  ++OwnRandom.nextCount;
}

double Random01() {
  RandomNext();
  return OwnRandom.w[0] / 10000001.0;
}

void SeedOwnRandom() {
  int32_t* w = OwnRandom.w;
  // This also replaces RuntimeRandomSeed's state before any word is drawn.
  SeedRandomFromClock();
  w[0] = RandomBelow(10000) + 100;
  const int32_t first = RandomBelow(w[0]);
  w[1] = first + RandomBelow(w[0]);
  w[2] = RandomBelow(20000);
  w[3] = w[2] % 100;
  w[4] = RandomBelow(100) + w[3];
  RandomStep();
}

void SeedGenerator(uint32_t seed) {
  Rangen.seed = seed;
  Rangen.spare = -1;
  // If seed XOR constant falls below the floor, the bare constant is used. For example, a seed
  // equal to 0x4A1FCF79 gives 0 < 2, so z1 becomes 0x4A1FCF79.
  auto floored = [seed](uint32_t constant, uint32_t floor) {
    const uint32_t z = seed ^ constant;
    return z < floor ? constant : z;
  };
  Rangen.z1 = floored(0x4A1FCF79u, 2);
  Rangen.z2 = floored(0xB86271CCu, 8);
  Rangen.z3 = floored(0x6C986D11u, 16);
}

}  // namespace tessel::rnd
