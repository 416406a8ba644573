// The threat evaluator and its one-move fukumi probe on small positions.
#include "players/fenyeget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "players/fukumi.h"
#include "players/player.h"

namespace tessel {
namespace {

// A player whose Evaluate does nothing, so the tests read its ValueTable and candidate list
// exactly as the threat evaluator leaves them.
class StubPlayer : public TPlayer {
 public:
  void Evaluate() override {}
};

// A component between the evaluator and the player, as the pattern evaluator
// is in the engine.
class MiddleAbility : public TAbility {
 public:
  using TAbility::TAbility;
  std::string_view GetName() const override { return "middle"; }
};

// A stone to place: in these tests c is 1 for black, 2 for white and 3 for a blocked cell.
struct Stone {
  int x, y, c;
};

// One threat list record. The defaulted == compares cell and code, so EXPECT_EQ on two vectors
// checks every entry in order.
struct Entry {
  int x, y, code;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// Renders a list for failure messages. For example {7, 8, 150} becomes " (7,8)150".
std::string ToText(const std::vector<Entry>& list) {
  std::string s;
  for (const Entry& e : list) s += " (" + std::to_string(e.x) + "," + std::to_string(e.y) + ")" + std::to_string(e.code);
  return s;
}

// The evaluator flags a test turns on: ovatos sets Ovatos, attack sets OneMoveFukumi, defence sets
// OneMoveFukumiDefence. Brace lists fill them in this order, so {c.ovatos} sets only the first.
struct Switches {
  bool ovatos = false;
  bool attack = false;
  bool defence = false;
};

class ThreatTest : public ::testing::Test {
 protected:
  void SetUp() override { decl::InitDeclarations(); }

  void Place(const std::vector<Stone>& stones) {
    // Reset again because a test may call Find several times. Without it, stones from the previous
    // position would stay on the board.
    decl::InitDeclarations();
    for (const Stone& s : stones) decl::Board(s.x, s.y) = s.c;
  }

  // Runs FindThreats for black and checks that the board comes back as it was.
  std::vector<Entry> Find(const std::vector<Stone>& stones, Switches sw = {}) {
    Place(stones);
    decl::SideToMove = kBlack;
    TThreatEvaluator t(player);
    t.Ovatos = sw.ovatos;
    t.OneMoveFukumi = sw.attack;
    t.OneMoveFukumiDefence = sw.defence;
    // Snapshot all kCellCount + 1 cells so the memcmp below proves that every trial and probe
    // stone FindThreats places is taken back.
    int32_t before[kCellCount + 1];
    std::memcpy(before, decl::Cells, sizeof before);
    t.FindThreats();
    EXPECT_EQ(std::memcmp(before, decl::Cells, sizeof before), 0) << "board changed";
    EXPECT_EQ(decl::SideToMove, kBlack);
    EXPECT_FALSE(t.ProbeMode);
    std::vector<Entry> list;
    // The threat arrays are 1-based: the entries are 1 through ThreatCount, and slot 0 is not
    // read.
    for (int i = 1; i <= t.ThreatCount; ++i) list.push_back({t.ThreatCells[i].x, t.ThreatCells[i].y, t.ThreatCodes[i]});
    return list;
  }

  StubPlayer player;
};

// Has matches cell and code; HasCell matches the cell alone, for cells that must not appear with
// any code.
bool Has(const std::vector<Entry>& list, const Entry& e) { return std::find(list.begin(), list.end(), e) != list.end(); }
bool HasCell(const std::vector<Entry>& list, int x, int y) {
  return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.x == x && e.y == y; });
}

// Black (1) is to move in every position.
TEST_F(ThreatTest, ScanEdgeCases) {
  // exact is checked only when non-empty. contains and absent are always checked, and every list
  // must be sorted by falling code.
  struct Case {
    const char* name;
    std::vector<Stone> stones;
    bool ovatos;
    std::vector<Entry> exact;     // the whole list, when given
    std::vector<Entry> contains;  // entries that must be there
    std::vector<XY> absent;       // cells that must not be listed
  };
  // White on x = 5, 6 and 8 of row 5. A white stone on (7, 5) makes a four from 5 to 8, which is
  // open at 4 and 9.
  const std::vector<Stone> whiteOpenFourSplit = {{5, 5, 2}, {6, 5, 2}, {8, 5, 2}};
  // Black pairs on row 10 and column 10 meet at (10, 10), where one black stone makes a three in
  // both lines.
  const std::vector<Stone> blackDoubleThree = {{8, 10, 1}, {9, 10, 1}, {10, 8, 1}, {10, 9, 1}};
  // a is taken by value, so joining never changes the shared positions.
  auto join = [](std::vector<Stone> a, const std::vector<Stone>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"own five beats the opponent five found before it",
       {{3, 3, 1}, {4, 3, 1}, {5, 3, 1}, {6, 3, 1}, {10, 10, 2}, {10, 11, 2}, {10, 12, 2}, {10, 13, 2}},
       false, {{2, 3, 199}}, {}, {}},
      {"two opponent fives: the last in x-outer, y-inner order",
       {{2, 10, 2}, {3, 10, 2}, {4, 10, 2}, {5, 10, 2}, {15, 1, 2}, {15, 2, 2}, {15, 3, 2}, {15, 4, 2}, {10, 18, 1}},
       false, {{15, 5, 198}}, {}, {}},
      {"own open four: the first one alone",
       {{8, 8, 1}, {9, 8, 1}, {10, 8, 1}, {15, 15, 2}}, false, {{7, 8, 150}}, {}, {}},
      {"opponent open four with the trial stone inside: the cell and both ends",
       join(whiteOpenFourSplit, {{15, 15, 1}}), false, {{7, 5, 50}, {4, 5, 50}, {9, 5, 50}}, {}, {}},
      {"an open four ends the cell: its three in another line is not seen",
       join(whiteOpenFourSplit, {{7, 6, 2}, {7, 7, 2}, {15, 15, 1}}), true, {}, {{7, 5, 50}}, {}},
      {"opponent open four whose far end lies against the edge: the cell before it too",
       {{17, 5, 2}, {18, 5, 2}, {19, 5, 2}, {15, 15, 1}}, false, {}, {{16, 5, 50}, {15, 5, 50}, {20, 5, 50}}, {}},
      {"the same against a blocked cell",
       {{11, 5, 2}, {12, 5, 2}, {13, 5, 2}, {15, 5, 3}, {15, 15, 1}}, false, {}, {{10, 5, 50}, {9, 5, 50}, {14, 5, 50}}, {}},
      {"opponent four against the edge: 15 when careful",
       {{1, 5, 2}, {2, 5, 2}, {3, 5, 2}, {15, 15, 1}}, true, {}, {{4, 5, 15}}, {}},
      {"opponent four against the edge: nothing otherwise",
       {{1, 5, 2}, {2, 5, 2}, {3, 5, 2}, {15, 15, 1}}, false, {}, {}, {{4, 5}}},
      {"own three in two lines", blackDoubleThree, false, {}, {{10, 10, 100}}, {}},
      {"own three in three lines stays a double three",
       join(blackDoubleThree, {{11, 11, 1}, {12, 12, 1}}), false, {}, {{10, 10, 100}}, {}},
      {"an opponent open four drops own threes and double threes",
       join(join(whiteOpenFourSplit, blackDoubleThree), {{14, 14, 1}, {15, 14, 1}}), false, {},
       {{7, 5, 50}, {4, 5, 50}, {9, 5, 50}}, {{10, 10}, {13, 14}, {16, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Entry> list = Find(c.stones, {c.ovatos});
    if (!c.exact.empty()) {
      EXPECT_EQ(list, c.exact) << ToText(list);
    }
    for (const Entry& e : c.contains) EXPECT_TRUE(Has(list, e)) << ToText(list);
    for (const XY& a : c.absent) EXPECT_FALSE(HasCell(list, a.x, a.y)) << ToText(list);
    // Codes must not rise along the list. For example, 150 may follow 199 but not come before it.
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1].code, list[i].code) << ToText(list);
  }
}

TEST_F(ThreatTest, OwnThreesAndFoursWithoutAnOpponentFour) {
  // The control for the drop above: the same threes are listed.
  const auto list = Find({{8, 10, 1}, {9, 10, 1}, {10, 8, 1}, {10, 9, 1}, {14, 14, 1}, {15, 14, 1}, {1, 1, 2}});
  EXPECT_TRUE(Has(list, {10, 10, 100})) << ToText(list);
  EXPECT_TRUE(Has(list, {13, 14, 30})) << ToText(list);
}

// With side 0 the black four on row 8 is not listed. The count set to 5 must come back as 0, and
// (7, 8) must stay empty.
TEST_F(ThreatTest, NoColourToMoveGivesNoList) {
  Place({{8, 8, 1}, {9, 8, 1}, {10, 8, 1}, {11, 8, 1}});
  decl::SideToMove = 0;
  TThreatEvaluator t(player);
  t.ThreatCount = 5;
  t.FindThreats();
  EXPECT_EQ(t.ThreatCount, 0);
  EXPECT_EQ(decl::Board(7, 8), kEmpty);
}

TEST(ThreatCombine, PairsThatChange) {
  struct Case {
    int hi, lo, result;
  };
  // Examples from the table: two 30s combine to 100, the double three code; 50 with 10 gives 84;
  // 60 with 60 gives 120. The last row lists pairs where the larger code is kept.
  const Case cases[] = {
      {10, 10, 25},  {15, 10, 46},  {15, 15, 48},  {30, 15, 31},  {30, 25, 25},  {30, 30, 100}, {31, 10, 46},
      {31, 15, 48},  {31, 30, 100}, {50, 10, 84},  {50, 30, 80},  {50, 31, 80},  {60, 25, 25},  {60, 30, 110},
      {60, 31, 110}, {60, 46, 46},  {60, 48, 48},  {60, 50, 90},  {60, 60, 120}, {80, 60, 110}, {90, 30, 110},
      {90, 31, 110}, {90, 60, 120}, {100, 50, 80}, {100, 60, 110}, {110, 60, 120},
      // Every other pair keeps the larger code.
      {50, 15, 50},  {100, 30, 100}, {120, 60, 120}, {60, 15, 60}, {25, 10, 25}, {30, 10, 30}, {150, 60, 150},
  };
  for (const Case& c : cases) EXPECT_EQ(fenyeget::CombineThreats(c.hi, c.lo), c.result) << c.hi << "," << c.lo;
}

class ThreatEvaluateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    // Every cell starts at 1.0, so each expected value below is 1 plus what its code adds.
    for (float& v : player.ValueTable.v) v = 1.0f;
  }
  void SetList(const std::vector<Entry>& list) {
    t.ThreatCount = static_cast<int32_t>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Entries go into slots 1 through count, the same 1-based layout FindThreats fills.
      t.ThreatCells[i + 1] = XY{list[i].x, list[i].y};
      t.ThreatCodes[i + 1] = list[i].code;
    }
  }
  StubPlayer player;
  // Members are built in declaration order: player, then middle, then t. Moving t above middle
  // would hand it an unbuilt owner.
  MiddleAbility middle{player};
  TThreatEvaluator t{middle};  // reaches the player through its owner
};

TEST_F(ThreatEvaluateTest, EachCodeChangesItsCell) {
  struct Case {
    int code;
    float added;
  };
  // Code 30 adds 0.6 and code 60 adds 0.7, the own three and four values Describe prints. Code 25
  // adds 5.0, 10 adds 0.1 and 15 adds 0.15. Codes 20 and 31 add nothing.
  const Case cases[] = {
      {1, 0.3f},   {2, 2.7f},    {3, 6.6f},    {4, 3.0f},    {5, 6.9f},     {6, 7.0f},        {7, 10.0f},
      {8, 5010.0f}, {9, 5020.0f}, {10, 0.1f},  {15, 0.15f},  {25, 5.0f},    {30, 0.6f},       {31, 0.0f},
      {46, 4600.0f}, {48, 4800.0f}, {50, 5000.0f}, {60, 0.7f}, {80, 8000.0f}, {100, 10000.0f}, {199, 19900.0f},
      {20, 0.0f},
  };
  std::vector<Entry> list;
  int y = 1;
  // Case k (y counts from 1) goes to x = (y-1)/10*5+3 and y = (y-1)%10*2+1. For example, case 11
  // lands on (8, 1) and case 22 on (13, 3), so no two cases share a cell.
  for (const Case& c : cases) list.push_back({(y - 1) / 10 * 5 + 3, (y - 1) % 10 * 2 + 1, c.code}), ++y;
  SetList(list);
  t.Evaluate();
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(player.ValueTable(list[i].x, list[i].y), 1.0f + cases[i].added) << "code " << cases[i].code;
}

TEST_F(ThreatEvaluateTest, BigCodesReplaceTheCellWithoutAddBig) {
  // With AddBig off, codes 199 and 50 overwrite the cell: the 3.0 at (4, 4) becomes 19900. Code 30
  // still adds its 0.6 to 1.0.
  t.AddBig = false;
  player.ValueTable(4, 4) = 3.0f;
  SetList({{4, 4, 199}, {6, 6, 30}, {8, 8, 50}});
  t.Evaluate();
  EXPECT_EQ(player.ValueTable(4, 4), 19900.0f);
  EXPECT_EQ(player.ValueTable(6, 6), 1.6f);
  EXPECT_EQ(player.ValueTable(8, 8), 5000.0f);
}

TEST_F(ThreatEvaluateTest, RadiationReachesTheDiagonalCellsOnTheBoard) {
  // Code 30 radiates 0.07 to its four diagonal neighbours and 0.04 two steps out. Code 60 radiates
  // 0.08 and 0.05. Orthogonal cells such as (10, 11) get nothing, and at (1, 1) only the inward
  // diagonal lies on the board.
  t.Radiate = true;
  decl::Board(11, 11) = kBlack;  // occupied cells get it too
  SetList({{10, 10, 30}, {1, 1, 60}});
  t.Evaluate();
  EXPECT_EQ(player.ValueTable(10, 10), 1.6f);
  for (XY c : {XY{9, 9}, XY{11, 11}, XY{9, 11}, XY{11, 9}}) EXPECT_EQ(player.ValueTable(c.x, c.y), 1.07f);
  for (XY c : {XY{8, 8}, XY{12, 12}, XY{8, 12}, XY{12, 8}}) EXPECT_EQ(player.ValueTable(c.x, c.y), 1.04f);
  EXPECT_EQ(player.ValueTable(10, 11), 1.0f);
  EXPECT_EQ(player.ValueTable(1, 1), 1.7f);
  EXPECT_EQ(player.ValueTable(2, 2), 1.08f);
  EXPECT_EQ(player.ValueTable(3, 3), 1.05f);
}

TEST_F(ThreatEvaluateTest, CandidatesTakeTheCodesAboveAFourWhenThereAreAny) {
  // With the table off, entries coded above 60 become candidates in list order, valued at their
  // code. The 7 preset candidates are replaced by (3, 3) and (5, 5).
  t.ApplyToTable = false;
  player.CandidateCount = 7;
  SetList({{3, 3, 100}, {4, 4, 30}, {5, 5, 120}, {6, 6, 60}});
  t.Evaluate();
  ASSERT_EQ(player.CandidateCount, 2);
  EXPECT_EQ(player.Candidates[1], (XY{3, 3}));
  EXPECT_EQ(player.CandidateValues[1], 100.0f);
  EXPECT_EQ(player.Candidates[2], (XY{5, 5}));
  EXPECT_EQ(player.CandidateValues[2], 120.0f);

  // No code here is above 60, so the candidates from the call before stay and the count remains 2.
  SetList({{4, 4, 30}, {6, 6, 60}});
  t.Evaluate();
  EXPECT_EQ(player.CandidateCount, 2);

  // FirstOnly keeps only the first entry even though its code is 30. It cuts ThreatCount to 1 and
  // makes (4, 4) the one candidate, and the value table stays all 1.0.
  t.FirstOnly = true;
  SetList({{4, 4, 30}, {6, 6, 60}, {7, 7, 10}});
  t.Evaluate();
  ASSERT_EQ(player.CandidateCount, 1);
  EXPECT_EQ(player.Candidates[1], (XY{4, 4}));
  EXPECT_EQ(t.ThreatCount, 1);
  for (float v : player.ValueTable.v) ASSERT_EQ(v, 1.0f);
}

TEST_F(ThreatEvaluateTest, AnEmptyListChangesNothing) {
  t.ApplyToTable = false;
  // The preset 3 shows that an empty list leaves the candidates untouched.
  player.CandidateCount = 3;
  SetList({});
  t.Evaluate();
  EXPECT_EQ(player.CandidateCount, 3);
}

TEST(ThreatDescribe, NameAndSettingsText) {
  StubPlayer player;
  TThreatEvaluator t(player);
  EXPECT_EQ(t.GetName(), "FenyR");
  // The old line is dropped: Describe replaces the form's lines rather than appending to them.
  platform::TextLines form{{"old line"}};
  t.Describe(form);
  const std::vector<std::string> plain = {
      "Fenyeget\xE9sek \xE9rt\xE9ke:", "saj\xE1t 3-as : 0.60",  "saj\xE1t 4-es : 0.70",
      "ellenf\xE9l dupa 3-as : 5.00",  "ellenf\xE9l 3-as : 0.10", "ellenf\xE9l 4-es : 0.15"};
  EXPECT_EQ(form.lines, plain);

  t.Ovatos = t.Radiate = t.OneMoveFukumi = t.OneMoveFukumiDefence = true;
  // Values print with two decimals, so 1234.567 shows as 1234.57.
  t.OwnThreeValue = 1234.567f;
  t.Describe(form);
  std::vector<std::string> all = plain;
  all[1] = "saj\xE1t 3-as : 1234.57";
  // Each flag that is on adds its line after the six value lines, in this order. Radiate brings
  // its four radiation values, matching the additions tested above.
  for (const char* line : {"Ovatos", "Sug\xE1rz\xE1si param\xE9terek:", "3-as mellett : 0.07", "3-ast\xF3l 2-re : 0.04",
                           "4-as mellett : 0.08", "4-ast\xF6l 2-re : 0.05", "1 l\xE9p\xE9ses fukumi",
                           "1 l\xE9p\xE9ses fukumi v\xE9" "dekez\xE9s"})
    all.push_back(line);
  EXPECT_EQ(form.lines, all);
}

TEST(FivePoint, WindowOrder) {
  struct Case {
    const char* name;
    std::vector<Stone> stones;
    bool found;
    XY cell;
  };
  // Expected cells fix the scan order. The row four at x 15–18 wins over the column four at x =
  // 10, and its left end (14, 9) is taken. The diagonal (11, 11) wins over the anti-diagonal's (6,
  // 5).
  const Case cases[] = {
      {"nothing", {{3, 3, 1}, {4, 3, 1}, {5, 3, 1}}, false, {}},
      {"split four in a row", {{3, 3, 1}, {4, 3, 1}, {6, 3, 1}, {7, 3, 1}}, true, {5, 3}},
      {"a white stone spoils the window", {{3, 3, 1}, {4, 3, 1}, {5, 3, 1}, {6, 3, 1}, {7, 3, 2}, {2, 3, 2}}, false, {}},
      {"a blocked cell spoils the window", {{3, 3, 1}, {4, 3, 1}, {5, 3, 1}, {6, 3, 1}, {7, 3, 3}, {2, 3, 3}}, false, {}},
      {"rows before columns", {{10, 1, 1}, {10, 2, 1}, {10, 3, 1}, {10, 4, 1}, {15, 9, 1}, {16, 9, 1}, {17, 9, 1}, {18, 9, 1}},
       true, {14, 9}},
      {"diagonal before anti-diagonal",
       {{10, 1, 1}, {9, 2, 1}, {8, 3, 1}, {7, 4, 1}, {12, 12, 1}, {13, 13, 1}, {14, 14, 1}, {15, 15, 1}}, true, {11, 11}},
      {"anti-diagonal taken backwards from its upper x", {{10, 1, 1}, {9, 2, 1}, {8, 3, 1}, {7, 4, 1}}, true, {6, 5}},
  };
  for (const Case& c : cases) {
    decl::InitDeclarations();
    for (const Stone& s : c.stones) decl::Board(s.x, s.y) = s.c;
    // cell is compared only when a five point is reported.
    XY cell{};
    EXPECT_EQ(fukumi::FindFivePoint(kBlack, cell), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(cell, c.cell) << c.name;
    }
  }
}

// Positions of the probe, black to move.
const std::vector<Stone> kTwoFoursToDoubleThree = {{9, 6, 1},   {11, 11, 1}, {8, 8, 1}, {12, 12, 1},
                                                   {13, 10, 1}, {11, 8, 1},  {8, 7, 2}};
// Black's three on row 5 is blocked by white at (4, 5). The probe expects its mark on (8, 5).
const std::vector<Stone> kFourToFourThree = {{5, 5, 1}, {6, 5, 1}, {7, 5, 1}, {8, 6, 1}, {9, 8, 1}, {10, 9, 1}, {4, 5, 2}};
const std::vector<Stone> kWhiteFourToDoubleThree = {{12, 8, 2}, {13, 12, 2}, {13, 10, 2}, {11, 11, 2},
                                                    {13, 8, 2}, {9, 13, 1},  {10, 7, 1}};

// Codes 1 through 9 are the marks the fukumi probes append. Keep them in list order.
std::vector<Entry> Marks(const std::vector<Entry>& list) {
  std::vector<Entry> marks;
  for (const Entry& e : list)
    if (e.code >= 1 && e.code <= 9) marks.push_back(e);
  return marks;
}

TEST_F(ThreatTest, FukumiAttackMarksFoursLeadingToADoubleThreat) {
  const auto plain = Find(kTwoFoursToDoubleThree);
  // Without the probe switches, no entry carries a mark code.
  EXPECT_TRUE(Marks(plain).empty());
  // A double three after the block does not end the attack: both fours are marked.
  const auto probed = Find(kTwoFoursToDoubleThree, {false, true, false});
  // Both fours get code 7, listed in scan order.
  EXPECT_EQ(Marks(probed), (std::vector<Entry>{{9, 9, 7}, {10, 10, 7}})) << ToText(probed);
  // Marks are appended, not combined: the four keeps its own entry.
  EXPECT_TRUE(Has(probed, {9, 9, 60}));

  // A four and three after the block ends the attack at once.
  const auto fourThree = Find(kFourToFourThree, {false, true, false});
  EXPECT_EQ(Marks(fourThree), (std::vector<Entry>{{8, 5, 8}})) << ToText(fourThree);
}

TEST_F(ThreatTest, FukumiSkipsAFourWhoseBlockMakesAnOpponentFour) {
  // White's stones turn the block on (9, 5) into a white four.
  std::vector<Stone> stones = kFourToFourThree;
  // Without these white stones, (8, 5) is marked 8 as in the test above. With them, the four is
  // skipped and gets no mark at all.
  for (Stone s : {Stone{10, 4, 2}, Stone{11, 3, 2}, Stone{12, 2, 2}}) stones.push_back(s);
  const auto probed = Find(stones, {false, true, false});
  EXPECT_FALSE(Has(probed, {8, 5, 8})) << ToText(probed);
  EXPECT_FALSE(Has(probed, {8, 5, 7})) << ToText(probed);
}

TEST_F(ThreatTest, FukumiLeavesADecidedListAlone) {
  // (7, 6) is an own double three already.
  const std::vector<Stone> stones = {{5, 5, 1}, {6, 5, 1}, {7, 5, 1}, {4, 5, 2}, {9, 6, 1}, {10, 6, 1}, {8, 7, 1}};
  // Only the careful scan is on here. Turning both probes on must give the identical list, because
  // the own double three at (7, 6) already decides the position.
  const auto plain = Find(stones, {true, false, false});
  ASSERT_TRUE(Has(plain, {7, 6, 100})) << ToText(plain);
  EXPECT_EQ(Find(stones, {true, true, true}), plain);
}

TEST_F(ThreatTest, FukumiDefenceMarksTheOpponentSequence) {
  const auto probed = Find(kWhiteFourToDoubleThree, {true, false, true});
  // The defence marks follow white's sequence as codes 4, 2 and 1.
  EXPECT_EQ(Marks(probed), (std::vector<Entry>{{13, 9, 4}, {14, 8, 2}, {13, 11, 1}})) << ToText(probed);
  // Without the careful scan there are no opponent fours to probe.
  EXPECT_TRUE(Marks(Find(kWhiteFourToDoubleThree, {false, false, true})).empty());
}

TEST_F(ThreatTest, FukumiDefenceWaitsForAnOpponentOpenFour) {
  std::vector<Stone> stones = kWhiteFourToDoubleThree;
  // A split white three in column 1 that a white stone on (1, 17) turns into an open four. It is
  // listed as 50, and the defence probe then adds no marks.
  for (Stone s : {Stone{1, 15, 2}, Stone{1, 16, 2}, Stone{1, 18, 2}}) stones.push_back(s);
  const auto probed = Find(stones, {true, false, true});
  ASSERT_TRUE(Has(probed, {1, 17, 50})) << ToText(probed);
  EXPECT_TRUE(Marks(probed).empty()) << ToText(probed);
}

TEST_F(ThreatTest, AProbedCellCountsTwiceInTheValues) {
  Place(kTwoFoursToDoubleThree);
  decl::SideToMove = kBlack;
  TThreatEvaluator t(player);
  t.OneMoveFukumi = true;
  t.FindThreats();
  t.Evaluate();
  // (9, 9) holds both a four entry (code 60, worth 0.7) and a mark (code 7, worth 10.0). The cell
  // takes both additions.
  EXPECT_EQ(player.ValueTable(9, 9), 0.7f + 10.0f);
}

}  // namespace
}  // namespace tessel
