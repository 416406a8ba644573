// Continuous-four search speed: stones placed per second (attacker fours and
// forced replies, each followed by both colours' threat bookkeeping), on fixed
// positions, through the level schedule's VCF deepening. Also the rate of the
// board analysis that starts every threat-space run.
//
//   vcf_bench [repetitions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/hash.h"
#include "players/player.h"
#include "vct/line_threat.h"
#include "vct/vct.h"

namespace {

using namespace tessel;

// An owner with an empty Evaluate, needed to construct the searcher.
struct Owner : TPlayer {
  void Evaluate() override {}
};

// Cells are 1-based like the shared board, with index 0 unused.
struct Position {
  int32_t cells[kCellCount + 1];
  int toMove;
};

// "J10" gives column J = 10 (A = 1) and row 10 from atoi.
int Cell(const char* name) { return CellIndex(name[0] - 'A' + 1, std::atoi(name + 1)); }

Position FromNames(std::initializer_list<const char*> black, std::initializer_list<const char*> white) {
  // p{} value-initialises every cell. A name listed for both colours ends up white, since white is
  // placed second.
  Position p{};
  for (const char* n : black) p.cells[Cell(n)] = kBlack;
  for (const char* n : white) p.cells[Cell(n)] = kWhite;
  p.toMove = kBlack;
  return p;
}

// Middle-game positions from a fixed generator: stones dealt alternately into
// the centre, dense enough for many fours on both sides.
std::vector<Position> GeneratedPositions(int count) {
  std::vector<Position> out;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    // A linear congruential step. The multiply-high maps the state into 0..n-1.
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
  };
  for (int i = 0; i < count; ++i) {
    Position p{};
    // 24 to 53 stones, all inside the 121 cells from (5, 5) to (15, 15), so the retry loop ends.
    const int stones = 24 + static_cast<int>(next(30));
    for (int s = 0; s < stones;) {
      const int m = CellIndex(5 + static_cast<int>(next(11)), 5 + static_cast<int>(next(11)));
      if (p.cells[m] != kEmpty) continue;
      // Colours alternate, starting with colour 1.
      p.cells[m] = 1 + s % 2;
      ++s;
    }
    // With an even count both colours have equal stones and colour 1 moves. With an odd count
    // colour 2 moves.
    p.toMove = 1 + stones % 2;
    out.push_back(p);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 100;
  // Initialised before the searcher is constructed.
  decl::InitDeclarations();
  linethreat::InitLineThreat();
  hash::InitHash();
  Owner owner;
  auto searcher = std::make_unique<vct::TVctSearcher>(owner);

  std::vector<Position> positions = {
      FromNames({"J10", "K10", "L10", "M12", "M13", "N11", "O11"}, {"I10", "M14", "B2", "B19", "S2"}),
      FromNames({"J10", "K10", "L10", "M12", "M13", "N11", "O11", "R6"},
                {"I10", "M14", "B2", "B19", "S2", "O9", "P8", "Q7"}),
  };
  // The two hand-placed positions come first, followed by 400 generated ones.
  for (const Position& p : GeneratedPositions(400)) positions.push_back(p);

  int64_t nodes = 0;
  int64_t wins = 0;
  int64_t analyses = 0;
  double searchSeconds = 0;
  double analyseSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (int r = 0; r < repetitions; ++r)
    for (const Position& p : positions) {
      // Copies cells 1..kCellCount into the shared board, which replaces the previous position
      // completely.
      std::copy(p.cells + 1, p.cells + kCellCount + 1, decl::Cells + 1);
      // Each position is searched once with each side as attacker.
      for (int side : {p.toMove, OpponentOf(p.toMove)}) {
        searcher->AttackerColour = side;
        const auto t0 = Clock::now();
        // Board analysis is timed on its own. A decided board, or one that needs no search, is
        // counted only as an analysis.
        const int32_t decided = searcher->AnalyseBoard();
        const auto t1 = Clock::now();
        analyseSeconds += std::chrono::duration<double>(t1 - t0).count();
        ++analyses;
        if (decided != 0 || !searcher->SearchNeeded) continue;
        int32_t total = 0;
        const auto t2 = Clock::now();
        // VcfDeepening returns what is added to wins, and writes the stones placed into total.
        wins += searcher->VcfDeepening(side, total);
        searchSeconds += std::chrono::duration<double>(Clock::now() - t2).count();
        nodes += total;
      }
    }

  std::printf("positions %zu x %d repetitions, both sides\n", positions.size(), repetitions);
  // Stones per second is the stones placed divided by the time spent only in VcfDeepening.
  std::printf("VCF deepening: %lld stones, %lld wins, %.3f s, %.0f stones/s\n",
              static_cast<long long>(nodes), static_cast<long long>(wins), searchSeconds,
              nodes / searchSeconds);
  std::printf("board analysis: %lld runs, %.3f s, %.0f runs/s\n", static_cast<long long>(analyses),
              analyseSeconds, analyses / analyseSeconds);
  return 0;
}
