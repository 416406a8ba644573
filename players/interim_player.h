// INTERIM: the level personalities until the deep search exists. Under the
// names "Vuna1X".."Vuna11X" the engine plays the empty cell next to a stone
// that comes first in scan order. Remove this module whole when the real
// level personalities arrive.
#pragma once

#include <memory>

#include "players/player.h"
#include "players/tavolsag.h"

namespace tessel {

class TInterimVunaPlayer final : public TPlayer {
 public:
  // Level 1..11; level 1 calls itself "VunaX", the others "Vuna<level>X".
  explicit TInterimVunaPlayer(int level);
  ~TInterimVunaPlayer() override;

  void Evaluate() override;

  std::unique_ptr<TNearDistanceEvaluator> Near;
};

// The player of a level 1..11; null for any other level.
std::unique_ptr<TPlayer> CreateInterimVunaPlayer(int level);

}  // namespace tessel
