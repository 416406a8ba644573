/*
 * Turns test positions into the text the engine reads, and checks what it writes back. BoardBlock
 * turns stones given from the engine's side into one board block. ExpectAnswers joins one block
 * per position after a start line, runs the engine once on the whole input and matches each move
 * it prints, in order, against that position's answers. Moves keeps only the lines that are
 * exactly two numbers joined by a comma. PrintTo and CaseName give each size and colour a readable
 * name in test output.
 */
#include "tests/support/board_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/support/engine_pipe.h"

namespace tessel::test {

// Cells are 1-based in tests and 0-based in the protocol: XY{8, 8} becomes "7,7".
std::string ProtocolCell(XY c) { return std::to_string(c.x - 1) + "," + std::to_string(c.y - 1); }

std::string BoardBlock(const std::vector<Stone>& stones, bool engine_black, int size,
                       const std::vector<XY>& blocked) {
  std::vector<XY> own, theirs;
  for (const Stone& s : stones) (s.own ? own : theirs).push_back(s.at);
  std::vector<XY> used = blocked;
  for (const Stone& s : stones) used.push_back(s.at);
  // Scans x, then y, from 1 for the first cell at least 3 away from every used cell, measured by
  // the larger of the two axis distances. It marks that cell used so later fillers stay apart too.
  const auto filler = [&] {
    for (int x = 1; x <= size; ++x)
      for (int y = 1; y <= size; ++y) {
        const bool far = std::all_of(used.begin(), used.end(), [&](XY u) {
          return std::max(std::abs(u.x - x), std::abs(u.y - y)) >= 3;
        });
        if (far) {
          used.push_back(XY{x, y});
          return XY{x, y};
        }
      }
    ADD_FAILURE() << "no room for a filler stone";
    return XY{1, 1};
  };
  // For example, an engine playing white with 3 own and 2 opposing stones gives black 2 and white
  // 3 with lead 1. Two fillers then go to black, making 4 against 3, which leaves white to move.
  std::vector<XY>& black = engine_black ? own : theirs;
  std::vector<XY>& white = engine_black ? theirs : own;
  // Black moves when the counts are equal, white when black has one more.
  const std::size_t lead = engine_black ? 0 : 1;
  while (black.size() < white.size() + lead) black.push_back(filler());
  while (black.size() > white.size() + lead) white.push_back(filler());
  // 1 marks the engine's stones, 2 the opponent's and 3 blocked cells. Black and white lines
  // alternate, black first.
  const char* own_who = ",1\r\n";
  const char* their_who = ",2\r\n";
  std::string block = "board\r\n";
  for (std::size_t i = 0; i < black.size(); ++i) {
    block += ProtocolCell(black[i]) + (engine_black ? own_who : their_who);
    if (i < white.size()) block += ProtocolCell(white[i]) + (engine_black ? their_who : own_who);
  }
  for (const XY& b : blocked) block += ProtocolCell(b) + ",3\r\n";
  return block + "done\r\n";
}

std::vector<std::string> Moves(const std::string& out) {
  std::vector<std::string> moves;
  for (const std::string& line : SplitCrLf(out)) {
    int x = 0, y = 0;
    char rest = 0;
    // sscanf returns 2 only for two comma-separated numbers with nothing after them. MESSAGE lines
    // match nothing, and any trailing character makes the count 3.
    if (std::sscanf(line.c_str(), "%d,%d%c", &x, &y, &rest) == 2) moves.push_back(line);
  }
  return moves;
}

// All positions share one engine run, so the i-th printed move is matched to the i-th position.
// The count assertion stops the checks before the indexing could run past the moves.
void ExpectAnswers(int size, bool engine_black, const std::vector<Position>& positions,
                   const std::string& value_line) {
  std::string input = "start " + std::to_string(size) + "\r\n";
  for (const Position& p : positions) input += BoardBlock(p.stones, engine_black, size, p.blocked);
  const EngineRun run = RunEngine(input + "end\r\n");
  ASSERT_FALSE(run.timed_out) << run.out;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> moves = Moves(run.out);
  ASSERT_EQ(moves.size(), positions.size()) << run.out;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    std::vector<std::string> right;
    for (const XY& a : positions[i].answers) right.push_back(ProtocolCell(a));
    EXPECT_NE(std::find(right.begin(), right.end(), moves[i]), right.end())
        << positions[i].name << ": played " << moves[i] << ", expected " << right.front()
        << (right.size() > 1 ? " or another five point" : "");
  }
  // When a value line is given, exactly one output line per position must contain it.
  if (!value_line.empty()) {
    std::size_t values = 0;
    for (const std::string& line : SplitCrLf(run.out)) values += line.find(value_line) != std::string::npos;
    EXPECT_EQ(values, positions.size()) << run.out;
  }
}

void PrintTo(const SizeAndColour& p, std::ostream* os) {
  *os << p.size << " x " << p.size << (p.engine_black ? ", engine black" : ", engine white");
}

// Size 15 with the engine playing white gives the name Size15White.
std::string CaseName(const ::testing::TestParamInfo<SizeAndColour>& info) {
  return "Size" + std::to_string(info.param.size) + (info.param.engine_black ? "Black" : "White");
}

}  // namespace tessel::test
