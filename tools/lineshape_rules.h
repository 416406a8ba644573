// Rules of line shapes for the build-time generators: the five windows
// around a centre, five points, the class rule, template matching, and the
// reading-order tree that decides which cells a classifier reads (and so
// which blocked cells it runs into). Header-only so that other line
// generators can reuse it; nothing here is linked into the engine.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tessel::lineshape_rules {

// Cell contents as the line generators see them.
enum Cell : int { kEmpty = 0, kOwn = 1, kOpp = 2, kBlocked = 3 };

// The cells at offsets -4..+4; index 4 is the centre, always an own stone.
using Line = std::array<int, 9>;
constexpr int kCentre = 4;

// Window w covers indexes w..w+4 (offsets w-4..w): every window holds the centre.
inline bool WindowFree(const Line& l, int w) {
  for (int i = w; i < w + 5; ++i)
    if (l[i] == kOpp) return false;
  return true;
}

inline int OwnCount(const Line& l, int w) {
  int n = 0;
  for (int i = w; i < w + 5; ++i) n += l[i] == kOwn;
  return n;
}

// Six or more in a row through the centre hold a window of five as well.
inline bool IsFive(const Line& l) {
  for (int w = 0; w < 5; ++w)
    if (OwnCount(l, w) == 5) return true;
  return false;
}

inline Line Filled(Line l, int i) {
  l[i] = kOwn;
  return l;
}

inline bool IsFivePoint(const Line& l, int i) { return l[i] == kEmpty && IsFive(Filled(l, i)); }

inline int FivePointCount(const Line& l) {
  int n = 0;
  for (int i = 0; i < 9; ++i) n += IsFivePoint(l, i);
  return n;
}

inline int LineClass(const Line& l) {
  int free_windows = 0, best = 0;
  for (int w = 0; w < 5; ++w) {
    if (!WindowFree(l, w)) continue;
    ++free_windows;
    best = std::max(best, OwnCount(l, w));
  }
  if (free_windows == 0) return 0;
  if (IsFive(l)) return 1;
  int fives = FivePointCount(l);
  if (fives >= 2) return 2;
  if (fives == 1) return 3;
  auto some_fill = [&](auto&& pred) {
    for (int i = 0; i < 9; ++i)
      if (l[i] == kEmpty && pred(Filled(l, i))) return true;
    return false;
  };
  if (best == 3)
    return some_fill([](const Line& f) { return FivePointCount(f) >= 2; }) ? 4 : 5;
  if (best == 2) return some_fill([](const Line& f) { return LineClass(f) == 4; }) ? 6 : 7;
  return free_windows >= 2 ? 8 : 9;
}

// A nine-character template for offsets -4..+4 (see lineshape_templates.txt).
inline bool FitsForwards(const std::string& t, const Line& l) {
  if (t.size() != 9 || t[kCentre] != 'X') throw std::runtime_error("bad template: " + t);
  for (int i = 0; i < 9; ++i) {
    const int c = l[i];
    bool ok = false;
    switch (t[i]) {
      case 'X': ok = i == kCentre; break;
      case 'x': ok = c == kOwn; break;
      case 'o': ok = c == kOpp; break;
      case '.': ok = c == kEmpty; break;
      case '#': ok = c != kOwn; break;
      case '-': ok = true; break;
      default: throw std::runtime_error("bad template: " + t);
    }
    if (!ok) return false;
  }
  return true;
}

inline Line Mirrored(Line l) {
  for (int i = 0; i < 4; ++i) std::swap(l[i], l[8 - i]);
  return l;
}

inline bool Fits(const std::string& t, const Line& l) {
  return FitsForwards(t, l) || FitsForwards(t, Mirrored(l));
}

// The decision tree of a classifier that reads its n cells one at a time,
// each at most once: at every step the first cell of `order` whose content
// can still change the result given what was read (some completion of the
// other unread cells gives different results for different contents of that
// cell), stopping once every completion gives the same result. A content
// that does not read a blocked cell gets the rule's result; one that reads
// a blocked cell stops there.
class ReadingTree {
 public:
  struct Node {
    int cell = -1;  // cell read here; -1 for a leaf
    int result = 0;  // a leaf's result
    int child[3] = {-1, -1, -1};  // by the content read: empty, own, opponent
  };

  // results[i]: the result of the content whose cell k holds digit k of i
  // in base 3 (cell 0 least significant).
  ReadingTree(int n, std::vector<int> results, std::vector<int> order)
      : n_(n), results_(std::move(results)), order_(std::move(order)) {
    pow3_.assign(n + 1, 1);
    for (int k = 1; k <= n; ++k) pow3_[k] = pow3_[k - 1] * 3;
    if (results_.size() != static_cast<size_t>(pow3_[n])) throw std::runtime_error("bad result table");
    std::vector<int> partial(n, -1);
    Build(partial);
  }

  const std::vector<Node>& nodes() const { return nodes_; }
  int root() const { return 0; }

  // content: n cells of Cell values (blocked allowed). Returns the result,
  // or blocked_result when the walk reads a blocked cell; `reads` (if given)
  // receives the cells read in order.
  int Resolve(const std::vector<int>& content, int blocked_result,
              std::vector<int>* reads = nullptr) const {
    int at = 0;
    for (;;) {
      const Node& node = nodes_[at];
      if (node.cell < 0) return node.result;
      if (reads) reads->push_back(node.cell);
      const int v = content[node.cell];
      if (v == kBlocked) return blocked_result;
      at = node.child[v];
    }
  }

  int read_nodes() const { return count(true); }
  int leaves() const { return count(false); }
  int min_depth() const { return Depth(0, true); }
  int max_depth() const { return Depth(0, false); }

 private:
  int count(bool reads) const {
    int n = 0;
    for (const Node& node : nodes_) n += (node.cell >= 0) == reads;
    return n;
  }

  int Depth(int at, bool shortest) const {
    const Node& node = nodes_[at];
    if (node.cell < 0) return 0;
    int d = shortest ? 1 << 30 : 0;
    for (int c : node.child) {
      const int s = Depth(c, shortest);
      d = shortest ? std::min(d, s) : std::max(d, s);
    }
    return d + 1;
  }

  // Calls f(index) for every completion of the unread cells of `partial`,
  // skipping `skip`; index includes the read cells' digits.
  template <class F>
  void Completions(const std::vector<int>& partial, int skip, F&& f) const {
    std::vector<int> free_cells;
    int base = 0;
    for (int k = 0; k < n_; ++k) {
      if (k == skip) continue;
      if (partial[k] < 0)
        free_cells.push_back(k);
      else
        base += partial[k] * pow3_[k];
    }
    const int total = pow3_[free_cells.size()];
    for (int i = 0; i < total; ++i) {
      int index = base, rest = i;
      for (int k : free_cells) {
        index += (rest % 3) * pow3_[k];
        rest /= 3;
      }
      f(index);
    }
  }

  bool CanChange(const std::vector<int>& partial, int cell) const {
    bool changes = false;
    Completions(partial, cell, [&](int index) {
      const int r = results_[index];
      if (results_[index + pow3_[cell]] != r || results_[index + 2 * pow3_[cell]] != r) changes = true;
    });
    return changes;
  }

  int Build(std::vector<int>& partial) {
    const int at = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    int first = -1;
    bool settled = true;
    Completions(partial, -1, [&](int index) {
      if (first < 0) first = results_[index];
      else if (results_[index] != first) settled = false;
    });
    if (settled) {
      nodes_[at].result = first;
      return at;
    }
    int cell = -1;
    for (int k : order_)
      if (partial[k] < 0 && CanChange(partial, k)) {
        cell = k;
        break;
      }
    if (cell < 0) throw std::runtime_error("reading order leaves an unsettled line");
    nodes_[at].cell = cell;
    for (int v = 0; v < 3; ++v) {
      partial[cell] = v;
      const int child = Build(partial);
      nodes_[at].child[v] = child;
    }
    partial[cell] = -1;
    return at;
  }

  int n_;
  std::vector<int> results_;
  std::vector<int> order_;
  std::vector<int> pow3_;
  std::vector<Node> nodes_;
};

}  // namespace tessel::lineshape_rules
