/*
 * Reads the system clocks. The monotonic clock gives nanosecond counts and millisecond ticks. The
 * realtime clock, split into calendar fields, gives local or UTC date-times unless
 * SetFixedDateTime has pinned a value, which both readings then return.
 */
#include "platform/clock.h"

#include <time.h>

namespace tessel::platform {

namespace {

std::optional<DateTime> g_fixed;

timespec Now(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return ts;
}

DateTime FromRealtime(bool local) {
  const timespec ts = Now(CLOCK_REALTIME);
  const time_t seconds = ts.tv_sec;
  tm parts{};
  if (local)
    localtime_r(&seconds, &parts);
  else
    gmtime_r(&seconds, &parts);
  // tm counts years from 1900 and months from 0, hence the offsets; the milliseconds come from the
  // nanoseconds of the same reading.
  return DateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min,         parts.tm_sec,     static_cast<int>(ts.tv_nsec / 1000000)};
}

}  // namespace

int64_t HighResCounter() {
  const timespec ts = Now(CLOCK_MONOTONIC);
  return static_cast<int64_t>(ts.tv_sec) * kHighResFrequency + ts.tv_nsec;
}

double SecondsSince(int64_t start) {
  return static_cast<double>(HighResCounter() - start) / static_cast<double>(kHighResFrequency);
}

uint32_t TickCountMs() { return static_cast<uint32_t>(HighResCounter() / 1000000); }

DateTime LocalDateTime() { return g_fixed ? *g_fixed : FromRealtime(true); }
DateTime UtcDateTime() { return g_fixed ? *g_fixed : FromRealtime(false); }

void SetFixedDateTime(std::optional<DateTime> fixed) { g_fixed = fixed; }

}  // namespace tessel::platform
