// The threat searches allocate nothing once the searcher exists: counted with
// a replaced global operator new in this test program.
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/window_hooks.h"
#include "vct_support.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// The replacement pair below allocates with malloc and frees with free; the
// compiler cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tessel::vcttest {
namespace {

using VctAllocTest = VctTest;

TEST_F(VctAllocTest, SearchesAllocateNothing) {
  const Position positions[] = {
      {"J10 K10 L10 M12 M13 N11 O11 R6", "I10 M14 B2 B19 S2 O9 P8 Q7"},
      {"J10 K10 L10 M11 E5", "I10 B2 B19 S2"},
      {"B3 G4 G5 G6 H4 I5", "C3 D3 E3 F3 G7"},
  };
  for (const Position& base : positions)
    for (const Position& p : {base, Swapped(base)}) {
      Load(p);
      const long before = allocations.load();
      searcher->AnalyseBoard();
      int32_t total = 0;
      searcher->VcfDeepening(p.toMove, total);
      vct::THashNode node{1, 4, 0, 1, 0, 3, 0};
      hash::PositionKey = {4711, 815};
      if (searcher->HashProbe<kWhite>(node) == vct::kProbeStoreHere)
        searcher->HashStore<kWhite>(node, hash::kRefuted);
      searcher->WinCell = searcher->WinningMove;
      searcher->PublishWin();
      EXPECT_EQ(allocations.load(), before);
      EXPECT_GT(total + (searcher->RootForcedCell != 0), 0);
    }
}

// The proof search, the quiet-move rating and the defender zones too, in
// both modes of Evaluate: every list lives in the searcher.
TEST_F(VctAllocTest, ProofSearchAllocatesNothing) {
  const Position positions[] = {
      {"J10 K10 L10 M12 M13 N11 O11", "I10 M14 B2 B19 S2"},
      {"K10 L10 M11 M12", "B2 B19 S2 S19"},
      {"L9 L13 L11 I12", "J13 G13 M9"},
      {"G12 H11 I9 H7 G9", "J11 J9 G13"},
  };
  platform::ProcessPendingMessages();  // the hook's storage is made on first use
  for (const Position& base : positions)
    for (const Position& p : {base, Swapped(base)})
      for (int level : {0, 3}) {
        Load(p);
        searcher->VctLevel = level;
        searcher->QuietMoveBudget = 1;
        searcher->Max.melyseg = 4;
        const long before = allocations.load();
        searcher->Evaluate();
        EXPECT_EQ(allocations.load(), before);
        EXPECT_GT(searcher->TotalNodes + player->CandidateCount, 0);
      }
}

}  // namespace
}  // namespace tessel::vcttest
