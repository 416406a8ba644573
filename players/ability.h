// The ability base: every component a player owns (evaluators, searchers)
// knows whom it works for and answers the same first operations.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text_lines.h"

namespace tessel {

class TPlayer;

// Whatever can own a component: a player, or (for the threat evaluator) the
// evaluator that owns it. Resolving the player through the chain keeps
// components from having to know which of the two they hang off.
class EngineObject {
 public:
  virtual ~EngineObject() = default;
  virtual TPlayer* Player() = 0;
};

class TAbility : public EngineObject {
 public:
  explicit TAbility(EngineObject& owner) : Owner(&owner) {}
  TAbility(const TAbility&) = delete;
  TAbility& operator=(const TAbility&) = delete;
  // Destroy: derived destructors release what the component owns.
  ~TAbility() override;

  virtual void Evaluate() {}
  virtual void NoOp() {}
  // Display name, code page 1250 bytes.
  virtual std::string_view GetName() const = 0;
  // Overrides call this first (it clears the form), then append their lines.
  virtual void Describe(platform::TextLines& form) const { form.lines.clear(); }

  TPlayer* Player() override { return Owner->Player(); }

  EngineObject* Owner;
  int16_t Flag = 1;  // nothing reads it

 protected:
  // The player whose value table and candidate list this component writes.
  TPlayer& OwnerPlayer() const { return *Owner->Player(); }
};

// The components a player has created, in creation order. It does not own
// them: each personality releases its components itself.
using TKepessegLista = std::vector<TAbility*>;

}  // namespace tessel
