/*
 * Holds one turn's stop point as a high-resolution counter value. Arm sets it from StopAfterMs.
 * Poll reads the clock and latches expired once the point has passed. Disarm counts the turn as
 * cut short only if a Poll saw it expire.
 */
#include "brain/time_guard.h"

#include <algorithm>

#include "platform/clock.h"

namespace tessel::timeguard {

namespace detail {
bool expired = false;
}

namespace {

bool g_armed = false;
int64_t g_stop_at = 0;  // high-resolution counter
int64_t g_turns_cut_short = 0;

}  // namespace

int64_t StopAfterMs(int64_t limit_ms) {
  if (limit_ms <= 0) return 0;
  // Example: 1000 ms stops after 800; 300 ms stops after 200, because the 100 ms margin wins; 50
  // ms gives a negative value, clamped to stop at once.
  return std::max<int64_t>(std::min(limit_ms * 4 / 5, limit_ms - 100), 0);
}

void Arm(int64_t limit_ms) {
  g_stop_at = platform::HighResCounter() + StopAfterMs(limit_ms) * (platform::kHighResFrequency / 1000);
  g_armed = true;
  detail::expired = false;
}

void Disarm() {
  if (g_armed && detail::expired) ++g_turns_cut_short;
  g_armed = false;
  detail::expired = false;
}

bool Poll() {
  if (g_armed && !detail::expired && platform::HighResCounter() >= g_stop_at) detail::expired = true;
  return detail::expired;
}

int64_t TurnsCutShort() { return g_turns_cut_short; }

void InitTimeGuard() {
  Disarm();
  g_turns_cut_short = 0;
}

}  // namespace tessel::timeguard
