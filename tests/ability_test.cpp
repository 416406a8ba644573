/*
 * Checks how ability components link to their owners and players: each records the object that
 * created it, and a component owned by another component still reaches the player through that
 * owner. Only components passed to Register appear in the player's Abilities list, and the
 * player's destructor decides the order in which they are released, read back from a shared log.
 * Describe is expected to clear the form before a component adds its own lines. The last test
 * checks a freshly built player's default fields and its name and status setters.
 */
#include "players/ability.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "players/player.h"

namespace tessel {
namespace {

// Smallest concrete player: the empty Evaluate override is all it needs to be built as an owner.
class Owner : public TPlayer {
 public:
  void Evaluate() override {}
};

// A component that logs its life, for the owner chain and release order.
class Probe : public TAbility {
 public:
  // The log is held by reference, so it must outlive every Probe that writes to it.
  Probe(EngineObject& owner, std::vector<std::string>& log, std::string name)
      : TAbility(owner), log_(log), name_(std::move(name)) {}
  // Each release appends one entry, so the tests can read the release order from the log.
  ~Probe() override { log_.push_back("release " + name_); }
  std::string_view GetName() const override { return name_; }
  // The base call runs first; the test expects the form to hold only this probe's name afterwards,
  // so any earlier lines must be gone by then.
  void Describe(platform::TextLines& form) const override {
    TAbility::Describe(form);
    form.lines.push_back(name_);
  }
  // Makes OwnerPlayer callable from a test, which expects it to climb past an owning component to
  // the player.
  TPlayer& Resolved() const { return OwnerPlayer(); }
  // Has no constructor argument; the first test expects it to stay 0 after construction.
  int32_t zero_filled = 0;

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// A personality that owns two components and releases them in its order.
class TwoPartPlayer : public TPlayer {
 public:
  // inner's owner is the component first, and it is never registered, so Abilities holds only
  // first and second, in registration order.
  explicit TwoPartPlayer(std::vector<std::string>& log) {
    first = std::make_unique<Probe>(*this, log, "first");
    Register(*first);
    inner = std::make_unique<Probe>(*first, log, "inner");  // owned by a component, not listed
    second = std::make_unique<Probe>(*this, log, "second");
    Register(*second);
  }
  // Resets are explicit so the release order is fixed: inner goes while its owning component still
  // exists, then first, then second.
  ~TwoPartPlayer() override {
    inner.reset();
    first.reset();
    second.reset();
  }
  void Evaluate() override {}
  std::unique_ptr<Probe> first, inner, second;
};

TEST(Ability, AComponentKnowsItsOwnerAndResolvesThePlayerThroughAnOwningComponent) {
  decl::InitDeclarations();
  std::vector<std::string> log;
  TwoPartPlayer player(log);
  EXPECT_EQ(player.first->Owner, &player);
  EXPECT_EQ(player.first->Flag, 1);
  EXPECT_EQ(player.first->zero_filled, 0);
  EXPECT_EQ(player.inner->Owner, player.first.get());
  EXPECT_EQ(&player.inner->Resolved(), &player);
  EXPECT_EQ(player.inner->Player(), &player);
  // inner is missing from the list because only Register adds entries.
  EXPECT_EQ(player.Abilities, (TKepessegLista{player.first.get(), player.second.get()}));
}

TEST(Ability, ThePersonalityReleasesItsComponentsInItsOwnOrder) {
  decl::InitDeclarations();
  std::vector<std::string> log;
  { TwoPartPlayer player(log); }
  // The log matches the order of resets in the destructor, not the order of construction.
  EXPECT_EQ(log, (std::vector<std::string>{"release inner", "release first", "release second"}));
}

TEST(Ability, DescribeClearsTheFormFirst) {
  decl::InitDeclarations();
  std::vector<std::string> log;
  Owner owner;
  Probe probe(owner, log, "probe");
  // The form starts with two stale lines, so a missing clear would show up in the result.
  platform::TextLines form{{"old", "lines"}};
  probe.Describe(form);
  EXPECT_EQ(form.lines, std::vector<std::string>{"probe"});
  owner.ClearDebugList(form);
  EXPECT_TRUE(form.lines.empty());
}

TEST(Player, CreateDefaults) {
  decl::InitDeclarations();
  // Zeroes this table entry before the player is built; the loop below then expects every
  // ValueTable entry to be zero.
  decl::InitialValueTable(3, 3) = 0.0f;
  Owner p;
  EXPECT_TRUE(p.Name.empty());
  EXPECT_EQ(p.Parameter, 10);
  EXPECT_EQ(p.CandidateCount, 0);
  EXPECT_EQ(p.CandidateWindow, 0.35f);
  EXPECT_EQ(p.RouletteOffset, 0.1f);
  EXPECT_TRUE(p.AllInWindow);
  EXPECT_FALSE(p.IgnoreMoveHistory);
  EXPECT_EQ(p.InfoCount, 0);
  EXPECT_EQ(p.ChosenIndex, -1);
  EXPECT_TRUE(p.Abilities.empty());
  for (float v : p.ValueTable.v) EXPECT_EQ(v, 0.0f);
  p.SetParameter(4);
  EXPECT_EQ(p.Parameter, 4);
  // Sixteen letters go in and twelve come out: SetName keeps only the first 12 characters.
  p.SetName("ABCDEFGHIJKLMNOP");
  EXPECT_EQ(p.Name, "ABCDEFGHIJKL");
  std::string status = "x";
  // The status starts as "x", so an empty result shows GetStatusText wrote to it.
  p.GetStatusText(status);
  EXPECT_TRUE(status.empty());
}

}  // namespace
}  // namespace tessel
