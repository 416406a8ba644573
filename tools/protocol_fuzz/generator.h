// Hostile managers: seeded random cases, each a list of writes to the engine.
// A case is generated while it runs, from the board the engine must hold, so
// most moves land on free cells and games reach real positions; the same seed
// gives the same case as long as the engine answers the same moves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/protocol_fuzz/model.h"

namespace tessel::fuzz {

// splitmix64: small, fast, and the same on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 <= r < n.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

struct GenOptions {
  int max_turn_ms = 1000;  // no turn gets a longer limit
  int steps = 40;          // writes per case at most
};

class CaseGenerator {
 public:
  CaseGenerator(uint64_t seed, uint64_t case_index, const GenOptions& options);
  // The next write, or nothing when the case is over.
  std::optional<std::string> Next(const ProtocolModel& m);

 private:
  std::string Eol();
  std::string Word(const char* word);
  std::string Number(int32_t v);
  std::string BadNumber();
  std::string Pair(int x, int y);
  std::string TurnTime();
  std::string TimeSettings();
  std::string Size();
  std::string CellNear(const ProtocolModel& m, bool free_only);
  std::string Turn(const ProtocolModel& m);
  std::string Play(const ProtocolModel& m);
  std::string Takeback(const ProtocolModel& m);
  std::string BoardBlock(const ProtocolModel& m, bool near_full, bool cut);
  std::string Info();
  std::string Garbage();
  std::string LongLine(const ProtocolModel& m);
  std::string Burst(const ProtocolModel& m);
  std::string CountPump(const ProtocolModel& m);
  std::string Ending(const ProtocolModel& m);
  std::string Step(const ProtocolModel& m);

  Rng rng_;
  GenOptions opt_;
  int step_ = 0;
  int length_;
  bool done_ = false;
};

}  // namespace tessel::fuzz
