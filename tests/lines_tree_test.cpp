// The line rules and the evaluation tree grown from them, against the
// published counts, and the generated node table against the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "lines/line_tree.h"
#include "tools/line_tree_model.h"

namespace tessel::linegen {
namespace {

// Computed once into a function-local static and shared by every test below, which all index it by
// line code, so the full rule evaluation runs once per test binary.
const std::vector<Result>& Results() {
  static const std::vector<Result> all = AllRealResults();
  return all;
}

// The tree is built once from the cached results and shared by the shape, path and table tests.
const Tree& FullTree() {
  static const Tree tree = BuildLineTree(Results());
  return tree;
}

int Popcount(unsigned v) { return __builtin_popcount(v); }

// Own stones in a row through the centre.
int CentreRun(const Offsets& at) {
  // Offsets are stored at index 5 + k, so index 5 is the centre, counted as the first stone of the
  // run. Each loop walks outward and stops at the first non-own cell or after five steps. Example:
  // own stones at +1, +2 and -1 give a run of 4.
  int run = 1;
  for (int k = 1; k <= 5 && at[size_t(5 + k)] == kX; ++k) ++run;
  for (int k = 1; k <= 5 && at[size_t(5 - k)] == kX; ++k) ++run;
  return run;
}

TEST(LineRules, ScoreCensusOverAllRealLines) {
  std::map<int, int> byScore;
  int fives = 0, oneCompletion = 0, twoCompletions = 0, overlines = 0;
  for (int line = 0; line < kLines; ++line) {
    const Offsets at = LineOffsets(line);
    const Result& r = Results()[size_t(line)];
    ++byScore[r.score];
    // A five scores 3000 like a four, so fives are counted first and only the remaining 3000 lines
    // are split by how many cells complete them.
    if (HasFive(at)) ++fives;
    else if (r.score == 3000) (Popcount(CompletionCells(at)) == 1 ? oneCompletion : twoCompletions)++;
    // Any run of six or more through the centre must score 0, whatever else the line holds.
    if (CentreRun(at) >= 6) {
      ++overlines;
      EXPECT_EQ(r.score, 0) << line;
    }
  }
  EXPECT_EQ(byScore[3000], 7532);
  EXPECT_EQ(byScore[2000], 1368);
  EXPECT_EQ(byScore[100], 6408);
  EXPECT_EQ(byScore[0], 43741);
  // Exactly four distinct scores occur over all lines.
  EXPECT_EQ(byScore.size(), 4u);
  EXPECT_EQ(fives, 1620);
  EXPECT_EQ(oneCompletion, 5344);
  EXPECT_EQ(twoCompletions, 568);
  EXPECT_EQ(overlines, 1053);
}

TEST(LineRules, FlagCensusOverAllRealLines) {
  int fours = 0, windowRule = 0, exceptions = 0;
  std::map<int, int> exceptionRows;
  std::set<int> closedCounts, openCounts;
  for (int line = 0; line < kLines; ++line) {
    const Offsets at = LineOffsets(line);
    const Result& r = Results()[size_t(line)];
    // No line ever flags the outermost cells at distance 5.
    EXPECT_EQ(r.flags & ((1u << FlagBit(5)) | (1u << FlagBit(-5))), 0u);
    // Flags fall only on empty cells.
    for (int k = -4; k <= 4; ++k)
      if (k != 0 && (r.flags >> FlagBit(k) & 1u)) {
        EXPECT_EQ(at[size_t(k + 5)], kE) << line;
      }
    // A zero score never carries flags.
    if (r.score == 0) {
      EXPECT_EQ(r.flags, 0) << line;
    } else if (r.score == 3000) {
      if (HasFive(at)) {
        EXPECT_EQ(r.flags, 0) << line;
      } else {
        // For a four that is not yet a five, the flags are exactly its completion cells.
        EXPECT_EQ(r.flags, CompletionCells(at)) << line;
        ++fours;
      }
    } else {
      // A negative row means no exception row matches, so the line must follow the plain window
      // rule.
      const int row = ExceptionRowOf(at);
      if (row >= 0) {
        ++exceptions;
        ++exceptionRows[row];
        // An exception must change the window rule's flags, yet may only remove cells from them,
        // never add any.
        EXPECT_NE(r.flags, WindowRuleFlags(at)) << line;
        // The exception only ever drops cells that the window rule names.
        EXPECT_EQ(r.flags & ~WindowRuleFlags(at), 0) << line;
      } else {
        ++windowRule;
      }
      (r.score == 100 ? closedCounts : openCounts).insert(Popcount(r.flags));
    }
  }
  EXPECT_EQ(fours, 5912);
  EXPECT_EQ(windowRule, 7732);
  EXPECT_EQ(exceptions, 44);
  EXPECT_EQ(exceptionRows, (std::map<int, int>{{0, 12}, {1, 12}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}));
  EXPECT_EQ(closedCounts, (std::set<int>{2, 4, 6}));
  EXPECT_EQ(openCounts, (std::set<int>{3, 4, 5}));
}

// The text must fix every slot: all ten bits of known set. The line code is then the base-3 number
// with slot s worth value times 3^s.
int LineOf(const std::string& text) {
  const Context c = ParseContext(text);
  EXPECT_EQ(c.known, 0x3FF) << text;
  int line = 0;
  for (int s = 0; s < kSlots; ++s) line += c.value[size_t(s)] * Pow3(s);
  return line;
}

// Renders a mask as signed offsets from -5 up to +5, skipping the centre. An empty mask gives the
// empty string, which the cases use for four-free or scoreless lines.
std::string Flags(uint16_t mask) {
  std::string s;
  for (int k = -5; k <= 5; ++k)
    if (k != 0 && (mask >> FlagBit(k) & 1u)) s += (s.empty() ? "" : " ") + std::string(k > 0 ? "+" : "-") +
                                                  std::to_string(k > 0 ? k : -k);
  return s;
}

TEST(LineRules, WindowRuleAndExceptionRows) {
  struct Case {
    const char* line;
    int score;
    const char* flags;
  };
  // In each text '*' is the centre, with the five characters on its left being offsets -5..-1 and
  // those on its right +1..+5. ".....*XXXXX" is a six through the centre and so scores 0.
  const Case cases[] = {
      {".....*X.X..", 2000, "-3 -2 -1 +2 +4"},  // two window -3..+1 leans on the three window
      {".....*X..X.", 100, "-2 -1 +2 +3"},      // two window -3..+1 shares no empty cell
      {"..O..*X..X.", 100, "-2 -1 +2 +3"},
      {".....*.X.X.", 100, "-2 -1 +1 +3"},
      {"...X.*.X...", 100, "-4 -3 -1 +1 +3 +4"},
      {"...X.*X.X..", 100, "+2 +4"},  // row 1
      {"O..X.*X.X.O", 100, "+2 +4"},
      {"...X.*X.X.X", 100, "-3 -1"},  // own +5: not row 1
      {".X.X.*X.X..", 100, "+2 +4"},
      {"..X.X*.X...", 100, "+1 +3"},  // row 2
      {"...X.*.X.X.", 2000, "-1 +1 +3"},
      {"..XX.*..XX.", 2000, "-4 -1 +1"},
      {".X.X.*.X...", 2000, "-3 -1 +1"},
      {".X.X.*.X.X.", 2000, "-3 -1 +1"},
      {".XX..*.XX..", 2000, "-1 +1 +4"},
      {".....*XX.OO", 2000, "-2 -1 +3"},
      {".....*XXXX.", 3000, ""},
      {".....*XXXXX", 0, ""},
      {".....*X.XX.", 3000, "+2"},
  };
  for (const Case& c : cases) {
    const Result r = Results()[size_t(LineOf(c.line))];
    EXPECT_EQ(r.score, c.score) << c.line;
    EXPECT_EQ(Flags(r.flags), c.flags) << c.line;
  }
}

// Tallies of one tree: reads are inner nodes, leaves are split into empty results and results with
// or without guards, and guards are counted by offset and by kind.
struct TreeCensus {
  std::map<int, int> readsByOffset;
  int reads = 0, leaves = 0, emptyLeaves = 0, unguarded = 0, guarded = 0;
  std::map<int, int> additions;
  std::map<int, int> rawGuards, ownGuards;
  std::map<int, int> pathLengths;
};

TreeCensus Census(const Tree& tree) {
  TreeCensus c;
  for (const Node& n : tree.nodes) {
    if (!n.leaf) {
      ++c.reads;
      ++c.readsByOffset[n.offset];
      continue;
    }
    ++c.leaves;
    ++c.pathLengths[n.reads];
    if (n.result.Empty()) {
      ++c.emptyLeaves;
      // A leaf that adds nothing never needs a guard.
      EXPECT_TRUE(n.guards.empty());
      continue;
    }
    ++c.additions[n.result.score];
    (n.guards.empty() ? c.unguarded : c.guarded)++;
    // At most three guards per leaf, which the packed guard word of the generated table must hold.
    EXPECT_LE(n.guards.size(), 3u);
    for (const Guard& g : n.guards) ++(g.ownOrImagined ? c.ownGuards : c.rawGuards)[g.offset];
  }
  return c;
}

TEST(LineTree, ShapeMatchesTheRules) {
  const Tree& tree = FullTree();
  const TreeCensus c = Census(tree);
  EXPECT_EQ(c.reads, 483);
  EXPECT_EQ(c.readsByOffset, (std::map<int, int>{{1, 1}, {-1, 3}, {2, 6}, {-2, 14}, {3, 24},
                                                 {-3, 45}, {4, 61}, {-4, 108}, {5, 95}, {-5, 126}}));
  EXPECT_EQ(c.leaves, 967);
  EXPECT_EQ(c.emptyLeaves, 84);
  EXPECT_EQ(c.unguarded, 680);
  EXPECT_EQ(c.guarded, 203);
  EXPECT_EQ(c.additions, (std::map<int, int>{{3000, 292}, {2000, 208}, {100, 383}}));
  EXPECT_EQ(c.rawGuards, (std::map<int, int>{{-5, 104}, {-4, 21}, {-3, 4}, {3, 1}, {4, 12}, {5, 62}}));
  EXPECT_EQ(c.ownGuards, (std::map<int, int>{{-4, 23}, {-3, 6}, {3, 3}, {4, 10}}));
  EXPECT_EQ(c.pathLengths, (std::map<int, int>{{2, 1}, {3, 6}, {4, 19}, {5, 59}, {6, 56},
                                               {7, 135}, {8, 220}, {9, 273}, {10, 198}}));
  // The root reads +1, each of its branches -1.
  ASSERT_FALSE(tree.nodes[0].leaf);
  // The root reads +1.
  EXPECT_EQ(tree.nodes[0].offset, 1);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(tree.nodes[size_t(tree.nodes[0].next[b])].offset, -1);
  // Every continued context is reached, each where the result is already settled.
  for (size_t i = 0; i < ContinuedContexts().size(); ++i) {
    EXPECT_TRUE(tree.continuedReached[i]) << ContinuedContexts()[i].context;
    EXPECT_TRUE(tree.continuedInGuardForm[i]) << ContinuedContexts()[i].context;
  }
  EXPECT_EQ(ContinuedContexts().size(), 78u);
}

TEST(LineTree, WithoutContinuedContextsHas405Reads) {
  // Without continued contexts the tree has 78 fewer reads than the 483 of the full tree, the same
  // count as the continued contexts.
  EXPECT_EQ(Census(BuildLineTree(Results(), false)).reads, 405);
}

// Reading order along every path, and no guard on an offset read three ways.
void CheckPaths(const Tree& tree, int n, std::vector<int> read) {
  // The read slots are passed by value, so each of the three branches extends its own copy of the
  // path.
  const Node& node = tree.nodes[size_t(n)];
  if (node.leaf) {
    for (const Guard& g : node.guards)
      EXPECT_EQ(std::count(read.begin(), read.end(), SlotOf(g.offset)), 0);
    return;
  }
  if (!read.empty()) {
    // Slots strictly rise along every path, so no offset is read twice.
    EXPECT_GT(SlotOf(node.offset), read.back());
  }
  read.push_back(SlotOf(node.offset));
  for (int b = 0; b < 3; ++b) CheckPaths(tree, node.next[b], read);
}

TEST(LineTree, PathsKeepTheReadingOrder) { CheckPaths(FullTree(), 0, {}); }

TEST(LineTree, GeneratedTableIsTheTree) {
  const Tree& tree = FullTree();
  ASSERT_EQ(lines::kLineTreeSize, int(tree.nodes.size()));
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const Node& n = tree.nodes[i];
    const lines::LineTreeNode& t = lines::kLineTree[i];
    if (!n.leaf) {
      // Inner nodes store 7 + offset as entry, so offsets -5..+5 become 2..12 and entry 0 stays
      // free to mark a leaf.
      ASSERT_EQ(t.entry, 7 + n.offset) << i;
      ASSERT_EQ(t.aux, FlagBit(n.offset)) << i;
      for (int b = 0; b < 3; ++b) ASSERT_EQ(t.arg[b], n.next[b]) << i;
      continue;
    }
    ASSERT_EQ(t.entry, 0) << i;
    // A leaf stores its guard count in aux, its score and flags in the first two args.
    ASSERT_EQ(t.aux, n.guards.size()) << i;
    ASSERT_EQ(t.arg[0], n.result.score) << i;
    ASSERT_EQ(t.arg[1], n.result.flags) << i;
    // Guards are packed lowest first, each kGuardBits wide. Every step checks one and shifts it
    // off, and a nonzero remainder would mean guards beyond those in the tree.
    uint16_t guards = t.arg[2];
    for (const Guard& g : n.guards) {
      ASSERT_EQ(guards & lines::kGuardEntryMask, 7 + g.offset) << i;
      ASSERT_EQ((guards & lines::kGuardOwnOrImagined) != 0, g.ownOrImagined) << i;
      guards = uint16_t(guards >> lines::kGuardBits);
    }
    ASSERT_EQ(guards, 0) << i;
  }
}

}  // namespace
}  // namespace tessel::linegen
