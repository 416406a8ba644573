// The debug board view: the board with stones, marks, labels and coloured
// cells, drawn on a canvas, so that a developer can watch the position the
// search-tree window replays. The console engine never turns it on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brain/types.h"
#include "platform/canvas.h"
#include "platform/widgets.h"

namespace tessel {
class TPlayer;
}

namespace tessel::boardview {

using platform::Colour;

// A cell without a colour disc.
constexpr Colour NoColour = 0x1F000000;

enum CellMark : uint8_t { kNoMark = 0, kTriangle = 1, kSquare = 2, kCircle = 3 };

// A grid of at most 20 x 20 cells [x][y], x the column and y the row, both
// from 1. The setters repaint a cell only when its value changes, so a whole
// refresh redraws only what changed.
class TTablaComponent {
 public:
  static constexpr int kMaxSize = kBoardSize;
  static constexpr std::size_t kMaxLabel = 3;

  TTablaComponent();
  TTablaComponent(const TTablaComponent&) = delete;
  TTablaComponent& operator=(const TTablaComponent&) = delete;

  // Where PaintCell draws; not owned. Null draws nothing.
  void SetCanvas(platform::Canvas* canvas) { canvas_ = canvas; }

  // Cells outside the 20 x 20 grid read as empty and are never stored.
  int32_t CellState(int x, int y) const;
  uint8_t CellMarkAt(int x, int y) const;
  const std::string& CellLabel(int x, int y) const;
  Colour CellColour(int x, int y) const;

  void SetCellState(int x, int y, int32_t state);
  void SetCellMark(int x, int y, uint8_t mark);
  // Keeps the first three characters.
  void SetCellLabel(int x, int y, const std::string& label);
  void SetCellColour(int x, int y, Colour colour);

  // Over the grid in use, x outer and y inner, through the setters.
  void ClearMarks();
  void ClearLabels();
  void ResetColours();

  // Redraws one cell on the attached canvas.
  void PaintCell(int x, int y);
  // Draws one cell on the given canvas, in the fixed order: stone (with its
  // shading arcs), or the empty board with its grid strokes; colour disc;
  // mark; label.
  void PaintCellOn(platform::Canvas& canvas, int x, int y) const;
  // The whole board as a picture: background, coordinates, then every cell
  // (the board under the stones too, so the grid runs on around them).
  void PaintAll(platform::Canvas& canvas) const;
  int PictureWidth() const { return 2 * OriginX + ColumnCount * CellWidth; }
  int PictureHeight() const { return 2 * OriginY + RowCount * CellHeight; }

  // Size of the grid in use.
  uint8_t ColumnCount = kMaxSize;
  uint8_t RowCount = kMaxSize;

  // Drawing settings.
  Colour BlackColour = platform::Rgb(0x00, 0x00, 0x00);
  Colour WhiteColour = platform::Rgb(0xFF, 0xFF, 0xFF);
  Colour BackgroundColour = platform::Rgb(0xDC, 0xB3, 0x5C);
  Colour GridColour = platform::Rgb(0x00, 0x00, 0x00);
  Colour ShadingColour = platform::Rgb(0x80, 0x80, 0x80);
  Colour MarkColour = platform::Rgb(0xFF, 0x00, 0x00);
  Colour LabelColour = platform::Rgb(0x00, 0x00, 0x00);  // on an empty cell
  bool ShadedStones = false;
  std::string FontFamily = "monospace";
  int FontSize = 10;
  int CellWidth = 24;
  int CellHeight = 24;
  int OriginX = 20;  // top left corner of the grid
  int OriginY = 20;
  int StoneRadius = 10;
  int MarkRadius = 4;
  bool RowOneAtTop = false;

 private:
  static bool OnGrid(int x, int y) { return x >= 1 && x <= kMaxSize && y >= 1 && y <= kMaxSize; }
  // Top left corner of the cell on the picture.
  int Left(int x) const { return OriginX + (x - 1) * CellWidth; }
  int Top(int y) const;
  void PaintBoardOn(platform::Canvas& canvas, int x, int y) const;

  platform::Canvas* canvas_ = nullptr;
  int32_t states_[kMaxSize + 1][kMaxSize + 1] = {};
  uint8_t marks_[kMaxSize + 1][kMaxSize + 1] = {};
  std::string labels_[kMaxSize + 1][kMaxSize + 1];
  Colour colours_[kMaxSize + 1][kMaxSize + 1];
};

// One step of the value colouring: cells whose level reaches the threshold
// (and no higher step) get the colour, if the step is shown.
struct ColourScaleEntry {
  double Threshold = 0.0;
  platform::Colour Colour = 0;
  bool Shown = true;
};

// The thresholds 1, 3, 5, 7, 9, 10 from blue to red.
std::vector<ColourScaleEntry> DefaultColourScale();

// The board window: the component and the few controls the view fills.
// Headless: Screen keeps what the component drew, in order.
class TTablaForm : public platform::Form {
 public:
  TTablaForm();
  ~TTablaForm() override;

  platform::RecordingCanvas Screen;
  TTablaComponent Tabla;
  platform::Label LastMoveLb;     // the last move
  platform::Label LastCountLb;    // the count at the last move
  platform::Label LastValueLb;    // the value at the last move
  platform::Panel InfoPanels[3];  // the player's information controls
  platform::Label ChosenValueLb;  // the chosen candidate's value
  platform::CheckBox ErtekCb{"\xC9rt\xE9k"};
  platform::CheckBox SzamCb{"Sz\xE1m"};
  platform::Edit MinEd{"0"};
  platform::Edit MaxEd{"1"};
  // Ascending thresholds.
  std::vector<ColourScaleEntry> ColourScale = DefaultColourScale();
  // A stone that SetStoneAndShow writes straight into the board, and the side
  // to move it sets; x 0 and side 0 mean none.
  XY PendingStone = {};
  int32_t PendingSide = 0;
};

// --- Module state (the board window module) ---
extern bool BoardViewOn;             // the view is shown
extern TTablaForm* BoardViewForm;    // its window; not owned
// Tables the view reads at the last move; nothing writes them.
extern CellTable<int32_t> ViewCounts;
extern CellTable<float> ViewValues;
extern int32_t ViewSetting;  // 2: colour values from the first moves on

// Start-up step; also resets the module for tests.
void InitBoardView();

// The player whose view is shown, or null (always null in the console engine:
// no player is ever registered in PlayersArray).
TPlayer* CurrentPlayerForView();

// Fills the component from the game state: stones, the last move, the value
// colouring, and the search moves numbered in play order.
void ShowPosition(TTablaForm& form);
// Takes back the search moves, applies the pending side (1 or 2 only: a side
// of 0 would leave the search without a side to move) and the pending stone,
// then shows the position.
void SetStoneAndShow(TTablaForm& form);

// The board of a view as an SVG picture, for a developer to open.
std::string BoardViewSvg(const TTablaComponent& board);
// The picture as a file of that name in the dump folder; false when nothing
// was written.
bool WriteBoardViewSvg(const TTablaComponent& board, const std::string& name);

}  // namespace tessel::boardview
