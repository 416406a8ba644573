// Clocks. None of them reaches a move: they seed nothing that plays, date the
// game records and time the search statistics.
#pragma once

#include <cstdint>
#include <optional>

namespace tessel::platform {

// The high-resolution counter is the steady clock in nanoseconds.
constexpr int64_t kHighResFrequency = 1000000000;
int64_t HighResCounter();
// Seconds from an earlier HighResCounter() reading until now.
double SecondsSince(int64_t start);

// Milliseconds of the steady clock, wrapping at 2^32.
uint32_t TickCountMs();

struct DateTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

DateTime LocalDateTime();
DateTime UtcDateTime();

// Pins both date-time readings (tests); nullopt restores the system clock.
// Set it while the worker is idle.
void SetFixedDateTime(std::optional<DateTime> fixed);

}  // namespace tessel::platform
