/*
 * Draws a board grid on a canvas and fills it from the engine's state. TTablaComponent keeps a
 * state, mark, label and colour per cell; each setter stores a changed value and, with a canvas
 * attached, repaints that cell. ShowPosition copies the board, clears the decorations, then adds
 * the best-move mark, value colours on empty cells and search-stack numbers in that order, so a
 * later step wins on a shared cell. Module globals hold the open form and the per-cell counts and
 * values ShowPosition reads; the same drawing can be written as SVG.
 */
#include "search/board_view.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "brain/declarations.h"
#include "brain/util.h"
#include "platform/dump_files.h"
#include "players/player.h"

namespace tessel::boardview {

bool BoardViewOn = false;
// Not owned; the form's destructor clears it when that form goes away.
TTablaForm* BoardViewForm = nullptr;
CellTable<int32_t> ViewCounts = {};
// Read only for the best move's cell; a value of -1 there blanks both labels.
CellTable<float> ViewValues = {};
// When 2, value colouring may run even at a move count of 1 or less.
int32_t ViewSetting = 0;

namespace {

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// A number typed into an edit; blanks around it are allowed.
bool ParseFloat(const std::string& text, double& value) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const auto last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace

// ---------------------------------------------------------------- component

TTablaComponent::TTablaComponent() {
  for (auto& column : colours_)
    for (Colour& c : column) c = NoColour;
}

int32_t TTablaComponent::CellState(int x, int y) const { return OnGrid(x, y) ? states_[x][y] : 0; }
uint8_t TTablaComponent::CellMarkAt(int x, int y) const { return OnGrid(x, y) ? marks_[x][y] : 0; }

const std::string& TTablaComponent::CellLabel(int x, int y) const {
  static const std::string none;
  return OnGrid(x, y) ? labels_[x][y] : none;
}

Colour TTablaComponent::CellColour(int x, int y) const { return OnGrid(x, y) ? colours_[x][y] : NoColour; }

void TTablaComponent::SetCellState(int x, int y, int32_t state) {
  if (!OnGrid(x, y) || states_[x][y] == state) return;
  states_[x][y] = state;
  PaintCell(x, y);
}

void TTablaComponent::SetCellMark(int x, int y, uint8_t mark) {
  if (!OnGrid(x, y) || marks_[x][y] == mark) return;
  marks_[x][y] = mark;
  PaintCell(x, y);
}

// The cut to kMaxLabel characters comes before the comparison, so a longer text whose start
// matches the stored label changes nothing.
void TTablaComponent::SetCellLabel(int x, int y, const std::string& label) {
  if (!OnGrid(x, y)) return;
  const std::string cut = label.substr(0, kMaxLabel);
  if (labels_[x][y] == cut) return;
  labels_[x][y] = cut;
  PaintCell(x, y);
}

void TTablaComponent::SetCellColour(int x, int y, Colour colour) {
  if (!OnGrid(x, y) || colours_[x][y] == colour) return;
  colours_[x][y] = colour;
  PaintCell(x, y);
}

// This and the next two clearers visit only the ColumnCount by RowCount grid; cells beyond it keep
// their values.
void TTablaComponent::ClearMarks() {
  for (int x = 1; x <= ColumnCount; ++x)
    for (int y = 1; y <= RowCount; ++y)
      if (CellMarkAt(x, y) != kNoMark) SetCellMark(x, y, kNoMark);
}

void TTablaComponent::ClearLabels() {
  for (int x = 1; x <= ColumnCount; ++x)
    for (int y = 1; y <= RowCount; ++y)
      if (!CellLabel(x, y).empty()) SetCellLabel(x, y, "");
}

void TTablaComponent::ResetColours() {
  for (int x = 1; x <= ColumnCount; ++x)
    for (int y = 1; y <= RowCount; ++y)
      if (CellColour(x, y) != NoColour) SetCellColour(x, y, NoColour);
}

// With RowCount 15, RowOneAtTop puts row 1 at OriginY; otherwise row 15 sits at OriginY and row 1
// at OriginY + 14 * CellHeight.
int TTablaComponent::Top(int y) const {
  return OriginY + (RowOneAtTop ? y - 1 : RowCount - y) * CellHeight;
}

// Without a canvas the setters only store; PaintAll draws the stored values.
void TTablaComponent::PaintCell(int x, int y) {
  if (canvas_ != nullptr) PaintCellOn(*canvas_, x, y);
}

// The empty board of one cell: its background and the grid strokes through
// its centre, which stop at the centre on the outer rows and columns so that
// those cells draw the board's border.
void TTablaComponent::PaintBoardOn(platform::Canvas& canvas, int x, int y) const {
  const int left = Left(x);
  const int top = Top(y);
  const int right = left + CellWidth;
  const int bottom = top + CellHeight;
  const int cx = left + CellWidth / 2;
  const int cy = top + CellHeight / 2;
  canvas.SetBrushColour(BackgroundColour);
  canvas.FillRect({left, top, right, bottom});
  canvas.SetPenColour(GridColour);
  canvas.Line(x == 1 ? cx : left, cy, x == ColumnCount ? cx : right, cy);
  const bool top_row = y == (RowOneAtTop ? 1 : RowCount);
  const bool bottom_row = y == (RowOneAtTop ? RowCount : 1);
  canvas.Line(cx, top_row ? cy : top, cx, bottom_row ? cy : bottom);
}

void TTablaComponent::PaintCellOn(platform::Canvas& canvas, int x, int y) const {
  // Cells beyond the grid in use keep their values but are not drawn.
  if (!OnGrid(x, y) || x > ColumnCount || y > RowCount) return;
  const int left = Left(x);
  const int top = Top(y);
  const int right = left + CellWidth;
  const int bottom = top + CellHeight;
  const int cx = left + CellWidth / 2;
  const int cy = top + CellHeight / 2;
  const int32_t state = states_[x][y];

  // A stone is drawn without repainting the board under it; PaintAll paints the board first for
  // such cells, while a single-cell repaint draws over the old picture.
  if (state == kBlack || state == kWhite) {
    if (ShadedStones) {
      canvas.SetPenColour(ShadingColour);
      for (int k = 0; k < 3; ++k) canvas.Arc(cx, cy, StoneRadius + 1, 20 + 120 * k, 80);
    }
    canvas.SetBrushColour(state == kBlack ? BlackColour : WhiteColour);
    canvas.FillCircle(cx, cy, StoneRadius);
  } else if (state == kEmpty) {
    PaintBoardOn(canvas, x, y);
  }

  if (colours_[x][y] != NoColour) {
    canvas.SetBrushColour(colours_[x][y]);
    canvas.FillCircle(cx, cy, StoneRadius);
  }

  const int m = MarkRadius;
  canvas.SetPenColour(MarkColour);
  switch (marks_[x][y]) {
    case kTriangle:
      canvas.Line(cx, top + m, right - m, bottom - m);
      canvas.Line(right - m, bottom - m, left + m, bottom - m);
      canvas.Line(left + m, bottom - m, cx, top + m);
      break;
    case kSquare:
      canvas.Line(left + m, top + m, right - m, top + m);
      canvas.Line(right - m, top + m, right - m, bottom - m);
      canvas.Line(right - m, bottom - m, left + m, bottom - m);
      canvas.Line(left + m, bottom - m, left + m, top + m);
      break;
    case kCircle:
      canvas.Arc(cx, cy, m, 0, 360);
      break;
    default:
      break;
  }

  const std::string& label = labels_[x][y];
  if (!label.empty()) {
    canvas.SetFontFamily(FontFamily);
    canvas.SetFontSize(FontSize);
    // Text is white on a black stone and black on a white one, otherwise LabelColour, centred by
    // its measured size.
    canvas.SetFontColour(state == kBlack ? WhiteColour : state == kWhite ? BlackColour : LabelColour);
    canvas.TextOut(cx - canvas.TextWidth(label) / 2, cy - canvas.TextHeight(label) / 2, label);
  }
}

// Background, column letters above the grid ('A' for column 1, 'C' for 3), row numbers left of
// OriginX, then every cell.
void TTablaComponent::PaintAll(platform::Canvas& canvas) const {
  canvas.SetBrushColour(BackgroundColour);
  canvas.FillRect({0, 0, PictureWidth(), PictureHeight()});
  canvas.SetFontFamily(FontFamily);
  canvas.SetFontSize(FontSize);
  canvas.SetFontColour(GridColour);
  for (int x = 1; x <= ColumnCount; ++x) {
    const std::string letter(1, static_cast<char>('A' + x - 1));
    canvas.TextOut(Left(x) + (CellWidth - canvas.TextWidth(letter)) / 2, OriginY - FontSize - 4, letter);
  }
  for (int y = 1; y <= RowCount; ++y) {
    const std::string row = std::to_string(y);
    canvas.TextOut(OriginX - canvas.TextWidth(row) - 3, Top(y) + (CellHeight - FontSize) / 2, row);
  }
  for (int x = 1; x <= ColumnCount; ++x)
    for (int y = 1; y <= RowCount; ++y) {
      if (states_[x][y] != kEmpty) PaintBoardOn(canvas, x, y);
      PaintCellOn(canvas, x, y);
    }
}

// ---------------------------------------------------------------- form

std::vector<ColourScaleEntry> DefaultColourScale() {
  // Thresholds must rise: ShowPosition takes the last entry at or below a level and uses the final
  // entry's threshold as the scale's top.
  return {
      {1.0, platform::Rgb(0x20, 0x40, 0xFF), true}, {3.0, platform::Rgb(0x20, 0xC0, 0xFF), true},
      {5.0, platform::Rgb(0x40, 0xFF, 0x40), true}, {7.0, platform::Rgb(0xFF, 0xFF, 0x40), true},
      {9.0, platform::Rgb(0xFF, 0x80, 0x20), true}, {10.0, platform::Rgb(0xFF, 0x20, 0x20), true},
  };
}

// The title literal is split after the hex escape because a hex escape takes every hex digit that
// follows, and "b" and "a" would join it.
TTablaForm::TTablaForm() : Form("T\xE1" "bla", 560, 640) {
  Tabla.SetCanvas(&Screen);
  for (platform::Panel& p : InfoPanels) p.Hide();
}

TTablaForm::~TTablaForm() {
  if (BoardViewForm == this) BoardViewForm = nullptr;
}

// ---------------------------------------------------------------- module

void InitBoardView() {
  // Resets the module state only; an open form is forgotten, not destroyed.
  BoardViewOn = false;
  BoardViewForm = nullptr;
  ViewCounts = {};
  ViewValues = {};
  ViewSetting = 0;
}

// Null unless the current colour is black or white and has a player. If that player has ViewFlag
// set, the opponent's player is returned, possibly null; else if the opponent's has it, the
// current one; with neither, ColourChanged picks the opponent, otherwise the current player.
TPlayer* CurrentPlayerForView() {
  const int colour = decl::CurrentColour;
  if (colour != kBlack && colour != kWhite) return nullptr;
  TPlayer* own = decl::PlayersArray[colour];
  if (own == nullptr) return nullptr;
  TPlayer* other = decl::PlayersArray[OpponentOf(colour)];
  if (own->ViewFlag) return other;
  if (other != nullptr && other->ViewFlag) return own;
  return decl::ColourChanged ? other : own;
}

void ShowPosition(TTablaForm& form) {
  TTablaComponent& board = form.Tabla;
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y) board.SetCellState(x, y, decl::Board(x, y));
  board.ClearLabels();
  board.ResetColours();
  board.ClearMarks();
  for (platform::Panel& p : form.InfoPanels) p.Hide();

  TPlayer* const p = CurrentPlayerForView();
  const XY best = decl::BestMove;
  if (p != nullptr && best.x > 0 && OnBoard(best)) {
    board.SetCellMark(best.x, best.y, kTriangle);
    form.LastMoveLb.SetText(util::XYToText(best.x, best.y));
    // Shown after at least one move when the player uses the move history, or at move 6
    // regardless; otherwise the two labels keep their earlier text.
    if (decl::MoveCount > 0 && (decl::MoveCount == 6 || !p->IgnoreMoveHistory)) {
      if (ViewValues(best.x, best.y) == -1.0f) {
        form.LastCountLb.SetText("");
        form.LastValueLb.SetText("");
      } else {
        form.LastCountLb.SetText(std::to_string(ViewCounts(best.x, best.y)));
        form.LastValueLb.SetText(Fixed(ViewValues(best.x, best.y), 2));
      }
    }
    for (int i = 0; i < p->InfoCount && i < 3; ++i) form.InfoPanels[i].Show();
  }

  form.ChosenValueLb.SetText("");
  // The chosen value is shown to three decimals and stored as this move's value when the move
  // count is within MoveValues.
  if (p != nullptr && (decl::MoveCount >= 1 || p->IgnoreMoveHistory) && p->ChosenIndex >= 0 &&
      p->ChosenIndex <= kCellCount) {
    const float value = p->CandidateValues[p->ChosenIndex];
    form.ChosenValueLb.SetText(Fixed(value, 3));
    if (decl::MoveCount >= 0 && decl::MoveCount <= decl::kMaxMoves) decl::MoveValues[decl::MoveCount] = value;
  }

  if (form.ErtekCb.Checked() && p != nullptr && decl::StonesOnBoard > 1 &&
      (ViewSetting == 2 || decl::MoveCount > 1) && !form.ColourScale.empty()) {
    // If either edit is not a finite number, both fall back to 0 and 1.
    double min = 0.0;
    double max = 1.0;
    if (!ParseFloat(form.MinEd.Text(), min) || !ParseFloat(form.MaxEd.Text(), max)) {
      min = 0.0;
      max = 1.0;
    }
    const double top = form.ColourScale.back().Threshold;
    for (int x = 1; x <= kBoardSize; ++x)
      for (int y = 1; y <= kBoardSize; ++y) {
        if (decl::Board(x, y) != kEmpty) continue;
        double level = 0.0;
        if (max > min)
          level = std::nearbyint((static_cast<double>(p->ValueTable(x, y)) - min) * top / (max - min));
        // A NaN level fails this test too and is skipped.
        if (!(level > 0.0)) continue;
        const ColourScaleEntry* step = nullptr;
        for (const ColourScaleEntry& e : form.ColourScale)
          if (e.Threshold <= level) step = &e;
        // Only the highest entry reached counts; a hidden one leaves the cell uncoloured rather
        // than falling to a lower entry.
        if (step == nullptr || !step->Shown) continue;
        board.SetCellColour(x, y, step->Colour);
        if (form.SzamCb.Checked()) {
          char text[32];
          std::snprintf(text, sizeof text, "%.0f", level < 1e9 ? level : 1e9);
          board.SetCellLabel(x, y, text);
        }
      }
  }

  // Set after the value labels, so on a shared cell the stack index replaces the level number.
  for (int i = 1; i <= decl::SearchMoveCount && i <= decl::kSearchStackSize; ++i) {
    const XY move = decl::SearchMoveStack[i];
    board.SetCellLabel(move.x, move.y, std::to_string(i));
  }
}

void SetStoneAndShow(TTablaForm& form) {
  // After util::UnmakeAll the pending stone is written straight into the board array; PendingSide
  // replaces the side to move only when it is black or white.
  util::UnmakeAll();
  if (form.PendingSide == kBlack || form.PendingSide == kWhite) decl::SideToMove = form.PendingSide;
  const XY stone = form.PendingStone;
  if (stone.x > 0 && OnBoard(stone) && (decl::SideToMove == kBlack || decl::SideToMove == kWhite))
    decl::Board(stone.x, stone.y) = decl::SideToMove;
  ShowPosition(form);
}

// Paints onto a fresh SVG canvas of the picture's size, independent of the screen canvas.
std::string BoardViewSvg(const TTablaComponent& board) {
  platform::SvgCanvas canvas(board.PictureWidth(), board.PictureHeight());
  board.PaintAll(canvas);
  return canvas.Document();
}

bool WriteBoardViewSvg(const TTablaComponent& board, const std::string& name) {
  return platform::WriteDumpBytes(decl::DumpFolder, name, BoardViewSvg(board), platform::DumpWrite::kReplace);
}

}  // namespace tessel::boardview
