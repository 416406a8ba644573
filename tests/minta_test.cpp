// The pattern move evaluator and the candidate pruning of the deep search.
#include "players/minta.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pattern_eval_fixture.h"
#include "players/tavolsag.h"
#include "tests/support/scratch_folder.h"

namespace tessel {
namespace {

using testing::Cell;
using testing::Position;
using testing::SetPosition;
using testing::TestPlayer;
using testing::Text;

struct Evaluator {
  TestPlayer player;
  TPatternMoveEvaluator minta{player};
  tavolsag::CellList list = {};
  CellValueList values = {};
  int32_t count = 0;

  explicit Evaluator(bool shipped_tables = true) {
    minta.Multiplier = 0.008f;
    if (shipped_tables) minta.LoadTables();
  }
  void EvaluateCandidates() {
    count = 0;
    minta.EvaluateList(list, values, count);
  }
  // The deep search's choice: the first cell whose value beats all earlier ones.
  int BestCell() const {
    float best = -99999.0f;
    int cell = 0;
    for (int i = 1; i <= count; ++i)
      if (values[i] > best) {
        best = values[i];
        cell = list[i];
      }
    return cell;
  }
};

// --- Values ----------------------------------------------------------------

TEST(PatternMoveEvaluator, ZeroTableSumSinksToMinusFiveHundred) {
  SetPosition({{"K10"}, {"L11"}}, 1);
  Evaluator e(/*shipped_tables=*/false);
  e.EvaluateCandidates();
  ASSERT_GT(e.count, 0);
  for (int i = 1; i <= e.count; ++i) EXPECT_EQ(e.values[i], -4.0f) << Text(e.list[i]);

  // Evaluate adds -500 * Multiplier into the player's table, rounded once
  // with the sum, only on candidate cells.
  e.player.ValueTable.cell(Cell("K12")) = 1.0f;
  e.minta.Evaluate();
  EXPECT_EQ(e.player.ValueTable.cell(Cell("K12")), static_cast<float>(1.0 - 500.0 * static_cast<double>(0.008f)));
  EXPECT_EQ(e.player.ValueTable.cell(Cell("A1")), 0.0f);
}

// Evaluate adds v * Multiplier into the table with one rounding: the
// product is not rounded to float32 on its own first.
TEST(PatternMoveEvaluator, EvaluateAddsTheScaledValueWithOneRounding) {
  SetPosition({{"K10"}, {"L11"}}, 1);
  Evaluator e(/*shipped_tables=*/false);
  e.minta.Tables.OwnSubCodeValues.fill(-4028);  // four directions: v = -16112
  e.player.ValueTable.cell(Cell("K12")) = 1.0f;
  e.minta.Evaluate();
  const double product = -16112.0 * static_cast<double>(0.008f);
  const float once = static_cast<float>(1.0 + product);
  ASSERT_NE(once, static_cast<float>(1.0 + static_cast<double>(static_cast<float>(product))));
  EXPECT_EQ(e.player.ValueTable.cell(Cell("K12")), once);
}

TEST(PatternMoveEvaluator, GivenListIsValuedAsItIs) {
  SetPosition({{"K10"}, {"L11"}}, 2);
  Evaluator e;
  e.list[1] = Cell("K10");  // occupied, valued all the same
  e.list[2] = Cell("A1");
  e.count = 2;
  e.minta.EvaluateList(e.list, e.values, e.count);
  EXPECT_EQ(e.count, 2);
  EXPECT_EQ(e.list[1], Cell("K10"));
  EXPECT_EQ(e.list[2], Cell("A1"));
  EXPECT_NE(e.values[1], 0.0f);
}

// The engine's first opinion must already get the tactical order right.
struct BestMoveCase {
  const char* name;
  Position position;
  std::set<std::string> best;  // any of these
};

const BestMoveCase kBestMoveCases[] = {
    {"OwnFiveBeforeBlockingFive",
     {{"K7", "K8", "K9", "K10", "B3"}, {"K6", "C3", "D3", "E3", "F3"}},
     {"K11"}},
    {"BlockFiveBeforeOwnOpenFour", {{"K8", "K9", "K10", "B3"}, {"C3", "D3", "E3", "F3", "P15"}}, {"G3"}},
    {"OwnOpenFourBeforeBlockingOpenFourPoint", {{"K8", "K9", "K10"}, {"C3", "D3", "E3"}}, {"K7", "K11"}},
    {"BlockOpenFourPoint", {{"P15", "D14"}, {"C3", "D3", "E3"}}, {"B3", "F3"}},
};

TEST(PatternMoveEvaluator, BestCellFollowsTacticalOrderInBothColours) {
  for (const BestMoveCase& c : kBestMoveCases)
    for (int side : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (side == 1 ? " black" : " white"));
      SetPosition(c.position, side);
      Evaluator e;
      e.EvaluateCandidates();
      EXPECT_TRUE(c.best.count(Text(e.BestCell()))) << Text(e.BestCell());
    }
}

// --- Win verdicts ------------------------------------------------------------

struct VerdictCase {
  const char* name;
  Position position;
  int32_t win;  // from the mover's side: +-200, +-199 or 0
  bool must_defend;
};

const VerdictCase kVerdictCases[] = {
    {"OpponentHasOneFivePoint", {{"K6", "C15"}, {"K7", "K8", "K9", "K10"}}, 0, true},
    {"MoverHasFivePoint", {{"K7", "K8", "K9", "K10"}, {"K6", "C15"}}, 200, false},
    {"MoverHasTwoFivePointsOpponentNone", {{"K7", "K8", "K9", "K10"}, {"C15", "P3"}}, 199, false},
    {"OpponentHasTwoFivePointsMoverNone", {{"C15", "P3"}, {"K7", "K8", "K9", "K10"}}, -199, true},
    {"BothHaveFivePoints", {{"K7", "K8", "K9", "K10", "B3"}, {"K6", "C3", "D3", "E3", "F3"}}, 200, true},
    // One opponent cell completes five in two lines: the mover blocks it with
    // one stone, so the position is not lost.
    {"OpponentFiveCellInTwoLinesIsOneCell",
     {{"K5", "F10"}, {"K6", "K7", "K8", "K9", "G10", "H10", "I10", "J10"}},
     0,
     true},
    {"MoverFiveCellInTwoLinesWinsNow",
     {{"K6", "K7", "K8", "K9", "G10", "H10", "I10", "J10"}, {"K5", "F10"}},
     200,
     false},
};

TEST(PatternMoveEvaluator, WinVerdictsFromTheEnginesColour) {
  for (const VerdictCase& c : kVerdictCases)
    for (int side : {1, 2})
      for (bool engine_moves : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (side == 1 ? " black" : " white") +
                     (engine_moves ? " engine to move" : " engine waits"));
        SetPosition(c.position, side, engine_moves ? side : OpponentOf(side));
        Evaluator e(/*shipped_tables=*/false);
        e.minta.WinResult = 77;
        e.minta.MustDefend = !c.must_defend;
        e.EvaluateCandidates();
        EXPECT_EQ(e.minta.WinResult, engine_moves ? c.win : -c.win);
        EXPECT_EQ(e.minta.MustDefend, c.must_defend);
      }
}

TEST(PatternMoveEvaluator, FivePointsCountLinesButTheVerdictCountsCells) {
  SetPosition({{"K5", "F10"}, {"K6", "K7", "K8", "K9", "G10", "H10", "I10", "J10"}}, 1);
  Evaluator e(false);
  e.EvaluateCandidates();
  EXPECT_EQ(e.minta.FivePointCount[2], 2);  // K10 vertically and horizontally
  EXPECT_EQ(e.minta.FiveCellCount[2], 1);
  EXPECT_EQ(e.minta.FivePointCount[1], 0);
  EXPECT_EQ(e.minta.WinResult, 0);
}

TEST(PatternMoveEvaluator, EmptyBoardListsNothing) {
  SetPosition({}, 1);
  Evaluator e;
  e.minta.WinResult = 5;
  e.EvaluateCandidates();
  EXPECT_EQ(e.count, 0);
  EXPECT_EQ(e.minta.WinResult, 0);
  EXPECT_FALSE(e.minta.MustDefend);
}

TEST(PatternMoveEvaluator, NamesAndDescribesItself) {
  decl::InitDeclarations();
  Evaluator e(false);
  EXPECT_EQ(e.minta.GetName(), "Minta");
  platform::TextLines form{{"old"}};
  e.minta.Describe(form);
  EXPECT_EQ(form.lines, std::vector<std::string>{"Szorz\xF3:0.008"});
}

TEST(PatternMoveEvaluator, DebugListingOfTheClassifiedCells) {
  SetPosition({{"K10"}, {}}, 1);
  const test::ScratchFolder scratch;
  decl::DumpFolder = scratch.path();
  decl::DebugOutputFlag = true;
  Evaluator e;
  e.EvaluateCandidates();
  decl::DebugOutputFlag = false;

  std::ifstream in(decl::DumpFolder + "_minta.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "line without CR LF at " << at;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  const std::string letters =
      "       A   B   C   D   E   F   G   H   I     J   K   L   M   N   O   P   Q   R   S   T";
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[0], letters);
  EXPECT_EQ(lines[1].substr(0, 16), "  20  20  40  60");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 11), " 380 400 20");
  EXPECT_EQ(lines[11], "");  // before row 10
  EXPECT_EQ(lines[12].substr(0, 8), "  10  10");
  EXPECT_EQ(lines[22], letters);
  EXPECT_EQ(lines[23], "");
  EXPECT_EQ(lines[24], "Fekete TipTomb          AlTipTomb     MintaErtek");
  // Every candidate is classified for both colours: 16 cells around K10.
  EXPECT_EQ(lines.size(), 24u + 1 + 16 + 2 + 16);
  EXPECT_EQ(lines[24 + 17], "");
  EXPECT_EQ(lines[24 + 18], "Feher  TipTomb          AlTipTomb    MintaErtek");
  std::ostringstream k11;
  k11 << Cell("K11") << ".";
  bool found = false;
  for (std::size_t i = 25; i < 24 + 17; ++i) found = found || lines[i].rfind(k11.str(), 0) == 0;
  EXPECT_TRUE(found);
}

// --- Threat correction ---------------------------------------------------------

// The correction of one threat cell, in float32 steps as the evaluator stores.
float Corrected(float v, int32_t bonus, float multiplier) {
  const double reduction = 840.0 * static_cast<double>(multiplier);
  if (static_cast<double>(v) > reduction) v = static_cast<float>(static_cast<double>(v) - reduction);
  return static_cast<float>(static_cast<double>(v) + bonus * static_cast<double>(multiplier));
}

struct ThreatCase {
  const char* name;
  Position position;
  bool acts;  // only the opponent has an open-four point
};

const ThreatCase kThreatCases[] = {
    // The opponent's open three C3 D3 E3: B3 and F3 stop its open four (code 50).
    {"OnlyTheOpponentHasAnOpenFourPoint", {{"K10", "M12"}, {"C3", "D3", "E3", "P15"}}, true},
    {"BothHaveOpenFourPoints", {{"K10", "K11", "K12"}, {"C3", "D3", "E3", "P15"}}, false},
    {"NeitherHasOne", {{"K10", "M12"}, {"C3", "D3", "P15"}}, false},
};

TEST(PatternMoveEvaluator, ThreatCorrectionActsOnlyAgainstAnOpenFourPoint) {
  for (const ThreatCase& c : kThreatCases)
    for (int side : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (side == 1 ? " black" : " white"));
      SetPosition(c.position, side);
      Evaluator plain;
      plain.minta.Evaluate();
      Evaluator corrected;
      ASSERT_NE(corrected.minta.ThreatEvaluator, nullptr);
      EXPECT_EQ(corrected.minta.ThreatEvaluator->Owner, &corrected.minta);
      corrected.minta.UseThreats = true;
      corrected.minta.Evaluate();
      const TThreatEvaluator& threats = *corrected.minta.ThreatEvaluator;
      if (!c.acts) {
        EXPECT_EQ(threats.ThreatCount, 0);  // not even looked for
        EXPECT_EQ(corrected.minta.ThreatReducedCount, 0);
        for (int m = 1; m <= kCellCount; ++m) EXPECT_EQ(corrected.player.ValueTable.cell(m), plain.player.ValueTable.cell(m));
        continue;
      }
      std::set<std::string> stops;
      std::vector<int> reduced;
      CellTable<float> want = plain.player.ValueTable;
      for (int i = 1; i <= threats.ThreatCount; ++i) {
        const int cell = CellIndex(threats.ThreatCells[i].x, threats.ThreatCells[i].y);
        const int32_t code = threats.ThreatCodes[i];
        if (code == 50) stops.insert(Text(cell));
        if (want.cell(cell) > 840.0 * 0.008f) reduced.push_back(cell);
        const int32_t bonus = code == 50 ? 900 : code == 60 ? 750 : code == 80 ? 940 : code == 84 ? 1040 : code == 90 ? 950 : 0;
        want.cell(cell) = Corrected(want.cell(cell), bonus, 0.008f);
      }
      EXPECT_EQ(stops, (std::set<std::string>{"B3", "F3"}));
      for (int m = 1; m <= kCellCount; ++m) EXPECT_EQ(corrected.player.ValueTable.cell(m), want.cell(m)) << Text(m);
      EXPECT_EQ(std::vector<int>(corrected.minta.ThreatReducedCells + 1,
                                 corrected.minta.ThreatReducedCells + 1 + corrected.minta.ThreatReducedCount),
                reduced);

      // The list evaluation corrects its own values the same way; a threat
      // cell missing from a given list changes nothing.
      Evaluator listed;
      listed.minta.UseThreats = true;
      listed.EvaluateCandidates();
      for (int i = 1; i <= listed.count; ++i) EXPECT_EQ(listed.values[i], want.cell(listed.list[i])) << Text(listed.list[i]);
      int kept = 0;
      for (int i = 1; i <= listed.count; ++i)
        if (Text(listed.list[i]) != "B3") listed.list[++kept] = listed.list[i];
      listed.count = kept;
      listed.minta.EvaluateList(listed.list, listed.values, listed.count);
      for (int i = 1; i <= listed.count; ++i) EXPECT_EQ(listed.values[i], want.cell(listed.list[i])) << Text(listed.list[i]);
    }
}

TEST(PatternMoveEvaluator, ThreatCorrectionRecordsTheFirstTwentyFiveReducedCells) {
  // Eighteen open threes of the opponent: six stopping cells on each of six rows.
  Position p;
  std::vector<std::string> names;
  for (int y : {2, 5, 8, 11, 14, 17})
    for (int x : {3, 4, 5, 8, 9, 10, 13, 14, 15}) names.push_back(std::string(1, static_cast<char>('A' + x - 1)) + std::to_string(y));
  for (const std::string& n : names) p.opponent.push_back(n);
  for (int side : {1, 2}) {
    SetPosition(p, side);
    Evaluator e;
    e.minta.UseThreats = true;
    for (float& v : e.player.ValueTable.v) v = 100.0f;  // every cell above the threshold
    e.minta.Evaluate();
    const TThreatEvaluator& threats = *e.minta.ThreatEvaluator;
    ASSERT_GT(threats.ThreatCount, 30);
    ASSERT_EQ(e.minta.ThreatReducedCount, TPatternMoveEvaluator::kMaxThreatReduced);
    for (int i = 1; i <= TPatternMoveEvaluator::kMaxThreatReduced; ++i)
      EXPECT_EQ(e.minta.ThreatReducedCells[i], CellIndex(threats.ThreatCells[i].x, threats.ThreatCells[i].y));
    // Cells past the record are corrected all the same.
    const XY last = threats.ThreatCells[threats.ThreatCount];
    Evaluator plain;
    for (float& v : plain.player.ValueTable.v) v = 100.0f;
    plain.minta.Evaluate();
    EXPECT_EQ(e.player.ValueTable(last.x, last.y), Corrected(plain.player.ValueTable(last.x, last.y), 900, 0.008f));
  }
}

// --- Candidate pruning -------------------------------------------------------

struct PruneCase {
  const char* name;
  Position position;
  std::vector<std::string_view> kept;  // in candidate order; empty: every candidate
  bool all = false;
};

const PruneCase kPruneCases[] = {
    // The opponent's five comes first, even when its open four is listed earlier.
    {"OpponentFiveBeatsItsOpenFour",
     {{"K14", "P5"}, {"K15", "K16", "K17", "K18", "B8", "B9", "B10"}},
     {"K19"}},
    // Against an open-four point: that cell, its defences, and one's own
    // five and four cells (C3 D3 E3 is an open three: B3 F3 make open fours).
    {"OpenFourThreatKeepsDefencesAndOwnFours",
     {{"K12", "C3", "D3", "E3"}, {"K8", "K9", "K10"}},
     {"B3", "F3", "K7", "K11", "A3", "G3", "K6"}},
    {"TwoOwnOpenFoursKeepTheLater", {{"K8", "K9", "K10"}, {"B2"}}, {"K11"}},
    {"NoThreatKeepsEverything", {{"K10"}, {"L11"}}, {}, true},
    {"EmptyBoardKeepsNothing", {}, {}},
    // Both sides can make five: the mover's own five wins first.
    {"OwnFiveBeforeBlockingTheOpponentsFive",
     {{"K14", "C3", "D3", "E3", "F3"}, {"K15", "K16", "K17", "K18", "B3"}},
     {"G3"}},
};

TEST(PruneCandidateMoves, AnswersToForcingThreatsInBothColours) {
  for (const PruneCase& c : kPruneCases)
    for (int side : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (side == 1 ? " black" : " white"));
      SetPosition(c.position, side);
      tavolsag::CellList list;
      int32_t count = 77;  // ignored: the list is built afresh
      minta::PruneCandidateMoves(list, count);
      std::vector<int> got(list + 1, list + 1 + count);
      std::vector<int> want;
      if (c.all) {
        tavolsag::CellList all;
        int32_t n = 0;
        tavolsag::CandidateCells(1, all, n);
        want.assign(all + 1, all + 1 + n);
      } else {
        for (std::string_view cell : c.kept) want.push_back(Cell(cell));
      }
      EXPECT_EQ(got, want);
      EXPECT_EQ(decl::SideToMove, side);
    }
}

}  // namespace
}  // namespace tessel
