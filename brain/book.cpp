/*
 * Keeps the opening book and plays from it. The records, their weights and the chosen record,
 * symmetry and scores are global state shared by every function here. ChooseOpening draws a record
 * by weight and PlaceOpening puts its stones on the board. The Find and Fit functions match the
 * game's first moves against records under the eight board symmetries, set FittedSymmetry, and
 * rebuild the board through that symmetry. The functions that take a TPlayer are entry points for
 * the players: swap and colour decisions, reply tables, a fixed first move, and fitting.
 */
#include "brain/book.h"

#include <cmath>

#include "brain/declarations.h"
#include "brain/random.h"
#include "brain/util.h"
#include "platform/message_box.h"
#include "players/player.h"

namespace tessel::book {

// Records and weights are 1-based, and index 0 is never read. Only entries 1..BookCount hold
// records.
TOpeningRecord OpeningBook[kMaxOpenings + 1];
float BookWeights[kMaxOpenings + 1];
int32_t BookCount = 0;
// -1 means no record has been matched or placed.
int32_t ChosenBookOpening = -1;
float BookScore = 0.0f;
float BookScore2 = 0.0f;
// -1 lets ChooseOpening draw by weight. A value from 0 to BookCount is returned as is, and
// PlaceOpening rejects 0.
int32_t ForcedOpening = -1;
int32_t DrawnOpening = 0;
int32_t FittedSymmetry = 0;

namespace {

using decl::Board;

// Takes book-relative coordinates, where 1..kBookSize is the book area.
bool InBook(int x, int y) { return x >= 1 && x <= kBookSize && y >= 1 && y <= kBookSize; }
bool IsStone(int32_t s) { return s == kBlack || s == kWhite; }

bool NextToStone(int x, int y) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const XY n{x + dx, y + dy};
      if ((dx != 0 || dy != 0) && OnBoard(n) && IsStone(Board(n.x, n.y))) return true;
    }
  return false;
}

// A cell qualifies when it is on the board, empty, and touches a stone in one of its eight
// neighbours.
bool Qualifies(const XY& c) { return OnBoard(c) && Board(c.x, c.y) == kEmpty && NextToStone(c.x, c.y); }

// Black plays the odd moves.
int ColourOfMove(int i) { return i % 2 == 1 ? kBlack : kWhite; }

// Scores are stored in ten-thousandths, so 5000 gives 0.5.
double ScoreFraction(const TOpeningRecord& r) { return r.Score / 10000.0; }

void SetScores(const TOpeningRecord& r) {
  BookScore = static_cast<float>(ScoreFraction(r));
  // exp(SecondValue / 2800) - 2 maps SecondValue 0 to -1, and about 1941 (2800·ln 2) to 0.
  BookScore2 = static_cast<float>(std::exp(r.SecondValue / 2800.0) - 2.0);
}

// The first n moves of the game, all on the board; false otherwise.
bool FirstMoves(int n, XY* moves) {
  // The moves array is 1-based, so the caller must give it room for n + 1 entries.
  for (int i = 1; i <= n; ++i) {
    moves[i] = decl::MoveList[i];
    if (!OnBoard(moves[i])) return false;
  }
  return true;
}

// A fresh game of the given stones (black first) at their preimages under
// symmetry s (s < 0: where they are). Blocked cells stay: they mark the
// cells outside the announced board.
void RebuildBoard(const XY* stones, int n, int s) {
  // Indices 1..n are used, so n can be at most 7.
  XY cells[8];
  for (int i = 1; i <= n; ++i) cells[i] = s < 0 ? stones[i] : BoardPreimage(s, stones[i]);
  decl::MoveCount = 0;
  decl::SideToMove = kBlack;
  util::InitWindowRegistry();
  // Only black and white stones are removed.
  for (int m = 1; m <= kCellCount; ++m)
    if (IsStone(decl::Cells[m])) decl::Cells[m] = kEmpty;
  for (int i = 1; i <= n; ++i)
    if (OnBoard(cells[i]) && Board(cells[i].x, cells[i].y) == kEmpty)
      util::PutStone(cells[i].x, cells[i].y, ColourOfMove(i));
  decl::SideToMove = kWhite;
}

// FindBookOpening5 and 3: the first record whose first n stones stand on
// the images of the first n moves under some symmetry.
int32_t FindBookOpening(int n, bool setScores) {
  // Holds moves 1..5 for n up to 5.
  XY moves[6];
  if (!FirstMoves(n, moves)) return -1;
  int32_t found = -1;
  for (int r = 1; r <= BookCount && found < 0; ++r) {
    // The record's stones on the book area, later stones over earlier ones.
    int32_t area[kBookSize + 1][kBookSize + 1] = {};
    const DecodedOpening d = DecodeOpening(OpeningBook[r]);
    for (int i = 1; i <= n; ++i) {
      const XY c = d.cells[i - 1];
      if (OnBoard(c)) area[c.x - kBookOffset][c.y - kBookOffset] = ColourOfMove(i);
    }
    for (int s = 0; s < 8; ++s) {
      bool match = true;
      for (int i = 1; i <= n && match; ++i) {
        const XY im = BoardImage(s, moves[i]);
        // Move i's image must hold the colour of move i: odd moves black, even moves white.
        match = OnBoard(im) && area[im.x - kBookOffset][im.y - kBookOffset] == ColourOfMove(i);
      }
      if (match) {
        FittedSymmetry = s;
        ChosenBookOpening = r;
        if (setScores) SetScores(OpeningBook[r]);
        found = r;
        break;
      }
    }
  }
  // The board is rebuilt in place (s = -1) whether or not a record matched.
  RebuildBoard(moves, n, -1);
  return found;
}

void SetSingleCandidate(TPlayer& player, const XY& cell) {
  player.CandidateCount = 1;
  player.Candidates[1] = cell;
  player.CandidateValues[1] = 0.0f;
}

struct Offset {
  int8_t ax, ay;
};
using ReplyTable = Offset[5][5];  // [dy + 2][dx + 2]

// Indexed [dy + 2][dx + 2] by the second move's offset from the centre (11, 11). Each entry is the
// reply's offset from the centre.
constexpr ReplyTable kReplyNear = {
    {{1, -1}, {-1, 1}, {1, -1}, {1, 1}, {1, 1}},
    {{1, -1}, {1, -1}, {1, -1}, {1, 1}, {-1, -1}},
    {{-1, 1}, {-1, 1}, {0, 0}, {1, 1}, {1, 1}},
    {{1, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}},
    {{-1, -1}, {-1, -1}, {1, 1}, {1, -1}, {1, -1}},
};
constexpr ReplyTable kReplyFar = {
    {{2, -2}, {-2, 2}, {2, -2}, {2, 2}, {2, 2}},
    {{2, -2}, {-1, 1}, {-1, 1}, {-1, -1}, {-2, -2}},
    {{-2, 2}, {1, -1}, {0, 0}, {-1, -1}, {2, 2}},
    {{2, 2}, {1, 1}, {-1, -1}, {-1, 1}, {-2, 2}},
    {{-2, -2}, {-2, -2}, {2, 2}, {2, -2}, {2, -2}},
};

void ReplyFromTable(TPlayer& player, const ReplyTable& table) {
  // For example, a second move at (12, 10) gives dx = 1, dy = -1, which reads table[1][3].
  const int dx = decl::MoveList[2].x - 11, dy = decl::MoveList[2].y - 11;
  // Outside the 5×5 square, or on the centre itself, nothing is set: BestMove and the candidates
  // stay as they were.
  if (dx < -2 || dx > 2 || dy < -2 || dy > 2 || (dx == 0 && dy == 0)) return;
  const Offset o = table[dy + 2][dx + 2];
  decl::BestMove = XY{11 + o.ax, 11 + o.ay};
  SetSingleCandidate(player, decl::BestMove);
}

bool RandomDecision() {
  const double unit = rnd::RandomUnit();
  const double own = rnd::Random01();
  // True when the two draws sum to at least 1.
  return unit + own >= 1.0;
}

}  // namespace

void InitBook() {
  BookCount = 0;
  for (TOpeningRecord& r : OpeningBook) r = TOpeningRecord{};
  for (float& w : BookWeights) w = 0.0f;
  ChosenBookOpening = -1;
  ForcedOpening = -1;
  BookScore = 0.0f;
  BookScore2 = 0.0f;
  DrawnOpening = 0;
  FittedSymmetry = 0;
}

// Codes run column by column. Code c gives x = (c-1)/kBookSize + 1 + kBookOffset and y =
// (c-1)%kBookSize + 1 + kBookOffset, so code 1 is the book's corner cell. Any code outside
// 1..kBookSize² gives XY{}.
XY BookCodeToBoard(int code) {
  if (code < 1 || code > kBookSize * kBookSize) return XY{};
  return XY{(code - 1) / kBookSize + 1 + kBookOffset, (code - 1) % kBookSize + 1 + kBookOffset};
}

XY BoardImage(int s, const XY& cell) {
  // A cell outside the book area gives XY{}, which callers reject through OnBoard.
  if (!InBook(cell.x - kBookOffset, cell.y - kBookOffset)) return XY{};
  const XY b = util::SymmetryTransform(s, cell.x - kBookOffset, cell.y - kBookOffset);
  return XY{b.x + kBookOffset, b.y + kBookOffset};
}

XY BoardPreimage(int s, const XY& cell) {
  if (!InBook(cell.x - kBookOffset, cell.y - kBookOffset)) return XY{};
  const XY b = util::SymmetryInverse(s, cell.x - kBookOffset, cell.y - kBookOffset);
  return XY{b.x + kBookOffset, b.y + kBookOffset};
}

DecodedOpening DecodeOpening(const TOpeningRecord& record) {
  DecodedOpening d{};
  // cells[0] is move 1.
  for (int i = 0; i < 7; ++i) d.cells[i] = BookCodeToBoard(record.Codes[i]);
  return d;
}

bool RandomNearCell(int x0, int y0, bool flag, XY& cell) {
  // When flag is set and x + y < 16, the drawn y becomes 14. For example, (9, 9) becomes (9, 14).
  auto drawn = [&](int x, int y) { return XY{x, flag && x + y < 16 ? 14 : y}; };
  // A square without a qualifying cell would keep the draw going for ever.
  constexpr int kMaxDraws = 1000;
  for (int i = 0; i < kMaxDraws; ++i) {
    const int x = x0 + rnd::RandomBelow(5);
    const int y = y0 + rnd::RandomBelow(5);
    cell = drawn(x, y);
    if (Qualifies(cell)) return true;
  }
  // Fallback: the qualifying cell with the lowest cell index in the same 5×5 square.
  bool found = false;
  for (int x = x0; x < x0 + 5; ++x)
    for (int y = y0; y < y0 + 5; ++y) {
      const XY c = drawn(x, y);
      if (Qualifies(c) && (!found || CellIndex(c.x, c.y) < CellIndex(cell.x, cell.y))) {
        cell = c;
        found = true;
      }
    }
  if (found) return true;
  // Then the first qualifying cell on the whole board. The function returns false with XY{} only
  // when none exists.
  for (int m = 1; m <= kCellCount; ++m) {
    cell = XY{CellX(m), CellY(m)};
    if (Qualifies(cell)) return true;
  }
  cell = XY{};
  return false;
}

int32_t ChooseOpening() {
  // Defaults to the last record, which takes whatever weight is left after the loop below. With an
  // empty book this gives 0.
  int32_t result = BookCount;
  if (BookCount == 1) {
    result = 1;
  } else if (ForcedOpening >= 0 && ForcedOpening <= BookCount) {
    result = ForcedOpening;
  } else {
    auto weight = [](int i) {
      if (decl::BookStoredWeights) return static_cast<double>(BookWeights[i]);
      // Favours balanced openings. Score 0.5 weighs 0.49² = 0.2401, score 0.9 weighs 0.09² =
      // 0.0081, and scores 0.01 and 0.99 weigh 0.
      const double w = 0.49 - std::fabs(ScoreFraction(OpeningBook[i]) - 0.5);
      return w * w;
    };
    double sum = 0.0;
    for (int i = 1; i <= BookCount; ++i) sum += weight(i);
    double r = rnd::Random01() * sum;
    // The loop stops before BookCount, so the last record takes the remainder of r.
    for (int i = 1; i < BookCount; ++i) {
      r -= weight(i);
      if (r < 0) {
        result = i;
        break;
      }
    }
  }
  DrawnOpening = result;
  return result;
}

void PlaceOpening() {
  if (!decl::BookOpeningOn) return;
  decl::MoveCount = 0;
  if (BookCount > 0) {
    const int32_t r = ChooseOpening();
    if (r < 1 || r > BookCount) return;
    const DecodedOpening d = DecodeOpening(OpeningBook[r]);
    for (int i = 1; i <= 7; ++i) {
      const XY c = d.cells[i - 1];
      // Moves 2 and 4 are white and the others black. Codes that decode off the board are skipped.
      if (OnBoard(c)) util::PutStone(c.x, c.y, i == 2 || i == 4 ? kWhite : kBlack);
    }
    ChosenBookOpening = r;
    return;
  }
  // Without a book: black on the centre, then white either straight beside it or diagonal to it.
  // Three more stones, black, white, black, go on qualifying cells of the square from (9, 9).
  util::PutStone(11, 11, kBlack);
  bool flag = false;
  if (rnd::RandomUnit() < 0.5) {
    util::PutStone(11, 10, kWhite);
  } else {
    util::PutStone(12, 10, kWhite);
    decl::BestMove = XY{12, 10};
    flag = true;
  }
  const int colours[3] = {kBlack, kWhite, kBlack};
  for (int k = 0; k < 3; ++k) {
    XY c;
    // A failed draw leaves that stone out.
    if (RandomNearCell(9, 9, flag && k == 0, c)) util::PutStone(c.x, c.y, colours[k]);
  }
}

int32_t FindBookOpening5() { return FindBookOpening(5, true); }
int32_t FindBookOpening3() { return FindBookOpening(3, false); }

void FitOpeningBySymmetry() {
  XY played[3];
  if (!FirstMoves(2, played)) return;
  // The two played moves are lifted off. Openings are then placed until one holds them under some
  // symmetry.
  for (int i = 1; i <= 2; ++i) Board(played[i].x, played[i].y) = kEmpty;
  decl::MoveCount = 0;
  // tried keeps a record that is drawn again from being checked twice. Attempts are capped at 500.
  bool tried[kMaxOpenings + 1] = {};
  bool fitted = false;
  constexpr int kMaxAttempts = 500;
  for (int attempt = 0; attempt < kMaxAttempts && !fitted; ++attempt) {
    PlaceOpening();
    const int32_t d = DrawnOpening;
    if (d >= 1 && d <= BookCount && !tried[d]) {
      tried[d] = true;
      for (int s = 0; s < 8 && !fitted; ++s) {
        const XY a = BoardImage(s, played[1]), b = BoardImage(s, played[2]);
        // The image of the played black move must hold black in the placed opening, and the image
        // of the white move must hold white.
        if (OnBoard(a) && OnBoard(b) && Board(a.x, a.y) == kBlack && Board(b.x, b.y) == kWhite) {
          FittedSymmetry = s;
          fitted = true;
        }
      }
    }
    if (fitted) break;
    // Clears the failed opening's stones, which are the first five in MoveList, before the next
    // draw.
    for (int i = 1; i <= 5; ++i) {
      const XY c = decl::MoveList[i];
      if (OnBoard(c) && IsStone(Board(c.x, c.y))) Board(c.x, c.y) = kEmpty;
    }
    decl::MoveCount = 0;
  }
  if (!fitted) {
    platform::ShowMessageBox("Sorry, I can not fit an opening.", platform::MessageKind::kInformation);
    PlaceOpening();
    FittedSymmetry = 0;
  }
  XY stones[6];
  for (int i = 1; i <= 5; ++i) stones[i] = decl::MoveList[i];
  // Each of the five opening stones moves to its preimage, which puts the opening in the game's
  // own orientation.
  RebuildBoard(stones, 5, FittedSymmetry);
}

void FitOpeningFourMoves() {
  XY moves[5];
  struct Fit {
    int32_t record;
    int32_t symmetry;
  };
  // Holds at most one fit per record, since the symmetry loop breaks at the first match.
  Fit fits[kMaxOpenings];
  int count = 0;
  if (FirstMoves(4, moves)) {
    for (int r = 1; r <= BookCount; ++r) {
      const DecodedOpening d = DecodeOpening(OpeningBook[r]);
      for (int s = 0; s < 8; ++s) {
        bool match = true;
        // Only moves 2 to 4 are compared, each with exact equality to the decoded cell. Move 1 is
        // not checked.
        for (int i = 2; i <= 4 && match; ++i) {
          const XY im = BoardImage(s, moves[i]);
          match = OnBoard(im) && d.cells[i - 1] == im;
        }
        if (match) {
          fits[count++] = Fit{r, s};
          break;
        }
      }
    }
  }
  if (count == 0) {
    platform::ShowMessageBox("Sorry, I can not fit any opening.", platform::MessageKind::kInformation);
    decl::BestMove = XY{14, 14};
    FittedSymmetry = 0;
    BookScore = 0.0f;
    BookScore2 = 0.0f;
    return;
  }
  auto weight = [](const Fit& f) {
    // The weight is 10·w⁴. Score 0.5 gives about 0.63, and score 1.0 gives 10·0.001⁴, which is
    // tiny but positive, so every fit keeps a chance.
    const double w = 0.501 - std::fabs(ScoreFraction(OpeningBook[f.record]) - 0.5);
    return 10.0 * (w * w) * (w * w);
  };
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += weight(fits[i]);
  double r = rnd::Random01() * sum;
  // The last fit is the default if rounding leaves r above zero after the loop.
  int chosen = count - 1;
  for (int i = 0; i < count; ++i) {
    r -= weight(fits[i]);
    if (r <= 0) {
      chosen = i;
      break;
    }
  }
  const Fit& f = fits[chosen];
  FittedSymmetry = f.symmetry;
  const XY fifth = DecodeOpening(OpeningBook[f.record]).cells[4];
  // The record's fifth stone, mapped back through the symmetry, becomes the move. A fifth code
  // that decodes off the board leaves BestMove unchanged.
  if (OnBoard(fifth)) decl::BestMove = BoardPreimage(f.symmetry, fifth);
  ChosenBookOpening = f.record;
  SetScores(OpeningBook[f.record]);
}

bool OpeningOptionsOn(TPlayer&) { return decl::BookOpeningOn && decl::SwapOptionOn; }

void RandomOpening(TPlayer&) {
  static constexpr XY kPairs[12][2] = {
      {{8, 8}, {8, 7}}, {{8, 8}, {9, 7}}, {{8, 7}, {9, 7}}, {{8, 7}, {8, 8}}, {{8, 7}, {9, 8}}, {{8, 7}, {8, 9}},
      {{8, 7}, {9, 9}}, {{9, 7}, {8, 8}}, {{9, 7}, {9, 8}}, {{9, 7}, {7, 9}}, {{9, 7}, {8, 9}}, {{9, 7}, {9, 9}},
  };
  const int i = rnd::RandomBelow(12);
  util::PutStone(kPairs[i][0].x, kPairs[i][0].y, kBlack);
  util::PutStone(kPairs[i][1].x, kPairs[i][1].y, kWhite);
}

void FitBookOpening(TPlayer&) { FitOpeningBySymmetry(); }

bool DecideSwap(TPlayer&) {
  if (!decl::BookOpeningOn || !decl::SwapOptionOn) return false;
  if (decl::RandomBookDecision) return RandomDecision();
  const int32_t r = FindBookOpening5();
  // Without a fitting record there is no score to go by: keep the colours.
  return r >= 1 && ScoreFraction(OpeningBook[r]) < 0.5;
}

void FixedFirstMove(TPlayer& player) {
  decl::BestMove = XY{11, 10};
  SetSingleCandidate(player, decl::BestMove);
}

void ReplyTableNear(TPlayer& player) { ReplyFromTable(player, kReplyNear); }
void ReplyTableFar(TPlayer& player) { ReplyFromTable(player, kReplyFar); }

void FitBookOpening4(TPlayer&) { FitOpeningFourMoves(); }

bool PlaceBookOpening(TPlayer&) {
  // The lookup's result is not used here. It acts only through ChosenBookOpening, FittedSymmetry
  // and the rebuilt board.
  FindBookOpening3();
  return true;
}

bool DecideColour(TPlayer&) {
  if (decl::RandomBookDecision) return RandomDecision();
  const int32_t r = FindBookOpening5();
  // Without a matching record this returns false. A score of exactly 0.5 gives true here, while
  // DecideSwap gives false for it.
  return r >= 1 && ScoreFraction(OpeningBook[r]) >= 0.5;
}

}  // namespace tessel::book
