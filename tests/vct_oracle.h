// A brute-force answer, written from the rules of the game alone, to: can
// colour a, to move on the current board, force five in a row with at most k
// stones of its own? Six or more in a row count. It stays exact while
// pruning: an attacker move that would not win even if the defender let it
// move again is answered by a move elsewhere, so only such moves are tried;
// the defender tries every cell of a window that either colour could still
// complete in time, and a move elsewhere. The board is read when the oracle
// is built and must not change while it lives.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "brain/declarations.h"
#include "brain/types.h"

namespace tessel::vcttest {

class WinOracle {
 public:
  WinOracle() {
    const int step[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (int x = 1; x <= kBoardSize; ++x)
      for (int y = 1; y <= kBoardSize; ++y)
        for (int d = 1; d <= 4; ++d) {
          std::array<int16_t, 5> c{};
          bool fits = true;
          for (int k = 0; k < 5 && fits; ++k) {
            const int cx = x + k * step[d][0], cy = y + k * step[d][1];
            fits = cx >= 1 && cx <= kBoardSize && cy >= 1 && cy <= kBoardSize;
            if (fits) c[k] = static_cast<int16_t>(CellIndex(cx, cy));
          }
          if (!fits) continue;
          for (int m : c) byCell_[m].push_back(static_cast<int>(windows_.size()));
          windows_.push_back(c);
        }
    uint64_t s = 0x9E3779B97F4A7C15ull;
    for (auto& row : keys_)
      for (auto& k : row) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        k = s;
      }
    count_.assign(windows_.size(), {});
    for (size_t w = 0; w < windows_.size(); ++w)
      for (int m : windows_[w]) ++count_[w][Kind(decl::Cells[m])];
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kBlack || decl::Cells[m] == kWhite) key_ ^= keys_[decl::Cells[m]][m];
  }

  // Does a win with at most k stones of its own?
  bool Wins(int a, int k) {
    if (k <= 0) return false;
    const uint64_t memo = key_ ^ (static_cast<uint64_t>(k) << 56) ^ (static_cast<uint64_t>(a) << 62);
    if (auto it = memo_.find(memo); it != memo_.end()) return it->second;
    const bool r = WinsNow(a, k);
    memo_[memo] = r;
    return r;
  }

 private:
  static int Kind(int state) { return state == kEmpty ? 0 : state == kBlack ? 1 : state == kWhite ? 2 : 3; }

  void Put(int m, int c) {
    decl::Cells[m] = c;
    key_ ^= keys_[c][m];
    for (int w : byCell_[m]) --count_[w][0], ++count_[w][c];
  }
  void Take(int m, int c) {
    decl::Cells[m] = kEmpty;
    key_ ^= keys_[c][m];
    for (int w : byCell_[m]) ++count_[w][0], --count_[w][c];
  }
  // Empty cells of c's windows needing at most `empties` more stones.
  std::vector<int> Cells(int c, int empties) const {
    std::vector<char> mark(kCellCount + 1, 0);
    std::vector<int> out;
    const int other = OpponentOf(c);
    for (size_t w = 0; w < windows_.size(); ++w) {
      const auto& n = count_[w];
      if (n[other] || n[3] || n[0] > empties || n[0] == 0) continue;
      for (int m : windows_[w])
        if (decl::Cells[m] == kEmpty && !mark[m]) mark[m] = 1, out.push_back(m);
    }
    return out;
  }
  bool WinsNow(int a, int k) {
    const int d = OpponentOf(a);
    if (!Cells(a, 1).empty()) return true;
    if (k == 1) return false;
    const std::vector<int> theirs = Cells(d, 1);
    if (theirs.size() >= 2) return false;
    const std::vector<int> moves = theirs.size() == 1 ? theirs : Cells(a, k);
    for (int m : moves) {
      Put(m, a);
      // Unless it wins when let alone, a move elsewhere answers it.
      const bool win = (theirs.size() == 1 || Wins(a, k - 1)) && DefenderLoses(a, k - 1);
      Take(m, a);
      if (win) return true;
    }
    return false;
  }
  bool DefenderLoses(int a, int k) {
    const int d = OpponentOf(a);
    if (!Cells(d, 1).empty()) return false;
    const std::vector<int> mine = Cells(a, 1);
    if (mine.size() >= 2) return true;
    if (mine.size() == 1) {
      Put(mine[0], d);
      const bool win = Wins(a, k);
      Take(mine[0], d);
      return win;
    }
    if (!Wins(a, k)) return false;  // a move elsewhere
    std::vector<int> replies = Cells(a, k);
    std::vector<char> seen(kCellCount + 1, 0);
    for (int r : replies) seen[r] = 1;
    for (int r : Cells(d, k))
      if (!seen[r]) replies.push_back(r);
    for (int r : replies) {
      Put(r, d);
      const bool win = Wins(a, k);
      Take(r, d);
      if (!win) return false;
    }
    return true;
  }

  std::vector<std::array<int16_t, 5>> windows_;
  std::vector<int> byCell_[kCellCount + 1];
  std::vector<std::array<int, 4>> count_;  // empty, black, white, blocked
  uint64_t keys_[3][kCellCount + 1];
  uint64_t key_ = 0;
  std::unordered_map<uint64_t, bool> memo_;
};

}  // namespace tessel::vcttest
