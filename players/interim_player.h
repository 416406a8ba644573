// INTERIM: the level personalities until the deep search exists. Under the
// names "Vuna1X".."Vuna11X" the engine plays the best cell of the pattern
// move evaluator: it completes its own five, blocks the opponent's five and
// open four, and otherwise plays the best shape move. Remove this module
// whole when the real level personalities arrive.
#pragma once

#include <memory>

#include "players/minta.h"
#include "players/player.h"

namespace tessel {

class TInterimVunaPlayer final : public TPlayer {
 public:
  // Level 1..11; level 1 calls itself "VunaX", the others "Vuna<level>X".
  // Reads the pattern tables: a table that cannot be read throws
  // patterns::TableLoadError to the caller.
  explicit TInterimVunaPlayer(int level);
  ~TInterimVunaPlayer() override;

  void Evaluate() override;

  std::unique_ptr<TPatternMoveEvaluator> Pattern;
};

// The player of a level 1..11; null for any other level.
std::unique_ptr<TPlayer> CreateInterimVunaPlayer(int level);

}  // namespace tessel
