// The brain: the operations the protocol calls to act on the game, and the turn.
// Coordinates arrive 0-based; the board is 1-based.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "brain/declarations.h"
#include "players/player.h"

namespace tessel::pbrain {

extern std::string AboutText;

// The player of the last turn, owned here with everything it owns.
extern std::unique_ptr<TPlayer> CurrentPlayer;
extern int32_t CurrentLevel;  // -1 before the first turn

// DataFolder := the executable's folder + "TesselData/"; replies "OK".
void SetDataFolderAndAck();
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
void PlaceOwnStone(int x, int y);
void PlaceOpponentStone(int x, int y);
void PlaceBlockedCell(int x, int y);
// "takeback": 0 done, 2 refused.
int RemoveStone(int x, int y);

// The level 1..11 a turn plays at, from the manager's limits (ms) and the
// stones placed so far. A turn time above the time left is lowered to it;
// the lowered value is what the caller keeps for later turns.
int ChooseLevel(int32_t& timeout_turn, int32_t time_left, int32_t move_count);

// The wall-clock limit of a turn in ms: the turn time, lowered to the time
// left when that is smaller; a time left of 0 means no match limit, as the
// level choice reads it, and a turn time of 0 (or a negative value) asks for
// the fastest answer.
int64_t TurnTimeLimitMs(int32_t timeout_turn, int32_t time_left);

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
