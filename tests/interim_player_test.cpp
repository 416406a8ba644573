// The interim level personalities; goes away with players/interim_player.*.
#include "players/interim_player.h"

#include <gtest/gtest.h>

#include <string>

#include "brain/declarations.h"
#include "brain/util.h"

namespace tessel {
namespace {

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

TEST(InterimVunaPlayer, OwnsOneNearEvaluatorInItsList) {
  decl::InitDeclarations();
  TInterimVunaPlayer p(5);
  ASSERT_NE(p.Near, nullptr);
  EXPECT_EQ(p.Abilities, (TKepessegLista{p.Near.get()}));
  EXPECT_EQ(p.Near->Owner, &p);
  EXPECT_EQ(p.Near->Flag, 1);
}

TEST(InterimVunaPlayer, PlaysTheFirstEmptyNeighbourOfAStone) {
  decl::InitDeclarations();
  util::PutStone(10, 10, 1);
  util::PutStone(10, 11, 2);
  util::PutStone(12, 12, 1);
  decl::SideToMove = 2;
  TInterimVunaPlayer p(1);
  ASSERT_TRUE(p.Think());
  EXPECT_EQ(decl::BestMove, (XY{9, 9}));
  // Every empty neighbour and nothing else: 10 around the pair, 8 around
  // (12, 12), two of them shared.
  EXPECT_EQ(p.CandidateCount, 16);
  for (int i = 1; i <= p.CandidateCount; ++i) {
    const XY c = p.Candidates[i];
    EXPECT_EQ(decl::Board(c.x, c.y), kEmpty);
    EXPECT_EQ(p.CandidateValues[i], 2.0f);
  }
}

TEST(InterimVunaPlayer, FindsTheLastEmptyCell) {
  decl::InitDeclarations();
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
