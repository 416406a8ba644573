// Positions handed to the engine executable as "board" blocks, and their
// expected answers: what a manager sends and reads back.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "brain/types.h"

namespace tessel::test {

// A stone of the engine (own) or of its opponent, 1-based.
struct Stone {
  XY at;
  bool own;
};

// "x,y" of the protocol (0-based) for a 1-based cell.
std::string ProtocolCell(XY c);

// The stones as a "board" block, then the blocked cells (field 3). Colours
// follow the order of the lines, black first, so the engine's and the
// opponent's stones alternate with the colour the engine plays; far-away
// filler stones even out the counts so that the engine is to move. Fillers
// keep three cells from every other stone and blocked cell.
std::string BoardBlock(const std::vector<Stone>& stones, bool engine_black, int size,
                       const std::vector<XY>& blocked = {});

// The move lines of a transcript ("x,y"), in order.
std::vector<std::string> Moves(const std::string& out);

struct Position {
  std::string name;
  std::vector<Stone> stones;
  std::vector<XY> answers;  // any of them is right
  std::vector<XY> blocked = {};
};

// Plays each position on one engine (a "board" block starts a new game) and
// checks each answer; the engine never needs its free-cell fallback. With a
// value line, every turn must print it.
void ExpectAnswers(int size, bool engine_black, const std::vector<Position>& positions,
                   const std::string& value_line = "");

// The parameters of a table played on each board size, with either colour.
struct SizeAndColour {
  int size;
  bool engine_black;
};

void PrintTo(const SizeAndColour& p, std::ostream* os);
std::string CaseName(const ::testing::TestParamInfo<SizeAndColour>& info);

}  // namespace tessel::test
