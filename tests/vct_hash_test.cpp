// Transposition probe and store on crafted keys, and the failure dump that a
// check-key collision in the white attacker's table writes.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/scratch_folder.h"
#include "vct_support.h"

namespace tessel::vcttest {
namespace {

using hash::HashHeaders;
using vct::THashNode;

// Positions are told apart by their stone sets alone; the keys are set by
// hand to force home slots and check sums.
void SetPosition(int32_t primary, int32_t check, uint32_t stones) {
  hash::PositionKey = {primary, check};
  hash::ColourBitSets[kBlack] = {};
  hash::ColourBitSets[kWhite] = {};
  hash::ColourBitSets[kBlack].w[0] = stones;
  hash::ColourBitSets[kWhite].w[12] = stones >> 3;
}

THashNode Node(int ply = 1, int link = 1, int quiet = 0, int ellen = 3, int depthLimit = 5) {
  return THashNode{ply, depthLimit, 0, link, quiet, ellen, -1};
}

constexpr int kHome = 1000;

class VctHashTest : public VctTest {
 protected:
  void SetUp() override {
    VctTest::SetUp();
    decl::DumpFolder = scratch.path();
  }

  template <int A>
  int32_t Probe(THashNode& node) {
    return searcher->HashProbe<A>(node);
  }
  // Probe, then store when the probe leaves a slot.
  template <int A>
  int32_t ProbeAndStore(THashNode node, int32_t result) {
    const int32_t answer = searcher->HashProbe<A>(node);
    if (answer == vct::kProbeStoreHere) searcher->HashStore<A>(node, result);
    return answer;
  }

  std::string DumpText() {
    std::ifstream in(scratch.path() + "vct_error.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test::ScratchFolder scratch;
};

TEST_F(VctHashTest, HitMissAndProbeChain) {
  THashNode node = Node();
  SetPosition(kHome, 11, 1);
  EXPECT_EQ(Probe<kBlack>(node), vct::kProbeStoreHere);
  EXPECT_EQ(node.Slot, kHome);
  searcher->HashStore<kBlack>(node, kBlack);
  EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome]), kBlack);
  EXPECT_EQ(HashHeaders[0][kHome].Stamp, hash::kPermanentStamp);
  EXPECT_EQ(hash::PermanentEntryCount[kBlack], 1);
  THashNode again = Node();
  EXPECT_EQ(Probe<kBlack>(again), kBlack);
  EXPECT_EQ(again.Slot, kHome);
  // The white attacker's table knows nothing of it.
  EXPECT_EQ(Probe<kWhite>(again), vct::kProbeStoreHere);

  // Other positions with the same home go to the next free slots.
  for (uint32_t stones = 2; stones <= 5; ++stones) {
    SetPosition(kHome + 299983, 11 + stones, stones);
    THashNode n = Node();
    EXPECT_EQ(ProbeAndStore<kBlack>(n, hash::kRefuted), vct::kProbeStoreHere);
  }
  for (int s = kHome; s <= kHome + 4; ++s) EXPECT_NE(hash::SlotResult(HashHeaders[0][s]), hash::kEmptySlot);
  EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome + 5]), hash::kEmptySlot);
  SetPosition(kHome, 15, 4);
  THashNode fourth = Node();
  EXPECT_EQ(Probe<kBlack>(fourth), hash::kRefuted);
  EXPECT_EQ(fourth.Slot, kHome + 3);
  // Five permanent entries of other positions: nowhere to store.
  SetPosition(kHome, 99, 6);
  THashNode full = Node();
  EXPECT_EQ(Probe<kBlack>(full), vct::kProbeNoSlot);
  EXPECT_EQ(hash::PermanentEntryCount[kBlack], 5);
}

TEST_F(VctHashTest, StoredResultsHoldOnlyForSmallerBudgets) {
  struct Case {
    int32_t stored;
    THashNode storer, prober;
    int32_t answer;
  } cases[] = {
      {kWhite, Node(1, 1, 0, 3), Node(1, 1, 0, 3), kWhite},
      {kWhite, Node(1, 1, 0, 3), Node(1, 5, 2, 2), kWhite},
      {kWhite, Node(1, 1, 0, 3), Node(1, 1, 0, 4), vct::kProbeStoreHere},
      {hash::kRefuted, Node(1, 1, 0), Node(1, 0, 0), hash::kRefuted},
      {hash::kRefuted, Node(1, 1, 0), Node(1, 1, 0), hash::kRefuted},
      {hash::kRefuted, Node(1, 1, 0), Node(1, 1, 1), vct::kProbeStoreHere},
      {hash::kRefuted, Node(1, 1, 0), Node(1, 2, 0), vct::kProbeStoreHere},
      {hash::kUndecided, Node(2, 1, 1, 3, 5), Node(3, 1, 1, 3, 6), hash::kUndecided},
      {hash::kUndecided, Node(2, 1, 1, 3, 5), Node(2, 0, 0, 9, 5), hash::kUndecided},
      {hash::kUndecided, Node(2, 1, 1, 3, 5), Node(2, 1, 1, 3, 6), vct::kProbeStoreHere},
      {hash::kUndecided, Node(2, 1, 1, 3, 5), Node(2, 2, 1, 3, 5), vct::kProbeStoreHere},
      {hash::kUndecided, Node(2, 1, 1, 3, 5), Node(2, 1, 2, 3, 5), vct::kProbeStoreHere},
  };
  int32_t primary = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(primary);
    SetPosition(primary, 7, 9);
    ASSERT_EQ(ProbeAndStore<kWhite>(c.storer, c.stored), vct::kProbeStoreHere);
    THashNode probe = c.prober;
    EXPECT_EQ(Probe<kWhite>(probe), c.answer);
    EXPECT_EQ(probe.Slot, primary);
    primary += 10;
  }
}

// An entry that no longer holds is overwritten by the new result.
TEST_F(VctHashTest, UnusableEntryIsOverwritten) {
  SetPosition(kHome, 7, 9);
  ProbeAndStore<kBlack>(Node(2, 1, 1, 3, 5), hash::kUndecided);
  THashNode deeper = Node(2, 1, 1, 3, 6);
  ASSERT_EQ(Probe<kBlack>(deeper), vct::kProbeStoreHere);
  searcher->HashStore<kBlack>(deeper, kBlack);
  EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome]), kBlack);
  EXPECT_EQ(HashHeaders[0][kHome].RemainingDepth, 5);
  EXPECT_EQ(hash::PermanentEntryCount[kBlack], 1);
  THashNode again = Node(2);
  EXPECT_EQ(Probe<kBlack>(again), kBlack);
}

// Near the root aged entries give way, even one of the same position.
TEST_F(VctHashTest, PermanentProbeDropsAgedEntries) {
  SetPosition(kHome, 7, 9);
  ASSERT_EQ(ProbeAndStore<kBlack>(Node(13), kBlack), vct::kProbeStoreHere);
  EXPECT_EQ(HashHeaders[0][kHome].Stamp, 1);
  THashNode near = Node(1);
  EXPECT_EQ(Probe<kBlack>(near), vct::kProbeStoreHere);
  EXPECT_EQ(near.Slot, kHome);
  EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome]), hash::kEmptySlot);
}

// Aged entries are protected for 15,000 further aged stores; after that the
// last unprotected slot of a full probe range is reused. A stale entry of the
// probed position itself is still found.
TEST_F(VctHashTest, AgedEntriesAreRecycledByAge) {
  SetPosition(kHome, 7, 1);
  ProbeAndStore<kBlack>(Node(13), hash::kRefuted);  // stamp 1
  for (int i = 0; i < 15000; ++i) {
    SetPosition(10000 + 7 * i, 100 + i, 2);
    ProbeAndStore<kBlack>(Node(13), hash::kRefuted);
  }
  EXPECT_EQ(hash::AgeStampCounter[kBlack], 15001);
  EXPECT_EQ(hash::AgeThreshold[kBlack], 1);  // stamp 1 is not below it yet
  SetPosition(20000000, 5, 2);
  ProbeAndStore<kBlack>(Node(13), hash::kRefuted);
  EXPECT_EQ(hash::AgeThreshold[kBlack], 2);

  for (uint32_t stones = 3; stones <= 6; ++stones) {
    SetPosition(kHome, 7 + stones, stones);
    ASSERT_EQ(ProbeAndStore<kBlack>(Node(13), hash::kRefuted), vct::kProbeStoreHere);
  }
  SetPosition(kHome, 7, 1);
  THashNode stale = Node(13);
  EXPECT_EQ(Probe<kBlack>(stale), hash::kRefuted);
  SetPosition(kHome, 50, 7);
  THashNode fresh = Node(13);
  EXPECT_EQ(Probe<kBlack>(fresh), vct::kProbeStoreHere);
  EXPECT_EQ(fresh.Slot, kHome);
  EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome]), hash::kEmptySlot);
}

// Mended: a store never overwrites an entry that another position took
// while the child was searched.
TEST_F(VctHashTest, StoreKeepsAnEntryTakenDuringTheChildSearch) {
  for (int ply : {1, 13}) {
    SCOPED_TRACE(ply);
    hash::ResetHashTables();
    SetPosition(kHome, 7, 1);
    THashNode parent = Node(ply);
    ASSERT_EQ(Probe<kBlack>(parent), vct::kProbeStoreHere);
    // A descendant with the same home slot stores first.
    SetPosition(kHome, 8, 2);
    ASSERT_EQ(ProbeAndStore<kBlack>(Node(ply + 1), hash::kRefuted), vct::kProbeStoreHere);
    const int32_t counter = hash::AgeStampCounter[kBlack];
    SetPosition(kHome, 7, 1);
    searcher->HashStore<kBlack>(parent, kBlack);
    EXPECT_EQ(hash::AgeStampCounter[kBlack], ply == 13 ? counter + 1 : counter);
    EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome]), hash::kRefuted);
    SetPosition(kHome, 8, 2);
    THashNode child = Node(ply + 1);
    EXPECT_EQ(Probe<kBlack>(child), hash::kRefuted);
    SetPosition(kHome, 7, 1);
    THashNode miss = Node(ply);
    EXPECT_EQ(Probe<kBlack>(miss), vct::kProbeStoreHere);
    EXPECT_EQ(miss.Slot, kHome + 1);
  }
}

// The aged stamp counter never passes the permanent stamp: at its limit the
// next aged store empties every aged entry and starts again from 1.
TEST_F(VctHashTest, AgedStampsStartAgainAtTheirLimit) {
  SetPosition(kHome, 7, 1);
  ProbeAndStore<kBlack>(Node(1), kBlack);  // permanent
  SetPosition(kHome + 50, 8, 2);
  ProbeAndStore<kBlack>(Node(13), kBlack);  // aged
  hash::AgeStampCounter[kBlack] = 1999999999;
  hash::AgeThreshold[kBlack] = 1999984999;
  SetPosition(kHome + 90, 9, 3);
  ProbeAndStore<kBlack>(Node(13), hash::kRefuted);
  EXPECT_EQ(hash::AgeStampCounter[kBlack], 1);
  EXPECT_EQ(hash::AgeThreshold[kBlack], 0);
  EXPECT_EQ(HashHeaders[0][kHome + 90].Stamp, 1);
  EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome + 50]), hash::kEmptySlot);
  EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome]), kBlack);
}

TEST_F(VctHashTest, HashingDepthFollowsTheFill) {
  hash::PermanentEntryCount[kWhite] = 149999;
  SetPosition(kHome, 7, 1);
  ProbeAndStore<kWhite>(Node(1), kWhite);
  EXPECT_EQ(hash::HashingDepth[kWhite], 12);
  SetPosition(kHome + 10, 7, 2);
  ProbeAndStore<kWhite>(Node(1), kWhite);
  EXPECT_EQ(hash::PermanentEntryCount[kWhite], 150001);
  EXPECT_EQ(hash::HashingDepth[kWhite], 11);
  EXPECT_DOUBLE_EQ(hash::HashFillLimit[kWhite], 0.625);
  EXPECT_EQ(hash::HashingDepth[kBlack], 12);

  // A node that probed the permanent region stores into the aged one when
  // its children lowered the boundary below it.
  SetPosition(kHome + 20, 7, 3);
  THashNode node = Node(11);
  ASSERT_EQ(Probe<kWhite>(node), vct::kProbeStoreHere);
  hash::HashingDepth[kWhite] = 10;
  searcher->HashStore<kWhite>(node, kWhite);
  EXPECT_EQ(HashHeaders[1][kHome + 20].Stamp, 1);

  hash::HashingDepth[kWhite] = 5;
  hash::PermanentEntryCount[kWhite] = 290000;
  SetPosition(kHome + 30, 7, 4);
  ProbeAndStore<kWhite>(Node(1), kWhite);
  EXPECT_EQ(hash::HashingDepth[kWhite], 5);
}

TEST_F(VctHashTest, SwitchedOffRegionsNeitherAnswerNorStore) {
  SetPosition(kHome, 7, 1);
  ProbeAndStore<kBlack>(Node(1), kBlack);
  hash::PermanentHashOn = 0;
  THashNode node = Node(1);
  EXPECT_EQ(Probe<kBlack>(node), vct::kProbeStoreHere);
  searcher->HashStore<kBlack>(node, hash::kRefuted);
  EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome]), kBlack);
  hash::AgedHashOn = 0;
  SetPosition(kHome + 5, 7, 2);
  EXPECT_EQ(ProbeAndStore<kBlack>(Node(13), kBlack), vct::kProbeStoreHere);
  EXPECT_EQ(hash::SlotResult(HashHeaders[0][kHome + 5]), hash::kEmptySlot);
}

// The dump as the dump's rules lay it out, for a small hand-made state.
const char* const kGoldenDump = R"(
----------------------------------------------------------------
HASH ERROR
----------------------------------------------------------------
Linkszam:             1
Harmasszam:           7
Ellen Four Link Szam: 3
Hashing Depth-X:      12
Hashing Depth-O:      12
Hash Collision Szam:  4
Check VCT:            False
Tabla kirajzolasa:
       A B C D E F G H I J K L M N O P Q R S T 

  20   - - - - - - - - - - - - - - - - - - - -   20
  19   - - - - - - - - - - - - - - - - - - - -   19
  18   - - - - - - - - - - - - - - - - - - - -   18
  17   - - - - - - - - - - - - - - - - - - - -   17
  16   - - - - - - - - - - - - - - - - - - - -   16
  15   - - - - - - - - - - - - - - - - - - - -   15
  14   - - - - - - - - - - - - - - - - - - - -   14
  13   - - - - - - - - - - - - - - - - - - - -   13
  12   - - - - - - - - - - - - - - - - - - - -   12
  11   - - - - - - - - - - - - - - - - - - - -   11
  10   - - - - - - - - o x x x - - - - - - - -   10
   9   - - - - - - - - - - - - - - - - - - - -    9
   8   - - - - - - - - - - - - - - - - - - - -    8
   7   - - - - - - - - - - - - - - - - - - - -    7
   6   - - - - - - - - - - - - - - - - - - - -    6
   5   - - - - - - - - - - - - - - - - - - - -    5
   4   - - - - - - - - - - - - - - - - - - - -    4
   3   - - - - - - - - - - - - - - - - - - - -    3
   2   - - - - - - - - - - - - - - - - - - - -    2
   1   - - - - - - - - - - - - - - - - - - - -    1

       A B C D E F G H I J K L M N O P Q R S T 
Lepesek:
  1.  M10  N10
  2.  A0   A0 
  3.  A0   A0 
Fekete(X) negyesek szama: 2
  Negyes: M10    Vedekezo hely: N10
  Negyes: N10    Vedekezo hely: M10
Fekete(X) harmasok szama: 2
  Harmas: M10    vizszintes       Negyes
    Semmi(BAJ VAN)
AKTIV Fekete(X) harmasok szama: 1
  Harmas: K10    fuggoleges       Semmi
Feher(O) negyesek szama: 1
  Nem negyes(BAJ VAN): B2 
Feher(O) harmasok szama: 0
AKTIV Feher(O) harmasok szama: 0

)";

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_F(VctHashTest, CheckKeyCollisionDumpsForTheWhiteAttackerOnly) {
  Load({"J10 K10 L10", "I10"});
  searcher->AnalyseBoard();
  auto& black = searcher->Book[kBlack];
  black.ThreeThreatList = {};
  black.ThreeThreatList.count = 2;
  black.ThreeThreatList.cells[1] = static_cast<int16_t>(Cell("M10"));
  black.ThreeThreatList.dirs[1] = 1;
  black.ThreeThreatList.cells[2] = static_cast<int16_t>(Cell("C3"));
  black.ThreeThreatList.dirs[2] = 0;
  black.BoardThreeList.count = 1;
  black.BoardThreeList.cells[1] = static_cast<int16_t>(Cell("K10"));
  black.BoardThreeList.dirs[1] = 2;
  auto& white = searcher->Book[kWhite];
  white.FoursList.count = 1;
  white.FoursList.cells[1] = static_cast<int16_t>(Cell("B2"));
  searcher->Max.melyseg = 3;
  searcher->AttackerMoves[1] = Cell("M10");
  searcher->DefenderMoves[1] = Cell("N10");

  // Same check sum, other stones.
  SetPosition(kHome, 4242, 1);
  ProbeAndStore<kBlack>(Node(), kBlack);
  ProbeAndStore<kWhite>(Node(), kWhite);
  SetPosition(kHome, 4242, 2);
  THashNode blackNode = Node();
  EXPECT_EQ(Probe<kBlack>(blackNode), vct::kProbeStoreHere);
  EXPECT_EQ(blackNode.Slot, kHome + 1);
  EXPECT_EQ(DumpText(), "");
  THashNode whiteNode = Node();
  EXPECT_EQ(Probe<kWhite>(whiteNode), vct::kProbeStoreHere);
  EXPECT_EQ(whiteNode.Slot, kHome + 1);
  const std::string one = WithCrLf(kGoldenDump);
  EXPECT_EQ(DumpText(), one);
  THashNode second = Node();
  Probe<kWhite>(second);
  EXPECT_EQ(DumpText(), one + one);
}

// A collision with nowhere to write its dump is a miss and nothing more: no
// file, no line on stderr.
TEST_F(VctHashTest, ACollisionWithoutAWritableFolderIsOnlyAMiss) {
  for (const std::string& folder : {std::string(), scratch.path() + "missing/"}) {
    SCOPED_TRACE(folder);
    decl::DumpFolder = folder;
    SetPosition(kHome, 4242, 1);
    ProbeAndStore<kWhite>(Node(), kWhite);
    SetPosition(kHome, 4242, 2);
    THashNode node = Node();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Probe<kWhite>(node), vct::kProbeStoreHere);
    EXPECT_EQ(node.Slot, kHome + 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(vct::kVctErrorFile));  // nor in the current folder
  }
  EXPECT_EQ(DumpText(), "");
}

}  // namespace
}  // namespace tessel::vcttest
