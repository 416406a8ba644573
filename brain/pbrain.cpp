#include "brain/pbrain.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "brain/pisqpipe.h"
#include "brain/time_guard.h"
#include "brain/util.h"
#include "platform/files.h"
#include "players/pattern_tables.h"
#include "players/tobo_kessa.h"
#include "players/vuna.h"

namespace tessel::pbrain {

using namespace decl;

std::string AboutText;
std::unique_ptr<TPlayer> CurrentPlayer;
int32_t CurrentLevel = -1;

namespace {

std::string OwnDataFolder() { return platform::ExecutableFolder() + "TesselData/"; }

}  // namespace

void SetDataFolder() { DataFolder = OwnDataFolder(); }

void SetDataFolderAndAck() {
  SetDataFolder();
  pisqpipe::WriteReplyLine("OK");
}

bool CheckPatternTables() {
  const std::string folder = OwnDataFolder();
  try {
    patterns::CheckTables(folder);
    return true;
  } catch (const patterns::TableLoadError& e) {
    // The file's name first: a long folder is what the 255 characters cut.
    // Names and folder are the system's, UTF-8 as they stand.
    const std::string& path = e.Path();
    const std::string name = path.substr(path.rfind('/') + 1);
    pisqpipe::WriteReplyLineUtf8("ERROR pattern table " + name + ": " + e.Cause() + " in " + folder);
    return false;
  }
}

void NewGame() {
  DisposePlayer();
  int width = pisqpipe::BoardWidth;
  int height = pisqpipe::BoardHeight;
  if (width == 0) width = height = kBoardSize;  // no size yet: the whole board
  // Emptied before the line records are built: the old game's blocked cells
  // must not end the new game's lines.
  std::fill(std::begin(Cells) + 1, std::end(Cells), int32_t{kEmpty});
  SetGameSize(width, height);
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y)
      if (!InGame(x, y)) Board(x, y) = kBlocked;
  DrawFlag = false;
  ColourChanged = false;
  MoveCount = 0;
  StonesOnBoard = 0;
}

void ClearBoardAndAck() {
  NewGame();
  pisqpipe::WriteReplyLine("OK");
}

bool IsFreeCell(int x, int y) {
  return x >= 1 && x <= kBoardSize && y >= 1 && y <= kBoardSize && Board(x, y) == kEmpty;
}

namespace {

constexpr const char* kOwnError = "ERROR my move [%d,%d]";
constexpr const char* kOpponentError = "ERROR opponent's move [%d,%d]";
constexpr const char* kBlockedError = "ERROR winning move [%d,%d]";

bool PlaceStone(int x, int y, int colour, const char* error_format) {
  SideToMove = colour;
  // MoveList holds 400 stones; only take-backs of older stones followed by
  // more stones could ask for a 401st, and that must not write past the list.
  if (IsFreeCell(x + 1, y + 1) && MoveCount < kMaxMoves) {
    util::PutStone(x + 1, y + 1, colour);
    return true;
  }
  pisqpipe::WriteReplyFmt(error_format, x + 1, y + 1);
  return false;
}

}  // namespace

bool PlaceOwnStone(int x, int y) { return PlaceStone(x, y, MoveCount % 2 + 1, kOwnError); }

bool PlaceOpponentStone(int x, int y) { return PlaceStone(x, y, MoveCount % 2 + 1, kOpponentError); }

void PlaceBlockedCell(int x, int y) {
  if (IsFreeCell(x + 1, y + 1)) {
    Board(x + 1, y + 1) = kBlocked;
    BuildLineRecords();
  } else {
    pisqpipe::WriteReplyFmt(kBlockedError, x + 1, y + 1);
  }
}

void ReportTakenCell(const BlockLine& line) {
  pisqpipe::WriteReplyFmt(line.who == 1 ? kOwnError : line.who == 2 ? kOpponentError : kBlockedError, line.x + 1,
                          line.y + 1);
}

void SetUpPosition(const std::vector<BlockLine>& lines) {
  NewGame();
  std::vector<BlockLine> stones;
  for (const BlockLine& l : lines) {
    if (l.who == 3)
      PlaceBlockedCell(l.x, l.y);
    else
      stones.push_back(l);
  }
  // Fields 1, 2, 1, ..., 1 give the engine a stone more than the opponent and
  // the move: no game has that. It is a client in played order that marks
  // every black stone 1 while the engine plays white, so the order colours
  // the stones. Any other block, alternating by chance or not, is read by its
  // fields: in played order with true fields that is the same position.
  const bool black_marked_one =
      stones.size() % 2 == 1 && stones.front().who == 1 &&
      std::adjacent_find(stones.begin(), stones.end(), [](const BlockLine& a, const BlockLine& b) {
        return a.who == b.who;
      }) == stones.end();
  if (black_marked_one) {
    for (const BlockLine& s : stones) PlaceOwnStone(s.x, s.y);
    return;
  }
  const int own = stones.size() % 2 == 0 ? kBlack : kWhite;
  std::vector<BlockLine> by_colour[3];
  for (const BlockLine& s : stones) by_colour[s.who == 1 ? own : OpponentOf(own)].push_back(s);
  const std::vector<BlockLine>& black = by_colour[kBlack];
  const std::vector<BlockLine>& white = by_colour[kWhite];
  for (std::size_t i = 0; i < std::max(black.size(), white.size()); ++i) {
    if (i < black.size()) PlaceStone(black[i].x, black[i].y, kBlack, black[i].who == 1 ? kOwnError : kOpponentError);
    if (i < white.size()) PlaceStone(white[i].x, white[i].y, kWhite, white[i].who == 1 ? kOwnError : kOpponentError);
  }
}

int RemoveStone(int x, int y) {
  if (x < 0 || x >= pisqpipe::BoardWidth || y < 0 || y >= pisqpipe::BoardHeight) return 2;
  if (x + 1 > kBoardSize || y + 1 > kBoardSize) return 2;
  int32_t& cell = Board(x + 1, y + 1);
  if (cell == kEmpty) return 2;
  const bool stone = cell == kBlack || cell == kWhite;
  const bool blocked = cell == kBlocked;
  cell = kEmpty;
  if (blocked) BuildLineRecords();
  // Taking back the latest stone undoes its count too, so the next stone gets
  // the colour it had; an older stone only leaves its cell.
  if (stone && MoveCount >= 1 && MoveCount <= kMaxMoves && MoveList[MoveCount] == XY{x + 1, y + 1}) {
    --MoveCount;
    StonesOnBoard = MoveCount;
  }
  return 0;
}

namespace {

struct LevelRow {
  int level;
  int turn_seconds;  // the turn time must exceed this
  int left_seconds;  // and the time left this
};

constexpr LevelRow kLevelTable[] = {
    {2, 58, 100},   {3, 100, 200},  {4, 175, 300},  {5, 230, 400},  {6, 260, 600},
    {7, 295, 700},  {8, 500, 800},  {9, 600, 900},  {10, 700, 1000}, {11, 800, 1100},
};

// Free on the board the game was started with; a size announced during the
// turn has not reached it.
bool IsPlayable(XY move) { return InGame(move.x, move.y) && IsFreeCell(move.x, move.y); }

// A move the player chose may be taken (a blocked centre, a cell beyond a
// smaller board): the free cell of highest value stands in for it, the first
// in scan order among equals. (0, 0) when no cell is free.
XY LegalReplacement(const TPlayer& player) {
  XY best{};
  float best_value = 0.0f;
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y) {
      if (!IsPlayable(XY{x, y})) continue;
      const float v = player.ValueTable(x, y);
      if (best.x == 0 || v > best_value) {
        best = XY{x, y};
        best_value = v;
      }
    }
  return best;
}

}  // namespace

int64_t TurnTimeLimitMs(int32_t timeout_turn, int32_t time_left) {
  if (time_left < 0) return 0;
  const int64_t limit = std::max<int32_t>(timeout_turn, 0);
  return time_left == 0 ? limit : std::min<int64_t>(limit, time_left);
}

int ChooseLevel(int32_t timeout_turn, int32_t time_left, int32_t move_count) {
  const int t = static_cast<int>(TurnTimeLimitMs(timeout_turn, time_left) / 1000);
  int m = time_left / 1000;
  if (m == 0) m = 9999;
  int level = 1;
  for (const LevelRow& row : kLevelTable)
    if (t > row.turn_seconds && m > row.left_seconds) level = row.level;
  if (move_count < 6 && level > 1) --level;
  if (move_count < 4 && level > 6) --level;
  return level;
}

void CreatePlayerByName(std::string_view name) {
  CurrentPlayer.reset();
  const std::string trimmed = util::TrimTrailingBlanks(std::string(name));
  if (trimmed == "Tobo") CurrentPlayer = CreateToboPlayer();
  if (trimmed == "Kessa") CurrentPlayer = CreateKessaPlayer();
  for (int level = 1; level <= 11; ++level)
    if (trimmed == "Vuna" + std::to_string(level) + "X") CurrentPlayer = CreateVunaPlayer(level);
  PlayerParameter = 4;
  if (CurrentPlayer) CurrentPlayer->SetParameter(PlayerParameter);
}

void ThinkAndPlay() {
  // The move could not be listed: the turn's one answer says so.
  if (MoveCount >= kMaxMoves) {
    pisqpipe::WriteReplyLine("ERROR no room for another move: 400 stones placed");
    return;
  }
  const pisqpipe::TurnSettings settings = pisqpipe::TurnStart;
  DumpFolder = settings.Folder;
  // The clock runs from here: building the player counts as much as thinking.
  const timeguard::TurnLimit turn_limit(TurnTimeLimitMs(settings.TimeoutTurn, settings.TimeLeft));
  const int level = ChooseLevel(settings.TimeoutTurn, settings.TimeLeft, MoveCount);
  CurrentLevel = level;
  DisposePlayer();
  CreatePlayerByName("Vuna" + std::to_string(level) + "X");
  if (!CurrentPlayer) throw std::runtime_error("no player of level " + std::to_string(level));
  TPlayer& player = *CurrentPlayer;
  SideToMove = MoveCount % 2 + 1;
  OpponentSide = OpponentOf(SideToMove);
  CurrentColour = SideToMove;
  player.Think();

  XY move = BestMove;
  float value = player.ChosenIndex >= 1 && player.ChosenIndex <= player.CandidateCount
                    ? player.CandidateValues[player.ChosenIndex]
                    : 0.0f;
  if (!IsPlayable(move)) {
    const XY chosen = move;
    move = LegalReplacement(player);
    if (move.x == 0) {
      pisqpipe::WriteReplyLine("ERROR no empty cell");
      return;
    }
    std::fprintf(stderr, "cell %d,%d is not free; playing %d,%d\n", chosen.x, chosen.y, move.x,
                 move.y);
    value = player.ValueTable(move.x, move.y);
    BestMove = move;
  }
  pisqpipe::WriteReplyFmt("MESSAGE Szint: %d \xC9" "rt" "\xE9" "k:%9.3f", level, static_cast<double>(value));
  pisqpipe::WriteReplyFmt("MESSAGE %d, %d", move.x, move.y);
  pisqpipe::ReplyPlayedMove(move.x - 1, move.y - 1);
}

void DisposePlayer() { CurrentPlayer.reset(); }

void InitAboutText() {
  AboutText =
      "name=\"Tessel demo\", author=\"Tessel team\", version=\"2.0 demo\", country=\"Hungary\", "
      "www=\"\"";
  CurrentPlayer.reset();
  CurrentLevel = -1;
}

}  // namespace tessel::pbrain
