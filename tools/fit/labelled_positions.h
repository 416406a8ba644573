// Positions from real games, each labelled with a strong engine's move (the
// format of data/labelled/), grouped into games and split into folds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::fit {

struct LabelledPosition {
  std::vector<int> moves;  // cell numbers in play order, black first
  int best = 0;            // the strong engine's move for the side to move
  std::string eval;        // its evaluation: an integer, or M<n> / -M<n>
  std::string text;        // the line as read
  int game = 0;            // positions of one game (or of games sharing an opening) share it
  int fold = 0;            // 0 .. kFolds - 1, the same for every position of a game
};

constexpr int kFolds = 5;
constexpr int kHeldOutFold = 0;  // never fitted on: the figures the report gives

// "K10" -> its cell number; 0 for anything else.
int CellOfName(const std::string& name);
std::string NameOfCell(int cell);

// Reads "MOVES | BEST | EVAL" lines ('#' starts a comment line). Throws
// std::runtime_error naming the file and line of a malformed record.
std::vector<LabelledPosition> ReadLabelledPositions(const std::string& path);

// Groups the positions into games and gives every game a fold. A position
// belongs to the game of any earlier position of the set that is a prefix of
// it, and games that open with the same three stones are one game, so no
// position's near twin lands on the other side of a split. The fold comes
// from a hash of the game's first line, so it does not depend on the order
// or the number of files read.
void AssignGamesAndFolds(std::vector<LabelledPosition>& positions);

// True for a decided position: the strong engine proved a win or a loss.
bool IsMate(const LabelledPosition& p);
// The evaluation as a number; a proved win or loss reads as +-100000.
int EvalNumber(const LabelledPosition& p);

}  // namespace tessel::fit
