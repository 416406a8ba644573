// The interim level personalities; goes away with players/interim_player.*.
#include "players/interim_player.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "brain/declarations.h"
#include "brain/util.h"
#include "pattern_eval_fixture.h"
#include "players/line_shape.h"
#include "players/pattern_tables.h"

namespace tessel {
namespace {

// Levels 1 through 11 build a player with that level's name and the shared settings. Any other
// level gives nullptr rather than throwing.
TEST(InterimVunaPlayer, NamesAndSettingsOfEveryLevel) {
  decl::InitDeclarations();
  const char* names[] = {"VunaX",  "Vuna2X", "Vuna3X", "Vuna4X",  "Vuna5X", "Vuna6X",
                         "Vuna7X", "Vuna8X", "Vuna9X", "Vuna10X", "Vuna11X"};
  for (int level = 1; level <= 11; ++level) {
    const std::unique_ptr<TPlayer> p = CreateInterimVunaPlayer(level);
    ASSERT_NE(p, nullptr) << level;
    EXPECT_EQ(p->Name, names[level - 1]);
    EXPECT_EQ(p->CandidateWindow, 0.35f);
    EXPECT_EQ(p->InfoCount, 3);
  }
  for (int level : {0, 12, -1}) EXPECT_EQ(CreateInterimVunaPlayer(level), nullptr) << level;
}

TEST(InterimVunaPlayer, OwnsOnePatternEvaluatorWithItsTables) {
  decl::InitDeclarations();
  TInterimVunaPlayer p(5);
  ASSERT_NE(p.Pattern, nullptr);
  // The evaluator is held by unique_ptr while the Abilities list keeps only its raw pointer, and
  // the evaluator points back at its owner.
  EXPECT_EQ(p.Abilities, (TKepessegLista{p.Pattern.get()}));
  EXPECT_EQ(p.Pattern->Owner, &p);
  EXPECT_EQ(p.Pattern->Multiplier, 0.008f);
  EXPECT_GT(p.Pattern->Tables.OwnSubCodeValues[lineshape::kSubFive], 0);
}

TEST(InterimVunaPlayer, UnreadableTablesFailItsCreation) {
  decl::InitDeclarations();
  // DataFolder points at a folder that does not exist, so loading the pattern tables fails and the
  // factory lets the TableLoadError out.
  decl::DataFolder = "/nonexistent-tessel-data/";
  EXPECT_THROW(CreateInterimVunaPlayer(1), patterns::TableLoadError);
}

struct TacticCase {
  const char* name;
  testing::Position position;  // the engine is the side to move
  std::set<std::string> moves;  // any of these
};

// In each position the first list holds the mover's stones and the second the opponent's. The
// first case only makes K11 right if K7 to K10 belong to the mover.
const TacticCase kTactics[] = {
    // The opponent could make five too; winning comes first.
    {"CompletesItsOwnFive", {{"K7", "K8", "K9", "K10", "B3"}, {"K6", "C3", "D3", "E3", "F3"}}, {"K11"}},
    {"BlocksTheOpponentsFive", {{"K8", "K9", "K10", "B3"}, {"C3", "D3", "E3", "F3", "P15"}}, {"G3"}},
    {"BlocksTheOpponentsOpenFour", {{"P15", "D14"}, {"C3", "D3", "E3"}}, {"B3", "F3"}},
};

TEST(InterimVunaPlayer, WinsAndDefendsInBothColours) {
  for (const TacticCase& c : kTactics)
    for (int side : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (side == 1 ? " black" : " white"));
      testing::SetPosition(c.position, side);
      // Each side gets a fresh level-1 player after SetPosition, and its choice is read from
      // decl::BestMove as cell text.
      TInterimVunaPlayer p(1);
      ASSERT_TRUE(p.Think());
      const std::string move = testing::Text(CellIndex(decl::BestMove.x, decl::BestMove.y));
      EXPECT_TRUE(c.moves.count(move)) << move;
    }
}

TEST(InterimVunaPlayer, FindsTheLastEmptyCell) {
  decl::InitDeclarations();
  // Every fifth cell is blocked and the rest hold stones alternating by index. Then (1, 1) is
  // emptied, which leaves it the only empty cell on the board.
  for (int m = 1; m <= kCellCount; ++m) decl::Cells[m] = m % 5 == 0 ? kBlocked : 1 + m % 2;
  decl::Board(1, 1) = kEmpty;
  decl::MoveCount = decl::StonesOnBoard = 300;
  decl::SideToMove = 1;
  TInterimVunaPlayer p(11);
  ASSERT_TRUE(p.Think());
  EXPECT_EQ(decl::BestMove, (XY{1, 1}));
}

}  // namespace
}  // namespace tessel
