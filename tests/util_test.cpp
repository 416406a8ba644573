/*
 * Tests the board and listing helpers: cell-index to text conversion, trimming and formatting,
 * book symmetries, the search move stack with its incremental hash keys, and the board-picture and
 * game-record dump files. The search tests share the global board, side to move, move stack,
 * position key and colour bit sets, so each fixture rebuilds them in SetUp before any move is
 * made. The dump tests write into a scratch folder under a fixed clock and compare the bytes with
 * golden files in the source tree.
 */
#include "brain/util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "brain/hash.h"
#include "platform/clock.h"
#include "players/player.h"
#include "tests/support/captured_boxes.h"
#include "tests/support/scratch_folder.h"

namespace tessel::util {
namespace {

using decl::Cells;
using decl::SearchMoveCount;
using decl::SideToMove;

// Cells are numbered column by column with 20 rows per column: cell m has column (m-1)/20+1 and
// row (m-1)%20+1, so 21 is "B1 " and 400 is "T20". The text is always padded to three characters.
TEST(CellText, ThreeCharactersColumnLetterThenRow) {
  struct Case {
    int m;
    const char* text;
  };
  const Case cases[] = {{1, "A1 "}, {20, "A20"}, {21, "B1 "}, {400, "T20"},
                        {CellIndex(11, 11), "K11"}, {CellIndex(9, 9), "I9 "}};
  for (const auto& c : cases) EXPECT_EQ(CellToText(c.m), c.text) << c.m;
  EXPECT_EQ(XYToText(9, 9), "I9 ");
  EXPECT_EQ(XYToText(20, 1), "T1 ");
}

TEST(CellText, IndexRoutinesRoundTrip) {
  EXPECT_EQ(CellX(20), 1);
  EXPECT_EQ(CellY(20), 20);
  EXPECT_EQ(CellX(21), 2);
  EXPECT_EQ(CellY(21), 1);
  EXPECT_EQ(CellIndex(20, 20), 400);
  // Checks every cell from 1 to kCellCount, so a mistake in any column or row shows up here.
  for (int m = 1; m <= kCellCount; ++m) ASSERT_EQ(CellIndex(CellX(m), CellY(m)), m);
}

// Only spaces count as blanks: a trailing tab is kept, and leading or inner spaces stay.
TEST(CellText, TrimRemovesOnlyTrailingBlanks) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {{"", ""},       {"   ", ""},         {"Vuna7X  ", "Vuna7X"},
                        {" a b ", " a b"}, {"tab\t", "tab\t"}, {"x\t ", "x\t"}};
  for (const auto& c : cases) EXPECT_EQ(TrimTrailingBlanks(c.in), c.out) << '"' << c.in << '"';
}

TEST(ListingText, FormatIsNotCutShortAndLinesEndInCrLf) {
  // The 600-character argument checks that Format grows its result rather than stopping at a fixed
  // buffer size.
  EXPECT_EQ(Format("%6.2f|%-3d|%s", 1.5, 7, "x"), "  1.50|7  |x");
  EXPECT_EQ(Format("%s", ""), "");
  const std::string wide(600, 'w');
  EXPECT_EQ(Format("<%s>", wide.c_str()), "<" + wide + ">");
  std::string out = "a\r\n";
  // AppendLine adds the text followed by CR LF, so an empty text still adds a line break.
  AppendLine(out, "b");
  AppendLine(out, "");
  EXPECT_EQ(out, "a\r\nb\r\n\r\n");
}

// Each letter is right-aligned in a field of the given width after the prefix. With the split
// flag, a wider gap comes before J.
TEST(ListingText, ColumnLettersRightAlignedWithTheSplitBeforeJ) {
  EXPECT_EQ(ColumnLetters("  ", 3, false), "    A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P  Q  R  S  T");
  EXPECT_EQ(ColumnLetters("", 2, true), " A B C D E F G H I   J K L M N O P Q R S T");
}

// Symmetry 0 is the identity. Symmetry 6 maps (2,4) to (16-4, 2) = (12,2), and symmetry 5 maps
// (3,7) to (7, 16-3) = (7,13), so one coordinate is mirrored on the 15 board and the pair is
// exchanged.
TEST(BookHelpers, SymmetryMirrorsThenExchanges) {
  EXPECT_EQ(SymmetryTransform(5, 3, 7), (XY{7, 13}));
  EXPECT_EQ(SymmetryInverse(5, 7, 13), (XY{3, 7}));
  EXPECT_EQ(SymmetryTransform(0, 3, 7), (XY{3, 7}));
  EXPECT_EQ(SymmetryTransform(3, 1, 15), (XY{15, 1}));
  EXPECT_EQ(SymmetryTransform(6, 2, 4), (XY{12, 2}));
  // Every one of the 8 symmetries must keep x within 1..15 for every cell, and SymmetryInverse
  // must undo it exactly.
  for (int s = 0; s < 8; ++s)
    for (int x = 1; x <= 15; ++x)
      for (int y = 1; y <= 15; ++y) {
        const XY t = SymmetryTransform(s, x, y);
        ASSERT_GE(t.x, 1);
        ASSERT_LE(t.x, 15);
        ASSERT_EQ(SymmetryInverse(s, t.x, t.y), (XY{x, y})) << s << ' ' << x << ' ' << y;
      }
}

// Book cell c has row (c-1)/15 and column (c-1)%15, shifted by 2 rows and 3 columns on the 19-wide
// board. For example, 16 has row 1 and column 0, which gives 3*19+3.
TEST(BookHelpers, BookIndexOnPaddedBoard) {
  EXPECT_EQ(Book15ToPadded19(1), 2 * 19 + 3);
  EXPECT_EQ(Book15ToPadded19(15), 2 * 19 + 17);
  EXPECT_EQ(Book15ToPadded19(16), 3 * 19 + 3);
  EXPECT_EQ(Book15ToPadded19(225), 16 * 19 + 17);
}

// An empty board with black to move and freshly reset keys.
class SearchMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    hash::ResetHashTables();
    SideToMove = kBlack;
  }
  // The whole state that MakeMove and UnmakeMove touch. Comparing two snapshots shows whether a
  // move was undone completely or whether a refused call changed anything.
  struct Snapshot {
    std::vector<int32_t> cells;
    int32_t side, count;
    hash::TPositionKey key;
    hash::TBitSet black, white;
    bool operator==(const Snapshot&) const = default;
  };
  static Snapshot Take() {
    // Cell 0 is copied too, so a stray write to index 0 also makes snapshots differ.
    return {std::vector<int32_t>(Cells, Cells + kCellCount + 1), SideToMove, SearchMoveCount,
            hash::PositionKey, hash::ColourBitSets[kBlack], hash::ColourBitSets[kWhite]};
  }
  // Runs op on the cell and requires an AssertionFailure from the Util module carrying the given
  // line. Returning normally counts as a failure.
  static void ExpectAssertion(void (*op)(int), int m, int line) {
    try {
      op(m);
      ADD_FAILURE() << "no assertion for cell " << m;
    } catch (const AssertionFailure& e) {
      EXPECT_STREQ(e.what(), "Assertion failure");
      EXPECT_EQ(e.module, "Util");
      EXPECT_EQ(e.line, line);
    }
  }
};

TEST_F(SearchMoves, MakeKeysTheSideToMoveAndPushes) {
  const int a = CellIndex(11, 11), b = CellIndex(3, 20);
  // MakeMove places a stone of SideToMove, passes the move to the other side, pushes the cell as
  // XY onto the 1-based SearchMoveStack and adds the stone's keys to PositionKey.
  MakeMove(a);
  MakeMove(b);
  EXPECT_EQ(Cells[a], kBlack);
  EXPECT_EQ(Cells[b], kWhite);
  EXPECT_EQ(SideToMove, kBlack);
  ASSERT_EQ(SearchMoveCount, 2);
  EXPECT_EQ(decl::SearchMoveStack[1], (XY{11, 11}));
  EXPECT_EQ(decl::SearchMoveStack[2], (XY{3, 20}));
  EXPECT_EQ(hash::PositionKey.Primary, hash::PrimaryKey[kBlack][a] + hash::PrimaryKey[kWhite][b]);
  EXPECT_EQ(hash::PositionKey.Check, hash::CheckKey[kBlack][a] + hash::CheckKey[kWhite][b]);
  // BitWord is 1-based, hence the -1 when indexing the word array.
  EXPECT_EQ(hash::ColourBitSets[kBlack].w[hash::BitWord[a] - 1], hash::BitMask[a]);
  EXPECT_EQ(hash::ColourBitSets[kWhite].w[hash::BitWord[b] - 1], hash::BitMask[b]);
}

TEST_F(SearchMoves, MakeThenUnmakeRestoresEverything) {
  const Snapshot before = Take();
  MakeMove(1);
  UnmakeMove(1);
  EXPECT_EQ(Take(), before);
  // After the reset on an empty board the key is {0,0}, and a make and unmake must bring it back
  // to exactly that.
  EXPECT_EQ(hash::PositionKey, (hash::TPositionKey{0, 0}));
}

TEST_F(SearchMoves, UnmakeAllRestoresAfterAnySequence) {
  // Game stones below the search moves stay untouched.
  decl::Board(5, 5) = kWhite;
  decl::Board(6, 6) = kBlocked;
  // A fixed seed keeps the 50 rounds reproducible. Each round starts with the other colour to
  // move.
  std::mt19937 gen(7);
  for (int round = 0; round < 50; ++round) {
    SideToMove = 1 + round % 2;
    const Snapshot before = Take();
    const int depth = 1 + static_cast<int>(gen() % decl::kSearchStackSize);
    for (int i = 0; i < depth; ++i) {
      int m;
      do m = 1 + static_cast<int>(gen() % kCellCount);
      while (Cells[m] != kEmpty);
      MakeMove(m);
      // About one move in four is taken back and replayed, to check that this leaves the stack and
      // the keys consistent.
      if (gen() % 4 == 0) {
        UnmakeMove(m);
        MakeMove(m);
      }
    }
    // Makes sure the round really changed the state, so the equality check after UnmakeAll means
    // something.
    ASSERT_NE(Take(), before);
    UnmakeAll();
    ASSERT_EQ(Take(), before) << "round " << round;
  }
}

TEST_F(SearchMoves, UnmakeOutOfOrderAssertsAndChangesNothing) {
  MakeMove(10);
  MakeMove(20);
  const Snapshot before = Take();
  // Only the cell on top of the stack (20) may be unmade. Asking for 10 must assert and change
  // nothing.
  ExpectAssertion(UnmakeMove, 10, 160);
  EXPECT_EQ(Take(), before);
  UnmakeAll();
  ExpectAssertion(UnmakeMove, 10, 160);  // empty stack
}

TEST_F(SearchMoves, MakeOnOccupiedOrOffBoardCellAsserts) {
  // Cell 2 is CellIndex(1,2). It is blocked, and cell 1 is taken by the move below; 0, 401 and -5
  // lie off the board.
  decl::Board(1, 2) = kBlocked;
  MakeMove(1);
  const Snapshot before = Take();
  for (int m : {1, 2, 0, 401, -5}) {
    SCOPED_TRACE(m);
    ExpectAssertion(MakeMove, m, 143);
    EXPECT_EQ(Take(), before);
  }
}

TEST_F(SearchMoves, FullStackAssertsInsteadOfWritingPastIt) {
  for (int m = 1; m <= decl::kSearchStackSize; ++m) MakeMove(m);
  const Snapshot before = Take();
  // The last legal slot of the stack must survive a refused push, which shows the assertion fires
  // before any write.
  const XY guard = decl::SearchMoveStack[decl::kSearchStackSize];
  ExpectAssertion(MakeMove, 101, 143);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(decl::SearchMoveStack[decl::kSearchStackSize], guard);
  UnmakeAll();
  EXPECT_EQ(SearchMoveCount, 0);
  EXPECT_EQ(hash::PositionKey, (hash::TPositionKey{0, 0}));
}

// Files: compared byte for byte with the golden files in the source tree.
std::string ReadFile(const std::string& path) {
  // Binary mode keeps the CR LF line ends, so the golden comparison sees every byte.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
std::string Golden(const char* name) {
  return ReadFile(std::string(TESSEL_SOURCE_DIR) + "/tests/golden/" + name);
}

// A player that only carries a name, so that SaveGameRecord has player names to list.
class NamedPlayer : public TPlayer {
 public:
  explicit NamedPlayer(std::string_view name) { SetName(name); }
  void Evaluate() override {}
};

class DumpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    // InitDeclarations is called first because it also resets DumpFolder. TearDown resets the
    // state again for the tests that follow.
    decl::DumpFolder = scratch_.path();
    // A fixed clock makes any time stamp in the dump the same on every run, so it can match the
    // golden bytes.
    platform::SetFixedDateTime(platform::DateTime{2026, 3, 14, 9, 5, 30, 250});
  }
  void TearDown() override {
    decl::InitDeclarations();
    platform::SetFixedDateTime(std::nullopt);
  }
  // The file name is appended to the scratch path with no separator added.
  std::string Path(const char* name) const { return scratch_.path() + name; }
  test::CapturedBoxes errors_;
  test::ScratchFolder scratch_;
};

TEST_F(DumpFiles, EmptyBoardPicture) {
  const std::string empty_brd = Path("empty.brd");
  SaveBoardPicture("empty.brd");
  EXPECT_EQ(ReadFile(empty_brd), Golden("board_empty.brd"));
  EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(DumpFiles, BoardPictureDrawsStonesUnderTheirColumns) {
  const std::string stones_brd = Path("stones.brd");
  decl::Board(1, 1) = kBlack;    // first symbol, under A
  decl::Board(20, 5) = kBlack;   // right of the last letter S
  decl::Board(10, 10) = kWhite;
  decl::Board(3, 20) = kBlocked;
  SaveBoardPicture("stones.brd");
  EXPECT_EQ(ReadFile(stones_brd), Golden("board_stones.brd"));
}

TEST_F(DumpFiles, SideToMoveLineCountsStones) {
  const std::string side_brd = Path("side.brd");
  struct Case {
    int black, white;
    const char* first;
  };
  // Only more black stones than white ones make the line read "o to move". Equal counts, and white
  // being ahead, give "x". The first 12 bytes are the line including CR LF.
  const Case cases[] = {{0, 0, "x to move.\r\n"}, {1, 0, "o to move.\r\n"},
                        {1, 1, "x to move.\r\n"}, {0, 1, "x to move.\r\n"},
                        {3, 2, "o to move.\r\n"}};
  for (const auto& c : cases) {
    // Each case starts from a fresh board, so stones from the previous case don't add to the
    // counts.
    decl::InitDeclarations();
    decl::DumpFolder = scratch_.path();
    for (int i = 0; i < c.black; ++i) Cells[1 + i] = kBlack;
    for (int i = 0; i < c.white; ++i) Cells[100 + i] = kWhite;
    Cells[300] = kBlocked;  // counts for neither side
    SaveBoardPicture("side.brd");
    EXPECT_EQ(ReadFile(side_brd).substr(0, 12), c.first) << c.black << ':' << c.white;
  }
}

TEST_F(DumpFiles, RecordWithoutMovesEndsAfterResult) {
  const std::string empty_gam = Path("empty.gam");
  SaveGameRecord("empty.gam");
  EXPECT_EQ(ReadFile(empty_gam), Golden("record_empty.gam"));
}

TEST_F(DumpFiles, RecordListsPlayersFlagsAndMoves) {
  const std::string moves_gam = Path("moves.gam");
  NamedPlayer alpha("Alpha"), beta("Beta");
  decl::PlayersArray[1] = &alpha;
  decl::PlayersArray[2] = &beta;
  decl::ColourChanged = decl::ColourChangedTwice = true;
  decl::GameResult = 2;
  PutStone(11, 11, kBlack);
  PutStone(2, 3, kWhite);
  PutStone(20, 20, kBlack);
  // Values, marks and comments are indexed by move number from 1, so index 2 belongs to the second
  // stone.
  decl::MoveValues[2] = -12.5f;
  decl::MoveMarks[2] = 7;
  decl::MoveComments[2] = "sharp";
  decl::MoveValues[3] = 1234.5678f;
  decl::MoveMarks[3] = -1;
  SaveGameRecord("moves.gam");
  EXPECT_EQ(ReadFile(moves_gam), Golden("record_moves.gam"));
}

TEST_F(DumpFiles, ResultLineOnlyForKnownResults) {
  const std::string result_gam = Path("result.gam");
  struct Case {
    int32_t result;
    const char* line;
  };
  // Only results 0, 1 and 2 produce a result line. Any other value leaves the word "Result" out
  // entirely.
  const Case cases[] = {{0, "Result: draw\r\n"}, {1, "Result: black win\r\n"},
                        {2, "Result: white win\r\n"}, {3, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    decl::GameResult = c.result;
    SaveGameRecord("result.gam");
    const std::string text = ReadFile(result_gam);
    if (c.line)
      EXPECT_NE(text.find(c.line), std::string::npos) << c.result;
    else
      EXPECT_EQ(text.find("Result"), std::string::npos) << c.result;
  }
}

TEST_F(DumpFiles, OverfullMoveListIsNotReadPastItsEnd) {
  const std::string full_gam = Path("full.gam");
  for (int i = 0; i < 3; ++i) PutStone(1, 1, kBlack);
  // MoveCount is set past the end while only three stones were put, so the listing has to stop at
  // the 400th entry.
  decl::MoveCount = decl::kMaxMoves + 5;  // a manager replaying past a full board
  SaveGameRecord("full.gam");
  const std::string text = ReadFile(full_gam);
  EXPECT_NE(text.find("400. "), std::string::npos);
  EXPECT_EQ(text.find("401. "), std::string::npos);
}

TEST_F(DumpFiles, NothingWithoutAWritableFolderAndNoReport) {
  struct Case {
    bool (*save)(const std::string&);
    std::string folder;
    const char* name;
  };
  // Covers three cases: no folder, a folder that doesn't exist, and a device instead of a regular
  // file. Each save must return false without showing an error box.
  const Case cases[] = {
      {SaveBoardPicture, "", "hiba.brd"},  // no folder named
      {SaveGameRecord, "", "hiba.gam"},
      {SaveBoardPicture, Path("no-such-folder/"), "hiba.brd"},
      {SaveGameRecord, Path("no-such-folder/"), "hiba.gam"},
      {SaveBoardPicture, "/dev/", "full"},  // no regular file
      {SaveGameRecord, "/dev/", "full"},
  };
  for (const auto& c : cases) {
    decl::DumpFolder = c.folder;
    EXPECT_FALSE(c.save(c.name)) << c.folder << c.name;
    // /dev/full itself exists, so the existence check applies only to the other folders.
    if (c.folder != "/dev/") {
      EXPECT_FALSE(std::filesystem::exists(c.folder + c.name)) << c.folder << c.name;
    }
  }
  // With an empty folder the name alone must not create a file in the working directory.
  EXPECT_FALSE(std::filesystem::exists("hiba.brd"));
  EXPECT_FALSE(std::filesystem::exists("hiba.gam"));
  EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(DumpFiles, ExistingFileIsOverwritten) {
  const std::string over_brd = Path("over.brd");
  { std::ofstream(over_brd) << std::string(5000, 'z'); }
  SaveBoardPicture("over.brd");
  EXPECT_EQ(ReadFile(over_brd), Golden("board_empty.brd"));
}

}  // namespace
}  // namespace tessel::util
