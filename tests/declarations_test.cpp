#include <gtest/gtest.h>

#include "brain/declarations.h"
#include "brain/util.h"

namespace tessel {
namespace {

using decl::LineRecords;

std::vector<int> Record(int m, int d) {
  return std::vector<int>(std::begin(LineRecords[m][d].c), std::end(LineRecords[m][d].c));
}

TEST(LineRecords, CornerAndCentreRecords) {
  decl::InitDeclarations();
  EXPECT_EQ(Record(1, 1), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 21, 41, 61, 81, 101, 121, 141}));
  EXPECT_EQ(Record(1, 4), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Record(400, 3),
            (std::vector<int>{253, 274, 295, 316, 337, 358, 379, 400, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<int> diag;
  for (int k = 0; k < 15; ++k) diag.push_back(CellIndex(3 + k, 17 - k));
  EXPECT_EQ(Record(CellIndex(10, 10), 4), diag);
  EXPECT_EQ(diag.front(), 57);
  EXPECT_EQ(diag.back(), 323);
}

// Beyond the announced size a line reads as beyond the board: on 15 x 12 the
// row through (13, 12) stops at column 15 and the column at row 12; cells
// outside have no lines at all.
TEST(LineRecords, EndAtTheAnnouncedEdge) {
  decl::InitDeclarations();
  decl::SetGameSize(15, 12);
  std::vector<int> row(15, 0), column(15, 0), diag(15, 0);
  for (int k = -7; k <= 2; ++k) row[7 + k] = CellIndex(13 + k, 12);
  for (int k = -7; k <= 0; ++k) column[7 + k] = CellIndex(13, 12 + k);
  for (int k = -7; k <= 0; ++k) diag[7 + k] = CellIndex(13 + k, 12 + k);
  EXPECT_EQ(Record(CellIndex(13, 12), 1), row);
  EXPECT_EQ(Record(CellIndex(13, 12), 2), column);
  EXPECT_EQ(Record(CellIndex(13, 12), 3), diag);
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(Record(CellIndex(16, 1), d), std::vector<int>(15, 0));
    EXPECT_EQ(Record(CellIndex(1, 13), d), std::vector<int>(15, 0));
  }
  decl::SetGameSize(20, 20);
  EXPECT_EQ(Record(1, 1), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 21, 41, 61, 81, 101, 121, 141}));
  EXPECT_EQ(Record(CellIndex(13, 12), 1)[10], CellIndex(16, 12));
}

// A blocked cell ends the lines through it as the edge does, on both sides,
// and has none itself; once it is gone and the records are built again, the
// lines run through its cell.
TEST(LineRecords, EndAtABlockedCell) {
  decl::InitDeclarations();
  const std::vector<int> open_row = Record(CellIndex(8, 10), 1);
  const std::vector<int> open_diagonal = Record(CellIndex(11, 11), 3);
  const uint32_t version = decl::LineRecordsVersion;
  decl::Board(10, 10) = kBlocked;
  decl::BuildLineRecords();
  EXPECT_NE(decl::LineRecordsVersion, version);
  std::vector<int> row = open_row, diagonal = open_diagonal;
  std::fill(row.begin() + 9, row.end(), 0);              // (10, 10) is at +2
  std::fill(diagonal.begin(), diagonal.begin() + 7, 0);  // and at -1
  EXPECT_EQ(Record(CellIndex(8, 10), 1), row);
  EXPECT_EQ(Record(CellIndex(11, 11), 3), diagonal);
  EXPECT_EQ(Record(CellIndex(8, 10), 2)[7 + 7], CellIndex(8, 17));  // other lines run on
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(Record(CellIndex(10, 10), d), std::vector<int>(15, 0));
  decl::Board(10, 10) = kEmpty;
  decl::BuildLineRecords();
  EXPECT_EQ(Record(CellIndex(8, 10), 1), open_row);
  EXPECT_EQ(Record(CellIndex(11, 11), 3), open_diagonal);
}

TEST(Declarations, StartUpDefaults) {
  decl::InitDeclarations();
  EXPECT_EQ(decl::BorderCell(), 0x7F7F7F7F);
  EXPECT_EQ(decl::MoveCount, 0);
  EXPECT_EQ(decl::PlayerParameter, 4);
  EXPECT_TRUE(decl::ChooseBest);
  EXPECT_EQ(decl::SkipSearchWhenDecided, 1);
  ASSERT_FALSE(decl::DataFolder.empty());
  EXPECT_EQ(decl::DataFolder.substr(decl::DataFolder.size() - 11), "TesselData/");
}

TEST(PutStone, RecordsMovesWithoutChangingSideToMove) {
  decl::InitDeclarations();
  decl::SideToMove = 1;
  util::PutStone(3, 4, 1);
  util::PutStone(5, 6, 2);
  EXPECT_EQ(decl::MoveCount, 2);
  EXPECT_EQ(decl::StonesOnBoard, 2);
  EXPECT_EQ(decl::MoveList[1], (XY{3, 4}));
  EXPECT_EQ(decl::MoveList[2], (XY{5, 6}));
  EXPECT_EQ(decl::Board(5, 6), 2);
  EXPECT_EQ(decl::SideToMove, 1);
}

TEST(WindowRegistry, CountsFittingWindowsAndKillsMixedOnes) {
  decl::InitDeclarations();
  util::InitWindowRegistry();
  EXPECT_EQ(decl::LiveWindowCount[1], 1152);
  EXPECT_EQ(decl::LiveWindowCount[2], 1152);
  decl::WindowRegistryOn = true;
  util::PutStone(10, 10, 1);
  // 20 windows hold the stone: white loses them, black keeps them.
  EXPECT_EQ(decl::LiveWindowCount[1], 1152);
  EXPECT_EQ(decl::LiveWindowCount[2], 1152 - 20);
  EXPECT_EQ(decl::WindowRegistry[CellIndex(10, 10)][1], 1);
  util::PutStone(11, 10, 2);
  // Windows of direction 1 holding both stones die for black too.
  EXPECT_EQ(decl::WindowRegistry[CellIndex(10, 10)][1], 0);
  EXPECT_FALSE(decl::DrawFlag);
}

}  // namespace
}  // namespace tessel
