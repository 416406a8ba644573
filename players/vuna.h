// The level personalities "Vuna1X" .. "Vuna11X": players whose evaluation is
// the deep search. The eleven levels differ only in their names and in the
// search parameters of their column of the level table.
#pragma once

#include <memory>
#include <string>

#include "players/player.h"
#include "search/melyz.h"

namespace tessel {

constexpr int kVunaLevels = 11;

class TVunaPlayer final : public TPlayer {
 public:
  // Level 1..11. Reads the six pattern tables; a table that cannot be read
  // throws patterns::TableLoadError and nothing is left behind.
  explicit TVunaPlayer(int level);
  ~TVunaPlayer() override;

  void Evaluate() override;
  void ReleaseSearch() override;
  void GetStatusText(std::string& text) override;
  // Modes 1 and 2 show the search tree in its debug window; mode 3 writes the
  // position evaluator's whole-board listing.
  void ShowDebugView(int32_t mode) override;

  const int Level;
  std::unique_ptr<search::TDeepSearch> Search;
};

// The player of a level 1..11 (level 1 calls itself "VunaX"); null for any
// other level.
std::unique_ptr<TPlayer> CreateVunaPlayer(int level);

}  // namespace tessel
