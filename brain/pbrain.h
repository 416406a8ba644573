// The brain: the operations the protocol calls to act on the game, and the turn.
// Coordinates arrive 0-based; the board is 1-based.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brain/declarations.h"
#include "players/player.h"

namespace tessel::pbrain {

extern std::string AboutText;

// The player of the last turn, owned here with everything it owns.
extern std::unique_ptr<TPlayer> CurrentPlayer;
extern int32_t CurrentLevel;  // -1 before the first turn

// DataFolder := the executable's folder + "TesselData/".
void SetDataFolder();
// SetDataFolder, then "OK".
void SetDataFolderAndAck();
// Reads the six pattern tables of that folder as a player will: false after
// one "ERROR " line that names the file that cannot be read.
bool CheckPatternTables();
// A new game on the size the protocol announced: the board emptied, the cells
// beyond the size blocked (so no stone and no candidate lands there; line
// records end before them), the move count 0, the last player released with
// its search tree. "restart", an accepted "start" or "rectstart" and a
// "board" block begin with it. Only while the worker is idle.
void NewGame();
// "restart": NewGame, then "OK".
void ClearBoardAndAck();
// 1-based; on the 20 x 20 board and empty, whatever size was announced.
bool IsFreeCell(int x, int y);
// The colour always follows the number of stones placed so far (black first).
// False when the cell is not free (or the move list is full), after the
// "ERROR my move" or "ERROR opponent's move" line.
bool PlaceOwnStone(int x, int y);
bool PlaceOpponentStone(int x, int y);
// A blocked cell ends the lines through it as the edge does: placing or
// taking one back rebuilds the line records.
void PlaceBlockedCell(int x, int y);

// A line of a "board" block, 0-based; who: 1 own stone, 2 the opponent's,
// 3 a blocked cell.
struct BlockLine {
  int x, y, who;
};
// The position of a "board" block, on a new game; the cells are free and
// distinct. Each stone gets the colour its field names, the engine's own
// being the side to move after the block, and the move list takes black and
// white in turn as far as the counts allow, so that its parity still gives
// each stone's colour; in a position no game can reach the surplus stones
// come last. One kind alone is taken for played order and coloured by the
// count, as single stones are: fields that alternate 1, 2, ..., 1 (a client
// that marks every black stone 1 while the engine plays white).
void SetUpPosition(const std::vector<BlockLine>& lines);
// The line a cell that is not free gets: "ERROR my move", "ERROR opponent's
// move" or "ERROR winning move" by who.
void ReportTakenCell(const BlockLine& line);
// "takeback": 0 done, 2 refused.
int RemoveStone(int x, int y);

// What a turn may spend in ms, which both the level and the time guard read:
// the turn time, lowered to the time left when that is smaller, for this turn
// only. A time left of 0 means no match limit, one below 0 a match clock run
// out; that and a turn time of 0 or below ask for the fastest answer (0).
int64_t TurnTimeLimitMs(int32_t timeout_turn, int32_t time_left);

// The level 1..11 a turn plays at, from the manager's limits (ms) and the
// stones placed so far.
int ChooseLevel(int32_t timeout_turn, int32_t time_left, int32_t move_count);

// The player factory: leaves the player of that name (trailing blanks
// ignored, case matters) in CurrentPlayer, or nothing for an unknown name.
void CreatePlayerByName(std::string_view name);

// One turn of the worker: level, player, Think, the MESSAGE lines, the move.
// It reads the settings the reader copied when it handed the turn over.
void ThinkAndPlay();
// Releases CurrentPlayer with everything it owns.
void DisposePlayer();

// Start-up step of the module (also resets it for tests).
void InitAboutText();

}  // namespace tessel::pbrain
