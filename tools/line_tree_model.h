// The rules behind the line evaluation tree of the imagined-stone evaluators:
// the real-stone result of every line (score and gain flags), and the rule
// that grows the tree from those results. The build's generator
// (line_tree_gen.cpp) turns the tree into the node table that lines/line_tree
// walks; the tests use the same rules as their reference.
//
// A line is the ten cells at offsets -5..-1, +1..+5 around a centre that
// counts as an own stone. Cells are numbered by "slot" in the reading order
// +1, -1, +2, -2, +3, -3, +4, -4, +5, -5; a line of real stones is the base-3
// number sum(content[slot] * 3^slot) with 0 empty, 1 own, 2 opponent.
// Flag masks use the GainFlags order +1..+5, -1..-5 (bit 0 = +1, bit 5 = -1).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessel::linegen {

enum : int { kE = 0, kX = 1, kO = 2 };  // empty, own, opponent

constexpr int kSlots = 10;
constexpr int kLines = 59049;  // 3^10
constexpr int kSlotOffset[kSlots] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5};

constexpr int SlotOf(int offset) { return offset > 0 ? 2 * offset - 2 : -2 * offset - 1; }
constexpr int FlagBit(int offset) { return offset > 0 ? offset - 1 : 4 - offset; }

constexpr int Pow3(int n) { return n == 0 ? 1 : 3 * Pow3(n - 1); }

struct Result {
  int score = 0;
  uint16_t flags = 0;
  friend bool operator==(const Result&, const Result&) = default;
  bool Empty() const { return score == 0 && flags == 0; }
};

// Cells by offset: at[k + 5], k = -5..+5, the centre own.
using Offsets = std::array<int, 11>;

inline Offsets LineOffsets(int line) {
  Offsets at{};
  at[5] = kX;
  for (int s = 0; s < kSlots; ++s) {
    at[kSlotOffset[s] + 5] = line % 3;
    line /= 3;
  }
  return at;
}

inline bool HasFive(const Offsets& at) {
  auto own = [&](int k) { return at[k + 5] == kX; };
  for (int a = -4; a <= 0; ++a) {
    bool run = true;
    for (int k = a; k <= a + 4; ++k) run = run && own(k);
    // Exactly five: six in a row is no five here.
    if (run && !own(a - 1) && !own(a + 5)) return true;
  }
  return false;
}

// Empty cells whose filling makes a five, as a flag mask.
inline uint16_t CompletionCells(Offsets at) {
  uint16_t mask = 0;
  for (int k = -4; k <= 4; ++k) {
    if (k == 0 || at[k + 5] != kE) continue;
    at[k + 5] = kX;
    if (HasFive(at)) mask |= uint16_t(1u << FlagBit(k));
    at[k + 5] = kE;
  }
  return mask;
}

// Lines where the window rule would flag more cells than the evaluators do.
struct ExceptionRow {
  std::vector<int> own, empty, notOwn;  // the remaining offsets may hold anything
  int score;
  std::vector<int> flags;
};

inline const std::vector<ExceptionRow>& ExceptionRows() {
  static const std::vector<ExceptionRow> rows = {
      {{-2, 1, 3}, {-3, -1, 2, 4}, {-4, 5}, 100, {2, 4}},
      {{-3, -1, 2}, {-4, -2, 1, 3}, {-5, 4}, 100, {1, 3}},
      {{-2, 2, 4}, {-4, -3, -1, 1, 3}, {-5, 5}, 2000, {-1, 1, 3}},
      {{-3, -2, 3, 4}, {-4, -1, 1, 2}, {-5, 5}, 2000, {-4, -1, 1}},
      {{-4, -2, 2}, {-3, -1, 1, 3, 4}, {-5, 5}, 2000, {-3, -1, 1}},
      {{-4, -2, 2, 4}, {-3, -1, 1, 3}, {-5, 5}, 2000, {-3, -1, 1}},
      {{-4, -3, 2, 3}, {-2, -1, 1, 4}, {-5, 5}, 2000, {-1, 1, 4}},
  };
  return rows;
}

// Index of the exception row that the line fits, or -1.
inline int ExceptionRowOf(const Offsets& at) {
  const auto& rows = ExceptionRows();
  for (size_t r = 0; r < rows.size(); ++r) {
    bool fits = true;
    for (int k : rows[r].own) fits = fits && at[k + 5] == kX;
    for (int k : rows[r].empty) fits = fits && at[k + 5] == kE;
    for (int k : rows[r].notOwn) fits = fits && at[k + 5] != kX;
    if (fits) return int(r);
  }
  return -1;
}

// The flags of a three by the window rule: the empty cells of every three
// window, and of every two window sharing an empty cell with a three window.
inline uint16_t WindowRuleFlags(const Offsets& at) {
  auto own = [&](int k) { return at[k + 5] == kX; };
  uint16_t threes = 0;
  uint16_t twos[5] = {};
  int twoCount = 0;
  for (int a = -4; a <= 0; ++a) {
    if (own(a - 1) || own(a + 5)) continue;
    int owns = 0;
    bool clear = true;
    uint16_t empties = 0;
    for (int k = a; k <= a + 4; ++k) {
      if (at[k + 5] == kO) clear = false;
      if (own(k)) ++owns;
      if (at[k + 5] == kE) empties |= uint16_t(1u << FlagBit(k));
    }
    if (!clear) continue;
    if (owns == 3) threes |= empties;
    if (owns == 2) twos[twoCount++] = empties;
  }
  uint16_t flags = threes;
  for (int i = 0; i < twoCount; ++i)
    if (twos[i] & threes) flags |= twos[i];
  return flags;
}

// The result of a line of real stones (no blocked cell, no imagined stone).
inline Result RealResult(int line) {
  const Offsets at = LineOffsets(line);
  if (HasFive(at)) return {3000, 0};
  if (uint16_t done = CompletionCells(at)) return {3000, done};
  int best = 0;
  for (int k = -5; k <= 5; ++k) {
    if (k == 0 || at[k + 5] != kE) continue;
    Offsets filled = at;
    filled[k + 5] = kX;
    const int n = __builtin_popcount(CompletionCells(filled));
    if (n >= 2) best = 2000;
    if (n == 1 && best == 0) best = 100;
  }
  if (best == 0) return {};
  const int row = ExceptionRowOf(at);
  if (row >= 0) {
    const ExceptionRow& e = ExceptionRows()[size_t(row)];
    if (e.score != best) throw std::logic_error("exception row with another score");
    uint16_t flags = 0;
    for (int k : e.flags) flags |= uint16_t(1u << FlagBit(k));
    return {best, flags};
  }
  return {best, WindowRuleFlags(at)};
}

inline std::vector<Result> AllRealResults() {
  std::vector<Result> all(kLines);
  for (int line = 0; line < kLines; ++line) all[size_t(line)] = RealResult(line);
  return all;
}

// Contexts where the tree reads one more offset although the result is
// already settled on real stones: the read changes sums with imagined stones
// and ends branches at blocked cells. Offsets -5..+5 left to right.
struct ContinuedContext {
  int offset;
  const char* context;
};

inline const std::vector<ContinuedContext>& ContinuedContexts() {
  static const std::vector<ContinuedContext> list = {
      {-3, "???..*...??"},
      {4, "??...*..X??"}, {4, "??...*.X.??"}, {4, "??...*X..??"}, {4, "??..X*...??"},
      {4, "??.X.*...??"}, {4, "??X..*...??"},
      {-4, "??...*..XX?"}, {-4, "??...*.X.X?"}, {-4, "??...*X..X?"}, {-4, "??...*X.XX?"},
      {-4, "??..X*.XX.?"}, {-4, "??..X*.XXO?"}, {-4, "??..X*X.X.?"}, {-4, "??..X*X.XO?"},
      {-4, "??.X.*...X?"}, {-4, "??.X.*..X.?"}, {-4, "??X..*...X?"}, {-4, "??X..*..X.?"},
      {-4, "??X..*.X..?"}, {-4, "??X..*X...?"}, {-4, "??XX.*X...?"},
      {5, "?..X.*..XX?"}, {5, "?..X.*.XX.?"}, {5, "?..X.*.XXX?"}, {5, "?.X..*..XX?"},
      {5, "?.X..*.X.X?"}, {5, "?.X..*X...?"}, {5, "?.XX.*.X..?"}, {5, "?.XX.*X...?"},
      {5, "?.XX.*X..X?"}, {5, "?.XX.*X.X.?"}, {5, "??.X.*XX..?"}, {5, "??OX.*XX..?"},
      {5, "?OX..*X...?"}, {5, "?OXX.*X...?"}, {5, "?OXX.*X..X?"}, {5, "?OXX.*X.X.?"},
      {5, "?X...*..XX?"}, {5, "?X...*.X.X?"}, {5, "?X.X.*...X?"}, {5, "?X.X.*..X.?"},
      {5, "?XX..*...X?"}, {5, "?XX..*..X.?"}, {5, "?XX..*.X..?"}, {5, "?XXX.*.X..?"},
      {-5, "?...X*..X.?"}, {-5, "?...X*..XO?"}, {-5, "?...X*.XX.?"}, {-5, "?...X*.XXO?"},
      {-5, "?..X.*..XX."}, {-5, "?..X.*..XXO"}, {-5, "?..X.*.X.X."}, {-5, "?..X.*.X.XO"},
      {-5, "?..X.*.XX.."}, {-5, "?..X.*.XX.O"}, {-5, "?..X.*.XXX."}, {-5, "?..X.*.XXXO"},
      {-5, "?..XX*.X.??"}, {-5, "?..XX*.XO??"}, {-5, "?.X..*..XX."}, {-5, "?.X..*..XXO"},
      {-5, "?.X..*.X.X."}, {-5, "?.X..*.X.XO"}, {-5, "?.X.X*.X..?"}, {-5, "?.X.X*.X.O?"},
      {-5, "?.X.X*.XX.?"}, {-5, "?.X.X*.XXO?"}, {-5, "?X...*..XX."}, {-5, "?X...*..XXO"},
      {-5, "?X...*.X.X."}, {-5, "?X...*.X.XO"}, {-5, "?X..X*.XX.?"}, {-5, "?X..X*.XXO?"},
      {-5, "?X.X.*.XXX."}, {-5, "?X.X.*.XXXO"}, {-5, "?XX..*.XX.."}, {-5, "?XX..*.XX.O"},
  };
  return list;
}

// The contents found by the three-way reads on the way to a node.
struct Context {
  uint16_t known = 0;  // bit per slot read
  std::array<int8_t, kSlots> value{};

  bool operator==(const Context&) const = default;
  Context With(int slot, int content) const {
    Context c = *this;
    c.known = uint16_t(c.known | (1u << slot));
    c.value[size_t(slot)] = int8_t(content);
    return c;
  }
  std::string Text() const {
    std::string s(11, '?');
    s[5] = '*';
    for (int slot = 0; slot < kSlots; ++slot)
      if (known & (1u << slot)) s[size_t(kSlotOffset[slot] + 5)] = ".XO"[value[size_t(slot)]];
    return s;
  }
};

inline Context ParseContext(const std::string& text) {
  if (text.size() != 11 || text[5] != '*') throw std::invalid_argument("bad context " + text);
  Context c;
  for (int k = -5; k <= 5; ++k) {
    if (k == 0) continue;
    const char ch = text[size_t(k + 5)];
    if (ch == '?') continue;
    const int v = ch == '.' ? kE : ch == 'X' ? kX : ch == 'O' ? kO : -1;
    if (v < 0) throw std::invalid_argument("bad context " + text);
    c = c.With(SlotOf(k), v);
  }
  return c;
}

struct Guard {
  int offset;
  bool ownOrImagined;  // else a raw guard: passes unless an own stone stands there
};

struct Node {
  bool leaf = false;
  int offset = 0;           // read: the offset read three ways
  int next[3] = {-1, -1, -1};  // read: own, opponent, empty branch
  std::vector<Guard> guards;   // leaf, increasing offset
  Result result;               // leaf
  int reads = 0;               // three-way reads on the path to this node
  int continued = -1;          // index into ContinuedContexts() when read by that list
};

struct Tree {
  std::vector<Node> nodes;  // depth first, own / opponent / empty; the root is 0
  std::vector<bool> continuedReached;
  std::vector<bool> continuedInGuardForm;
};

class TreeBuilder {
 public:
  TreeBuilder(const std::vector<Result>& results, bool withContinued)
      : results_(results), withContinued_(withContinued) {
    for (const auto& c : ContinuedContexts()) continued_.push_back(ParseContext(c.context));
  }

  Tree Build() {
    tree_ = Tree{};
    tree_.continuedReached.assign(continued_.size(), false);
    tree_.continuedInGuardForm.assign(continued_.size(), false);
    Grow(Context{}, 0);
    return tree_;
  }

 private:
  // Calls f(line) for every completion of the context.
  template <class F>
  void ForEachCompletion(const Context& c, F&& f) const {
    int base = 0;
    int free[kSlots];
    int n = 0;
    for (int s = 0; s < kSlots; ++s) {
      if (c.known & (1u << s)) base += c.value[size_t(s)] * Pow3(s);
      else free[n++] = s;
    }
    int digit[kSlots] = {};
    int line = base;
    for (;;) {
      f(line, digit, free, n);
      int i = 0;
      while (i < n && digit[i] == 2) {
        line -= 2 * Pow3(free[i]);
        digit[i++] = 0;
      }
      if (i == n) return;
      ++digit[i];
      line += Pow3(free[i]);
    }
  }

  // A leaf when the completions' results are in guard form.
  bool GuardForm(const Context& c, Node& leaf) const {
    Result first{}, other{};
    int distinct = 0;
    ForEachCompletion(c, [&](int line, const int*, const int*, int) {
      const Result& r = results_[size_t(line)];
      if (distinct == 0) { first = r; distinct = 1; }
      else if (!(r == first)) {
        if (distinct == 1) { other = r; distinct = 2; }
        else if (!(r == other)) distinct = 3;
      }
    });
    leaf.leaf = true;
    if (distinct == 1) {
      leaf.result = first;
      return true;
    }
    if (distinct != 2 || (!first.Empty() && !other.Empty())) return false;
    const Result r = first.Empty() ? other : first;
    uint8_t allowed[kSlots] = {};
    long count = 0;
    ForEachCompletion(c, [&](int line, const int* digit, const int* free, int n) {
      if (!(results_[size_t(line)] == r)) return;
      ++count;
      for (int i = 0; i < n; ++i) allowed[free[i]] |= uint8_t(1u << digit[i]);
    });
    long product = 1;
    for (int s = 0; s < kSlots; ++s) {
      if (c.known & (1u << s)) continue;
      product *= __builtin_popcount(allowed[s]);
      const uint8_t own = 1u << kX, notOwn = (1u << kE) | (1u << kO);
      if (allowed[s] == own) leaf.guards.push_back({kSlotOffset[s], true});
      else if (allowed[s] == notOwn) leaf.guards.push_back({kSlotOffset[s], false});
      else if (allowed[s] != (own | notOwn)) return false;
    }
    if (product != count) return false;
    std::sort(leaf.guards.begin(), leaf.guards.end(),
              [](const Guard& a, const Guard& b) { return a.offset < b.offset; });
    leaf.result = r;
    return true;
  }

  // Whether two completions differing only at the slot give different results.
  bool Relevant(const Context& c, int slot) const {
    const Context rest = c.With(slot, kE);
    bool relevant = false;
    ForEachCompletion(rest, [&](int line, const int*, const int*, int) {
      if (relevant) return;
      const Result& a = results_[size_t(line)];
      relevant = !(results_[size_t(line + Pow3(slot))] == a) ||
                 !(results_[size_t(line + 2 * Pow3(slot))] == a);
    });
    return relevant;
  }

  int Grow(const Context& c, int reads) {
    const int index = int(tree_.nodes.size());
    tree_.nodes.emplace_back();
    tree_.nodes[size_t(index)].reads = reads;
    int slot = -1;
    int continued = -1;
    if (withContinued_)
      for (size_t i = 0; i < continued_.size(); ++i)
        if (continued_[i] == c) continued = int(i);
    Node leaf;
    if (continued >= 0) {
      tree_.continuedReached[size_t(continued)] = true;
      tree_.continuedInGuardForm[size_t(continued)] = GuardForm(c, leaf);
      slot = SlotOf(ContinuedContexts()[size_t(continued)].offset);
      if (c.known & (1u << slot)) throw std::logic_error("continued context reads a read offset");
    } else if (GuardForm(c, leaf)) {
      leaf.reads = reads;
      tree_.nodes[size_t(index)] = leaf;
      return index;
    } else {
      for (int s = 0; s < kSlots && slot < 0; ++s)
        if (!(c.known & (1u << s)) && Relevant(c, s)) slot = s;
      if (slot < 0) throw std::logic_error("no relevant offset at " + c.Text());
    }
    const int own = Grow(c.With(slot, kX), reads + 1);
    const int opp = Grow(c.With(slot, kO), reads + 1);
    const int emp = Grow(c.With(slot, kE), reads + 1);
    Node& node = tree_.nodes[size_t(index)];
    node.offset = kSlotOffset[slot];
    node.next[0] = own;
    node.next[1] = opp;
    node.next[2] = emp;
    node.continued = continued;
    return index;
  }

  const std::vector<Result>& results_;
  bool withContinued_;
  std::vector<Context> continued_;
  Tree tree_;
};

inline Tree BuildLineTree(const std::vector<Result>& results, bool withContinued = true) {
  return TreeBuilder(results, withContinued).Build();
}

}  // namespace tessel::linegen
