// Core types of the engine: cell states, colours, cell numbers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessel {

constexpr int kBoardSize = 20;   // the board is always 20 x 20, whatever a game announces
constexpr int kCellCount = 400;  // cell numbers run 1..400; 0 stands for off the board

// Cell contents. Blocked is 3 so that a colour test (1 or 2) never matches it.
enum CellState : int32_t { kEmpty = 0, kBlack = 1, kWhite = 2, kBlocked = 3 };

// Colours are 1 and 2 so that 3 - c is the opponent.
constexpr int OpponentOf(int colour) { return 3 - colour; }

// m = (x - 1) * 20 + y, x and y 1-based.
constexpr int CellIndex(int x, int y) { return (x - 1) * kBoardSize + y; }
constexpr int CellX(int m) { return (m - 1) / kBoardSize + 1; }
constexpr int CellY(int m) { return (m - 1) % kBoardSize + 1; }

struct XY {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const XY&, const XY&) = default;
};

// 1-based coordinates inside the 20 x 20 board.
constexpr bool OnBoard(int x, int y) { return x >= 1 && x <= kBoardSize && y >= 1 && y <= kBoardSize; }
constexpr bool OnBoard(XY c) { return OnBoard(c.x, c.y); }

// A 20 x 20 table stored x-major, addressed by 1-based (x, y) or by cell number.
template <class T>
struct CellTable {
  T v[kCellCount];
  T& operator()(int x, int y) { return v[CellIndex(x, y) - 1]; }
  const T& operator()(int x, int y) const { return v[CellIndex(x, y) - 1]; }
  T& cell(int m) { return v[m - 1]; }
  const T& cell(int m) const { return v[m - 1]; }
};

// An engine assertion: active in every build, carries its text, module and line.
struct AssertionFailure : std::runtime_error {
  AssertionFailure(const std::string& text, std::string module_name, int line_no)
      : std::runtime_error(text), module(std::move(module_name)), line(line_no) {}
  std::string module;
  int line;
};

}  // namespace tessel
