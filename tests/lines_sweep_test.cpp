// Exhaustive sweeps of the line evaluators over every content of the ten
// cells: real stones against the line rules, blocked cells against the
// published census, and imagined stones against a plain recursive walk of
// the tree that the rules grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lines_fixture.h"
#include "tools/line_tree_model.h"

namespace tessel::lines {
namespace {

using namespace testing;
namespace lg = linegen;

// Sweep contents per cell.
enum : int { kCellEmpty = 0, kCellOwn = 1, kCellOpp = 2, kCellBlocked = 3, kCellImagined = 4 };

const std::vector<lg::Result>& Results() {
  static const std::vector<lg::Result> all = lg::AllRealResults();
  return all;
}

const lg::Tree& ModelTree() {
  static const lg::Tree tree = lg::BuildLineTree(Results());
  return tree;
}

// The ten cells of the swept line, by slot of the reading order.
struct SweepLine {
  decl::TLineRecord rec = decl::LineRecords[CellIndex(10, 10)][kLineDirection];
  int cell[lg::kSlots];
  int own;
  int64_t imaginedStamp[lg::kSlots];

  explicit SweepLine(int colour) : own(colour) {
    for (int s = 0; s < lg::kSlots; ++s) {
      cell[s] = rec.c[7 + lg::kSlotOffset[s]];
      imaginedStamp[s] = kGenA;
    }
  }
  void Set(int slot, int content) {
    const int q = cell[slot];
    int state = kEmpty;
    if (content == kCellOwn) state = own;
    if (content == kCellOpp) state = OpponentOf(own);
    if (content == kCellBlocked) state = kBlocked;
    decl::Cells[q] = state;
    VirtualStoneStamp[q] = content == kCellImagined ? imaginedStamp[slot] : 0;
    VirtualStoneDirection[q] = content == kCellImagined ? 2 : 0;
  }
};

uint16_t FlagMask() {
  uint16_t m = 0;
  for (int i = 0; i < 10; ++i) m = uint16_t(m | (GainFlags[i] ? 1u << i : 0u));
  return m;
}

TEST(LineSweep, RealStonesFollowTheRulesInEveryMemberAndColour) {
  for (int own : {int(kBlack), int(kWhite)}) {
    ResetLines();
    SweepLine line(own);
    for (int code = 0; code < lg::kLines; ++code) {
      for (int s = 0, v = code; s < lg::kSlots; ++s, v /= 3) line.Set(s, v % 3);
      const lg::Result& want = Results()[size_t(code)];
      for (Member m : {Member::kGains, Member::kScore2, Member::kGains2}) {
        std::fill(std::begin(GainFlags), std::end(GainFlags), true);
        RunMember(m, own, line.rec);
        ASSERT_EQ(LineScore, want.score) << MemberName(m) << " colour " << own << " line " << code;
        ASSERT_EQ(FlagMask(), m == Member::kScore2 ? 0x3FF : want.flags)
            << MemberName(m) << " colour " << own << " line " << code;
        ASSERT_EQ(decl::BorderCell(), OpponentOf(own));
      }
    }
  }
}

int Pow4(int n) { return 1 << (2 * n); }

// Blocked cells: a line gives the result of the same line with opponent
// stones in their place, or nothing where the tree reads one three ways.
TEST(LineSweep, BlockedCellCensus) {
  ResetLines();
  SweepLine line(kBlack);
  int withBlocked = 0, cutOff = 0;
  for (int code = 0; code < Pow4(lg::kSlots); ++code) {
    int substituted = 0;
    bool blocked = false;
    for (int s = 0, v = code; s < lg::kSlots; ++s, v >>= 2) {
      line.Set(s, v & 3);
      blocked = blocked || (v & 3) == kCellBlocked;
      substituted += ((v & 3) == kCellBlocked ? kCellOpp : (v & 3)) * lg::Pow3(s);
    }
    LineThreatGainsBlack(line.rec, kLineDirection, kGenA);
    const lg::Result& sub = Results()[size_t(substituted)];
    if (!blocked) continue;
    ++withBlocked;
    if (LineScore == 0 && FlagMask() == 0 && sub.score > 0) {
      ++cutOff;
    } else {
      ASSERT_EQ(LineScore, sub.score) << code;
      ASSERT_EQ(FlagMask(), sub.flags) << code;
    }
  }
  EXPECT_EQ(withBlocked, 989527);
  EXPECT_EQ(cutOff, 60259);
}

// A plain recursive walk of the model's tree, content given per slot.
void ReferenceWalk(const lg::Tree& tree, int n, const int* content, int& score, uint16_t& flags) {
  const lg::Node& node = tree.nodes[size_t(n)];
  if (node.leaf) {
    for (const lg::Guard& g : node.guards) {
      const int c = content[lg::SlotOf(g.offset)];
      if (g.ownOrImagined ? !(c == kCellOwn || c == kCellImagined) : c == kCellOwn) return;
    }
    score += node.result.score;
    flags = uint16_t(flags | node.result.flags);
    return;
  }
  const int c = content[lg::SlotOf(node.offset)];
  if (c == kCellOwn || c == kCellImagined) ReferenceWalk(tree, node.next[0], content, score, flags);
  if (c == kCellOpp) ReferenceWalk(tree, node.next[1], content, score, flags);
  if (c == kCellEmpty || c == kCellImagined) ReferenceWalk(tree, node.next[2], content, score, flags);
}

// Every content of empty, own, opponent, blocked and imagined empty cells.
// The members agree with the reference walk; the flags are the union of
// those of every own/empty reading of the imagined stones and fall only on
// empty cells; no line scores more than ten imagined stones; a line with at
// most one own or imagined stone within four cells of the centre scores and
// flags nothing (the rating of quiet moves passes over such cells).
TEST(LineSweep, ImaginedStonesMatchTheTreeWalk) {
  const lg::Tree& tree = ModelTree();
  // Real results with blocked cells, by base-4 content.
  std::vector<uint16_t> realFlags(size_t(Pow4(lg::kSlots)));
  for (int code = 0; code < Pow4(lg::kSlots); ++code) {
    int content[lg::kSlots];
    for (int s = 0, v = code; s < lg::kSlots; ++s, v >>= 2) content[s] = v & 3;
    int score = 0;
    uint16_t flags = 0;
    ReferenceWalk(tree, 0, content, score, flags);
    realFlags[size_t(code)] = flags;
  }

  ResetLines();
  SweepLine line(kBlack);
  // Two-generation members see the same stones split over both generations.
  SweepLine split(kBlack);
  for (int s = 0; s < lg::kSlots; s += 2) split.imaginedStamp[s] = kGenB;
  int content[lg::kSlots] = {};
  for (int s = 0; s < lg::kSlots; ++s) line.Set(s, 0);
  int maxScore = 0;
  long checked = 0;
  for (;;) {
    int score = 0;
    uint16_t flags = 0;
    ReferenceWalk(tree, 0, content, score, flags);
    LineThreatGainsBlack(line.rec, kLineDirection, kGenA);
    ASSERT_EQ(LineScore, score) << checked;
    ASSERT_EQ(FlagMask(), flags) << checked;
    maxScore = std::max(maxScore, score);
    int near = 0;  // slots 0..7 are the offsets -4..+4
    for (int s = 0; s < 8; ++s) near += content[s] == kCellOwn || content[s] == kCellImagined;
    if (near <= 1) {
      ASSERT_TRUE(score == 0 && flags == 0) << checked;
    }

    int imagined[lg::kSlots], m = 0, base = 0, emptyMask = 0;
    for (int s = 0; s < lg::kSlots; ++s) {
      if (content[s] == kCellImagined) imagined[m++] = s;
      else base += content[s] << (2 * s);
      if (content[s] == kCellEmpty || content[s] == kCellImagined)
        emptyMask |= 1 << lg::FlagBit(lg::kSlotOffset[s]);
    }
    ASSERT_EQ(flags & ~emptyMask, 0) << checked;
    if (m > 0) {
      uint16_t readings = 0;
      for (int subset = 0; subset < (1 << m); ++subset) {
        int code = base;
        for (int i = 0; i < m; ++i)
          if (subset >> i & 1) code += kCellOwn << (2 * imagined[i]);
        readings = uint16_t(readings | realFlags[size_t(code)]);
      }
      ASSERT_EQ(flags, readings) << checked;

      // The same stones stamped with both live generations.
      for (int s = 0; s < lg::kSlots; ++s) split.Set(s, content[s]);
      LineThreatGains2Black(split.rec, kLineDirection);
      ASSERT_EQ(LineScore, score) << checked;
      ASSERT_EQ(FlagMask(), flags) << checked;
      LineThreatScore2Black(split.rec, kLineDirection);
      ASSERT_EQ(LineScore, score) << checked;
      for (int s = 0; s < lg::kSlots; ++s) line.Set(s, content[s]);
    }
    ++checked;

    int s = 0;
    while (s < lg::kSlots && content[s] == kCellImagined) {
      content[s] = 0;
      line.Set(s, 0);
      ++s;
    }
    if (s == lg::kSlots) break;
    ++content[s];
    line.Set(s, content[s]);
  }
  EXPECT_EQ(checked, 9765625);
  EXPECT_EQ(maxScore, 410200);
}

}  // namespace
}  // namespace tessel::lines
