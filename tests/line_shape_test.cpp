#include "players/line_shape.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "brain/declarations.h"

namespace tessel {
namespace {

using lineshape::Shape;

// Lines are written for offsets -4..+4: X the cell, x own, o opponent,
// . empty, b blocked.
constexpr int kX = 10, kY = 10;

const decl::TLineRecord& Record(int x = kX, int y = kY, int dir = 1) {
  return decl::LineRecords[CellIndex(x, y)][dir];
}

class LineShape : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    lineshape::InitLineShape();
  }

  // Writes the line around (kX, kY) in direction 1 for `colour`.
  static void Put(const std::string& line, int colour) {
    ASSERT_EQ(line.size(), 9u);
    for (int k = -4; k <= 4; ++k) {
      int32_t v = 0;
      switch (line[k + 4]) {
        case 'x': v = colour; break;
        case 'o': v = OpponentOf(colour); break;
        case 'b': v = kBlocked; break;
        case 'X': v = k == 0 ? 0 : -1; break;
        default: v = 0;
      }
      ASSERT_NE(v, -1) << line;
      decl::Board(kX + k, kY) = v;
    }
  }

  // Writes the content with two-bit codes per cell (the table's own index
  // layout: empty, own, opponent, blocked) for `colour`.
  static void PutCodes(uint32_t index, int colour) {
    static constexpr int kOffset[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
    for (int slot = 0; slot < 8; ++slot) {
      const int code = (index >> (2 * slot)) & 3;
      const int32_t v = code == 1 ? colour : code == 2 ? OpponentOf(colour) : code == 3 ? kBlocked : 0;
      decl::Board(kX + kOffset[slot], kY) = v;
    }
  }

  static Shape Of(const std::string& line, int colour = 1) {
    Put(line, colour);
    lineshape::ClassifyLine(colour, Record());
    return {lineshape::LineClass, lineshape::LineSubCode};
  }

  // Every content of the eight cells without blocked ones, as base-3 digits
  // 0 empty, 1 own, 2 opponent turned into table codes.
  static uint32_t CodesOfBase3(int content) {
    uint32_t index = 0;
    for (int slot = 0; slot < 8; ++slot, content /= 3) index |= static_cast<uint32_t>(content % 3) << (2 * slot);
    return index;
  }
};

// How many of the 6,561 contents fall in each class and sub-code: published
// with the shape catalogue, so a wrong rule or template shows up here.
constexpr std::array<int, 10> kClassContents = {3537, 297, 142, 796, 249, 850, 156, 419, 34, 81};
constexpr std::array<int, 117> kSubContents = {
    3537, 297, 108, 1,  6,  27, 216, 162, 54, 54, 108, 36, 12, 12, 12, 12, 12, 54, 36, 12,
    2,    2,   27,  54, 36, 12, 12,  12,  12, 6,  36,  6,  2,  2,  2,  1,  2,  6,  2,  2,
    1,    2,   12,  2,  162, 27, 108, 18, 12, 2,  2,   6,  2,  2,  1,  54, 36, 12, 12, 6,
    108,  36,  30,  54, 35, 6,  6,   54,  18, 12, 4,   9,  6,  6,  1,  2,  1,  36, 6,  12,
    6,    18,  12,  2,  2,  6,  6,   2,   2,  18, 6,   6,  6,  2,  1,  6,  1,  108, 36, 54,
    18,   12,  18,  54, 18, 6,  6,   6,   54, 18, 11,  18, 12, 4,  54, 18, 9};

TEST_F(LineShape, EveryContentMatchesThePublishedCounts) {
  for (int colour : {1, 2}) {
    std::array<int, 10> classes{};
    std::array<int, 117> subs{};
    for (int content = 0; content < 6561; ++content) {
      PutCodes(CodesOfBase3(content), colour);
      lineshape::ClassifyLine(colour, Record());
      const int cls = lineshape::LineClass, sub = lineshape::LineSubCode;
      ASSERT_GE(sub, 0);
      ASSERT_LT(sub, 117);
      ASSERT_EQ(cls, lineshape::ClassOfSubCode(sub)) << "content " << content;
      ++classes[cls];
      ++subs[sub];
    }
    EXPECT_EQ(classes, kClassContents) << "colour " << colour;
    EXPECT_EQ(subs, kSubContents) << "colour " << colour;
  }
}

TEST_F(LineShape, MirrorAndColourExchangeGiveTheSameShape) {
  for (uint32_t index = 0; index < lineshape::kIndexCount; ++index) {
    PutCodes(index, 1);
    const Shape black = lineshape::Classify<1>(Record());
    PutCodes(index, 2);
    ASSERT_EQ(lineshape::Classify<2>(Record()), black) << "index " << index;
    bool blocked = false;
    uint32_t mirror = 0;
    for (int slot = 0; slot < 8; ++slot) {
      const uint32_t code = (index >> (2 * slot)) & 3;
      blocked = blocked || code == 3;
      mirror |= code << (2 * (7 - slot));
    }
    // The reading order starts on the + side, so blocked cells break the mirror.
    if (!blocked) {
      ASSERT_EQ(lineshape::ShapeOfIndex(mirror), black) << "index " << index;
    }
  }
}

TEST_F(LineShape, CellsBeyondTheFirstOpponentStoneDoNotMatter) {
  for (int content = 0; content < 6561; ++content) {
    const uint32_t index = CodesOfBase3(content);
    uint32_t as_opp = index, as_empty = index;
    for (int side : {-1, 1}) {
      bool beyond = false;
      for (int k = 1; k <= 4; ++k) {
        const int slot = side < 0 ? 4 - k : 3 + k;
        const uint32_t mask = 3u << (2 * slot);
        if (beyond) {
          as_opp = (as_opp & ~mask) | (lineshape::kCodeOpp << (2 * slot));
          as_empty &= ~mask;
        }
        beyond = beyond || ((index >> (2 * slot)) & 3) == lineshape::kCodeOpp;
      }
    }
    const Shape s = lineshape::ShapeOfIndex(index);
    ASSERT_EQ(lineshape::ShapeOfIndex(as_opp), s) << content;
    ASSERT_EQ(lineshape::ShapeOfIndex(as_empty), s) << content;
  }
}

struct LineCase {
  const char* line;
  int cls;
  int sub;
};

TEST_F(LineShape, KnownLines) {
  const LineCase cases[] = {
      {"....X....", 8, 113},  // all empty
      {".o..X..o.", 9, 116},
      {"...oX.o..", 0, 0},    // opponent at -1 and +2: no free window
      {"xxxxXxxxx", 1, 1},    // a five needs no free cell
      {"..xxXxxx.", 1, 1},    // six in a row
      {"xxx.X.xxx", 2, 3},
      {"x.xxX.x..", 2, 5},    // -3 and +1 are both five points
      {"...xXxx..", 2, 2},    // straight four, both ends empty
      {"...xXxxo.", 3, 6},    // one end blocked
      {"...oX.xxx", 3, 17},
      {"oxx.X.xxx", 3, 20},
      {"xxx.X.xx.", 3, 21},
      {".xx.X.xx.", 4, 35},   // an open three, not a four
      {"x.x.X.x.x", 4, 40},
      {"oxx.X.xxo", 5, 54},
      {"...xX....", 6, 80},
      {"...oXx...", 7, 97},
      {"....X.o..", 8, 111},  // the nearer block one cell away
      {".o..X....", 8, 112},
      {"....Xo...", 9, 114},
      {"o...X.o..", 9, 115},
      // The cell itself is never read.
      {"...xoxx..", 2, 2},
      {"...xbxx..", 2, 2},
  };
  for (const LineCase& c : cases)
    for (int colour : {1, 2}) EXPECT_EQ(Of(c.line, colour), (Shape{c.cls, c.sub})) << c.line << " colour " << colour;
}

TEST_F(LineShape, BoardEdgeCountsAsOpponent) {
  // Cell (1, 10), direction 1: offset -1 is off the board.
  auto at_edge = [](const char* right) {
    for (int k = 1; k <= 4; ++k) decl::Board(1 + k, 10) = right[k - 1] == 'x' ? 1 : right[k - 1] == 'o' ? 2 : 0;
    decl::BorderCell() = kBlocked;  // whatever it held, the classifier overwrites it
    lineshape::ClassifyLineBlack(Record(1, 10));
    EXPECT_EQ(decl::BorderCell(), 2);
    return Shape{lineshape::LineClass, lineshape::LineSubCode};
  };
  EXPECT_EQ(at_edge("xxx."), (Shape{3, 6}));
  EXPECT_EQ(at_edge("o..."), (Shape{0, 0}));
  EXPECT_EQ(at_edge(".o.."), (Shape{0, 0}));
  // The same line on the board's far side, for white, along a diagonal.
  for (int k = 1; k <= 4; ++k) decl::Board(20 - k, 20 - k) = k <= 3 ? 2 : 0;
  lineshape::ClassifyLineWhite(Record(20, 20, 3));
  EXPECT_EQ((Shape{lineshape::LineClass, lineshape::LineSubCode}), (Shape{3, 6}));
  EXPECT_EQ(decl::BorderCell(), 1);
}

TEST_F(LineShape, BlockedCellStopsTheLineOnlyWhereItIsRead) {
  const LineCase cases[] = {
      {"xxxxXbxxx", 0, 0},  // +1 is always read
      {"bbxxXxxbb", 1, 1},  // the five is settled after +1, -1, +2, -2
      {"bo..X....", 8, 112},  // behind an opponent stone: never read
      {"...oXob..", 0, 0},
      {"b...X.o..", 0, 0},  // -4 decides between a two and a single stone
      // +4 is read before -4: once it shows an own stone, -4 cannot matter.
      {"b...X...x", 7, 110},
      {"x...X...b", 0, 0},
      {"bx..X.xxx", 3, 18},
      {"xxx.X..xb", 0, 0},
  };
  for (const LineCase& c : cases) EXPECT_EQ(Of(c.line), (Shape{c.cls, c.sub})) << c.line;

  // A blocked cell beside the cell gives nothing, whatever the rest holds.
  for (int slot : {3, 4}) {
    for (uint32_t rest = 0; rest < (1u << 14); ++rest) {
      const uint32_t low = rest & ((1u << (2 * slot)) - 1), high = (rest >> (2 * slot)) << (2 * slot + 2);
      const uint32_t index = low | (lineshape::kCodeBlocked << (2 * slot)) | high;
      ASSERT_EQ(lineshape::ShapeOfIndex(index), (Shape{0, 0})) << index;
    }
  }
}

// Regression figures of the reading order over the 58,975 contents with at
// least one blocked cell, derived independently of this code.
TEST_F(LineShape, BlockedContentsRegression) {
  int with_blocked = 0, nothing = 0, differs_from_opponent = 0;
  for (uint32_t index = 0; index < lineshape::kIndexCount; ++index) {
    uint32_t as_opp = index;
    bool blocked = false;
    for (int slot = 0; slot < 8; ++slot)
      if (((index >> (2 * slot)) & 3) == 3) {
        blocked = true;
        as_opp &= ~(1u << (2 * slot));  // 3 -> 2
      }
    if (!blocked) continue;
    ++with_blocked;
    const Shape s = lineshape::ShapeOfIndex(index);
    nothing += s == Shape{0, 0};
    differs_from_opponent += !(s == lineshape::ShapeOfIndex(as_opp));
  }
  EXPECT_EQ(with_blocked, 58975);
  EXPECT_EQ(nothing, 55823);
  EXPECT_EQ(differs_from_opponent, 6112);
}

TEST_F(LineShape, EntryPointsAndTheirSideEffects) {
  Put("...xXxx..", 1);
  decl::BorderCell() = decl::kBorderInitial;
  lineshape::LineClass = lineshape::LineSubCode = -1;

  // Peeking writes nothing, not even the border cell.
  EXPECT_EQ(lineshape::PeekShape(1, Record()), (Shape{2, 2}));
  EXPECT_EQ(decl::BorderCell(), decl::kBorderInitial);
  EXPECT_EQ(lineshape::LineClass, -1);
  // Classify returns the shape and leaves the outputs alone.
  EXPECT_EQ(lineshape::Classify(1, Record()), (Shape{2, 2}));
  EXPECT_EQ(decl::BorderCell(), 2);
  EXPECT_EQ(lineshape::LineSubCode, -1);
  // Any colour but 1 means white.
  lineshape::ClassifyLine(7, Record());
  EXPECT_EQ(decl::BorderCell(), 1);
  EXPECT_EQ(lineshape::LineClass, 0);  // black stones are white's opponents
  EXPECT_EQ(lineshape::LineSubCode, 0);

  // Peeking sees the edge as an opponent stone, whatever the border cell holds.
  for (int k = 1; k <= 4; ++k) decl::Board(1 + k, 10) = k <= 3 ? 1 : 0;
  decl::BorderCell() = 1;
  EXPECT_EQ(lineshape::PeekShape(1, Record(1, 10)), (Shape{3, 6}));
}

}  // namespace
}  // namespace tessel
