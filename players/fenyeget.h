// The threat evaluator: the cells where one stone would make or stop a five,
// a four, a three or a combination of them, for the side to move ("own") and
// its opponent. A trial stone goes on every empty cell near the stones of
// each colour and its four lines are measured; each such cell enters the
// threat list with a code, and the list is cut down to what matters and
// sorted. An optional one-move probe (players/fukumi.cpp) marks fours that
// lead to a double threat after the forced block.
//
// The pattern move evaluator owns one and reads its list; Evaluate turns the
// list into additions to the player's value table or into its candidates.
#pragma once

#include <cstdint>
#include <string_view>

#include "brain/types.h"
#include "platform/text_lines.h"
#include "players/ability.h"

namespace tessel {

namespace fenyeget {

// Threat codes. Every code is below 256; larger means more urgent.
enum ThreatCode : int32_t {
  kOwnFive = 199,
  kOpponentFive = 198,
  kOwnOpenFour = 150,
  kOwnDoubleFour = 120,
  kOwnFourThree = 110,
  kOwnDoubleThree = 100,
  kOwnFourStopsOpenFour = 90,
  kStopOpenFourMeetsThree = 84,
  kStopOpenFourOwnThree = 80,
  kOwnFour = 60,
  kOpponentOpenFour = 50,
  kOpponentDoubleFour = 48,
  kOpponentFourThree = 46,
  kOwnThreeOpponentFour = 31,
  kOwnThree = 30,
  kOpponentDoubleThree = 25,
  kOpponentFour = 15,
  kOpponentThree = 10,
  // 1..9: the fukumi probe's marks (players/fukumi.h).
};

// The code of a cell reported twice: hi is the larger, lo the smaller code.
int32_t CombineThreats(int32_t hi, int32_t lo);

constexpr int kMaxThreats = 400;
constexpr int kMaxProbeCells = 40;

}  // namespace fenyeget

class TThreatEvaluator : public TAbility {
 public:
  explicit TThreatEvaluator(EngineObject& owner) : TAbility(owner) {}

  // Applies the list to the player reached through the owner chain (for the
  // pattern evaluator that owns it in the engine: that evaluator's player).
  void Evaluate() override;
  std::string_view GetName() const override;
  void Describe(platform::TextLines& form) const override;
  // Rebuilds the list from the board and SideToMove; the board is left as it
  // was found. A side to move that is not a colour gives an empty list.
  virtual void FindThreats();

  int32_t ThreatCount = 0;
  XY ThreatCells[fenyeget::kMaxThreats + 1] = {};       // 1-based
  int32_t ThreatCodes[fenyeget::kMaxThreats + 1] = {};  // 1-based
  bool ProbeMode = false;
  bool ProbeFive = false;
  bool ApplyToTable = true;
  bool Ovatos = false;  // the opponent scan also reports fours and threes
  float OwnThreeValue = 0.6f;
  float OwnFourValue = 0.7f;
  float OpponentDoubleThreeValue = 5.0f;
  float OpponentFourValue = 0.15f;
  float OpponentThreeValue = 0.1f;
  bool FirstOnly = false;
  bool AddBig = true;
  bool Radiate = false;
  float RadiateThreeNear = 0.07f;
  float RadiateThreeFar = 0.04f;
  float RadiateFourNear = 0.08f;
  float RadiateFourFar = 0.05f;
  bool OneMoveFukumi = false;
  XY OwnFourCells[fenyeget::kMaxProbeCells + 1] = {};  // 1-based
  int32_t OwnFourCount = 0;
  float FukumiValue9 = 5020.0f;
  float FukumiValue8 = 5010.0f;
  float FukumiValue7 = 10.0f;
  bool OneMoveFukumiDefence = false;
  XY OpponentFourCells[fenyeget::kMaxProbeCells + 1] = {};  // 1-based
  int32_t OpponentFourCount = 0;
  float FukumiValue6 = 7.0f;
  float FukumiValue5 = 6.9f;
  float FukumiValue4 = 3.0f;
  float FukumiValue3 = 6.6f;
  float FukumiValue2 = 2.7f;
  float FukumiValue1 = 0.3f;

 private:
  // The scan context of one FindThreats.
  struct ScanContext {
    int own = 0;
    int opponent = 0;
    bool stop = false;         // an own five ends the own pass
    bool fiveRemembered = false;
    XY opponentFive;           // the last opponent five found outside the probe
  };

  // The run of colour c through the trial stone at (x, y) along (dx, dy).
  struct LineMeasure;
  static LineMeasure Measure(int x, int y, int dx, int dy, int c);

  void ScanBoard();
  void ScanOwnStone(int x, int y);
  void ScanOpponentStone(int x, int y);
  // The three-or-four part of a line shorter than four, shared by both scans.
  void ScanShortRun(int x, int y, const LineMeasure& l, int fourCode, int threeCode);
  void AddThreat(int x, int y, int32_t code);
  void FinishThreatList();

  // players/fukumi.cpp
  void ProbeFukumi();
  void AddFukumi(const XY& cell, int32_t code);
  float FukumiValue(int code) const;

  ScanContext scan_;
  // The probe's copy of the list, to which its marks are appended.
  int32_t savedCount_ = 0;
  XY savedCells_[fenyeget::kMaxThreats + 1] = {};
  int32_t savedCodes_[fenyeget::kMaxThreats + 1] = {};
};

}  // namespace tessel
