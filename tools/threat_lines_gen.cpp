// Builds the two line tables of the threat-space search from their rules:
//  - the line threat classifier (vct/line_threat.h): the threat code and key
//    cells of a stone on the centre, indexed by the cells -4..-1, +1..+4;
//  - the three-cost-square finder (vct/cost_squares.h): the cells where a
//    three through the centre turns into a four, indexed by the same cells
//    plus one "own stone?" bit each for -5 and +5.
// Each of the eight cells takes 2 bits of the index: 0 empty, 1 own,
// 2 opponent (or off the board), 3 blocked.
//
// A blocked cell ends a line read as soon as the reader reaches it, so the
// tables follow the reading order: at every step the reader takes the first
// unread cell, in the order +1, -1, +2, -2, ..., whose content can still
// change the result, and stops when nothing can. The line threat classifier
// also reads the listed extra cells of the rules file.
//
// Usage: threat_lines_gen <rules file> <threat table .cpp> <cost table .cpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum : int { kE = 0, kX = 1, kO = 2, kB = 3 };

[[noreturn]] void Fail(const std::string& text) { throw std::runtime_error(text); }

// Index positions 0..7 hold the offsets -4..-1, +1..+4.
constexpr int kPosOffset[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
constexpr int PosOf(int offset) { return offset < 0 ? offset + 4 : offset + 3; }

// ---------------------------------------------------------------------------
// Decision reader: variables with small domains and a result for every full
// assignment. The tree reads, at each node, the first variable in the given
// order on which the result still depends given what was read so far.

using Rule = std::function<uint32_t(const std::vector<int>&)>;

class Reader {
 public:
  Reader(std::vector<int> domains, std::vector<int> order, const Rule& rule)
      : dom_(std::move(domains)), order_(std::move(order)) {
    const int n = static_cast<int>(dom_.size());
    radix_.assign(n, 1);
    for (int i = 1; i < n; ++i) radix_[i] = radix_[i - 1] * dom_[i - 1];
    const int total = radix_[n - 1] * dom_[n - 1];
    result_.resize(total);
    std::vector<int> v(n, 0);
    for (int idx = 0; idx < total; ++idx) {
      for (int i = 0; i < n; ++i) v[i] = idx / radix_[i] % dom_[i];
      result_[idx] = rule(v);
    }
    std::vector<int> partial(n, -1);
    root_ = Build(partial);
  }

  struct Walk {
    bool blocked = false;    // the reader reached a blocked cell
    uint32_t result = 0;     // the settled result otherwise
    std::vector<int> seen;   // value read per variable, -1 unread
  };

  // content[i] is the variable's value, or -1 for a blocked cell.
  Walk Follow(const std::vector<int>& content) const {
    Walk w;
    w.seen.assign(dom_.size(), -1);
    int node = root_;
    while (nodes_[node].var >= 0) {
      const int var = nodes_[node].var;
      if (content[var] < 0) {
        w.blocked = true;
        return w;
      }
      w.seen[var] = content[var];
      node = nodes_[node].child[content[var]];
    }
    w.result = nodes_[node].result;
    return w;
  }

  int RootVar() const { return nodes_[root_].var; }
  int ChildVar(int value) const { return nodes_[nodes_[root_].child[value]].var; }

 private:
  struct Node {
    int var = -1;
    std::array<int, 3> child{-1, -1, -1};
    uint32_t result = 0;
  };

  bool Pivotal(const std::vector<int>& partial, int c) const {
    std::vector<int> unknown;
    int base = 0;
    for (int i = 0; i < static_cast<int>(dom_.size()); ++i) {
      if (i == c) continue;
      if (partial[i] < 0) unknown.push_back(i);
      else base += partial[i] * radix_[i];
    }
    std::vector<int> digit(unknown.size(), 0);
    for (;;) {
      int idx = base;
      for (size_t j = 0; j < unknown.size(); ++j) idx += digit[j] * radix_[unknown[j]];
      for (int v = 1; v < dom_[c]; ++v)
        if (result_[idx + v * radix_[c]] != result_[idx]) return true;
      size_t j = 0;
      while (j < unknown.size() && ++digit[j] == dom_[unknown[j]]) digit[j++] = 0;
      if (j == unknown.size()) return false;
    }
  }

  int Build(std::vector<int>& partial) {
    const int self = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    for (int c : order_) {
      if (partial[c] >= 0 || !Pivotal(partial, c)) continue;
      nodes_[self].var = c;
      for (int v = 0; v < dom_[c]; ++v) {
        partial[c] = v;
        const int child = Build(partial);
        nodes_[self].child[v] = child;
      }
      partial[c] = -1;
      return self;
    }
    int idx = 0;  // settled: any completion gives the result
    for (size_t i = 0; i < dom_.size(); ++i)
      if (partial[i] >= 0) idx += partial[i] * radix_[i];
    nodes_[self].result = result_[idx];
    return self;
  }

  std::vector<int> dom_, order_, radix_;
  std::vector<uint32_t> result_;
  std::vector<Node> nodes_;
  int root_ = 0;
};

// ---------------------------------------------------------------------------
// Line threat rules. A line holds offsets -4..+4, the centre own.

using Line = std::array<int, 9>;
int At(const Line& a, int k) { return a[k + 4]; }

bool WindowFree(const Line& a, int s) {
  for (int k = s; k < s + 5; ++k)
    if (At(a, k) == kO) return false;
  return true;
}
int WindowOwn(const Line& a, int s) {
  int n = 0;
  for (int k = s; k < s + 5; ++k) n += At(a, k) == kX;
  return n;
}

// An empty cell that completes some window through the centre to five.
bool FivePoint(const Line& a, int e) {
  if (e < -4 || e > 4 || At(a, e) != kE) return false;
  for (int s = -4; s <= 0; ++s) {
    if (e < s || e > s + 4) continue;
    bool rest = true;
    for (int k = s; k < s + 5; ++k) rest = rest && (k == e || At(a, k) == kX);
    if (rest) return true;
  }
  return false;
}
std::vector<int> FivePoints(const Line& a) {
  std::vector<int> out;
  for (int e = -4; e <= 4; ++e)
    if (FivePoint(a, e)) out.push_back(e);
  return out;
}
// Four own stones in a row through the centre, both neighbours five points.
bool StraightFour(const Line& a) {
  for (int t = -3; t <= 0; ++t) {
    bool run = true;
    for (int k = t; k < t + 4; ++k) run = run && At(a, k) == kX;
    if (run && FivePoint(a, t - 1) && FivePoint(a, t + 4)) return true;
  }
  return false;
}

int ThreatCode(const Line& a) {
  int best = -1;
  for (int s = -4; s <= 0; ++s)
    if (WindowFree(a, s)) best = std::max(best, WindowOwn(a, s));
  if (best < 0) return 0;
  if (best == 5) return 21845;
  if (best == 4) return FivePoints(a).size() >= 2 ? 5461 : 1365;
  if (best == 3) {
    bool doubleFour = false;
    for (int e = -4; e <= 4; ++e) {
      if (At(a, e) != kE) continue;
      Line b = a;
      b[e + 4] = kX;
      if (StraightFour(b)) return 341;
      doubleFour = doubleFour || FivePoints(b).size() >= 2;
    }
    return doubleFour ? 85 : 21;
  }
  if (best == 2) {
    for (int e = -4; e <= 4; ++e) {
      if (At(a, e) != kE) continue;
      Line b = a;
      b[e + 4] = kX;
      const int code = ThreatCode(b);
      if (code == 341 || code == 85) return 5;
    }
    return 1;
  }
  return 0;
}

int CodeIndex(int code) {
  int k = 0;
  while (((1 << (2 * k)) - 1) / 3 != code) ++k;
  return k;
}

// Packed entry of the threat table; vct/line_threat.h decodes it.
enum : uint32_t { kWKey1 = 1, kWKey2 = 2, kWKey3 = 4, kWCount = 8, kWThreeKey = 16 };
uint32_t Nibble(int offset) { return static_cast<uint32_t>(offset) & 15u; }
struct Threat {
  int code = 0;
  int key1 = 0, key2 = 0, key3 = 0, count = 0, threeKey = 0, altThreeKey = 0;
  bool consultFive = false;
  uint32_t written = 0;
  uint32_t Pack() const {
    return static_cast<uint32_t>(CodeIndex(code)) | Nibble(key1) << 4 | Nibble(key2) << 8 |
           Nibble(key3) << 12 | Nibble(threeKey) << 16 | static_cast<uint32_t>(count) << 20 |
           static_cast<uint32_t>(consultFive) << 22 | written << 23 | Nibble(altThreeKey) << 28;
  }
};

struct ThreeRow {
  std::string tpl;
  std::vector<int> keys;
  int threeKey = 0;
  bool hasAlt = false;
  int altThreeKey = 0;
};

bool Fits(const std::string& tpl, const Line& a) {
  for (int k = -4; k <= 4; ++k) {
    const char ch = tpl[k + 4];
    const int v = At(a, k);
    if ((ch == '.' && v != kE) || (ch == 'x' && v != kX) || (ch == 'o' && v != kO)) return false;
    if (ch == 'X' && k != 0) Fail("template " + tpl + ": centre out of place");
  }
  return true;
}

struct Extra {
  int start = 0;
  std::string content;
  int cell = 0;
  int matched = 0;
};

struct Rules {
  std::vector<ThreeRow> threes;
  std::vector<Extra> extras;
};

int ParseOffset(const std::string& s) {
  size_t used = 0;
  const int v = std::stoi(s, &used);
  if (used != s.size() || v < -6 || v > 6) Fail("bad offset: " + s);
  return v;
}

Rules ReadRules(const char* path) {
  std::ifstream in(path);
  if (!in) Fail(std::string("cannot read ") + path);
  Rules rules;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;  // blank line
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (kind == "three") {
      if (w.size() < 4 || w[0].size() != 9 || w[0][4] != 'X') Fail("bad three row: " + line);
      ThreeRow row;
      row.tpl = w[0];
      for (size_t i = 1; i + 1 < w.size(); ++i) row.keys.push_back(ParseOffset(w[i]));
      const std::string& name = w.back();
      const size_t slash = name.find('/');
      row.threeKey = ParseOffset(name.substr(0, slash));
      if (slash != std::string::npos) {
        row.hasAlt = true;
        row.altThreeKey = ParseOffset(name.substr(slash + 1));
      }
      if (row.keys.size() != 2 && row.keys.size() != 3) Fail("three row needs 2 or 3 keys: " + line);
      rules.threes.push_back(row);
    } else if (kind == "extra") {
      if (w.size() != 3) Fail("bad extra line: " + line);
      Extra e;
      e.start = ParseOffset(w[0]);
      e.content = w[1];
      e.cell = ParseOffset(w[2]);
      if (e.start > 0 || e.start + static_cast<int>(e.content.size()) - 1 > 4 ||
          e.content[-e.start] != 'X')
        Fail("bad extra line: " + line);
      rules.extras.push_back(e);
    } else {
      Fail("unknown rule: " + line);
    }
  }
  if (rules.threes.empty()) Fail("no three table in the rules");
  return rules;
}

Threat ClassifyFull(const Line& a, const Rules& rules) {
  Threat t;
  t.code = ThreatCode(a);
  if (t.code == 5461 || t.code == 1365) {
    const std::vector<int> fp = FivePoints(a);
    if (fp.size() != (t.code == 5461 ? 2u : 1u)) Fail("a four with an unexpected number of five points");
    t.key1 = fp[0];
    t.written = kWKey1;
    if (t.code == 5461) {
      t.key2 = fp[1];
      t.count = 2;
      t.written |= kWKey2 | kWCount;
    }
  } else if (t.code == 341) {
    const ThreeRow* row = nullptr;
    for (const ThreeRow& r : rules.threes)
      if (Fits(r.tpl, a)) {
        row = &r;
        break;
      }
    if (!row) Fail("a three that fits no row of the three table");
    t.key1 = row->keys[0];
    t.key2 = row->keys[1];
    t.count = static_cast<int>(row->keys.size());
    t.threeKey = row->threeKey;
    t.written = kWKey1 | kWKey2 | kWCount | kWThreeKey;
    if (t.count == 3) {
      t.key3 = row->keys[2];
      t.written |= kWKey3;
    }
    t.consultFive = row->hasAlt;
    t.altThreeKey = row->altThreeKey;
  }
  return t;
}

std::vector<uint32_t> BuildThreatTable(Rules& rules) {
  const std::vector<int> order = {PosOf(1), PosOf(-1), PosOf(2), PosOf(-2),
                                  PosOf(3), PosOf(-3), PosOf(4), PosOf(-4)};
  const Reader reader(std::vector<int>(8, 3), order, [&](const std::vector<int>& v) {
    Line a;
    for (int p = 0; p < 8; ++p) a[kPosOffset[p] + 4] = v[p];
    a[4] = kX;
    return ClassifyFull(a, rules).Pack();
  });

  std::vector<uint32_t> table(1 << 16, 0);
  std::vector<int> content(8);
  for (int idx = 0; idx < (1 << 16); ++idx) {
    for (int p = 0; p < 8; ++p) {
      const int v = idx >> (2 * p) & 3;
      content[p] = v == kB ? -1 : v;
    }
    const Reader::Walk w = reader.Follow(content);
    if (w.blocked) continue;  // code 0, nothing written
    bool blockedExtra = false;
    for (Extra& e : rules.extras) {
      bool match = true;
      bool allRead = true;
      for (size_t i = 0; i < e.content.size(); ++i) {
        const int k = e.start + static_cast<int>(i);
        if (k == 0) continue;
        const int want = e.content[i] == 'x' ? kX : e.content[i] == 'o' ? kO : kE;
        match = match && content[PosOf(k)] == want;
        allRead = allRead && w.seen[PosOf(k)] >= 0;
      }
      if (!match) continue;
      if (!allRead) Fail("extra read " + e.content + ": the reader leaves a cell of the line unread");
      if (w.seen[PosOf(e.cell)] >= 0) Fail("extra read " + e.content + ": the cell is read anyway");
      ++e.matched;
      blockedExtra = blockedExtra || content[PosOf(e.cell)] < 0;
    }
    table[idx] = blockedExtra ? 0 : w.result;
  }
  for (const Extra& e : rules.extras)
    if (e.matched == 0) Fail("extra read " + e.content + " matches no line");
  return table;
}

// ---------------------------------------------------------------------------
// Three-cost squares. Variables 0..7 as above; 8 is "own stone at -5?",
// 9 "own stone at +5?". The result is a mask of offsets -4..+4 (bit k + 4).

uint32_t CostSquares(const std::vector<int>& v) {
  auto cell = [&](int k) { return k == 0 ? kX : v[PosOf(k)]; };
  auto own = [&](int k) {
    if (k == -5) return v[8] == 1;
    if (k == 5) return v[9] == 1;
    return cell(k) == kX;
  };
  uint32_t mask = 0;
  for (int s = -4; s <= 0; ++s) {
    bool valid = !own(s - 1) && !own(s + 5);
    int count = 0;
    uint32_t empties = 0;
    for (int k = s; k < s + 5; ++k) {
      valid = valid && cell(k) != kO;
      count += cell(k) == kX;
      if (cell(k) == kE) empties |= 1u << (k + 4);
    }
    if (!valid) continue;
    if (count >= 4) return 0;  // the line holds a four or a five
    if (count == 3) mask |= empties;
  }
  return mask;
}

std::vector<uint16_t> BuildCostTable() {
  const std::vector<int> order = {PosOf(1),  PosOf(-1), PosOf(2), PosOf(-2), PosOf(3),
                                  PosOf(-3), PosOf(4),  PosOf(-4), 9,        8};
  std::vector<int> domains(8, 3);
  domains.push_back(2);
  domains.push_back(2);
  const Reader reader(domains, order, CostSquares);
  // The finder always reads +1 first and -1 second.
  if (reader.RootVar() != PosOf(1)) Fail("the cost-square reader does not start at +1");
  for (int v = 0; v < 3; ++v)
    if (reader.ChildVar(v) != PosOf(-1)) Fail("the cost-square reader does not read -1 second");

  std::vector<uint16_t> table(1 << 18, 0);
  std::vector<int> content(10);
  for (int idx = 0; idx < (1 << 18); ++idx) {
    for (int p = 0; p < 8; ++p) {
      const int v = idx >> (2 * p) & 3;
      content[p] = v == kB ? -1 : v;
    }
    content[8] = idx >> 16 & 1;
    content[9] = idx >> 17 & 1;
    const Reader::Walk w = reader.Follow(content);
    const int count = __builtin_popcount(w.result);
    if (count == 1 || count > 4) Fail("a cost-square count of 1 or above 4");
    table[idx] = w.blocked ? 0 : static_cast<uint16_t>(w.result);
  }
  return table;
}

// ---------------------------------------------------------------------------

template <class T>
void WriteTable(const char* path, const char* header, const char* ns, const char* type,
                const char* name, const std::vector<T>& table, int perLine) {
  std::ofstream out(path, std::ios::binary);
  if (!out) Fail(std::string("cannot write ") + path);
  out << "// Generated by threat_lines_gen from tools/threat_lines_rules.txt; do not edit.\n"
      << "#include \"" << header << "\"\n\n"
      << "namespace " << ns << " {\n\n"
      << "const " << type << " " << name << "[" << table.size() << "] = {\n";
  char buf[16];
  for (size_t i = 0; i < table.size(); ++i) {
    std::snprintf(buf, sizeof buf, sizeof(T) == 4 ? "0x%08x," : "0x%04x,",
                  static_cast<unsigned>(table[i]));
    out << buf << ((i + 1) % perLine == 0 ? "\n" : " ");
  }
  out << "};\n\n}  // namespace " << ns << "\n";
  if (!out) Fail(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: threat_lines_gen <rules> <threat table .cpp> <cost table .cpp>\n";
    return 2;
  }
  try {
    Rules rules = ReadRules(argv[1]);
    const std::vector<uint32_t> threat = BuildThreatTable(rules);
    const std::vector<uint16_t> cost = BuildCostTable();
    WriteTable(argv[2], "vct/line_threat.h", "tessel::linethreat::detail", "uint32_t",
               "kThreatTable", threat, 8);
    WriteTable(argv[3], "vct/cost_squares.h", "tessel::costsquares::detail", "uint16_t",
               "kCostTable", cost, 16);
  } catch (const std::exception& e) {
    std::cerr << "threat_lines_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
