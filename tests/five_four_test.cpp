#include "players/five_four.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brain/declarations.h"

namespace tessel {
namespace {

using fivefour::FourCheckOff1;
using fivefour::FourCheckOff2;
using fivefour::FourCheckResult;

// Lines are written for offsets -5..+5: X the cell, x own, o opponent,
// . empty, b blocked.
constexpr int kX = 10, kY = 10;

const decl::TLineRecord& Record(int x = kX, int y = kY) { return decl::LineRecords[CellIndex(x, y)][1]; }

class FiveFour : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    fivefour::InitFiveFour();
  }

  static void Put(const std::string& line, int colour) {
    ASSERT_EQ(line.size(), 11u);
    for (int k = -5; k <= 5; ++k) {
      const char ch = line[k + 5];
      decl::Board(kX + k, kY) = ch == 'x' ? colour : ch == 'o' ? OpponentOf(colour) : ch == 'b' ? kBlocked : 0;
    }
  }

  // Offsets kept from an earlier call show as these.
  static void Stale() {
    FourCheckOff1 = -77;
    FourCheckOff2 = -88;
  }

  struct Outcome {
    int result, off1, off2;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };

  static Outcome Check(const std::string& line, int colour = 1) {
    Put(line, colour);
    decl::BorderCell() = OpponentOf(colour);
    Stale();
    fivefour::FourCheck(colour, Record());
    return {FourCheckResult, FourCheckOff1, FourCheckOff2};
  }
};

// Ten cells of base-3 digits (0 empty, 1 own, 2 opponent) as a line string.
std::string LineOf(int content) {
  std::string s(11, '.');
  s[5] = 'X';
  for (int k : {-5, -4, -3, -2, -1, 1, 2, 3, 4, 5}) {
    s[k + 5] = ".xo"[content % 3];
    content /= 3;
  }
  return s;
}

char At(const std::string& s, int k) { return k == 0 ? 'x' : s[k + 5]; }

bool MakesFive(const std::string& s) {
  for (int start = -4; start <= 0; ++start) {
    bool all = true;
    for (int k = start; k < start + 5; ++k) all = all && At(s, k) == 'x';
    if (all) return true;
  }
  return false;
}

int FivePoints(std::string s) {
  int n = 0;
  for (int k = -4; k <= 4; ++k) {
    if (k == 0 || s[k + 5] != '.') continue;
    s[k + 5] = 'x';
    n += MakesFive(s);
    s[k + 5] = '.';
  }
  return n;
}

// The shape the procedure leaves out: x.Xxx.x with the cell at the left end
// of the middle three (its mirror x.xxX.x is reported).
bool LeftOutShape(const std::string& s) {
  return At(s, -2) == 'x' && At(s, -1) == '.' && At(s, 1) == 'x' && At(s, 2) == 'x' && At(s, 3) == '.' &&
         At(s, 4) == 'x';
}

TEST_F(FiveFour, FindsFivesAndTwoWinningCellsButOneMirrorShape) {
  int left_out = 0;
  for (int content = 0; content < 59049; ++content) {
    const std::string line = LineOf(content);
    const int result = Check(line).result;
    int expected = MakesFive(line) ? 1 : FivePoints(line) >= 2 ? 5 : 0;
    if (expected == 5 && LeftOutShape(line)) {
      ++left_out;
      expected = 0;
    }
    ASSERT_EQ(result, expected) << line;
    ASSERT_EQ(Check(line, 2).result, result) << line << " for white";
  }
  // The left-out orientation stays left out: every one of its contents.
  EXPECT_EQ(left_out, 81);
}

struct Row {
  const char* shape;
  int from;     // offset of the shape's first character
  int off1;
  int off2;     // 99: none
  int beyond;   // for straight fours: the offset whose opponent stone gives off2 = `alt`
  int alt;
};

// The defence cells of every reported shape.
const Row kRows[] = {
    {".Xxxx.", -1, 4, 99, 5, -1},  {".xxxX.", -4, -4, 99, -5, 1}, {".xXxx.", -2, 3, -2, 0, 0},
    {".xxXx.", -3, -3, 2, 0, 0},   {"x.xXx.x", -3, 2, -2, 0, 0},  {"x.xxX.x", -4, -3, 1, 0, 0},
    {"xx.Xx.xx", -3, -1, 2, 0, 0}, {"xx.xX.xx", -4, 1, -2, 0, 0}, {"xxx.X.xxx", -4, 1, -1, 0, 0},
};

bool Fits(const Row& row, const std::string& line) {
  const std::string shape = row.shape;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (line[row.from + static_cast<int>(i) + 5] != shape[i]) return false;
  }
  return true;
}

TEST_F(FiveFour, DefenceCellsFollowTheShapeTable) {
  for (int content = 0; content < 59049; ++content) {
    const std::string line = LineOf(content);
    const Outcome got = Check(line);
    std::vector<Outcome> fitting;
    for (const Row& row : kRows) {
      if (!Fits(row, line)) continue;
      const int off2 = row.beyond != 0 && At(line, row.beyond) == 'o' ? row.alt : row.off2;
      fitting.push_back({5, row.off1, off2});
    }
    if (got.result == 5) {
      ASSERT_EQ(fitting.size(), 1u) << line;
      ASSERT_EQ(got, fitting[0]) << line;
    } else if (got.result == 0) {
      ASSERT_TRUE(fitting.empty()) << line;
    }
  }
}

TEST_F(FiveFour, KnownLines) {
  constexpr int kKept = -77, kKept2 = -88;  // offsets of an earlier call
  struct Case {
    const char* line;
    Outcome want;
  };
  const Case cases[] = {
      {".....X.....", {0, kKept, kKept2}},
      {".xxxxXo....", {1, kKept, kKept2}},  // five: offsets not written
      {".xxxxX.....", {1, kKept, kKept2}},
      {"...xxXxxx..", {1, kKept, kKept2}},  // six in a row
      {".....Xxxx..", {5, 4, 99}},
      {".....Xxxx.o", {5, 4, -1}},
      {"....oXxxx..", {0, kKept, kKept2}},  // one winning cell is not reported
      {".xxx.X.....", {0, kKept, kKept2}},
      {".x.xxX.x...", {5, -3, 1}},
      {"...x.Xxx.x.", {0, kKept, kKept2}},  // the left-out mirror stays left out
      {".xx.xX.xx..", {5, 1, -2}},
      {".xxx.X.xxx.", {5, 1, -1}},
      // Blocked cells: beyond the four only an opponent stone counts; a read
      // one gives nothing; an unread one changes nothing.
      {".....Xxxx.b", {5, 4, 99}},
      {"b.xxxX.....", {5, -4, 99}},
      {".bxxxX.....", {0, kKept, kKept2}},
      {".xxxxXb....", {0, kKept, kKept2}},
      {".xxxxXob...", {1, kKept, kKept2}},
  };
  for (const Case& c : cases)
    for (int colour : {1, 2}) EXPECT_EQ(Check(c.line, colour), c.want) << c.line << " colour " << colour;
}

TEST_F(FiveFour, OffsetsSurviveLaterCallsWithoutAFour) {
  Check("...xxXx....");
  EXPECT_EQ((Outcome{FourCheckResult, FourCheckOff1, FourCheckOff2}), (Outcome{5, -3, 2}));
  for (const char* line : {".....X.....", ".xxxxX....."}) {
    Put(line, 1);
    fivefour::FourCheckBlack(Record());
    EXPECT_EQ(FourCheckOff1, -3) << line;
    EXPECT_EQ(FourCheckOff2, 2) << line;
  }
}

TEST_F(FiveFour, LeavesTheBorderCellToTheCaller) {
  Put("....xXxx...", 2);
  decl::BorderCell() = decl::kBorderInitial;
  fivefour::FourCheckWhite(Record());
  EXPECT_EQ(FourCheckResult, 5);
  EXPECT_EQ(decl::BorderCell(), decl::kBorderInitial);

  // With the opponent stored there, the edge blocks: the cell first on its
  // line with own stones at +1..+3 and +4 empty makes no open four.
  for (int k = 1; k <= 5; ++k) decl::Board(1 + k, kY) = k <= 3 ? 1 : 0;
  decl::BorderCell() = 2;
  EXPECT_EQ(fivefour::FourCheck(1, Record(1, kY)), fivefour::kNothing);
  // In the middle of the board the same stones do.
  for (int k = 1; k <= 5; ++k) decl::Board(5 + k, kY + 2) = k <= 3 ? 1 : 0;
  EXPECT_EQ(fivefour::FourCheck(1, Record(5, kY + 2)), fivefour::kFourTwoWins);
}

}  // namespace
}  // namespace tessel
