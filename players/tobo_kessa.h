// The two personalities that think without the deep search. Tobo plays the
// pattern move evaluator's values as they are. Kessa keeps the pattern
// evaluator's few best candidates, by a width rule, and values those with the
// position evaluator. The factory knows their names; the turn never asks for
// them.
#pragma once

#include <memory>

#include "players/minta.h"
#include "players/player.h"
#include "players/position_eval.h"
#include "players/tavolsag.h"

namespace tessel {

class TToboPlayer final : public TPlayer {
 public:
  // Reads the four pattern move tables; a table that cannot be read throws
  // patterns::TableLoadError and nothing is left behind.
  TToboPlayer();
  ~TToboPlayer() override;

  void Evaluate() override;

  // Created with the ring on and 1.0 next to every stone; never run.
  std::unique_ptr<TNearDistanceEvaluator> NearEvaluator;
  std::unique_ptr<TPatternMoveEvaluator> PatternEvaluator;  // multiplier 0.01
};

class TKessaPlayer final : public TPlayer {
 public:
  ~TKessaPlayer() override;
  // The constructed player with its position tables read, both flags off.
  static std::unique_ptr<TKessaPlayer> CreateBase();

  void Evaluate() override;
  // Reads the position evaluator's two tables.
  void Prepare();

  // The selection rule's K for values[1..n] (reordered: the K best first, in
  // descending order, equal values in list order): the smallest k with
  // k^1.5 * (best - k-th best) >= width, or n.
  static int32_t SelectTop(tavolsag::CellList& list, CellValueList& values, int32_t n, float width);

  std::unique_ptr<TPatternMoveEvaluator> PatternEvaluator;  // multiplier 0.008
  std::unique_ptr<TPositionEvaluator> PositionEvaluator;    // multiplier 0.006
  float TopKWidth = 8.4f;
  // The value table starts at -10 plus the pattern values instead of -30.
  bool SeedWithValues = false;
  // Refine with the position evaluator's move value over all empty cells,
  // instead of the one-ply simple value over the candidates.
  bool FullBoardRefinement = false;

 private:
  // The position tables are not read yet: CreateBase runs Prepare after
  // construction, so only it hands out a player.
  TKessaPlayer();
};

// The players the factory hands out for the names "Tobo" and "Kessa".
// Both throw patterns::TableLoadError when a pattern table cannot be read.
std::unique_ptr<TPlayer> CreateToboPlayer();
std::unique_ptr<TPlayer> CreateKessaPlayer();

}  // namespace tessel
