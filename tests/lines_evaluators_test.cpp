// The imagined-stone maps and the three line evaluators on hand-made lines,
// each case for both colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "lines_fixture.h"

namespace tessel::lines {
namespace {

using namespace testing;

// InitVirtualStoneMaps zeroes the stamp and direction maps, the gain list, GainCellCount and
// StampCounter. After that, OpenGeneration returns 1 and then 2, and FinalizeVirtualStoneMaps
// leaves StampCounter at the last generation handed out.
TEST(VirtualStoneMaps, StartUpClearsEverythingAndGenerationsCountFromOne) {
  ResetLines();
  // These maps are dirtied first so that the clearing can be seen.
  VirtualStoneStamp[0] = 3;
  VirtualStoneDirection[17] = 2;
  GainCellList[5] = 12;
  GainCellCount = 5;
  InitVirtualStoneMaps();
  EXPECT_EQ(StampCounter, 0);
  EXPECT_EQ(GainCellCount, 0);
  EXPECT_TRUE(std::all_of(std::begin(VirtualStoneStamp), std::end(VirtualStoneStamp), [](int64_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(std::begin(VirtualStoneDirection), std::end(VirtualStoneDirection),
                          [](int32_t v) { return v == 0; }));
  EXPECT_EQ(GainCellList[5], 0);
  EXPECT_EQ(OpenGeneration(), 1);
  EXPECT_EQ(OpenGeneration(), 2);
  FinalizeVirtualStoneMaps();
  EXPECT_EQ(StampCounter, 2);
}

// Past 2^32 generations the numbers still never repeat.
TEST(VirtualStoneMaps, GenerationsNeverWrap) {
  ResetLines();
  // The next generation is 2^32, which a 32-bit counter would wrap to 0. It must come back as
  // 2^32.
  StampCounter = (int64_t{1} << 32) - 1;
  EXPECT_EQ(OpenGeneration(), int64_t{1} << 32);
  // An untouched cell (stamp 0) is no imagined stone for that generation.
  const decl::TLineRecord rec = PutLine(".....*XX...", kBlack);
  // Cells left at stamp 0 never match generation 2^32, so the XX pair scores the plain 2000.
  LineThreatGainsBlack(rec, kLineDirection, StampCounter);
  EXPECT_EQ(LineScore, 2000);
}

// Which cells count as imagined stones, read through the score of
// own +1, +2 with the cell at +3 (5000 when it counts, 2000 when not).
TEST(VirtualStoneMaps, ImaginedStoneForADirection) {
  ResetLines();
  // Index 7 + k of the record holds offset k, so c[10] is the cell at +3, the one each case
  // stamps.
  const int q = decl::LineRecords[CellIndex(10, 10)][1].c[10];
  struct Case {
    int64_t stamp;
    int dir;
    int lineDir;
    bool imagined;
  };
  const Case cases[] = {
      {kGenA, 2, 1, true}, {kGenA, 2, 3, true}, {kGenA, 2, 4, true}, {kGenA, 2, 2, false},
      {kGenA, 0, 1, true}, {kGenA, 0, 2, true}, {kGenOld, 2, 1, false}, {kGenOld, 0, 1, false},
  };
  for (const Case& c : cases) {
    PutLine(".....*XX...", kBlack);
    VirtualStoneStamp[q] = c.stamp;
    VirtualStoneDirection[q] = c.dir;
    LineThreatGainsBlack(decl::LineRecords[CellIndex(10, 10)][1], c.lineDir, kGenA);
    const int want = c.imagined ? 5000 : 2000;
    EXPECT_EQ(LineScore, want) << "stamp " << c.stamp << " dir " << c.dir << " line " << c.lineDir;
    // Positive offsets k use index k - 1 in the flag arrays, so +3 is index 2.
    EXPECT_EQ(VirtualStoneFlags[2], c.imagined);  // the byte of +3
  }
}

// Bit mask of the members a case applies to: G for Gains, S for Score2, H for Gains2.
constexpr int G = 1, S = 2, H = 4, All = G | S | H;

struct Case {
  const char* line;
  int members;
  int score;
  // Expected GainFlags as offset text, in FlagText form. It is not checked for Score2.
  const char* flags;  // for the flag-writing members
};

// Direction 1; 'i' is stamped kGenA (the zone generation, the stamp of the
// one-generation member), 'c' kGenB (the candidate generation).
const Case kCases[] = {
    // Real stones.
    {".....*.....", All, 0, ""},
    {".....*XXXX.", All, 3000, ""},
    {".....*XXXXX", All, 0, ""},
    {"....X*XXXX.", All, 0, ""},
    {".....*XXXX|", All, 3000, ""},
    {"|XXXX*.....", All, 3000, ""},
    {".....*XXX..", All, 3000, "-1 +4"},
    {"....O*XXX..", All, 3000, "+4"},
    {"|||||*XXX..", All, 3000, "+4"},
    {".....*XXXO.", All, 3000, "-1"},
    {".....*XXX||", All, 3000, "-1"},
    {"....O*XXX.X", All, 0, ""},
    {"....O*XXX||", All, 0, ""},
    {"....X*XX...", All, 3000, "-2 +3"},
    {".....*X.XX.", All, 3000, "+2"},
    {".....*XX...", All, 2000, "-2 -1 +3 +4"},
    {"....O*XX...", All, 100, "+3 +4"},
    {"|||||*XX...", All, 100, "+3 +4"},
    {"...O.*XX...", All, 2000, "-1 +3 +4"},
    {".....*XXO..", All, 100, "-2 -1"},
    {".....*XX.||", All, 2000, "-2 -1 +3"},
    {".....*XX.OO", All, 2000, "-2 -1 +3"},
    {".....*X.X..", All, 2000, "-3 -2 -1 +2 +4"},
    {".....*X..X.", All, 100, "-2 -1 +2 +3"},
    {"...X.*X.X..", All, 100, "+2 +4"},
    {"...X.*X.X.X", All, 100, "-3 -1"},
    {"..X.X*.X...", All, 100, "+1 +3"},
    {".X.X.*.X.X.", All, 2000, "-3 -1 +1"},
    // Blocked cells.
    {".....*#....", All, 0, ""},
    {"....#*.....", All, 0, ""},
    {".XXXX*#....", All, 0, ""},
    {".XXXX*O....", All, 3000, ""},
    {"..#..*XX...", All, 0, ""},
    {"...#.*XX...", All, 0, ""},
    {"....#*XX...", All, 0, ""},
    {".....*XX#..", All, 0, ""},
    {".....*XX.#.", All, 0, ""},
    {".....*XX..#", All, 0, ""},
    {"#....*XX...", All, 2000, "-2 -1 +3 +4"},
    {".#...*XX...", All, 2000, "-2 -1 +3 +4"},
    {"...XX*..#..", All, 0, ""},
    {"...XX*..O..", All, 2000, "-4 -3 +1 +2"},
    {".....*XXXX#", All, 3000, ""},
    {"....#*XXXX.", All, 0, ""},
    {".....*XXX#.", All, 0, ""},
    // Imagined stones of the zone generation count for every member.
    {".....*XXi..", All, 5000, "-2 -1 +3 +4"},
    {".....*XXe..", All, 2000, "-2 -1 +3 +4"},
    {".....*XXg..", All, 2000, "-2 -1 +3 +4"},
    {".....*XXz..", All, 5000, "-2 -1 +3 +4"},
    {"..#..*XXi..", All, 3000, "-1 +4"},
    {"..i..*XX...", All, 4000, "-2 -1 +3 +4"},
    {"....X*XXi..", All, 6000, "-2 +3"},
    {".....*XXXi.", All, 6000, "-1 +4"},
    {".....*XXXXi", All, 3000, ""},
    {".XXXX*i....", All, 3000, ""},
    {"....O*XXX.i", All, 3000, "+4"},
    {".....*i....", All, 0, ""},
    {"....i*.....", All, 0, ""},
    {".....*Xi...", All, 2000, "-2 -1 +3 +4"},
    {".....*iXX..", All, 5000, "-1 +1 +4"},
    {".....*ii...", All, 2000, "-2 -1 +3 +4"},
    {"....i*i....", All, 2000, "-3 -2 +2 +3"},
    {".....*iii..", All, 9000, "-3 -2 -1 +1 +2 +3 +4"},
    {".....*iiii.", All, 21300, "-3 -2 -1 +1 +2 +3 +4"},
    {"iiiii*iiiii", All, 410200, "-4 -3 -2 -1 +1 +2 +3 +4"},
    {"...Xi*X.X..", All, 3100, "-3 +2 +4"},
    {".....*XXIX.", All, 3000, ""},  // an imagined own stone is just an own stone
    // Where the tree stops reading, and continued reads.
    {"....X*X.XO.", All, 3000, "+2"},
    {".i..X*X.XO.", All, 6000, "+2"},
    {".#..X*X.XO.", All, 0, ""},
    {"i...X*X.XO.", All, 3000, "+2"},
    {"#...X*X.XO.", All, 3000, "+2"},
    {".X.X.*.XXXO", All, 3000, "+1"},
    {"iX.X.*.XXXO", All, 6000, "+1"},
    {"#X.X.*.XXXO", All, 0, ""},
    {"..XX.*.XXXO", All, 3000, "+1"},
    {"i.XX.*.XXXO", All, 3000, "+1"},
    {"#.XX.*.XXXO", All, 3000, "+1"},
    {"....X*.....", All, 0, ""},
    {".i..X*.....", All, 100, "-3 -2 +1 +2"},
    {"#i..X*.....", All, 100, "-3 -2 +1 +2"},
    {".i..X*...#.", All, 0, ""},
    {"....X*...i.", All, 0, ""},
    {".i..X*...i.", All, 200, "-3 -2 +1 +2"},
    {"....O*X....", All, 0, ""},
    {"....O*X..i.", All, 100, "+2 +3"},
    {"....O*X..ii", All, 100, "+2 +3"},
    {"....O*X..i#", All, 100, "+2 +3"},
    {"....O*X.#i.", All, 0, ""},
    {"....O*X.i..", All, 100, "+2 +4"},
    {".....*XXXXi", All, 3000, ""},
    {"....i*XXXX.", All, 3000, ""},
    {"..XXX*O....", All, 3000, "-4"},
    {"..XXX*Oiii.", All, 3000, "-4"},
    // Candidate stones count only for the two-generation members.
    {".....*XXc..", S | H, 5000, "-2 -1 +3 +4"},
    {".....*XXc..", G, 2000, "-2 -1 +3 +4"},
    {".....*XXf..", All, 2000, "-2 -1 +3 +4"},
    {"..#..*XXc..", S | H, 3000, "-1 +4"},
    {"..#..*XXc..", G, 0, ""},
    {".....*XXXc.", S | H, 6000, "-1 +4"},
    {".....*XXXXc", All, 3000, ""},
    {".....*Xic..", S | H, 7000, "-3 -2 -1 +2 +3 +4"},
    {".....*Xic..", G, 2000, "-2 -1 +3 +4"},
    {".....*Xcc..", S | H, 7000, "-3 -2 -1 +2 +3 +4"},
    {".....*Xcc..", G, 0, ""},
    {".....*ic...", S | H, 2000, "-2 -1 +3 +4"},
    {".....*cic..", S | H, 9000, "-3 -2 -1 +1 +2 +3 +4"},
    {".....*iicc.", S | H, 21300, "-3 -2 -1 +1 +2 +3 +4"},
    {"ccicc*iccic", S | H, 410200, "-4 -3 -2 -1 +1 +2 +3 +4"},
};

TEST(LineEvaluators, HandMadeLinesInBothColours) {
  for (const Case& c : kCases) {
    for (Member m : {Member::kGains, Member::kScore2, Member::kGains2}) {
      // Candidate-stone cases give different results per member, so each case names the members it
      // holds for.
      if (!(c.members & (m == Member::kGains ? G : m == Member::kScore2 ? S : H))) continue;
      for (int own : {int(kBlack), int(kWhite)}) {
        ResetLines();
        const decl::TLineRecord rec = PutLine(c.line, own);
        // Outputs never depend on what they held before the call.
        LineScore = 12345;
        // Score2 starts with every flag set and must leave all ten set, showing it writes no gain
        // flags. The flag-writing members start with every flag clear.
        std::fill(std::begin(GainFlags), std::end(GainFlags), m == Member::kScore2);
        std::fill(std::begin(VirtualStoneFlags), std::end(VirtualStoneFlags), true);
        RunMember(m, own, rec);
        const std::string where = std::string(c.line) + " " + MemberName(m) + (own == kBlack ? " black" : " white");
        EXPECT_EQ(LineScore, c.score) << where;
        if (m == Member::kScore2) {
          EXPECT_EQ(FlagText(GainFlags), "-5 -4 -3 -2 -1 +1 +2 +3 +4 +5") << where;
        } else {
          EXPECT_EQ(FlagText(GainFlags), c.flags) << where;
        }
        // Every member leaves the border cell as the opponent of own, so off-board cells read as
        // opponent stones.
        EXPECT_EQ(decl::BorderCell(), OpponentOf(own)) << where;
      }
    }
  }
}

// The scorer leaves the flags of the last flag-writing call readable.
TEST(LineEvaluators, ScorerKeepsTheFlagsOfTheLastFlagCall) {
  ResetLines();
  const decl::TLineRecord three = PutLine(".....*XX...", kBlack);
  // The XX line sets flags -2 -1 +3 +4. Score2 then replaces LineScore with 3000 for XXX but
  // leaves those flags in place.
  LineThreatGains2Black(three, kLineDirection);
  const decl::TLineRecord four = PutLine(".....*XXX..", kBlack);
  LineThreatScore2Black(four, kLineDirection);
  EXPECT_EQ(LineScore, 3000);
  EXPECT_EQ(FlagText(GainFlags), "-2 -1 +3 +4");
}

// Equal generations reduce to one.
TEST(LineEvaluators, EqualGenerationsActAsOne) {
  ResetLines();
  // With both live generations equal to kGenA, the 'i' stone counts once. The result is 5000, the
  // same as for the one-generation member.
  CandidateGeneration = kGenA;
  const decl::TLineRecord rec = PutLine(".....*XXi..", kBlack);
  LineThreatGains2Black(rec, kLineDirection);
  EXPECT_EQ(LineScore, 5000);
  EXPECT_EQ(FlagText(GainFlags), "-2 -1 +3 +4");
  LineThreatScore2Black(rec, kLineDirection);
  EXPECT_EQ(LineScore, 5000);
}

// The edge of the real board: a line along the first row.
TEST(LineEvaluators, BoardEdgeReadsAsOpponent) {
  ResetLines();
  for (int own : {int(kBlack), int(kWhite)}) {
    // The whole first row is cleared because the colour loop reuses the board. Own stones at x =
    // 2..4 sit at offsets +1..+3.
    for (int x = 1; x <= 20; ++x) decl::Board(x, 1) = 0;
    decl::Board(2, 1) = own;
    decl::Board(3, 1) = own;
    decl::Board(4, 1) = own;
    // A1: the line of direction 1 runs A1..F1; direction 4 leaves the board at once.
    const decl::TLineRecord& row = decl::LineRecords[CellIndex(1, 1)][1];
    if (own == kBlack) LineThreatGainsBlack(row, 1, kGenA);
    else LineThreatGainsWhite(row, 1, kGenA);
    // Offset -1 is off the board and reads as an opponent, so only +4 is flagged. This matches
    // "|||||*XXX.." at 3000 with "+4".
    EXPECT_EQ(LineScore, 3000);
    EXPECT_EQ(FlagText(GainFlags), "+4");
    if (own == kBlack) LineThreatGainsBlack(decl::LineRecords[CellIndex(1, 1)][4], 4, kGenA);
    else LineThreatGainsWhite(decl::LineRecords[CellIndex(1, 1)][4], 4, kGenA);
    // From A1, direction 4 leaves the board at once, so every cell is off the board and nothing
    // scores.
    EXPECT_EQ(LineScore, 0);
    EXPECT_EQ(decl::BorderCell(), OpponentOf(own));
  }
}

}  // namespace
}  // namespace tessel::lines
