#include "brain/pbrain.h"

#include <algorithm>

#include "brain/pisqpipe.h"
#include "brain/util.h"
#include "platform/files.h"

namespace tessel::pbrain {

using namespace decl;

std::string AboutText;
TPlayer* CurrentPlayer = nullptr;
int32_t CurrentLevel = -1;
int32_t FencedWidth = kBoardSize;
int32_t FencedHeight = kBoardSize;

void SetDataFolderAndAck() {
  DataFolder = platform::ExecutableFolder() + "TesselData/";
  pisqpipe::WriteReplyLine("OK");
}

void FenceBoard() {
  int width = std::clamp<int>(pisqpipe::BoardWidth, 0, kBoardSize);
  int height = std::clamp<int>(pisqpipe::BoardHeight, 0, kBoardSize);
  if (width == 0) width = height = kBoardSize;  // no size yet: the whole board
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y) {
      int32_t& cell = Board(x, y);
      if (x > width || y > height) {
        // A stone left outside a shrunk board stays: it is part of the game.
        if (cell == kEmpty) cell = kBlocked;
      } else if ((x > FencedWidth || y > FencedHeight) && cell == kBlocked) {
        cell = kEmpty;
      }
    }
  FencedWidth = width;
  FencedHeight = height;
}

void ClearBoardAndAck() {
  std::fill(std::begin(Cells) + 1, std::end(Cells), int32_t{kEmpty});
  DrawFlag = false;
  ColourChanged = false;
  MoveCount = 0;
  StonesOnBoard = 0;
  FencedWidth = FencedHeight = kBoardSize;
  FenceBoard();
  pisqpipe::WriteReplyLine("OK");
}

bool IsFreeCell(int x, int y) {
  return x >= 1 && x <= kBoardSize && y >= 1 && y <= kBoardSize && Board(x, y) == kEmpty;
}

namespace {

void PlaceStone(int x, int y, const char* error_format) {
  SideToMove = MoveCount % 2 + 1;
  // MoveList holds 400 stones; only take-backs of older stones followed by
  // more stones could ask for a 401st, and that must not write past the list.
  if (IsFreeCell(x + 1, y + 1) && MoveCount < kMaxMoves)
    util::PutStone(x + 1, y + 1, SideToMove);
  else
    pisqpipe::WriteReplyFmt(error_format, x + 1, y + 1);
}

}  // namespace

void PlaceOwnStone(int x, int y) { PlaceStone(x, y, "ERROR my move [%d,%d]"); }

void PlaceOpponentStone(int x, int y) { PlaceStone(x, y, "ERROR opponent's move [%d,%d]"); }

void PlaceBlockedCell(int x, int y) {
  if (IsFreeCell(x + 1, y + 1))
    Board(x + 1, y + 1) = kBlocked;
  else
    pisqpipe::WriteReplyFmt("ERROR winning move [%d,%d]", x + 1, y + 1);
}

int RemoveStone(int x, int y) {
  if (x < 0 || x >= pisqpipe::BoardWidth || y < 0 || y >= pisqpipe::BoardHeight) return 2;
  if (x + 1 > kBoardSize || y + 1 > kBoardSize) return 2;
  int32_t& cell = Board(x + 1, y + 1);
  if (cell == kEmpty) return 2;
  const bool stone = cell == kBlack || cell == kWhite;
  cell = kEmpty;
  // Taking back the latest stone undoes its count too, so the next stone gets
  // the colour it had; an older stone only leaves its cell.
  if (stone && MoveCount >= 1 && MoveCount <= kMaxMoves && MoveList[MoveCount] == XY{x + 1, y + 1}) {
    --MoveCount;
    StonesOnBoard = MoveCount;
  }
  return 0;
}

namespace {

// Interim until the engine can choose a move: a started turn answers one
// "ERROR " line, so the manager is not left waiting.
void InterimTurn() { pisqpipe::WriteReplyLine("ERROR the engine cannot think yet"); }

}  // namespace

void ThinkAndPlay() { InterimTurn(); }

void DisposePlayer() {
  // Nothing to release until the player type exists; see CurrentPlayer.
  CurrentPlayer = nullptr;
}

void InitAboutText() {
  AboutText =
      "name=\"Tessel demo\", author=\"Tessel team\", version=\"2.0 demo\", country=\"Hungary\", "
      "www=\"\"";
  CurrentPlayer = nullptr;
  CurrentLevel = -1;
  FencedWidth = FencedHeight = kBoardSize;
}

}  // namespace tessel::pbrain
