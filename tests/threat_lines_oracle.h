// Reference implementations for the threat-space line tables, written from
// the rules in plain loops, and a helper that lays a line out on the board.
// Contents use 0 empty, 1 own, 2 opponent, 3 blocked.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "brain/declarations.h"
#include "brain/types.h"

namespace tessel::oracle {

enum : int { E = 0, X = 1, O = 2, B = 3 };

// ---------------------------------------------------------------------------
// The line of cell (10, 10) in direction 1 (x grows): room for -7..+7.
struct BoardLine {
  int centre = CellIndex(10, 10);
  int dir = 1;
  const decl::TLineRecord& record() const { return decl::LineRecords[centre][dir]; }
  int Cell(int k) const { return decl::LineRecords[centre][dir].c[7 + k]; }
  // Writes content v (E/X/O/B relative to colour c) at offset k.
  void Put(int k, int v, int c) const {
    static constexpr int kState[2][4] = {{kEmpty, kBlack, kWhite, kBlocked},
                                         {kEmpty, kWhite, kBlack, kBlocked}};
    decl::Cells[Cell(k)] = kState[c - 1][v];
  }
  // A picture like "..xxX.o#": x own, o opponent, . empty, # blocked, X the
  // centre (left empty on the board), starting at offset `from`.
  void Draw(const std::string& picture, int from, int c) const {
    for (int k = -7; k <= 7; ++k) decl::Cells[Cell(k)] = kEmpty;
    for (size_t i = 0; i < picture.size(); ++i) {
      const int k = from + static_cast<int>(i);
      const char ch = picture[i];
      if (ch == 'X') {
        if (k != 0) throw std::logic_error("centre out of place in " + picture);
        continue;
      }
      Put(k, ch == 'x' ? X : ch == 'o' ? O : ch == '#' ? B : E, c);
    }
  }
};

// ---------------------------------------------------------------------------
// Reading order as stated for both tables: at each step the first unread cell
// of `order` whose content can still change the result, given what was read.
// Cells have small domains; the result is known for every full content.
class LiteralReader {
 public:
  // domains[i]: values 0..domains[i]-1 of cell i; result(content) for each
  // full content.
  LiteralReader(std::vector<int> domains, std::vector<int> order,
                const std::function<uint64_t(const std::vector<int>&)>& result)
      : dom_(std::move(domains)), order_(std::move(order)) {
    const int n = static_cast<int>(dom_.size());
    pw_.assign(n, 1);
    for (int i = 1; i < n; ++i) pw_[i] = pw_[i - 1] * dom_[i - 1];
    total_ = pw_[n - 1] * dom_[n - 1];
    std::vector<int> v(n);
    for (int idx = 0; idx < total_; ++idx) {
      for (int i = 0; i < n; ++i) v[i] = idx / pw_[i] % dom_[i];
      res_.push_back(result(v));
    }
    mark_.assign(total_, -1);
    first_.assign(total_, 0);
  }

  // Follows the order on `content` (-1 = blocked). Returns false when it
  // reads a blocked cell; otherwise true with `read` listing the cells read
  // and `result` the settled result.
  bool Read(const std::vector<int>& content, std::vector<int>& read, uint64_t& result) {
    std::vector<int> partial(dom_.size(), -1);
    read.clear();
    for (;;) {
      const int c = Next(partial);
      if (c < 0) break;
      if (content[c] < 0) return false;
      partial[c] = content[c];
      read.push_back(c);
    }
    int idx = 0;
    for (size_t i = 0; i < dom_.size(); ++i)
      if (partial[i] >= 0) idx += partial[i] * pw_[i];
    result = res_[idx];
    return true;
  }

 private:
  int Next(const std::vector<int>& partial) {
    uint64_t key = 0;
    for (int v : partial) key = key * 8 + static_cast<uint64_t>(v + 1);
    auto it = memo_.find(key);
    if (it != memo_.end()) return it->second;
    std::vector<int> fits;  // full contents that agree with what was read
    for (int idx = 0; idx < total_; ++idx) {
      bool ok = true;
      for (size_t i = 0; i < dom_.size() && ok; ++i)
        ok = partial[i] < 0 || idx / pw_[i] % dom_[i] == partial[i];
      if (ok) fits.push_back(idx);
    }
    int next = -1;
    for (int c : order_) {
      if (partial[c] >= 0) continue;
      // Contents equal but for cell c must agree, or c can change the result.
      ++gen_;
      bool changes = false;
      for (int idx : fits) {
        const int rest = idx - (idx / pw_[c] % dom_[c]) * pw_[c];
        if (mark_[rest] != gen_) {
          mark_[rest] = gen_;
          first_[rest] = res_[idx];
        } else if (first_[rest] != res_[idx]) {
          changes = true;
          break;
        }
      }
      if (changes) {
        next = c;
        break;
      }
    }
    memo_[key] = next;
    return next;
  }

  std::vector<int> dom_, order_, pw_;
  int total_ = 0;
  std::vector<uint64_t> res_;
  std::vector<int> mark_;
  std::vector<uint64_t> first_;
  int gen_ = 0;
  std::unordered_map<uint64_t, int> memo_;
};

// ---------------------------------------------------------------------------
// Line threat rules over offsets -4..+4 (centre own).

struct Threat {
  int code = 0;
  int key1 = 0, key2 = 0, key3 = 0, count = 0, threeKey = 0;
  bool k1 = false, k2 = false, k3 = false, kc = false, kt = false;  // written
  int row = 0;  // three-table row, 0 if none
  bool operator==(const Threat&) const = default;
};

using Line9 = std::array<int, 9>;  // [k + 4]

inline std::vector<int> FivePointsOf(const Line9& a) {
  std::vector<int> out;
  for (int e = -4; e <= 4; ++e) {
    if (a[e + 4] != E) continue;
    bool five = false;
    for (int s = std::max(-4, e - 4); s <= std::min(0, e) && !five; ++s) {
      int own = 0;
      for (int k = s; k <= s + 4; ++k) own += k == e || a[k + 4] == X;
      five = own == 5;
    }
    if (five) out.push_back(e);
  }
  return out;
}

inline int CodeOf(const Line9& a) {
  int largest = -1;
  for (int s = -4; s <= 0; ++s) {
    int own = 0;
    bool free = true;
    for (int k = s; k <= s + 4; ++k) {
      free = free && a[k + 4] != O;
      own += a[k + 4] == X;
    }
    if (free && own > largest) largest = own;
  }
  if (largest < 0) return 0;
  if (largest == 5) return 21845;
  if (largest == 4) return FivePointsOf(a).size() >= 2 ? 5461 : 1365;
  auto fill = [&](int e) {
    Line9 b = a;
    b[e + 4] = X;
    return b;
  };
  if (largest == 3) {
    bool straight = false, twoFivePoints = false;
    for (int e = -4; e <= 4; ++e) {
      if (a[e + 4] != E) continue;
      const Line9 b = fill(e);
      const std::vector<int> fp = FivePointsOf(b);
      twoFivePoints = twoFivePoints || fp.size() >= 2;
      for (int t = -3; t <= 0; ++t) {  // xxxx through the centre, five points at both ends
        bool run = b[t + 4] == X && b[t + 5] == X && b[t + 6] == X && b[t + 7] == X;
        bool ends = false;
        for (int p : fp) ends = ends || p == t - 1;
        bool ends2 = false;
        for (int p : fp) ends2 = ends2 || p == t + 4;
        straight = straight || (run && ends && ends2);
      }
    }
    return straight ? 341 : twoFivePoints ? 85 : 21;
  }
  if (largest == 2) {
    for (int e = -4; e <= 4; ++e) {
      if (a[e + 4] != E) continue;
      const int code = CodeOf(fill(e));
      if (code == 341 || code == 85) return 5;
    }
    return 1;
  }
  return 0;
}

struct ThreeRow {
  const char* tpl;
  std::vector<int> keys;
  int threeKey;
};
inline const std::vector<ThreeRow>& ThreeTable() {
  static const std::vector<ThreeRow> rows = {
      {".xx.X.---", {-4, -1, 1}, -2}, {"---.Xx.x.", {-1, 2, 4}, 1},
      {"--.xX.x.-", {-2, 1, 3}, 0},   {"---.X.xx.", {4, 1, -1}, 2},
      {"-.x.Xx.--", {2, -1, -3}, 0},  {".x.xX.---", {1, -2, -4}, -1},
      {"--..Xxx..", {-1, 3}, 1},      {"--..Xxx.o", {3, -1, -2}, 1},
      {"-..xXx..-", {-2, 2}, 0},      {"-..xXx.o-", {2, -2, -3}, 0},
      {"..xxX..--", {-3, 1}, -1},     {"..xxX.o--", {1, -3, -4}, -1},
      {"--o.Xxx..", {-1, 3, 4}, 1},   {"-o.xXx..-", {-2, 2, 3}, 0},
      {"o.xxX..--", {-3, 1, 2}, -1},
  };
  return rows;
}

inline bool FitsRow(const ThreeRow& row, const Line9& a) {
  for (int i = 0; i < 9; ++i) {
    const char ch = row.tpl[i];
    if ((ch == '.' && a[i] != E) || (ch == 'x' && a[i] != X) || (ch == 'o' && a[i] != O))
      return false;
  }
  return true;
}

// The classification of a line of real cells; plus5/plus6 are what lies at
// +5 and +6 (any of E/X/O/B).
inline Threat ThreatOf(const Line9& a, int plus5, int plus6) {
  Threat t;
  t.code = CodeOf(a);
  if (t.code == 1365 || t.code == 5461) {
    const std::vector<int> fp = FivePointsOf(a);
    t.key1 = fp.at(0);
    t.k1 = true;
    if (t.code == 5461) {
      t.key2 = fp.at(1);
      t.count = 2;
      t.k2 = t.kc = true;
    }
  } else if (t.code == 341) {
    const auto& rows = ThreeTable();
    for (size_t r = 0; r < rows.size() && !t.row; ++r) {
      if (!FitsRow(rows[r], a)) continue;
      t.row = static_cast<int>(r) + 1;
      t.key1 = rows[r].keys[0];
      t.key2 = rows[r].keys[1];
      t.count = static_cast<int>(rows[r].keys.size());
      t.k1 = t.k2 = t.kc = t.kt = true;
      if (t.count == 3) {
        t.key3 = rows[r].keys[2];
        t.k3 = true;
      }
      t.threeKey = rows[r].threeKey;
      if (t.row == 4 && plus5 == X && plus6 == E) t.threeKey = 3;
    }
  }
  return t;
}

// Lines in which the classifier reads one cell more than it needs: the
// content from `from` onwards, and the extra cell.
struct ExtraRead {
  int from;
  const char* content;
  int cell;
};
inline const std::vector<ExtraRead>& ExtraReads() {
  static const std::vector<ExtraRead> extras = {
      {-3, "..xX.x.", -4},  {-3, "..xX.xx", -4},  {-3, ".x.Xx..", 4},  {-3, "xx.Xx..", 4},
      {-3, ".x.X.x.x", -4}, {-3, "x..X.x.x", -4}, {-3, ".x.X.xx.", -4},
  };
  return extras;
}

// Cells of the threat reader: index i <-> offset kThreatOffset[i].
constexpr int kThreatOffset[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
constexpr int ThreatCellOf(int k) { return k < 0 ? k + 4 : k + 3; }

// Lays the reader's eight cells out from idx, two bits a cell, the first cell
// lowest (3 is blocked), and notes each content in cells[k + origin].
inline void PutThreatCells(const BoardLine& line, int idx, int colour, std::array<int, 11>& cells, int origin) {
  for (int i = 0; i < 8; ++i) {
    const int k = kThreatOffset[i];
    cells[k + origin] = idx >> (2 * i) & 3;
    line.Put(k, cells[k + origin], colour);
  }
}

inline uint64_t ThreatKey(const Threat& t) {
  // Everything a caller can see except the naming stone of row 4, which
  // depends on +5/+6 only; the row stands in for it.
  uint64_t key = 0;  // the code's k in (4^k - 1) / 3, then 5 bits per field
  while (((uint64_t{1} << (2 * key)) - 1) / 3 != static_cast<uint64_t>(t.code)) ++key;
  for (int v : {t.key1 + 8, t.key2 + 8, t.key3 + 8, t.count, t.threeKey + 8, t.row == 4 ? 1 : 0,
                int(t.k1), int(t.k2), int(t.k3), int(t.kc), int(t.kt)})
    key = key * 32 + static_cast<uint64_t>(v);
  return key;
}

// The expected classification of a line with blocked cells possible anywhere
// in -4..+6: code 0 with nothing written when the reader reaches a blocked
// cell, the rules' answer otherwise.
struct ThreatOracle {
  LiteralReader reader{std::vector<int>(8, 3),
                       {ThreatCellOf(1), ThreatCellOf(-1), ThreatCellOf(2), ThreatCellOf(-2),
                        ThreatCellOf(3), ThreatCellOf(-3), ThreatCellOf(4), ThreatCellOf(-4)},
                       [](const std::vector<int>& v) {
                         Line9 a{};
                         for (int i = 0; i < 8; ++i) a[kThreatOffset[i] + 4] = v[i];
                         a[4] = X;
                         return ThreatKey(ThreatOf(a, E, E));
                       }};

  // line[k + 4] for k = -4..+6.
  Threat Expect(const std::array<int, 11>& line) {
    std::vector<int> content(8);
    for (int i = 0; i < 8; ++i) {
      const int v = line[kThreatOffset[i] + 4];
      content[i] = v == B ? -1 : v;
    }
    std::vector<int> read;
    uint64_t key = 0;
    if (!reader.Read(content, read, key)) return Threat{};
    for (const ExtraRead& e : ExtraReads()) {
      bool match = true;
      for (int i = 0; e.content[i]; ++i) {
        const int k = e.from + i;
        if (k == 0) continue;
        const char ch = e.content[i];
        match = match && line[k + 4] == (ch == 'x' ? X : ch == 'o' ? O : E);
      }
      if (match && line[e.cell + 4] == B) return Threat{};
    }
    Line9 a{};
    // Blocked cells left unread cannot matter: read them as empty.
    for (int k = -4; k <= 4; ++k) a[k + 4] = k == 0 ? X : line[k + 4] == B ? E : line[k + 4];
    return ThreatOf(a, line[9], line[10]);
  }
};

// ---------------------------------------------------------------------------
// Three-cost squares over offsets -5..+5 (centre own): the ascending offsets,
// empty for none.

inline std::vector<int> CostSquaresOf(const std::array<int, 11>& line) {  // [k + 5]
  auto at = [&](int k) { return k == 0 ? X : line[k + 5]; };
  std::vector<int> squares;
  bool four = false;
  for (int s = -4; s <= 0; ++s) {
    if (at(s - 1) == X || at(s + 5) == X) continue;
    bool valid = true;
    int own = 0;
    for (int k = s; k <= s + 4; ++k) {
      valid = valid && at(k) != O;
      own += at(k) == X;
    }
    if (!valid) continue;
    if (own >= 4) four = true;
    if (own == 3)
      for (int k = s; k <= s + 4; ++k)
        if (at(k) == E) squares.push_back(k);
  }
  if (four) return {};
  std::sort(squares.begin(), squares.end());
  squares.erase(std::unique(squares.begin(), squares.end()), squares.end());
  return squares;
}

// Reader cells 0..7 = offsets -4..-1, +1..+4 (full content), 8 = -5 and 9 =
// +5 (own or not).
struct CostOracle {
  LiteralReader reader{{3, 3, 3, 3, 3, 3, 3, 3, 2, 2},
                       {ThreatCellOf(1), ThreatCellOf(-1), ThreatCellOf(2), ThreatCellOf(-2),
                        ThreatCellOf(3), ThreatCellOf(-3), ThreatCellOf(4), ThreatCellOf(-4), 9,
                        8},
                       [](const std::vector<int>& v) {
                         std::array<int, 11> line{};
                         for (int i = 0; i < 8; ++i) line[kThreatOffset[i] + 5] = v[i];
                         line[0] = v[8] ? X : E;
                         line[10] = v[9] ? X : E;
                         uint64_t mask = 0;
                         for (int k : CostSquaresOf(line)) mask |= 1u << (k + 4);
                         return mask;
                       }};

  // line[k + 5] for k = -5..+5, blocked cells anywhere.
  std::vector<int> Expect(const std::array<int, 11>& line) {
    std::vector<int> content(10);
    for (int i = 0; i < 8; ++i) {
      const int v = line[kThreatOffset[i] + 5];
      content[i] = v == B ? -1 : v;
    }
    content[8] = line[0] == X;
    content[9] = line[10] == X;
    std::vector<int> read;
    uint64_t mask = 0;
    if (!reader.Read(content, read, mask)) return {};
    std::vector<int> out;
    for (int k = -4; k <= 4; ++k)
      if (mask >> (k + 4) & 1) out.push_back(k);
    return out;
  }
};

}  // namespace tessel::oracle
