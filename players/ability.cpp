#include "players/ability.h"

namespace tessel {

// Defined here so the vtable has one home.
TAbility::~TAbility() = default;

}  // namespace tessel
