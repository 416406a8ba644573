// The opening book and the player's book operations. The console engine
// never reaches them; these tests fill the book themselves.
#include "brain/book.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/random.h"
#include "brain/util.h"
#include "players/player.h"
#include "tests/support/captured_boxes.h"

namespace tessel {
namespace {

// Minimal player that receives the book code's candidate moves and best-move choices.
class StubPlayer : public TPlayer {
 public:
  void Evaluate() override {}
};

// The book code of a board cell inside the book area.
uint8_t Code(int x, int y) { return static_cast<uint8_t>((x - 4) * 15 + (y - 4) + 1); }

// Value-initialising r leaves every Codes entry past the given stones at 0. Code maps board cells
// column by column from (4, 4): for example (11, 11) gives 7 * 15 + 7 + 1 = 113, which
// BookCodeToBoard maps back to (11, 11).
book::TOpeningRecord Record(int16_t score, int16_t second, std::vector<XY> stones) {
  book::TOpeningRecord r{};
  r.Score = score;
  r.SecondValue = second;
  for (std::size_t i = 0; i < stones.size(); ++i) r.Codes[i] = Code(stones[i].x, stones[i].y);
  return r;
}

// SetUp resets the declarations and the book and fixes both random states, so every draw in a test
// repeats from run to run.
class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    book::InitBook();
    rnd::RuntimeRandomSeed = 12345;
    rnd::OwnRandom = rnd::OwnRandomState{{32134, 3342990, 172, 321, 29}, 0, 0};
  }

  // Colours alternate from black, so even list positions become black moves and odd ones white.
  void Play(const std::vector<XY>& moves) {
    for (std::size_t i = 0; i < moves.size(); ++i) util::PutStone(moves[i].x, moves[i].y, i % 2 == 0 ? kBlack : kWhite);
  }
  // Counts only black and white cells; blocked cells do not count as stones.
  int Stones() const {
    int n = 0;
    for (int m = 1; m <= kCellCount; ++m) n += decl::Cells[m] == kBlack || decl::Cells[m] == kWhite;
    return n;
  }
  // The pre-increment fills the book from index 1, so the first Add is record 1.
  void Add(const book::TOpeningRecord& r) { book::OpeningBook[++book::BookCount] = r; }

  StubPlayer player;
  // Collects the texts of message boxes, so tests can check which failure messages were shown.
  test::CapturedBoxes boxes;
};

// Images under symmetry s of board cells, for building played moves.
XY Pre(int s, XY c) { return book::BoardPreimage(s, c); }

// Book codes 1..225 cover the square 4..18 on both axes; codes 0 and 226 fall outside it and give
// an empty XY.
TEST_F(BookTest, BookCellsSitInTheMiddleOfTheBoard) {
  EXPECT_EQ(book::BookCodeToBoard(1), (XY{4, 4}));
  EXPECT_EQ(book::BookCodeToBoard(15), (XY{4, 18}));
  EXPECT_EQ(book::BookCodeToBoard(113), (XY{11, 11}));
  EXPECT_EQ(book::BookCodeToBoard(225), (XY{18, 18}));
  EXPECT_EQ(book::BookCodeToBoard(0), (XY{}));
  EXPECT_EQ(book::BookCodeToBoard(226), (XY{}));
  // Symmetry 5 on the book board maps (3, 7) to (7, 13).
  EXPECT_EQ(book::BoardImage(5, XY{6, 10}), (XY{10, 16}));
  EXPECT_EQ(book::BoardPreimage(5, XY{10, 16}), (XY{6, 10}));
  // x = 3 lies outside the book square, so the image is empty.
  EXPECT_EQ(book::BoardImage(0, XY{3, 10}), (XY{}));
  // The centre (11, 11) is the same cell under all eight symmetries.
  for (int s = 0; s < 8; ++s) EXPECT_EQ(book::BoardImage(s, XY{11, 11}), (XY{11, 11}));
}

// Both reply tables read the second move from MoveList[2] and answer with one candidate that is
// also stored as BestMove.
TEST_F(BookTest, ReplyTablesAnswerTheSecondMove) {
  struct Case {
    XY second;
    XY nearReply, farReply;
  };
  const Case cases[] = {
      {{13, 13}, {12, 10}, {13, 9}},
      {{12, 13}, {12, 10}, {13, 9}},   // dx +1, dy +2: row +2, column +1
      {{13, 12}, {10, 12}, {9, 13}},   // dx +2, dy +1
      {{9, 9}, {12, 10}, {13, 9}},
      {{11, 12}, {12, 12}, {10, 10}},
      {{10, 11}, {10, 12}, {12, 10}},
  };
  for (const Case& c : cases) {
    decl::MoveList[2] = c.second;
    book::ReplyTableNear(player);
    EXPECT_EQ(decl::BestMove, c.nearReply) << c.second.x << "," << c.second.y;
    ASSERT_EQ(player.CandidateCount, 1);
    EXPECT_EQ(player.Candidates[1], c.nearReply);
    book::ReplyTableFar(player);
    EXPECT_EQ(decl::BestMove, c.farReply) << c.second.x << "," << c.second.y;
    EXPECT_EQ(player.Candidates[1], c.farReply);
  }
  // Outside the square or on the centre: nothing changes.
  for (XY second : {XY{11, 11}, XY{14, 11}, XY{11, 8}, XY{0, 0}}) {
    // BestMove and the candidate count are preset so the test can see that neither table touched
    // them.
    decl::BestMove = XY{1, 2};
    player.CandidateCount = 0;
    decl::MoveList[2] = second;
    book::ReplyTableNear(player);
    book::ReplyTableFar(player);
    EXPECT_EQ(decl::BestMove, (XY{1, 2}));
    EXPECT_EQ(player.CandidateCount, 0);
  }
}

TEST_F(BookTest, FixedFirstMove) {
  book::FixedFirstMove(player);
  EXPECT_EQ(decl::BestMove, (XY{11, 10}));
  ASSERT_EQ(player.CandidateCount, 1);
  EXPECT_EQ(player.Candidates[1], (XY{11, 10}));
}

// Every mix of the three flags is tried: OpeningOptionsOn needs both book and swap, and DecideSwap
// declines whenever either one is off, whatever the random flag says.
TEST_F(BookTest, SwapNeedsBothOptions) {
  for (bool bookOn : {false, true})
    for (bool swapOn : {false, true})
      for (bool random : {false, true}) {
        decl::BookOpeningOn = bookOn;
        decl::SwapOptionOn = swapOn;
        decl::RandomBookDecision = random;
        EXPECT_EQ(book::OpeningOptionsOn(player), bookOn && swapOn);
        if (!(bookOn && swapOn)) {
          EXPECT_FALSE(book::DecideSwap(player)) << bookOn << swapOn << random;
        }
      }
}

// The record's five stones are played exactly, so the record fits the board; its Score of 3000 is
// read as 0.3 for black.
TEST_F(BookTest, ScoreDecisionsFollowTheFittedRecord) {
  decl::BookOpeningOn = decl::SwapOptionOn = true;
  decl::RandomBookDecision = false;
  const std::vector<XY> opening = {{11, 11}, {11, 10}, {12, 12}, {10, 12}, {12, 10}};
  Add(Record(3000, 0, opening));
  Play(opening);
  EXPECT_TRUE(book::DecideSwap(player));  // black scores 0.3: take the other side
  EXPECT_FALSE(book::DecideColour(player));
  // Raising the score to 5000 turns both decisions around: no swap, and the colour is taken.
  book::OpeningBook[1].Score = 5000;
  EXPECT_FALSE(book::DecideSwap(player));
  EXPECT_TRUE(book::DecideColour(player));
  // No fitting record: nothing to go by, both decline.
  book::BookCount = 0;
  EXPECT_FALSE(book::DecideSwap(player));
  EXPECT_FALSE(book::DecideColour(player));
}

// With no records, PlaceOpening still lays five stones. Sixty spread seeds must produce both
// possible white second moves.
TEST_F(BookTest, RandomOpeningOnAnEmptyBook) {
  decl::BookOpeningOn = true;
  bool sawNear = false, sawFar = false;
  for (uint32_t seed = 0; seed < 60; ++seed) {
    // Each round starts from a fresh board because PlaceOpening writes stones and moves.
    decl::InitDeclarations();
    decl::BookOpeningOn = true;
    decl::BestMove = XY{};
    rnd::RuntimeRandomSeed = seed * 2654435761u;
    book::PlaceOpening();
    ASSERT_EQ(decl::MoveCount, 5) << seed;
    ASSERT_EQ(Stones(), 5) << seed;
    EXPECT_EQ(decl::MoveList[1], (XY{11, 11}));
    EXPECT_EQ(decl::Board(11, 11), kBlack);
    const XY white = decl::MoveList[2];
    ASSERT_TRUE(white == (XY{11, 10}) || white == (XY{12, 10})) << seed;
    // BestMove is set only when white's move is (12, 10); after (11, 10) it stays empty.
    EXPECT_EQ(decl::BestMove, white == (XY{12, 10}) ? white : XY{}) << seed;
    (white == XY{12, 10} ? sawFar : sawNear) = true;
    for (int i = 3; i <= 5; ++i) {
      const XY c = decl::MoveList[i];
      EXPECT_TRUE(c.x >= 9 && c.x <= 13 && c.y >= 9 && c.y <= 13) << seed << " move " << i;
      EXPECT_EQ(decl::Board(c.x, c.y), i % 2 == 1 ? kBlack : kWhite);
      bool nextToEarlier = false;
      for (int j = 1; j < i; ++j)
        nextToEarlier = nextToEarlier || (std::abs(decl::MoveList[j].x - c.x) <= 1 &&
                                          std::abs(decl::MoveList[j].y - c.y) <= 1 && !(decl::MoveList[j] == c));
      // Every stone from the third on must touch an earlier stone, diagonals included.
      EXPECT_TRUE(nextToEarlier) << seed << " move " << i;
    }
  }
  EXPECT_TRUE(sawNear);
  EXPECT_TRUE(sawFar);
}

// The book is not switched on here, so the existing stone and move count stay as they are.
TEST_F(BookTest, NothingIsPlacedWhileTheBookIsOff) {
  util::PutStone(3, 3, kBlack);
  book::PlaceOpening();
  EXPECT_EQ(decl::MoveCount, 1);
  EXPECT_EQ(Stones(), 1);
}

// RandomNearCell looks for an empty cell next to a stone and reports through its return value
// whether it found one.
TEST_F(BookTest, RandomNearCellEndsWithoutAQualifyingCell) {
  struct Case {
    const char* name;
    std::vector<XY> stones;
    bool flag;
    bool found;
    XY cell;
  };
  const Case cases[] = {
      // The square 9..13 has no stone next to it: the first empty cell next
      // to any stone, in cell-number order.
      {"far stone", {{1, 1}}, false, true, {1, 2}},
      {"one cell qualifies", {{8, 8}}, false, true, {9, 9}},
      {"no stone at all", {}, false, false, {}},
  };
  for (const Case& c : cases) {
    decl::InitDeclarations();
    // Stones are written straight to the board, so MoveList and MoveCount stay empty.
    for (XY s : c.stones) decl::Board(s.x, s.y) = kBlack;
    XY cell{};
    EXPECT_EQ(book::RandomNearCell(9, 9, c.flag, cell), c.found) << c.name;
    EXPECT_EQ(cell, c.cell) << c.name;
  }
  // With the flag, cells of the square from (5, 5) with x + y < 16 are drawn
  // on row 14; without it the square has nothing next to a stone.
  for (bool flag : {false, true}) {
    // The white stone at (8, 15) is the only one near the square that starts at (5, 5); the black
    // stone at (1, 1) supplies the fallback cell (1, 2).
    decl::InitDeclarations();
    decl::Board(8, 15) = kWhite;
    decl::Board(1, 1) = kBlack;
    XY cell{};
    ASSERT_TRUE(book::RandomNearCell(5, 5, flag, cell));
    if (flag) {
      EXPECT_EQ(cell.y, 14);
      EXPECT_TRUE(cell.x >= 7 && cell.x <= 9) << cell.x;
    } else {
      EXPECT_EQ(cell, (XY{1, 2}));
    }
  }
  // A full board has no cell at all.
  decl::InitDeclarations();
  // Every cell gets 1 or 2 in turn, so no cell is empty.
  for (int m = 1; m <= kCellCount; ++m) decl::Cells[m] = m % 2 + 1;
  XY cell{};
  EXPECT_FALSE(book::RandomNearCell(9, 9, false, cell));
}

// An empty book returns 0 and records 0 as the drawn opening.
TEST_F(BookTest, ChooseOpeningDrawsByWeight) {
  EXPECT_EQ(book::ChooseOpening(), 0);
  EXPECT_EQ(book::DrawnOpening, 0);
  Add(Record(9900, 0, {}));  // weight (0.49 - 0.49)^2 = 0
  EXPECT_EQ(book::ChooseOpening(), 1);
  Add(Record(5000, 0, {}));
  Add(Record(9900, 0, {}));
  // Records 1 and 3 score 9900 and weigh zero, so every draw lands on record 2.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(book::ChooseOpening(), 2);
  // The last record is never drawn by the loop: it is what is left.
  book::OpeningBook[2].Score = 9900;
  book::OpeningBook[3].Score = 5000;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(book::ChooseOpening(), 3);
  // Stored weights replace the scores.
  decl::BookStoredWeights = true;
  book::BookWeights[1] = 1.0f;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(book::ChooseOpening(), 1);
  // A forced index that exists skips the draw and is also stored in DrawnOpening.
  book::ForcedOpening = 2;
  EXPECT_EQ(book::ChooseOpening(), 2);
  EXPECT_EQ(book::DrawnOpening, 2);
  book::ForcedOpening = 9;  // no such record: drawn as usual
  EXPECT_EQ(book::ChooseOpening(), 1);
}

// A single record is chosen and placed in full; white takes only the second and fourth moves.
TEST_F(BookTest, PlacedRecordPutsItsStonesInPlayOrder) {
  decl::BookOpeningOn = true;
  const std::vector<XY> stones = {{11, 11}, {11, 10}, {12, 12}, {10, 12}, {12, 10}, {9, 9}, {14, 14}};
  Add(Record(5000, 0, stones));
  book::PlaceOpening();
  EXPECT_EQ(book::ChosenBookOpening, 1);
  ASSERT_EQ(decl::MoveCount, 7);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(decl::MoveList[i], stones[i - 1]);
    EXPECT_EQ(decl::Board(stones[i - 1].x, stones[i - 1].y), i == 2 || i == 4 ? kWhite : kBlack);
  }
}

// The record is played rotated by symmetry 6, with an extra stone and a blocked cell added. The
// fit must undo the rotation, set the scores from the record, and rebuild the game from the five
// record stones only.
TEST_F(BookTest, FindBookOpeningFitsBySymmetryAndRebuildsTheGame) {
  const std::vector<XY> stones = {{11, 11}, {11, 10}, {12, 12}, {10, 13}, {13, 10}};
  Add(Record(1000, 0, {{4, 4}, {4, 5}, {4, 6}, {4, 7}, {4, 8}}));  // fits nothing
  Add(Record(6500, 1400, stones));
  std::vector<XY> played;
  for (XY c : stones) played.push_back(Pre(6, c));
  Play(played);
  util::PutStone(2, 2, kBlack);  // beyond the five: gone after the rebuild
  decl::Board(20, 20) = kBlocked;

  EXPECT_EQ(book::FindBookOpening5(), 2);
  EXPECT_EQ(book::ChosenBookOpening, 2);
  EXPECT_EQ(book::BoardImage(book::FittedSymmetry, played[1]), stones[1]);
  // Score 6500 is read as 0.65.
  EXPECT_FLOAT_EQ(book::BookScore, 0.65f);
  EXPECT_FLOAT_EQ(book::BookScore2, static_cast<float>(std::exp(0.5) - 2.0));
  EXPECT_EQ(decl::MoveCount, 5);
  EXPECT_EQ(decl::SideToMove, kWhite);
  EXPECT_EQ(Stones(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(decl::Board(played[i].x, played[i].y), i % 2 == 0 ? kBlack : kWhite);
  EXPECT_EQ(decl::Board(2, 2), kEmpty);
  EXPECT_EQ(decl::Board(20, 20), kBlocked);  // the announced board stays as it was

  // Colours matter: the same cells with black and white exchanged fit nothing.
  decl::InitDeclarations();
  // -1 marks that no record has been chosen, so a failed fit must leave it at -1.
  book::ChosenBookOpening = -1;
  Play({played[1], played[0], played[3], played[2], played[4]});
  EXPECT_EQ(book::FindBookOpening5(), -1);
  EXPECT_EQ(book::ChosenBookOpening, -1);
  EXPECT_EQ(decl::MoveCount, 5);

  // Three moves are enough for the three-stone fit, which leaves the scores.
  decl::InitDeclarations();
  book::BookScore = 0.0f;
  Play({played[0], played[1], played[2]});
  // The three-stone fit finds the same record without touching BookScore or the moves on the
  // board.
  EXPECT_EQ(book::FindBookOpening3(), 2);
  EXPECT_EQ(book::BookScore, 0.0f);
  EXPECT_EQ(decl::MoveCount, 3);
  EXPECT_TRUE(book::PlaceBookOpening(player));
}

// With a single move, list entries 2..5 are (0, 0), which no symmetry can fit, so the board stays
// unchanged.
TEST_F(BookTest, FitFailsSafelyForMovesOffTheBoard) {
  Add(Record(5000, 0, {{11, 11}, {11, 10}, {12, 12}, {10, 13}, {13, 10}}));
  util::PutStone(11, 11, kBlack);  // entries 2..5 of the list are (0, 0)
  EXPECT_EQ(book::FindBookOpening5(), -1);
  EXPECT_EQ(decl::MoveCount, 1);
  EXPECT_EQ(Stones(), 1);
}

// With an empty book, the four-move fit shows its message, falls back to (14, 14) and leaves
// BookScore at 0.
TEST_F(BookTest, FourMoveFitAnswersTheFifthStone) {
  Play({{11, 11}, {11, 10}, {12, 12}, {10, 13}});
  book::FitBookOpening4(player);
  ASSERT_EQ(boxes.texts, std::vector<std::string>{"Sorry, I can not fit any opening."});
  EXPECT_EQ(decl::BestMove, (XY{14, 14}));
  EXPECT_EQ(book::BookScore, 0.0f);

  const std::vector<XY> stones = {{11, 11}, {11, 10}, {12, 12}, {10, 13}, {13, 10}};
  Add(Record(8000, 0, stones));
  decl::InitDeclarations();
  std::vector<XY> played;
  for (XY c : stones) played.push_back(Pre(3, c));
  // The first stone is moved off its fitted cell and the fit still succeeds, since only moves 2..4
  // are compared.
  played[0] = XY{15, 15};  // the first move does not matter
  Play({played[0], played[1], played[2], played[3]});
  boxes.texts.clear();
  book::FitBookOpening4(player);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(book::ChosenBookOpening, 1);
  EXPECT_FLOAT_EQ(book::BookScore, 0.8f);
  EXPECT_EQ(decl::BestMove, book::BoardPreimage(book::FittedSymmetry, stones[4]));
  // The answer is the record's fifth stone mapped back through the fitted symmetry, which is the
  // cell the rotated game would have played.
  EXPECT_EQ(decl::BestMove, played[4]);
}

// Even when no record fits, FitBookOpening lays three more stones, so five are on the board and
// white is to move.
TEST_F(BookTest, FitBySymmetryGivesUpAfterItsAttempts) {
  decl::BookOpeningOn = true;
  Play({{11, 11}, {12, 12}});
  book::FitBookOpening(player);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Sorry, I can not fit an opening."});
  EXPECT_EQ(book::FittedSymmetry, 0);
  EXPECT_EQ(decl::MoveCount, 5);
  EXPECT_EQ(Stones(), 5);
  EXPECT_EQ(decl::SideToMove, kWhite);
}

// The two played stones stay where they are, and the record's other three stones are added at
// their preimages under the fitted symmetry.
TEST_F(BookTest, FitBySymmetryTurnsARecordOntoThePlayedMoves) {
  decl::BookOpeningOn = true;
  const std::vector<XY> stones = {{11, 11}, {11, 10}, {12, 12}, {10, 13}, {13, 10}};
  Add(Record(5000, 0, stones));
  const XY first = Pre(6, stones[0]), second = Pre(6, stones[1]);
  Play({first, second});
  book::FitOpeningBySymmetry();
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(decl::MoveCount, 5);
  EXPECT_EQ(decl::Board(first.x, first.y), kBlack);
  EXPECT_EQ(decl::Board(second.x, second.y), kWhite);
  for (int i = 0; i < 5; ++i) {
    const XY c = book::BoardPreimage(book::FittedSymmetry, stones[i]);
    EXPECT_EQ(decl::Board(c.x, c.y), i % 2 == 0 ? kBlack : kWhite);
  }
}

// RandomOpening picks one of twelve fixed pairs of first moves from the seed. For example, seed 0
// gives (12 * 1) >> 32 = 0, which is the pair (8, 8), (8, 7).
TEST_F(BookTest, RandomOpeningPlacesOneOfTheFixedPairs) {
  const std::vector<std::pair<XY, XY>> pairs = {
      {{8, 8}, {8, 7}}, {{8, 8}, {9, 7}}, {{8, 7}, {9, 7}}, {{8, 7}, {8, 8}}, {{8, 7}, {9, 8}}, {{8, 7}, {8, 9}},
      {{8, 7}, {9, 9}}, {{9, 7}, {8, 8}}, {{9, 7}, {9, 8}}, {{9, 7}, {7, 9}}, {{9, 7}, {8, 9}}, {{9, 7}, {9, 9}}};
  for (uint32_t seed : {0u, 1u, 77u, 123456u}) {
    decl::InitDeclarations();
    rnd::RuntimeRandomSeed = seed;
    // The product is computed in 32-bit unsigned arithmetic, so it wraps before the 64-bit
    // multiply by 12.
    uint32_t copy = seed;
    const int expected = static_cast<int>((12ull * (copy * 134775813u + 1u)) >> 32);
    book::RandomOpening(player);
    ASSERT_EQ(decl::MoveCount, 2);
    EXPECT_EQ(decl::MoveList[1], pairs[expected].first);
    EXPECT_EQ(decl::MoveList[2], pairs[expected].second);
    EXPECT_EQ(decl::Board(pairs[expected].second.x, pairs[expected].second.y), kWhite);
  }
}

}  // namespace
}  // namespace tessel
