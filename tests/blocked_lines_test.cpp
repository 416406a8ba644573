// A wall of blocked cells reads as the board's edge in every reader of lines.
// The same random stones are read twice: once against the real left (or
// lower) edge with a blocked wall on their other side, once moved to the
// other side of the board against a blocked wall with the real edge beyond
// them. Random stones lie past each wall. Every reader must see the region
// the same way in both.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/hash.h"
#include "brain/line_index.h"
#include "lines/line_tree.h"
#include "lines/threat_potential.h"
#include "lines/virtual_stones.h"
#include "pattern_eval_fixture.h"
#include "players/five_four.h"
#include "players/line_shape.h"
#include "players/tavolsag.h"
#include "vct/cost_squares.h"
#include "vct/line_threat.h"
#include "vct/vct.h"
#include "vct_support.h"

namespace tessel {
namespace {

constexpr int kRegion = 11;                 // cells across the wall's axis
constexpr int kShift = kBoardSize - kRegion;  // the wall board's offset
constexpr int kPositions = 4;

// Cell i (1..kRegion, across the wall) and j (1..20, along it) of the region.
int RegionCell(bool column_wall, bool against_wall, int i, int j) {
  const int a = against_wall ? i + kShift : i;
  return column_wall ? CellIndex(a, j) : CellIndex(j, a);
}

// A random state: mostly empty, sometimes blocked.
int32_t RandomState(std::mt19937& random) {
  const int r = static_cast<int>(random() % 32);
  return r < 8 ? kBlack : r < 16 ? kWhite : r == 16 ? kBlocked : kEmpty;
}

// What a reader found on each cell of the region, in region order.
using Reading = std::vector<std::vector<int64_t>>;

class BlockedWall : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { vcttest::ResetSearcherModules(); }
  void TearDown() override { decl::InitDeclarations(); }

  bool ColumnWall() const { return GetParam(); }

  // The region's stones beside the real edge or beside the wall, the wall on
  // their other side, and stones of their own beyond the wall.
  void Lay(int seed, bool against_wall) {
    std::mt19937 region(static_cast<uint32_t>(seed)), beyond(static_cast<uint32_t>(seed) + 1000);
    std::fill(decl::Cells + 1, decl::Cells + kCellCount + 1, int32_t{kEmpty});
    for (int j = 1; j <= kBoardSize; ++j)
      for (int i = 1; i <= kRegion; ++i)
        decl::Cells[RegionCell(ColumnWall(), against_wall, i, j)] = RandomState(region);
    const int wall = against_wall ? kShift : kRegion + 1;
    const int first_beyond = against_wall ? 1 : kRegion + 2;
    for (int j = 1; j <= kBoardSize; ++j) {
      decl::Cells[ColumnWall() ? CellIndex(wall, j) : CellIndex(j, wall)] = kBlocked;
      for (int a = first_beyond; a < first_beyond + kShift - 1; ++a)
        decl::Cells[ColumnWall() ? CellIndex(a, j) : CellIndex(j, a)] = RandomState(beyond);
    }
    decl::BuildLineRecords();
    decl::SideToMove = kBlack;
  }

  // What `read` finds on every region cell, with the region beside the edge
  // and beside the wall: the same, cell by cell, for several positions.
  // `prepare` runs once on each board before it is read.
  void ExpectSameReading(const std::function<std::vector<int64_t>(int m, bool against_wall)>& read,
                         const std::function<void(bool against_wall)>& prepare = [](bool) {}) {
    for (int seed = 1; seed <= kPositions; ++seed) {
      Reading readings[2];
      for (const bool against_wall : {false, true}) {
        Lay(seed, against_wall);
        prepare(against_wall);
        for (int i = 1; i <= kRegion; ++i)
          for (int j = 1; j <= kBoardSize; ++j)
            readings[against_wall].push_back(read(RegionCell(ColumnWall(), against_wall, i, j), against_wall));
      }
      for (std::size_t n = 0; n < readings[0].size(); ++n)
        ASSERT_EQ(readings[0][n], readings[1][n])
            << "position " << seed << ", region cell " << n / kBoardSize + 1 << "," << n % kBoardSize + 1;
    }
  }

  // The cell of the other board that stands where m does in the region; 0 stays 0.
  int ToEdgeBoard(int m, bool against_wall) const {
    if (m == 0 || !against_wall) return m;
    return ColumnWall() ? m - kShift * kBoardSize : m - kShift;
  }
};

TEST_P(BlockedWall, LineShapes) {
  ExpectSameReading([](int m, bool) {
    std::vector<int64_t> out;
    for (int d = 1; d <= 4; ++d) {
      out.push_back(lineshape::Classify<kBlack>(decl::LineRecords[m][d]).sub);
      out.push_back(lineshape::Classify<kWhite>(decl::LineRecords[m][d]).sub);
    }
    return out;
  });
}

TEST_P(BlockedWall, LineThreatsAndCostSquares) {
  ExpectSameReading([](int m, bool) {
    std::vector<int64_t> out;
    const auto add = [&out]<int C>(const decl::TLineRecord& r) {
      const linethreat::LineThreat t = linethreat::Classify<C>(r);
      out.insert(out.end(), {t.code, t.keyOffset1, t.keyOffset2, t.keyOffset3, t.keyCount, t.threeKeyOffset,
                             static_cast<int64_t>(t.written)});
      const costsquares::CostSquares s = costsquares::FindCostSquares<C>(r);
      out.push_back(s.count);
      out.insert(out.end(), s.offsets, s.offsets + s.count);
    };
    for (int d = 1; d <= 4; ++d) {
      add.operator()<kBlack>(decl::LineRecords[m][d]);
      add.operator()<kWhite>(decl::LineRecords[m][d]);
    }
    return out;
  });
}

TEST_P(BlockedWall, FiveFourDetector) {
  ExpectSameReading([](int m, bool) {
    std::vector<int64_t> out;
    for (int d = 1; d <= 4; ++d)
      for (const int c : {kBlack, kWhite}) {
        decl::BorderCell() = OpponentOf(c);
        fivefour::FourCheckOff1 = fivefour::FourCheckOff2 = 0;
        out.push_back(fivefour::FourCheck(c, decl::LineRecords[m][d]));
        out.push_back(fivefour::FourCheckOff1);
        out.push_back(fivefour::FourCheckOff2);
      }
    return out;
  });
}

TEST_P(BlockedWall, ImaginedStoneEvaluators) {
  lines::CurrentGeneration = lines::OpenGeneration();
  lines::CandidateGeneration = lines::OpenGeneration();
  ExpectSameReading([](int m, bool) {
    std::vector<int64_t> out;
    for (int d = 1; d <= 4; ++d) {
      const auto add = [&out, m, d]<int C>() {
        lines::LineThreatGains<C>(decl::LineRecords[m][d], d, lines::CurrentGeneration);
        out.push_back(lines::LineScore);
        out.insert(out.end(), std::begin(lines::GainFlags), std::end(lines::GainFlags));
        lines::LineThreatScore2<C>(decl::LineRecords[m][d], d);
        out.push_back(lines::LineScore);
      };
      add.operator()<kBlack>();
      add.operator()<kWhite>();
    }
    return out;
  });
}

// One index followed across both boards: new records must rebuild it.
TEST_P(BlockedWall, LineIndex) {
  lineindex::TLineIndex index;
  ExpectSameReading([&index](int m, bool) {
    index.Sync();
    std::vector<int64_t> out;
    for (int d = 1; d <= 4; ++d)
      out.insert(out.end(), {index.Of<kBlack>(m, d), index.Of<kWhite>(m, d), index.EmptySlots(m, d)});
    return out;
  });
}

// The threat-space searcher's bookkeeping of both colours after its board
// analysis and after stones played along both sides of the region, and the
// threat potential of the region's empty cells after the analysis.
TEST_P(BlockedWall, ThreatBookkeeping) {
  tessel::testing::TestPlayer player;
  std::unique_ptr<vct::TVctSearcher> searcher;
  int32_t potential[kCellCount + 1] = {};
  const auto prepare = [&](bool against_wall) {
    // Imagined stones keep directions from earlier ratings: both boards start alike.
    lines::InitVirtualStoneMaps();
    searcher = std::make_unique<vct::TVctSearcher>(player);
    searcher->AttackerColour = kBlack;
    searcher->AnalyseBoard();
    searcher->MarkFourZonesBlack();
    for (int i = 1; i <= kRegion; ++i)
      for (int j = 1; j <= kBoardSize; ++j) {
        const int c = RegionCell(ColumnWall(), against_wall, i, j);
        if (decl::Cells[c] == kEmpty)
          potential[c] = lines::ThreatPotential<kBlack>(vct::TThreatView<kBlack>{*searcher}, c);
      }
    for (const int i : {1, kRegion})
      for (int j = 1; j <= kBoardSize; j += 3) {
        const int c = RegionCell(ColumnWall(), against_wall, i, j);
        if (decl::Cells[c] != kEmpty) continue;
        decl::Cells[c] = j % 2 ? kBlack : kWhite;
        searcher->UpdateBothThreats<kBlack>(c, 0);
      }
  };
  const auto read = [&](int m, bool against_wall) {
    std::vector<int64_t> out;
    if (decl::Cells[m] != kEmpty) return out;  // an occupied cell keeps old codes
    for (const int x : {kBlack, kWhite}) {
      const vct::TCellThreat& ct = searcher->Book[x].cell[m];
      for (int d = 0; d < 4; ++d) {
        out.push_back(ct.code[d]);
        if (ct.code[d] == vct::kCodeFour) out.push_back(ToEdgeBoard(ct.defence[d], against_wall));
      }
      out.push_back(ct.combined);
    }
    out.push_back(potential[m]);
    return out;
  };
  ExpectSameReading(read, prepare);
}

// One evaluator prepares both boards: new records must not follow the old cache.
TEST_P(BlockedWall, PositionValues) {
  tessel::testing::SearchPositionEvaluator evaluator;
  ExpectSameReading(
      [&](int m, bool) {
        if (decl::Cells[m] != kEmpty) return std::vector<int64_t>{};
        return std::vector<int64_t>{evaluator.eval.CellValue(m, kBlack), evaluator.eval.CellValue(m, kWhite)};
      },
      [&](bool) { evaluator.PrepareAllEmpty(); });
}

// Cells one or two steps along a line from a stone: none through the wall.
TEST_P(BlockedWall, CandidateCells) {
  tavolsag::CellList list;
  int32_t count = 0;
  ExpectSameReading(
      [&](int m, bool) {
        for (int i = 1; i <= count; ++i)
          if (list[i] == m) return std::vector<int64_t>{1};
        return std::vector<int64_t>{0};
      },
      [&](bool) { tavolsag::CandidateCells(2, list, count); });
}

std::string WallName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Column" : "Row"; }

INSTANTIATE_TEST_SUITE_P(Walls, BlockedWall, ::testing::Bool(), WallName);

}  // namespace
}  // namespace tessel
