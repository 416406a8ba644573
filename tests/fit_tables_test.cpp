// The table fitter: it must see exactly what the engine's evaluators compute,
// keep games on one side of its split, and write tables the engine reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "players/line_shape.h"
#include "players/pattern_tables.h"
#include "support/scratch_folder.h"
#include "tools/fit/features.h"
#include "tools/fit/fit.h"
#include "tools/fit/labelled_positions.h"
#include "tools/fit/table_model.h"

namespace tessel::fit {
namespace {

// Positions from real games: quiet ones, a five point for either side, fours
// and open threes on the board, near the edge.
const char* const kGames[] = {
    "H10 L9 M12 | M9 | 67",
    "H10 L9 M12 J9 J12 K8 I11 G9 I10 J7 I6 I9 K9 H9 | F9 | -22",
    "L8 N9 L14 K10 K13 L11 K14 K12 M10 M12 J9 N13 O14 J11 M15 J12 M14 N14 J14 I14 L12 H15 J13 M11 N11 K11 I11 | L10 | +M11",
    "M13 J8 H10 J11 K11 J10 J12 L10 M11 | M10 | +M25",
    "K8 L9 M14 L10 L11 K9 J9 I10 J8 J10 K10 I8 M13 M12 I11 L8 K11 J11 L14 J7 N14 L7 | L6 | -M6",
    "I8 L10 K13 K9 M11 K10 K11 M10 J10 L12 L11 J11 L9 N11 H8 K12 I9 G7 J8 K8 G8 F8 I10 O10 | N10 | 8",
    "J8 N8 M9 O9 J9 N10 J10 J11 I9 N7 N9 P8 M11 L9 J7 J6 M8 M7 L6 Q7 R6 P10 Q11 P7 O7 | P9 | +M3",
    "H11 K13 H8 L10 G10 I12 H9 H10 I8 F11 G8 J8 E8 | F8 | -M8",
    "N10 N9 K12 J12 I11 M8 P16 O8 Q17 N8 R18 | L8 | +M3",
    "A1 T20 B2 S19 C3 | D4 | 10",
};

class FitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decl::InitDeclarations();
    lineshape::InitLineShape();
  }
  void TearDown() override { decl::InitDeclarations(); }

  std::vector<LabelledPosition> Read(const std::vector<std::string>& lines) {
    std::ofstream(scratch_.path() + "p.txt") << [&] {
      std::string all = "# a comment\n\n";
      for (const std::string& l : lines) all += l + "\n";
      return all;
    }();
    return ReadLabelledPositions(scratch_.path() + "p.txt");
  }

  test::ScratchFolder scratch_;
};

// --- Labelled positions ------------------------------------------------------

TEST_F(FitTest, ReadsPositionsAndNamesTheLineOfABadOne) {
  const std::vector<LabelledPosition> ok = Read({"H10 L9 M12 | M9 | 67", "A1 T20 B2 S19 | C3 | -M4"});
  ASSERT_EQ(ok.size(), 2u);
  EXPECT_EQ(ok[0].moves, (std::vector<int>{CellIndex(8, 10), CellIndex(12, 9), CellIndex(13, 12)}));
  EXPECT_EQ(ok[0].best, CellIndex(13, 9));
  EXPECT_EQ(EvalNumber(ok[0]), 67);
  EXPECT_TRUE(IsMate(ok[1]));
  EXPECT_EQ(EvalNumber(ok[1]), -100000);
  EXPECT_EQ(NameOfCell(CellIndex(20, 20)), "T20");

  const struct {
    const char* line;
    const char* why;
  } bad[] = {
      {"H10 L9 M12 M9 67", "expected MOVES | BEST | EVAL"},
      {"H10 L9 U12 | M9 | 67", "bad cell name U12"},
      {"H10 L9 M21 | M9 | 67", "bad cell name M21"},
      {"H10 L9 H10 | M9 | 67", "cell H10 played twice"},
      {"H10 L9 | M9 | 67", "fewer than three stones"},
      {"H10 L9 M12 | L9 | 67", "the best move is not an empty cell"},
      {"H10 L9 M12 | M9 | M", "bad evaluation M"},
      {"H10 L9 M12 | M9 | 6x", "bad evaluation 6x"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.line);
    try {
      Read({"H10 L9 M12 | M9 | 67", c.line});
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("p.txt:4: " + std::string(c.why)), std::string::npos) << e.what();
    }
  }
}

TEST_F(FitTest, AGameAndItsTranspositionsShareOneFoldWhateverTheOrder) {
  const std::vector<std::string> lines = {
      "H10 L9 M12 | M9 | 67",             // game one
      "H10 L9 M12 M9 | K9 | 5",           // its next position
      "H10 L9 M12 M9 K9 J9 | I8 | 5",     // a later one (the one between is missing)
      "M12 L9 H10 N8 | K10 | 5",          // another game from the same three stones
      "C3 D4 E5 | F6 | 0",                // games of their own
      "Q3 R4 S5 | P6 | 0",
      "C18 D17 E16 | F15 | 0",
  };
  std::vector<LabelledPosition> a = Read(lines);
  AssignGamesAndFolds(a);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(a[i].game, a[0].game) << i;
    EXPECT_EQ(a[i].fold, a[0].fold) << i;
  }
  EXPECT_NE(a[4].game, a[0].game);
  EXPECT_NE(a[5].game, a[4].game);

  std::vector<std::string> reversed(lines.rbegin(), lines.rend());
  std::vector<LabelledPosition> b = Read(reversed);
  AssignGamesAndFolds(b);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(b[lines.size() - 1 - i].fold, a[i].fold) << i;
}

// The committed fit read these files whole: their headers are comments and
// no record of them is lost (data/TesselData/README.md gives the counts).
TEST_F(FitTest, CommittedLabelledPositionsReadWhole) {
  const struct {
    const char* file;
    size_t positions;
  } kFiles[] = {{"strong-moves.txt", 7845}, {"tessel-games.txt", 8265}};
  for (const auto& f : kFiles)
    EXPECT_EQ(ReadLabelledPositions(std::string(TESSEL_SOURCE_DIR) + "/data/labelled/" + f.file).size(), f.positions)
        << f.file;
}

// --- What the fitter sees is what the engine computes -----------------------

// Tables with a different value in every slot the fitter moves, so that a
// shape counted in the wrong slot changes a value.
void DistinctTables(patterns::MoveTables& m, patterns::PositionTables& p) {
  Params mp(move_layout::kSize, 0.0), pp(position_layout::kSize, 0.0);
  uint32_t x = 12345;
  auto next = [&x](int lo, int hi) {
    x = x * 1103515245u + 12345u;
    return lo + static_cast<int>((x >> 8) % static_cast<uint32_t>(hi - lo));
  };
  for (int s = 1; s < kSubCodes; ++s) {
    mp[move_layout::kOwnSub + s] = next(1, 3000);
    mp[move_layout::kOppSub + s] = next(1, 3000);
    pp[position_layout::kSub + s] = next(1, 3000);
  }
  pp[position_layout::kSub + 1] = 12000;
  for (int i = 2; i < kClasses; ++i)
    for (int j = 2; j < kClasses; ++j) {
      mp[move_layout::kMixed + i * kClasses + j] = next(0, 500);
      if (i > j) continue;
      mp[move_layout::kOwnPair + PairSlot(i, j)] = next(0, 2000);
      mp[move_layout::kOppPair + PairSlot(i, j)] = next(0, 2000);
      pp[position_layout::kPair + PairSlot(i, j)] = next(0, 2000);
    }
  m = MoveTablesOf(mp);
  p = PositionTablesOf(pp);
}

TEST_F(FitTest, ValuesFromTheShapeCountsAreTheEvaluatorsValues) {
  std::vector<LabelledPosition> positions = Read(std::vector<std::string>(std::begin(kGames), std::end(kGames)));
  std::vector<int> all(positions.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);

  struct TableSet {
    const char* name;
    patterns::MoveTables move;
    patterns::PositionTables position;
  };
  std::vector<TableSet> sets(3);
  sets[0].name = "hand-ruled";
  sets[1].name = "fitted";
  for (int k = 0; k < 2; ++k) {
    const std::string folder = std::string(TESSEL_SOURCE_DIR) + "/data/" + (k == 0 ? "hand/" : "fitted/");
    patterns::LoadMoveTables(folder, patterns::MoveTableFiles{}, sets[k].move);
    ASSERT_TRUE(patterns::LoadPositionTables(folder, patterns::PositionTableFiles{}, sets[k].position));
  }
  sets[2].name = "distinct";
  DistinctTables(sets[2].move, sets[2].position);

  for (const TableSet& t : sets) {
    SCOPED_TRACE(t.name);
    SampleSet moves, replies;
    const ExtractReport m = ExtractMoveSamples(positions, all, t.move, moves);
    const ExtractReport p = ExtractPositionSamples(positions, all, t.position, replies);
    EXPECT_EQ(m.mismatches, 0);
    EXPECT_EQ(p.mismatches, 0);
    // Most positions make samples; the rest are decided or forced.
    EXPECT_EQ(m.kept + m.decided + m.not_a_candidate, m.positions);
    EXPECT_GE(m.kept, 6);
    EXPECT_GE(p.kept, 5);
    EXPECT_GT(m.decided, 0);  // a five point on the board
    // Every sample's strong move is the move at its label.
    for (size_t k = 0; k < moves.Samples(); ++k)
      EXPECT_EQ(moves.cell[moves.sample_items[k] + moves.label[k]], positions[moves.source[k]].best);
    for (size_t k = 0; k < replies.Samples(); ++k)
      EXPECT_EQ(replies.cell[replies.sample_items[k] + replies.label[k]], positions[replies.source[k]].best);
  }
}

// --- Tables in and out -------------------------------------------------------

TEST_F(FitTest, WrittenTablesReadBackAsFitted) {
  patterns::MoveTables m;
  patterns::PositionTables p;
  DistinctTables(m, p);
  WriteTables(scratch_.path(), m, p, "a test");
  patterns::MoveTables m2;
  patterns::PositionTables p2;
  patterns::LoadMoveTables(scratch_.path(), patterns::MoveTableFiles{}, m2);
  ASSERT_TRUE(patterns::LoadPositionTables(scratch_.path(), patterns::PositionTableFiles{}, p2));
  EXPECT_EQ(MoveParamsOf(m2), MoveParamsOf(m));
  EXPECT_EQ(PositionParamsOf(p2), PositionParamsOf(p));
  EXPECT_EQ(m2.OwnQuadValues, m.OwnQuadValues);
  EXPECT_EQ(p2.QuadValues, p.QuadValues);
  EXPECT_EQ(p2.FourThreeValue, p.PairValues[4][3]);
  // Fractions round half to even, as everywhere in the engine.
  Params half = MoveParamsOf(m);
  half[move_layout::kOwnSub + 2] = 2.5;
  half[move_layout::kOwnSub + 3] = 3.5;
  EXPECT_EQ(MoveTablesOf(half).OwnSubCodeValues[2], 2);
  EXPECT_EQ(MoveTablesOf(half).OwnSubCodeValues[3], 4);
}

// --- The fit -----------------------------------------------------------------

// Two moves per position, one slot each: the strong move is always the one
// on slot 1, so the fit must value slot 1 above slot 0, within the bounds,
// and keep an order that asks slot 2 to stay 50 above slot 0.
TEST_F(FitTest, FitRanksTheStrongMoveFirstWithinItsBoundsAndOrders) {
  SampleSet s;
  s.sample_items.push_back(0);
  s.item_terms.push_back(0);
  for (int k = 0; k < 20; ++k) {
    for (uint16_t slot : {0, 1}) {
      s.terms.push_back(Term{slot, 1});
      s.item_terms.push_back(static_cast<uint32_t>(s.terms.size()));
      s.offset.push_back(0.0);
      s.cell.push_back(slot + 1);
    }
    s.sample_items.push_back(static_cast<uint32_t>(s.cell.size()));
    s.label.push_back(1);
    s.source.push_back(k);
  }
  Problem pr;
  pr.samples = &s;
  pr.multiplier = 0.01;
  pr.lo = {10, 10, 0};
  pr.hi = {1000, 500, 1000};
  pr.group = {-1, -1, -1};
  pr.hinge = 1000;
  pr.constraints.push_back(Constraint{{Term{0, -1}, Term{2, 1}}, 50});
  pr.threads = 2;
  Params p = {300, 300, 0};  // slot 2 starts 300 short
  const Figures before = Measure(pr, p);
  FitOptions options;
  options.iterations = 300;
  options.step = 0.1;
  options.verbose = false;
  Minimise(pr, p, options);
  const Figures after = Measure(pr, p);
  EXPECT_GT(after.log_likelihood, before.log_likelihood);
  EXPECT_EQ(after.top1, 1.0);
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_GE(p[i], pr.lo[i]) << i;
    EXPECT_LE(p[i], pr.hi[i]) << i;
  }
  EXPECT_DOUBLE_EQ(p[1], 500);  // pushed up to its bound
  EXPECT_LT(p[0], 100);
  EXPECT_EQ(CheckConstraints(pr.constraints, p).broken, 0);
  EXPECT_GE(p[2], 60);
}

// Enough positions for every chunk of the sums, with irregular counts so that
// adding them in another order changes low bits: the fit must come out the
// same, bit for bit, whatever the number of threads.
TEST_F(FitTest, FitIsTheSameForEveryThreadCount) {
  constexpr int kSlots = 8;
  SampleSet s;
  s.sample_items.push_back(0);
  s.item_terms.push_back(0);
  for (int k = 0; k < 1000; ++k) {
    for (int i = 0; i < 3 + k % 4; ++i) {
      s.terms.push_back(Term{static_cast<uint16_t>((k + i) % 5), static_cast<int16_t>(1 + (7 * k + 3 * i) % 11)});
      s.terms.push_back(Term{static_cast<uint16_t>(5 + k * i % 3), static_cast<int16_t>(1 + (k + 5 * i) % 13)});
      s.item_terms.push_back(static_cast<uint32_t>(s.terms.size()));
      s.offset.push_back(0.0);
      s.cell.push_back(i + 1);
    }
    s.sample_items.push_back(static_cast<uint32_t>(s.cell.size()));
    s.label.push_back(k % 3);
    s.source.push_back(k);
  }
  Problem pr;
  pr.samples = &s;
  pr.multiplier = 0.01;
  pr.lo.assign(kSlots, 0.0);
  pr.hi.assign(kSlots, 1000.0);
  pr.group.assign(kSlots, -1);
  FitOptions options;
  options.iterations = 50;
  options.verbose = false;
  std::vector<Params> fits;
  for (int threads : {1, 2, 3, 4, 8}) {
    pr.threads = threads;
    Params p(kSlots, 500.0);
    Minimise(pr, p, options);
    fits.push_back(p);
  }
  EXPECT_NE(fits[0], Params(kSlots, 500.0));
  for (size_t i = 1; i < fits.size(); ++i) EXPECT_EQ(fits[i], fits[0]) << i;
}

}  // namespace
}  // namespace tessel::fit
