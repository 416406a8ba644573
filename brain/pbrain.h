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

// The size whose outside is blocked on the board: games smaller than 20 x 20
// play on the 20 x 20 board with the cells beyond their size blocked, so no
// stone and no search lands outside the announced board.
extern int32_t FencedWidth;
extern int32_t FencedHeight;

// DataFolder := the executable's folder + "TesselData/"; replies "OK".
void SetDataFolderAndAck();
// "restart": empties the board (fencing it again) and the move count; "OK".
void ClearBoardAndAck();
// 1-based; on the 20 x 20 board and empty, whatever size was announced.
bool IsFreeCell(int x, int y);
// The colour always follows the number of stones placed so far (black first).
void PlaceOwnStone(int x, int y);
void PlaceOpponentStone(int x, int y);
void PlaceBlockedCell(int x, int y);
// "takeback": 0 done, 2 refused.
int RemoveStone(int x, int y);
// Blocks the empty cells outside the announced size and frees the cells that a
// previous, smaller size had blocked. Called whenever a size is accepted.
void FenceBoard();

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
void ThinkAndPlay();
// Releases CurrentPlayer with everything it owns.
void DisposePlayer();

// Start-up step of the module (also resets it for tests).
void InitAboutText();

}  // namespace tessel::pbrain
