// Shared set-up of the deep search tests: a fresh engine, positions written
// in cell names ("J10" = column J, row 10), a level player whose threat-space
// searcher can be replaced by a scripted one, and captured message boxes.
#pragma once

#include "support/captured_boxes.h"
#include "support/cell_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "brain/declarations.h"
#include "brain/hash.h"
#include "brain/startup.h"
#include "brain/util.h"
#include "lines/virtual_stones.h"
#include "platform/message_box.h"
#include "players/five_four.h"
#include "players/line_shape.h"
#include "players/vuna.h"
#include "search/melyz.h"
#include "vct/cost_squares.h"
#include "vct/line_threat.h"
#include "vct/vct.h"

namespace tessel::searchtest {

inline std::string SourceDataFolder() { return std::string(TESSEL_SOURCE_DIR) + "/data/TesselData/"; }

// Every module the searches use, started as the program starts them.
inline void ResetEngine() {
  startup::StartModules();
  decl::DataFolder = SourceDataFolder();
}

using test::Cell;
using test::Cells;

inline std::string Name(int cell) { return std::string(1, static_cast<char>('A' + CellX(cell) - 1)) + std::to_string(CellY(cell)); }

struct Position {
  std::string black;
  std::string white;
};

inline Position Swapped(const Position& p) { return {p.white, p.black}; }

// Plays the stones as a game, black and white in turn (the longer list goes
// on alone at the end), and sets the side to move as the turn does.
inline void Load(const Position& p) {
  const std::vector<int> b = Cells(p.black);
  const std::vector<int> w = Cells(p.white);
  for (std::size_t i = 0; i < std::max(b.size(), w.size()); ++i) {
    if (i < b.size()) util::PutStone(CellX(b[i]), CellY(b[i]), kBlack);
    if (i < w.size()) util::PutStone(CellX(w[i]), CellY(w[i]), kWhite);
  }
  decl::SideToMove = decl::MoveCount % 2 + 1;
  decl::OpponentSide = OpponentOf(decl::SideToMove);
  decl::CurrentColour = decl::SideToMove;
}

// One threat-space run as the scripted searcher saw it.
struct VctCall {
  int side;   // the side to move: the attacker
  int depth;  // Max.melyseg
  int harmas;
  int nodes;  // Max.nodesszam
  int level;
  int start;  // StartDepth
  int quiet;  // QuietMoveBudget
  std::vector<int> path;  // the search moves on the board, in order
};

// Answers from a rule instead of searching: the rule returns the winning
// cell of the side to move, or 0.
class ScriptedSearcher : public vct::TVctSearcher {
 public:
  explicit ScriptedSearcher(EngineObject& owner) : TVctSearcher(owner) {}

  void Evaluate() override {
    VctCall call{decl::SideToMove, Max.melyseg, HarmasSzam, Max.nodesszam, VctLevel, StartDepth,
                 QuietMoveBudget, {}};
    for (int i = 1; i <= decl::SearchMoveCount; ++i)
      call.path.push_back(CellIndex(decl::SearchMoveStack[i].x, decl::SearchMoveStack[i].y));
    calls.push_back(call);
    StartDepth = 0;
    CurrentDepth = VctLevel != 0 ? 0 : Max.melyseg;
    TotalNodes = 7;
    if (throw_on_call != 0 && static_cast<int>(calls.size()) == throw_on_call)
      throw AssertionFailure("scripted failure", "Test", 1);
    const int cell = rule ? rule(call) : 0;
    if (cell == 0) return;
    TPlayer& p = *Player();
    p.CandidateCount = 1;
    p.Candidates[1] = XY{CellX(cell), CellY(cell)};
    p.CandidateValues[1] = 150.0f;
    p.ValueTable.cell(cell) = 150.0f;
  }

  std::function<int(const VctCall&)> rule;
  std::vector<VctCall> calls;
  int throw_on_call = 0;  // 1-based call that raises an error; 0 none
};

// A level player whose searcher answers from a script.
inline ScriptedSearcher& ScriptSearcher(TVunaPlayer& player) {
  auto scripted = std::make_unique<ScriptedSearcher>(player);
  ScriptedSearcher& ref = *scripted;
  TAbility* old = player.Search->VctSearcher.get();
  std::replace(player.Abilities.begin(), player.Abilities.end(), old, static_cast<TAbility*>(&ref));
  player.Search->VctSearcher = std::move(scripted);
  return ref;
}

using test::CapturedBoxes;

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngine(); }

  // A player of the level after the position is on the board (it reads the
  // side to move when its searcher is built).
  std::unique_ptr<TVunaPlayer> NewPlayer(int level = 1) {
    auto p = std::make_unique<TVunaPlayer>(level);
    p->Search->CollectRootEmptyCells();
    return p;
  }
};

}  // namespace tessel::searchtest
