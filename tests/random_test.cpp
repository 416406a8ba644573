/*
 * Pins down three random generators: the runtime seed behind RandomBelow and RandomUnit, the
 * OwnRandom words seeded from the pinned UTC clock, and the Rangen state set by SeedGenerator.
 * Tests either write the global seeds directly or pin the clock through ClockPin, so every
 * expected sequence starts from a known state.
 */
#include "brain/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "brain/util.h"
#include "platform/clock.h"

namespace tessel::rnd {
namespace {

// Each draw first advances the seed as seed*134775813+1 modulo 2^32, so seed 0 becomes 1 and then
// 134775814. The first result, 0, agrees with floor(1*1000/2^32).
TEST(RuntimeRandom, FirstDrawsFromSeedZero) {
  RuntimeRandomSeed = 0;
  EXPECT_EQ(RandomBelow(1000), 0);
  EXPECT_EQ(RuntimeRandomSeed, 1u);
  RandomBelow(1000);
  EXPECT_EQ(RuntimeRandomSeed, 134775814u);
}

TEST(RuntimeRandom, SequenceFromSeedZero) {
  RuntimeRandomSeed = 0;
  // These values agree with floor(seed*n/2^32) on the advanced seed: 134775814*5000000/2^32 is
  // about 156899.6, giving 156899.
  const std::array<int32_t, 5> expected = {0, 156899, 4305242, 1012904, 1364606};
  for (int32_t v : expected) EXPECT_EQ(RandomBelow(5000000), v);
}

TEST(RuntimeRandom, DrawsStayBelowTheirBound) {
  RuntimeRandomSeed = 12345;
  for (int32_t n : {1, 2, 16, 100000, 5000000, INT32_MAX})
    for (int i = 0; i < 2000; ++i) {
      const int32_t v = RandomBelow(n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, n);
    }
}

TEST(RuntimeRandom, UnitIsTheAdvancedSeedScaled) {
  RuntimeRandomSeed = 0;
  // From seed 0 the advanced seed is 1, so the unit value is 1/2^32, not 0.
  EXPECT_EQ(RandomUnit(), 1.0 / 4294967296.0);
  RuntimeRandomSeed = 0xFFFFFFFFu;  // advances to 134775813 * -1 + 1
  const double u = RandomUnit();
  EXPECT_EQ(u, RuntimeRandomSeed / 4294967296.0);
  EXPECT_LT(u, 1.0);
}

// Pins the UTC clock to a millisecond of the day (the date must not matter).
struct ClockPin {
  // For 45296789 ms: hour 45296789/3600000 = 12, minute 754 % 60 = 34, second 45296 % 60 = 56,
  // millisecond 789. The destructor passes nullopt, so the pin lasts only for the object's scope.
  explicit ClockPin(uint32_t ms) {
    platform::DateTime t;
    t.year = 2031;
    t.month = 12;
    t.day = 31;
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    platform::SetFixedDateTime(t);
  }
  ~ClockPin() { platform::SetFixedDateTime(std::nullopt); }
};

TEST(RuntimeRandom, ClockSeedIsMillisecondOfTheUtcDay) {
  ClockPin pin(45296789);  // 12:34:56.789
  SeedRandomFromClock();
  EXPECT_EQ(RuntimeRandomSeed, 45296789u);
}

struct OwnCase {
  uint32_t clock;
  std::array<int32_t, 5> seeded;
  std::array<int32_t, 6> w0;  // after each RandomNext
};

TEST(OwnRandom, SeededSequencesAreFixed) {
  const OwnCase cases[] = {
      {0, {1627265, 4178, 1627104, 161, 30},
       {3830706, 739280, 5582813, 4549740, 2465128, 4024544}},
      {45296789, {1386838, 3709, 1386691, 147, 37},
       {4617279, 8776323, 2505076, 5722754, 5226599, 6122103}},
      {86399999, {5489880, 14554, 5489695, 185, 32},
       {690784, 3837769, 3360096, 8613577, 1493377, 9774896}},
  };
  // Each case pins the clock and reseeds with InitUtil, then checks all five seeded words and
  // follows word 0 through six RandomNext steps. The clocks run from midnight to the last
  // millisecond of the day.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    ClockPin pin(c.clock);
    util::InitUtil();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(OwnRandom.w[i], c.seeded[i]) << "word " << i;
    for (int32_t v : c.w0) {
      RandomNext();
      EXPECT_EQ(OwnRandom.w[0], v);
    }
  }
}

TEST(OwnRandom, Random01StaysInUnitInterval) {
  // This gives fifty clocks 1728000 ms apart, from 0 to 84672000.
  for (uint32_t clock = 0; clock < 86400000; clock += 86400000 / 50) {
    ClockPin pin(clock);
    SeedOwnRandom();
    for (int i = 0; i < 5000; ++i) {
      const double r = Random01();
      ASSERT_GE(r, 0.0);
      ASSERT_LT(r, 1.0);
    }
  }
}

TEST(Rangen, WordsFallBackToTheirConstantBelowTheFloor) {
  struct Case {
    uint32_t seed;
    uint32_t z1, z2, z3;
  };
  // Each word is the seed XORed with its constant unless the result falls below a floor; then the
  // constant is kept. For z1, 0x4A1FCF78 ^ 0x4A1FCF79 = 1 falls back, while the 0x4A1FCF7B seed
  // gives 2, which stays. For z2, 7 falls back and 8 stays. For z3, 14 falls back.
  const Case cases[] = {
      {12345, 12345u ^ 0x4A1FCF79u, 12345u ^ 0xB86271CCu, 12345u ^ 0x6C986D11u},
      {0x4A1FCF78u, 0x4A1FCF79u, 0x4A1FCF78u ^ 0xB86271CCu, 0x4A1FCF78u ^ 0x6C986D11u},
      {0x4A1FCF7Bu, 2, 0x4A1FCF7Bu ^ 0xB86271CCu, 0x4A1FCF7Bu ^ 0x6C986D11u},
      {0xB86271CBu, 0xB86271CBu ^ 0x4A1FCF79u, 0xB86271CCu, 0xB86271CBu ^ 0x6C986D11u},
      {0xB86271C4u, 0xB86271C4u ^ 0x4A1FCF79u, 8, 0xB86271C4u ^ 0x6C986D11u},
      {0x6C986D1Fu, 0x6C986D1Fu ^ 0x4A1FCF79u, 0x6C986D1Fu ^ 0xB86271CCu, 0x6C986D11u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    SeedGenerator(c.seed);
    EXPECT_EQ(Rangen.seed, c.seed);
    EXPECT_EQ(Rangen.spare, -1);
    EXPECT_EQ(Rangen.z1, c.z1);
    EXPECT_EQ(Rangen.z2, c.z2);
    EXPECT_EQ(Rangen.z3, c.z3);
  }
}

}  // namespace
}  // namespace tessel::rnd
