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
  const Position positions[] = {kFoursPastCounterFour, kNoWin, kForcedStart};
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
      kTwoFours, kDoubleThree, kQuietWin,
      {"G12 H11 I9 H7 G9", "J11 J9 G13"},  // wins by fours that a zone reply refutes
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
