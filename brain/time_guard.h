// The last-resort guard that keeps a turn inside the manager's time limit.
// The node budgets end a search long before it in ordinary play; only a turn
// that would overrun is cut short, and only then can the clock change a move.
// The searches poll the clock at counters of their own (Poll) and read the
// result wherever they may stop (Expired), which costs a flag test.
#pragma once

#include <cstdint>

namespace tessel::timeguard {

namespace detail {
extern bool expired;
}

// Where a turn of limit_ms stops: at 80 % of the limit and never later than
// 100 ms before it, so that the answer and the manager's overhead still fit;
// at once for a limit of 0 (the fastest answer) or below.
int64_t StopAfterMs(int64_t limit_ms);

// Starts the clock of a turn limited to limit_ms.
void Arm(int64_t limit_ms);
// No limit: Poll and Expired stay false. Ends the armed turn, counting it in
// TurnsCutShort when its stop point was found passed.
void Disarm();

// Turns the guard has stopped since start-up: what it decided, readable
// without timing the turn.
int64_t TurnsCutShort();

// Reads the clock; true once the stop point of an armed turn has passed.
bool Poll();
// What the last Poll found: no clock read.
inline bool Expired() { return detail::expired; }

// Arms the guard for one turn and disarms it on every way out.
class TurnLimit {
 public:
  explicit TurnLimit(int64_t limit_ms) { Arm(limit_ms); }
  ~TurnLimit() { Disarm(); }
  TurnLimit(const TurnLimit&) = delete;
  TurnLimit& operator=(const TurnLimit&) = delete;
};

// Start-up step of the module (disarmed); also resets it for tests.
void InitTimeGuard();

}  // namespace tessel::timeguard
