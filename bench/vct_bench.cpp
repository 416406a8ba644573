// Threat-space search speed: Evaluate on fixed positions, by plain deepening
// with the budgets of the deep search's small runs and by the level schedule
// at several levels, as the deep search calls it. Per position and run it
// prints the published move, the nodes and the time; then the totals.
//
//   vct_bench [generated positions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/hash.h"
#include "lines/virtual_stones.h"
#include "players/player.h"
#include "vct/cost_squares.h"
#include "vct/line_threat.h"
#include "vct/vct.h"

namespace {

using namespace tessel;

struct Owner : TPlayer {
  void Evaluate() override {}
};

struct Position {
  std::string name;
  int32_t cells[kCellCount + 1];
  int toMove;
};

int Cell(const std::string& name) { return CellIndex(name[0] - 'A' + 1, std::atoi(name.c_str() + 1)); }

Position FromNames(const char* name, std::initializer_list<const char*> black,
                   std::initializer_list<const char*> white) {
  Position p{name, {}, kBlack};
  for (const char* n : black) p.cells[Cell(n)] = kBlack;
  for (const char* n : white) p.cells[Cell(n)] = kWhite;
  return p;
}

// Middle-game positions from a fixed generator, kept only when neither side
// is decided at once, so every run searches.
std::vector<Position> GeneratedPositions(int count, Owner& owner) {
  std::vector<Position> out;
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
  };
  vct::TVctSearcher probe(owner);
  while (static_cast<int>(out.size()) < count) {
    Position p{"generated " + std::to_string(out.size() + 1), {}, kBlack};
    const int stones = 20 + static_cast<int>(next(16));
    for (int s = 0; s < stones;) {
      const int m = CellIndex(6 + static_cast<int>(next(9)), 6 + static_cast<int>(next(9)));
      if (p.cells[m] != kEmpty) continue;
      p.cells[m] = 1 + s % 2;
      ++s;
    }
    p.toMove = 1 + stones % 2;
    std::copy(p.cells + 1, p.cells + kCellCount + 1, decl::Cells + 1);
    probe.AttackerColour = p.toMove;
    if (probe.AnalyseBoard() != 0 || !probe.SearchNeeded) continue;
    out.push_back(p);
  }
  return out;
}

struct RunKind {
  const char* name;
  int level;
  int depth;
  int harmas;
  int32_t nodes;
  int quiet;
};

// The deep search's kinds of run: small plain deepenings (widening and
// refutation) and the scheduled root runs of several levels.
const RunKind kRuns[] = {
    {"plain d7 h2 500", 0, 7, 2, 500, 0},
    {"plain d8 h3 10000", 0, 8, 3, 10000, 0},
    {"level 1", 1, 20, 7, 0, 1},
    {"level 3", 3, 20, 7, 0, 1},
    {"level 7", 7, 20, 7, 0, 1},
    {"level 12, 100000", 12, 20, 7, 100000, 1},
};

}  // namespace

int main(int argc, char** argv) {
  const int generated = argc > 1 ? std::atoi(argv[1]) : 24;
  decl::InitDeclarations();
  linethreat::InitLineThreat();
  hash::InitHash();
  hash::PrepareTables();  // as the engine's start-up does
  lines::InitVirtualStoneMaps();
  costsquares::InitZoneStamps();
  Owner owner;

  std::vector<Position> positions = {
      FromNames("two fours", {"J10", "K10", "L10", "M12", "M13", "N11", "O11"},
                {"I10", "M14", "B2", "B19", "S2"}),
      FromNames("double three", {"K10", "L10", "M11", "M12"}, {"B2", "B19", "S2", "S19"}),
      FromNames("counter-fours", {"K10", "L10", "M11", "M12", "B3", "F7"},
                {"C3", "D3", "E3", "F5", "F6", "G4", "H4"}),
      FromNames("counter-four chain", {"K10", "L10", "M11", "M12", "A3", "F2"},
                {"F8", "B2", "D5", "F4", "E5", "A1", "D1"}),
      FromNames("quiet win", {"L9", "L13", "L11", "I12"}, {"J13", "G13", "M9"}),
      FromNames("zone refutes", {"G12", "H11", "I9", "H7", "G9"}, {"J11", "J9", "G13"}),
  };
  for (Position& p : GeneratedPositions(generated, owner)) positions.push_back(p);

  using Clock = std::chrono::steady_clock;
  int64_t totalNodes = 0;
  double totalSeconds = 0;
  std::printf("%-22s %-20s %-5s %10s %10s\n", "position", "run", "move", "nodes", "ms");
  for (const RunKind& run : kRuns) {
    int64_t runNodes = 0;
    double runSeconds = 0;
    for (const Position& p : positions) {
      std::copy(p.cells + 1, p.cells + kCellCount + 1, decl::Cells + 1);
      decl::SideToMove = p.toMove;
      // A new searcher per run, as every turn builds one.
      auto searcher = std::make_unique<vct::TVctSearcher>(owner);
      searcher->VctLevel = run.level;
      searcher->Max.melyseg = run.depth;
      searcher->HarmasSzam = run.harmas;
      searcher->Max.nodesszam = run.nodes;
      searcher->QuietMoveBudget = run.quiet;
      owner.CandidateCount = 0;
      const auto t0 = Clock::now();
      searcher->Evaluate();
      const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      std::string move = "-";
      if (owner.CandidateCount > 0) {
        const XY xy = owner.Candidates[1];
        move = std::string(1, static_cast<char>(64 + xy.x)) + std::to_string(xy.y);
      }
      std::printf("%-22s %-20s %-5s %10d %10.2f\n", p.name.c_str(), run.name, move.c_str(),
                  searcher->TotalNodes, seconds * 1000.0);
      runNodes += searcher->TotalNodes;
      runSeconds += seconds;
    }
    std::printf("-- %s: %lld nodes, %.3f s, %.0f nodes/s\n\n", run.name,
                static_cast<long long>(runNodes), runSeconds, runNodes / runSeconds);
    totalNodes += runNodes;
    totalSeconds += runSeconds;
  }
  std::printf("Total time: %.3f s, %.0f nodes/s\n", totalSeconds, totalNodes / totalSeconds);
  std::printf("Nodes searched: %lld\n", static_cast<long long>(totalNodes));
  return 0;
}
