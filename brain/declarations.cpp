/*
 * Defines the shared game state and brings it to a known start. InitDeclarations zeroes the game,
 * sets the switches and the data folder, then announces the full board, which builds the line
 * records. SetGameSize clips a size and rebuilds. BuildLineRecords walks outward from each open
 * cell in four directions until it meets an edge or a blocked cell, then bumps LineRecordsVersion
 * so that derived data is built again. DoneDeclarations clears only the two folder texts.
 */
#include "brain/declarations.h"

#include <algorithm>

#include "platform/files.h"

namespace tessel::decl {

int32_t Cells[kCellCount + 1];
Direction Directions[5];
TLineRecord LineRecords[kCellCount + 1][5];
int32_t GameWidth = kBoardSize;
int32_t GameHeight = kBoardSize;
uint32_t LineRecordsVersion;
int32_t SideToMove;
int32_t OpponentSide;
int32_t CurrentColour;
XY MoveList[kMaxMoves + 1];
int32_t MoveCount;
int32_t StonesOnBoard;
XY BestMove;
CellTable<float> InitialValueTable;
float MoveValues[kMaxMoves + 1];
int32_t MoveMarks[kMaxMoves + 1];
std::string MoveComments[kMaxMoves + 1];
int32_t GameResult;
bool ColourChanged;
bool ColourChangedTwice;
TPlayer* PlayersArray[3];
XY SearchMoveStack[kSearchStackSize + 1];
int32_t SearchMoveCount;
uint8_t WindowRegistry[kCellCount + 1][5];
int32_t LiveWindowCount[3];
bool DrawFlag;
bool WindowRegistryOn;
bool EngineBusy;
bool ChooseBest;
uint8_t SkipSearchWhenDecided;
bool DebugOutputFlag;
int32_t TraceMode;
int32_t PlayerParameter;
bool BookOpeningOn;
bool RandomBookDecision;
bool SwapOptionOn;
bool BookStoredWeights;
std::string DataFolder;
std::string DumpFolder;
int64_t HighResFrequency;

namespace {

// Everything the start-up step does not set explicitly starts as zero.
void ZeroGame() {
  std::fill(std::begin(Cells), std::end(Cells), 0);
  SideToMove = OpponentSide = CurrentColour = 0;
  std::fill(std::begin(MoveList), std::end(MoveList), XY{});
  MoveCount = StonesOnBoard = 0;
  BestMove = XY{};
  std::fill(std::begin(MoveValues), std::end(MoveValues), 0.0f);
  std::fill(std::begin(MoveMarks), std::end(MoveMarks), 0);
  for (auto& c : MoveComments) c.clear();
  GameResult = 0;
  ColourChanged = ColourChangedTwice = false;
  std::fill(std::begin(PlayersArray), std::end(PlayersArray), nullptr);
  std::fill(std::begin(SearchMoveStack), std::end(SearchMoveStack), XY{});
  for (auto& row : WindowRegistry) std::fill(std::begin(row), std::end(row), 0);
  std::fill(std::begin(LiveWindowCount), std::end(LiveWindowCount), 0);
  DrawFlag = false;
  DebugOutputFlag = false;
  TraceMode = 0;
  DumpFolder.clear();
}

}  // namespace

void BuildLineRecords() {
  // Entry 0 is a placeholder: records and readers use directions 1..4 only.
  static constexpr Direction kDirs[5] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, -1}};
  std::copy(std::begin(kDirs), std::end(kDirs), std::begin(Directions));
  // Every record is cleared first, cell 0 and closed cells included, so the cells the loop skips
  // keep all-zero records.
  for (int m = 0; m <= kCellCount; ++m)
    for (auto& rec : LineRecords[m]) std::fill(std::begin(rec.c), std::end(rec.c), int16_t{0});
  // A line ends at the first blocked cell as it ends at the edge, so that the
  // stones before it read as stones before the edge, for both colours.
  const auto open = [](int x, int y) { return InGame(x, y) && Board(x, y) != kBlocked; };
  for (int x = 1; x <= GameWidth; ++x)
    for (int y = 1; y <= GameHeight; ++y) {
      if (!open(x, y)) continue;
      for (int d = 1; d <= 4; ++d) {
        TLineRecord& rec = LineRecords[CellIndex(x, y)][d];
        rec.c[7] = static_cast<int16_t>(CellIndex(x, y));
        for (const int side : {-1, 1})
          for (int k = side; k >= -7 && k <= 7; k += side) {
            const int cx = x + k * Directions[d].dx;
            const int cy = y + k * Directions[d].dy;
            if (!open(cx, cy)) break;
            rec.c[7 + k] = static_cast<int16_t>(CellIndex(cx, cy));
          }
      }
    }
  ++LineRecordsVersion;
  // Cleared at every build, so nothing computed for the previous records survives.
  std::fill(std::begin(InitialValueTable.v), std::end(InitialValueTable.v), 0.0f);
}

void SetGameSize(int width, int height) {
  // A width of 25 becomes 20, a negative one 0; with 0 no cell is InGame and every record stays
  // zero.
  GameWidth = std::clamp(width, 0, kBoardSize);
  GameHeight = std::clamp(height, 0, kBoardSize);
  BuildLineRecords();
}

void InitDeclarations() {
  // Zeroes Cells[0] along with the board, so the border value has to be set after it.
  ZeroGame();
  // The data folder is known from start-up on, so no turn reads from a
  // folder that does not exist.
  DataFolder = platform::ExecutableFolder() + "TesselData/";
  EngineBusy = false;
  SearchMoveCount = 0;
  BookOpeningOn = false;
  RandomBookDecision = true;
  SwapOptionOn = false;
  ChooseBest = true;
  BookStoredWeights = false;
  PlayerParameter = 4;
  // ZeroGame left 0, the empty state, in the border cell; this value matches no cell state.
  Cells[0] = kBorderInitial;
  // Runs on the board ZeroGame just emptied, so no cell is blocked and the whole 20 x 20 board
  // gets full records.
  SetGameSize(kBoardSize, kBoardSize);
  WindowRegistryOn = false;
  SkipSearchWhenDecided = 1;
  HighResFrequency = 1000000000;
}

void DoneDeclarations() {
  // Only the texts need releasing; every array has static storage.
  DataFolder.clear();
  DumpFolder.clear();
}

}  // namespace tessel::decl
