// The player base: what every personality shares. A personality fills the
// value table in Evaluate; Think turns the table into the move in BestMove.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "brain/types.h"
#include "platform/text_lines.h"
#include "players/ability.h"

namespace tessel {

class TPlayer : public EngineObject {
 public:
  static constexpr std::size_t kMaxNameLength = 12;

  TPlayer();
  TPlayer(const TPlayer&) = delete;
  TPlayer& operator=(const TPlayer&) = delete;
  // Releases the ability list only; personalities release their components
  // in their own destructors first.
  ~TPlayer() override;

  TPlayer* Player() override { return this; }

  // The operations in their fixed order. The opening-book operations that
  // sit between ReleaseSearch and Evaluate belong to the opening module.

  // Chooses the move into decl::BestMove. False when there is no move to
  // answer (no empty cell): BestMove is then (0, 0) and ChosenIndex -1.
  bool Think();
  virtual void ReleaseSearch() {}
  // Adds the personality's values into ValueTable; may also fill the
  // candidate list and set ChosenIndex.
  virtual void Evaluate() = 0;
  // Fills the candidate list from ValueTable unless it already holds entries.
  void BuildCandidates();
  // Index 1..CandidateCount of the candidate to play; CandidateCount (0)
  // for an empty list.
  int32_t ChooseCandidate();
  virtual void AfterChoice() {}
  virtual void SetParameter(int32_t value) { Parameter = value; }
  virtual void ShowDebugView(int32_t /*mode*/) {}
  virtual void NoOp1() {}
  void ClearDebugList(platform::TextLines& form) { form.lines.clear(); }
  virtual void GetStatusText(std::string& text) { text.clear(); }
  virtual void NoOp2() {}

  // Stores at most kMaxNameLength bytes.
  void SetName(std::string_view name) { Name.assign(name.substr(0, kMaxNameLength)); }

  std::string Name;
  uint8_t OptionBytes[4] = {1, 0, 0, 0};  // nothing reads them
  bool ViewFlag = false;
  int32_t Parameter = 10;  // nothing reads it
  int32_t CandidateCount = 0;
  XY Candidates[kCellCount + 1] = {};         // 1-based
  float CandidateValues[kCellCount + 1] = {};  // 1-based
  CellTable<float> ValueTable = {};
  float CandidateWindow = 0.35f;
  float RouletteOffset = 0.1f;
  bool AllInWindow = true;
  TKepessegLista Abilities;
  bool IgnoreMoveHistory = false;
  int32_t InfoCount = 0;  // read only by the debug board view
  int32_t ChosenIndex = -1;

 protected:
  // Records a component the personality created; the list does not own it.
  void Register(TAbility& ability) { Abilities.push_back(&ability); }

 private:
  bool ChosenInRange() const { return ChosenIndex >= 1 && ChosenIndex <= CandidateCount; }
};

}  // namespace tessel
