/*
 * Builds a level personality whose whole evaluation is one pattern move evaluator, created,
 * registered and loaded in its constructor.
 */
#include "players/interim_player.h"

#include <string>

namespace tessel {

TInterimVunaPlayer::TInterimVunaPlayer(int level) {
  SetName(level == 1 ? std::string("VunaX") : "Vuna" + std::to_string(level) + "X");
  CandidateWindow = 0.35f;
  InfoCount = 3;
  Pattern = std::make_unique<TPatternMoveEvaluator>(*this);
  Pattern->Multiplier = 0.008f;  // the scale the deep search will use
  Register(*Pattern);
  Pattern->LoadTables();
}

// The evaluator is released before the rest of the player.
TInterimVunaPlayer::~TInterimVunaPlayer() { Pattern.reset(); }

void TInterimVunaPlayer::Evaluate() { Pattern->Evaluate(); }

std::unique_ptr<TPlayer> CreateInterimVunaPlayer(int level) {
  if (level < 1 || level > 11) return nullptr;
  return std::make_unique<TInterimVunaPlayer>(level);
}

}  // namespace tessel
