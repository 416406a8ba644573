// The deep search's game tree: nodes that split their probability mass over
// their moves with a softmax of the values, the minimax back-up, and the
// best-first leaf selection by the largest unexpanded share.
//
// Values are float32 seen from the engine's side; differences, weights and
// their sums are double, rounded once when stored. Nodes and entry arrays
// come from an arena that the search reuses and gives back whole.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "brain/types.h"

namespace tessel {
class TPlayer;
}

namespace tessel::search {

struct TMelyNode;

// One move of a node.
struct TNodeEntry {
  int16_t Cell = 0;
  uint8_t ZUtLevel = 0;   // depth the ZUt pass already used on this move
  uint8_t ZUtVisits = 0;  // how often the ZUt pass met it
  float Value = 0.0f;
  float Bonus = 0.0f;  // prior bonus; 0 unless a switched-off option sets it
  float Share = 0.0f;  // probability share of the move
  TMelyNode* Child = nullptr;  // null while the move is unexpanded
};
static_assert(sizeof(TNodeEntry) == 24);

// One position of the tree. Entries are addressed 1..EntryCount.
struct TMelyNode {
  TMelyNode* Parent = nullptr;
  TNodeEntry* Entries = nullptr;
  int32_t IndexInParent = 0;  // 1-based entry of the parent leading here
  int32_t Ply = 0;            // 1 at the root
  int32_t VctDepth = 0;       // depth of the last threat-space run made here
  int32_t LeafCount = 0;      // debug statistics
  int32_t SubtreeDepth = 0;
  int32_t EntryCount = 0;
  int32_t BestEntry = 0;
  int32_t ForcedValue = 0;  // pattern verdict: 0, +-199, +-200
  float Z = 0.0f;           // probability mass
  float ZLMax = 0.0f;       // largest unexpanded share in the subtree, as last computed
  float Value = 0.0f;
  uint8_t Maximizing = 0;  // 1: the engine moves here
  uint8_t SingleMoveLeaf = 0;
  uint8_t MainLineMark = 0;

  // Unchecked: hot loops only, with i in 1..EntryCount.
  TNodeEntry& E(int i) { return Entries[i - 1]; }
  const TNodeEntry& E(int i) const { return Entries[i - 1]; }
};

// Raises the search's assertion ("...", "MelyZ", line).
[[noreturn]] void SearchAssert(const char* text, int line);

// Entry i of the node; an index outside 1..EntryCount raises the assertion
// instead of reading past the array.
TNodeEntry& EntryAt(TMelyNode& node, int i);

// Nodes and entry arrays for one search. Everything handed out is
// value-initialised; what is given back is reused; Clear gives back the whole
// tree at once and keeps the memory for the next tree.
class TNodeArena {
 public:
  TNodeArena() = default;
  TNodeArena(const TNodeArena&) = delete;
  TNodeArena& operator=(const TNodeArena&) = delete;

  TMelyNode* NewNode();
  // count in 1..kCellCount.
  TNodeEntry* NewEntries(int count);
  void FreeNode(TMelyNode* node);
  void FreeEntries(TNodeEntry* entries, int count);
  void Clear();
  int64_t LiveNodes() const { return live_nodes_; }

 private:
  static constexpr std::size_t kNodeChunk = 16384;
  static constexpr std::size_t kEntryChunk = 65536;

  std::vector<std::unique_ptr<TMelyNode[]>> node_chunks_;
  std::size_t node_chunk_ = 0;  // chunk being filled
  std::size_t node_used_ = kNodeChunk;
  TMelyNode* free_nodes_ = nullptr;  // linked through Parent

  std::vector<std::unique_ptr<TNodeEntry[]>> entry_chunks_;
  std::size_t entry_chunk_ = 0;
  std::size_t entry_used_ = kEntryChunk;
  std::array<TNodeEntry*, kCellCount + 1> free_entries_{};  // by count, linked through Child

  int64_t live_nodes_ = 0;
};

// Closeness class of two cells: 2 on one line at distance 1..3; 1 a knight-
// like offset ((1,2), (1,3), (2,3) in any orientation) or one line at
// distance 4; 0 otherwise. Symmetric under every board symmetry.
int ClosenessClass(int a, int b);

// The tree and the parameters its operations read. The deep search object
// extends it; tests build trees on it directly.
class SearchTree {
 public:
  static constexpr int kMaxPath = kCellCount;  // a path never holds more than the root's empty cells

  SearchTree() = default;
  SearchTree(const SearchTree&) = delete;
  SearchTree& operator=(const SearchTree&) = delete;

  // --- Nodes ---
  // A new root: no entries, Maximizing 1, Ply 1, SubtreeDepth 1, Z and ZLMax
  // 1.0; not counted in NodeCount. The old tree must have been released.
  TMelyNode* NewRoot();
  // Creates the child of entry i (counted in NodeCount); Z 1.0, ZLMax 0.
  TMelyNode* NewChildNode(TMelyNode& node, int i);
  // Gives the node a new entry array of count entries (value-initialised).
  // The old array and the subtrees under it are released.
  void ReplaceEntries(TMelyNode& node, int count);
  // Releases a node, its subtree and its entry arrays; the root, the whole tree.
  void FaTorles(TMelyNode* node);
  // Gives back a node and its subtree node by node (the rest of the tree
  // stays); the caller unlinks it from its parent.
  void FreeSubtree(TMelyNode* node);

  // --- Split and back-up ---
  void DistributeZ(TMelyNode& node);
  void SetNodeZ(TMelyNode& node, float z);
  void RecomputeSubtreeZ(TMelyNode& node);
  void UpdateZLMaxUp(TMelyNode& node);
  void BackUpValue(TMelyNode& node, int i);
  void RecomputeBest(TMelyNode& node) const;
  float SecondBestValue(const TMelyNode& node) const;
  // Best-first descent from node by ZLMax; appends the nodes passed through to
  // SelectionPath. False when nothing below can be selected (every leaf ahead
  // is a terminal node without moves).
  bool SelectLeaf(TMelyNode& node, TMelyNode*& leaf, int& entry);
  float LocalityBonus(const TMelyNode& node, int i) const;
  void DistributeAll(TMelyNode& node);
  void UjraZ();
  bool IsDecided() const;
  // After every iteration; accumulated in float32, rounded at every step.
  void StepZLimit() { ZLimit += ZLimitStep; }
  // Every empty cell of the player's table := -201, then the root moves their
  // values; the candidate list is emptied.
  void PublishRootValues(TPlayer& player) const;

  // The value node's value becomes in its parent's entry: won and lost values
  // move the candidate window towards zero.
  float ShrinkForParent(float v) const;

  // --- Display sorts and statistics ---
  void SortEntries(TMelyNode& node);
  void SortTree(TMelyNode& node);
  void SortTreeKeepSelection();
  void SubtreeStats(TMelyNode& node);

  // --- State ---
  TMelyNode* Root = nullptr;
  TNodeArena Arena;

  float SplitMargin = 5.5f;
  float B = 1.0f;
  float ZLimit = 0.0f;
  float ZLimitStep = 5e-5f;
  int32_t ZSplitMode = 0;
  uint8_t LocalityOn = 0;
  float ParentWeights[3] = {0.0f, 0.05f, 0.1f};
  float GrandparentWeights[3] = {0.0f, 0.05f, 0.1f};
  // The owner player's candidate window, copied at the start of every search.
  float CandidateWindow = 0.35f;

  uint8_t MainLineFlag = 0;
  int32_t NodeCount = 0;
  int32_t SelectedRootEntry = 0;
  TMelyNode* SelectionPath[kMaxPath + 1] = {};  // 1-based
  int32_t PathLength = 0;

  double IdoUjraZ = 0.0;

 private:
  bool SelectFrom(TMelyNode& node, TMelyNode*& leaf, int& entry);
};

}  // namespace tessel::search
