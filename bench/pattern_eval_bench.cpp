// Times the pattern evaluators on fixed middle-game positions: the pattern
// move evaluator over the candidate list, the candidate pruning, and the
// position evaluator's Prepare with a move value for every candidate (what
// the deep search does per leaf and per widening). The last line is a
// signature of every value computed: it changes only when behaviour does.
//
//   pattern_eval_bench [data folder]   (default: TesselData/ beside the program)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "brain/declarations.h"
#include "players/minta.h"
#include "players/pattern_tables.h"
#include "players/player.h"
#include "players/position_eval.h"
#include "players/tavolsag.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

// An owner with an empty Evaluate, passed to the evaluators' constructors.
class BenchPlayer : public TPlayer {
 public:
  void Evaluate() override {}
};

// Stones of both colours around the centre, alternating, from a fixed seed.
void Position(int seed, int stones) {
  // Called on each position before any stone is placed, as main also does once at the start.
  decl::InitDeclarations();
  // Each seed gives its own start. For example, seed 1 gives 2024 + 7919 = 9943.
  uint32_t x = 2024u + 7919u * static_cast<uint32_t>(seed);
  auto next = [&x](int n) {
    // A linear congruential step mod 2^32. The high half of x·n then maps the state into 0..n-1,
    // so next(11) gives 0..10.
    x = x * 134775813u + 1u;
    return static_cast<int>((static_cast<uint64_t>(x) * static_cast<uint64_t>(n)) >> 32);
  };
  for (int placed = 0; placed < stones;) {
    // Cells from (5, 5) to (15, 15): 121 cells. An occupied cell retries without counting, so the
    // loop ends only while stones ≤ 121. Here it is at most 62.
    const int m = CellIndex(5 + next(11), 5 + next(11));
    if (decl::Cells[m] != kEmpty) continue;
    // The first stone has colour 1, the second colour 2, and so on alternately.
    decl::Cells[m] = 1 + placed % 2;
    ++placed;
  }
  // Colour 1 moves after an even count and colour 2 after an odd one. Every count here (20 + 6p)
  // is even.
  decl::SideToMove = decl::CurrentColour = 1 + stones % 2;
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  decl::InitDeclarations();
  // A folder given on the command line gets "/" appended. The default is used as it stands.
  const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : decl::DataFolder;
  BenchPlayer player;
  TPatternMoveEvaluator minta(player);
  TPositionEvaluator position(player);
  // Fixed settings, so the signature changes only when evaluator behaviour does.
  minta.Multiplier = 0.008f;
  position.Multiplier = 0.0055f;
  position.MaxReplies = 4;
  try {
    // Move tables report failure by throwing, position tables by returning false. Both make the
    // program exit with 1.
    patterns::LoadMoveTables(folder, minta.Files, minta.Tables);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot read the pattern tables: %s\n", e.what());
    return 1;
  }
  if (!patterns::LoadPositionTables(folder, position.Files, position.Tables)) return 1;

  constexpr int kRounds = 200;
  std::printf("%4s %6s %5s %12s %12s %12s %12s\n", "pos", "stones", "cands", "list us", "prune us",
              "prepare us", "move us");
  uint64_t signature = 0;
  double total_list = 0, total_prune = 0, total_prepare = 0, total_move = 0;
  for (int p = 0; p < 8; ++p) {
    const int stones = 20 + 6 * p;
    Position(p, stones);

    // 1-based lists, with index 0 unused. empty gets every empty cell and feeds Prepare.
    tavolsag::CellList list, pruned, empty;
    CellValueList values;
    int32_t count = 0, pruned_count = 0, empty_count = 0;
    for (int m = 1; m <= kCellCount; ++m)
      if (decl::Cells[m] == kEmpty) empty[++empty_count] = m;

    auto t0 = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
      // count is passed by reference, so it is reset before each round.
      count = 0;
      minta.EvaluateList(list, values, count);
    }
    auto t1 = Clock::now();
    for (int r = 0; r < kRounds; ++r) minta::PruneCandidateMoves(pruned, pruned_count);
    auto t2 = Clock::now();
    for (int r = 0; r < kRounds; ++r) position.Prepare(empty, empty_count);
    auto t3 = Clock::now();
    float sum = 0.0f;
    // The sum gives the timed calls a use, so they are not dropped.
    for (int r = 0; r < kRounds; ++r)
      for (int i = 1; i <= count; ++i) sum += position.EvaluateMove(list[i]);
    auto t4 = Clock::now();

    for (int i = 1; i <= count; ++i) {
      uint32_t bits;
      // memcpy takes the float's exact bit pattern, so any change in value, however small, changes
      // the signature.
      std::memcpy(&bits, &values[i], sizeof bits);
      // The fold is signature·1000003 + value mod 2^64. It mixes in the candidate's cell as well
      // as its value.
      signature = signature * 1000003u + bits + static_cast<uint32_t>(list[i]);
      // Evaluated again outside the timing, only for the signature.
      const float v = position.EvaluateMove(list[i]);
      std::memcpy(&bits, &v, sizeof bits);
      signature = signature * 1000003u + bits;
    }
    for (int i = 1; i <= pruned_count; ++i) signature = signature * 1000003u + static_cast<uint32_t>(pruned[i]);
    (void)sum;

    const double list_us = Microseconds(t1 - t0) / kRounds;
    const double prune_us = Microseconds(t2 - t1) / kRounds;
    const double prepare_us = Microseconds(t3 - t2) / kRounds;
    // Time per candidate move. With no candidates it reports 0 instead of dividing by zero.
    const double move_us = count ? Microseconds(t4 - t3) / kRounds / count : 0.0;
    total_list += list_us;
    total_prune += prune_us;
    total_prepare += prepare_us;
    total_move += move_us;
    std::printf("%4d %6d %5d %12.2f %12.2f %12.2f %12.2f\n", p, stones, count, list_us, prune_us, prepare_us,
                move_us);
  }
  // Mean over the eight positions. Width 23 lines the first figure up under the list column.
  std::printf("mean %23.2f %12.2f %12.2f %12.2f\n", total_list / 8, total_prune / 8, total_prepare / 8,
              total_move / 8);
  std::printf("Signature: %016llx\n", static_cast<unsigned long long>(signature));
  return 0;
}
