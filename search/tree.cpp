/*
 * Holds the deep search's game tree in arena memory and keeps three things consistent on it: each
 * node's minimax value, each entry's probability share of the node's Z, and ZLMax, the largest
 * unexpanded share below a node. When a move's value changes, BackUpValue re-splits Z with
 * DistributeZ and climbs while the best value moves. It then pushes Z down with RecomputeSubtreeZ
 * and refreshes ZLMax upwards with UpdateZLMaxUp. SelectLeaf follows ZLMax down to the unexpanded
 * move holding the largest share. TNodeArena recycles freed nodes and arrays through links stored
 * inside them, and is emptied whole when the root is released.
 */
#include "search/tree.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "brain/declarations.h"
#include "brain/util.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "players/player.h"

namespace tessel::search {

namespace {

// Values whose magnitude exceeds this count as decided: IsDecided tests the root against it, and
// ShrinkForParent shrinks only such values.
constexpr float kDecided = 175.0f;

}  // namespace

void SearchAssert(const char* text, int line) { throw AssertionFailure(text, "MelyZ", line); }

// Checked 1-based access: entry i lives at Entries[i - 1], and an index outside 1..EntryCount or a
// missing array throws.
TNodeEntry& EntryAt(TMelyNode& node, int i) {
  if (i < 1 || i > node.EntryCount || node.Entries == nullptr) SearchAssert("Assertion failure", __LINE__);
  return node.Entries[i - 1];
}

// ---------------------------------------------------------------------------
// Arena

TMelyNode* TNodeArena::NewNode() {
  // Freed nodes are reused first; otherwise the next slot of the current chunk is taken.
  TMelyNode* node;
  if (free_nodes_ != nullptr) {
    node = free_nodes_;
    free_nodes_ = node->Parent;
  } else {
    // node_used_ starts at kNodeChunk, so the very first call lands here and allocates.
    if (node_used_ == kNodeChunk) {
      // After Clear, chunks kept from the previous tree are refilled in order before any new one
      // is allocated. For example, with three chunks, filling chunk 0 moves on to chunk 1 without
      // allocating.
      if (node_chunks_.empty() || node_chunk_ + 1 >= node_chunks_.size()) {
        node_chunks_.push_back(std::make_unique<TMelyNode[]>(kNodeChunk));
        node_chunk_ = node_chunks_.size() - 1;
      } else {
        ++node_chunk_;
      }
      node_used_ = 0;
    }
    node = &node_chunks_[node_chunk_][node_used_++];
  }
  *node = TMelyNode{};
  ++live_nodes_;
  return node;
}

TNodeEntry* TNodeArena::NewEntries(int count) {
  if (count < 1 || count > kCellCount) SearchAssert("Assertion failure", __LINE__);
  TNodeEntry* entries;
  // Free arrays are kept in one list per length, so a freed array is only ever reused for a
  // request of the same count.
  if (free_entries_[count] != nullptr) {
    entries = free_entries_[count];
    free_entries_[count] = reinterpret_cast<TNodeEntry*>(entries[0].Child);
  } else {
    // An array never straddles two chunks. With 65530 entries used and count 10, the last 6 slots
    // of the chunk stay unused and the array starts the next chunk.
    if (entry_used_ + static_cast<std::size_t>(count) > kEntryChunk) {
      if (entry_chunks_.empty() || entry_chunk_ + 1 >= entry_chunks_.size()) {
        entry_chunks_.push_back(std::make_unique<TNodeEntry[]>(kEntryChunk));
        entry_chunk_ = entry_chunks_.size() - 1;
      } else {
        ++entry_chunk_;
      }
      entry_used_ = 0;
    }
    entries = &entry_chunks_[entry_chunk_][entry_used_];
    entry_used_ += static_cast<std::size_t>(count);
  }
  // Also wipes the free-list link that entries[0].Child held while the array was free.
  for (int i = 0; i < count; ++i) entries[i] = TNodeEntry{};
  return entries;
}

// Only the node itself goes on the free list; its entry array and children are the caller's to
// release.
void TNodeArena::FreeNode(TMelyNode* node) {
  node->Parent = free_nodes_;
  free_nodes_ = node;
  --live_nodes_;
}

// A null array, or a count outside 1..kCellCount, is ignored, so an empty node's missing array can
// be passed safely.
void TNodeArena::FreeEntries(TNodeEntry* entries, int count) {
  if (entries == nullptr || count < 1 || count > kCellCount) return;
  entries[0].Child = reinterpret_cast<TMelyNode*>(free_entries_[count]);  // the link of the free list
  free_entries_[count] = entries;
}

// Nothing is released or destructed: the cursors go back to chunk 0 and the free lists are
// dropped, because the bump allocation reuses all memory anyway. Pointers into the old tree then
// refer to slots that the next allocations overwrite.
void TNodeArena::Clear() {
  node_chunk_ = 0;
  node_used_ = node_chunks_.empty() ? kNodeChunk : 0;
  free_nodes_ = nullptr;
  entry_chunk_ = 0;
  entry_used_ = entry_chunks_.empty() ? kEntryChunk : 0;
  free_entries_.fill(nullptr);
  live_nodes_ = 0;
}

// ---------------------------------------------------------------------------
// Closeness

namespace {

// Index 0 in either position, and a cell paired with itself (dx = dy = 0), stay class 0.
struct ClosenessTable {
  uint8_t c[kCellCount + 1][kCellCount + 1];
  ClosenessTable() {
    for (int a = 0; a <= kCellCount; ++a)
      for (int b = 0; b <= kCellCount; ++b) c[a][b] = 0;
    for (int a = 1; a <= kCellCount; ++a)
      for (int b = 1; b <= kCellCount; ++b) {
        const int dx = std::abs(CellX(a) - CellX(b));
        const int dy = std::abs(CellY(a) - CellY(b));
        // Same row, same column, or same diagonal.
        const bool same_line = dx == 0 || dy == 0 || dx == dy;
        const int dist = dx > dy ? dx : dy;
        const int lo = dx < dy ? dx : dy;
        const int hi = dist;
        uint8_t cls = 0;
        if (same_line && dist >= 1 && dist <= 3) {
          cls = 2;
        } else if ((same_line && dist == 4) || (lo >= 1 && hi <= 3 && lo != hi)) {
          cls = 1;
        }
        c[a][b] = cls;
      }
  }
};

const ClosenessTable& Closeness() {
  // Built on the first call; the function-local static is initialised once and never freed.
  static const ClosenessTable* table = new ClosenessTable();
  return *table;
}

}  // namespace

// Any index outside 0..kCellCount gives class 0 instead of reading past the table.
int ClosenessClass(int a, int b) {
  if (a < 0 || a > kCellCount || b < 0 || b > kCellCount) return 0;
  return Closeness().c[a][b];
}

// ---------------------------------------------------------------------------
// Nodes

TMelyNode* SearchTree::NewRoot() {
  TMelyNode* root = Arena.NewNode();
  root->Maximizing = 1;
  root->Ply = 1;
  root->SubtreeDepth = 1;
  root->Z = 1.0f;
  root->ZLMax = 1.0f;
  return root;
}

TMelyNode* SearchTree::NewChildNode(TMelyNode& node, int i) {
  TNodeEntry& e = EntryAt(node, i);
  TMelyNode* child = Arena.NewNode();
  e.Child = child;
  child->Parent = &node;
  child->IndexInParent = i;
  child->Ply = node.Ply + 1;
  child->Maximizing = node.Maximizing ? 0 : 1;
  // Shares that DistributeZ later computes at this node are fractions of this Z, and SetNodeZ
  // rescales them once the parent's share is pushed down. ZLMax stays 0 until the next back-up
  // recomputes it.
  child->Z = 1.0f;
  child->ZLMax = 0.0f;
  // Children take the tree's current mark, so a flag raised for a line tags every node created
  // under it.
  child->MainLineMark = MainLineFlag;
  ++NodeCount;
  return child;
}

// Each child is freed before the array, because the array is what locates the children. The old
// array goes to the free list for its own length; a count of 0 or less leaves the node without
// entries.
void SearchTree::ReplaceEntries(TMelyNode& node, int count) {
  if (node.Entries != nullptr) {
    // A replaced move may already have been deepened: its subtree goes too.
    for (int i = 1; i <= node.EntryCount; ++i)
      if (node.E(i).Child != nullptr) FreeSubtree(node.E(i).Child);
    Arena.FreeEntries(node.Entries, node.EntryCount);
  }
  node.Entries = nullptr;
  node.EntryCount = 0;
  if (count > 0) {
    node.Entries = Arena.NewEntries(count);
    node.EntryCount = count;
  }
}

// Depth first: children first, then the node's array, then the node itself. The parent's link to
// this node is left untouched.
void SearchTree::FreeSubtree(TMelyNode* node) {
  if (node->EntryCount > 0 && node->Entries == nullptr) {
    // A node that claims moves without an array: report it, skip the
    // array and go on releasing the rest.
    platform::ShowMessageBox("Memoria gond van a FaTorles-kor.");
    util::SaveGameRecord("hiba.txt");
    // Zeroing the count keeps the loop below off the missing array.
    node->EntryCount = 0;
  }
  for (int i = 1; i <= node->EntryCount; ++i)
    if (node->E(i).Child != nullptr) FreeSubtree(node->E(i).Child);
  if (node->Entries != nullptr) Arena.FreeEntries(node->Entries, node->EntryCount);
  Arena.FreeNode(node);
}

void SearchTree::FaTorles(TMelyNode* node) {
  if (node == nullptr) return;
  // Releasing the root costs the same however large the tree is, because the arena is reset rather
  // than walked.
  if (node == Root) {
    // The whole tree: the arena is emptied at once.
    Root = nullptr;
    Arena.Clear();
    return;
  }
  // The parent's entry is cleared only if it really points here, which guards against a stale
  // IndexInParent.
  if (node->Parent != nullptr && node->IndexInParent >= 1 &&
      node->IndexInParent <= node->Parent->EntryCount &&
      node->Parent->E(node->IndexInParent).Child == node)
    node->Parent->E(node->IndexInParent).Child = nullptr;
  FreeSubtree(node);
}

// ---------------------------------------------------------------------------
// Split

void SearchTree::DistributeZ(TMelyNode& node) {
  const int n = node.EntryCount;
  if (n <= 0) return;
  const bool engine = node.Maximizing != 0;
  const int mode = ZSplitMode;
  double best;
  if (mode == 3) {
    best = engine ? -999999.0 : 999999.0;
    for (int i = 1; i <= n; ++i) {
      const TNodeEntry& e = node.E(i);
      const double v = engine ? static_cast<double>(e.Value) + e.Bonus
                              : static_cast<double>(e.Value) - e.Bonus;
      if (engine ? v > best : v < best) best = v;
    }
  } else {
    float b = engine ? -999999.0f : 999999.0f;
    for (int i = 1; i <= n; ++i) {
      const float v = node.E(i).Value;
      if (engine ? v > b : v < b) b = v;
    }
    best = b;
  }
  const double margin = SplitMargin;
  // Worked example: maximizing, Z 1, values 10, 8 and 2, margin 5.5, B 1. The base is 4.5 and the
  // distances are 5.5, 3.5 and -2.5, giving weights e^5.5 ≈ 244.7, e^3.5 ≈ 33.1 and 0. The shares
  // come out at about 0.881, 0.119 and 0.
  const double base = engine ? best - margin : best + margin;
  const double factor = B;
  double w[kCellCount + 1];
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const TNodeEntry& e = node.E(i);
    double d;
    if (mode == 3) {
      d = engine ? static_cast<double>(e.Value) + e.Bonus - base
                 : base - (static_cast<double>(e.Value) - e.Bonus);
    } else {
      d = engine ? static_cast<double>(e.Value) - base : base - static_cast<double>(e.Value);
      if (mode == 1) d += e.Bonus;
    }
    w[i] = d > 0.0 ? std::exp(d * factor) : 0.0;
    sum += w[i];
  }
  // With no positive weight, or with a NaN sum, the previous shares are left as they were.
  if (!(sum > 0.0)) return;
  const double r = static_cast<double>(node.Z) / sum;
  for (int i = 1; i <= n; ++i) node.E(i).Share = static_cast<float>(w[i] * r);
}

// Shares are linear in Z, so a node that already has mass keeps its split and everything is
// scaled. Z 1 becoming 0.25 turns shares 0.8 and 0.2 into 0.2 and 0.05. Only a node with Z 0 or
// less is split afresh.
void SearchTree::SetNodeZ(TMelyNode& node, float z) {
  if (node.Z > 0.0f) {
    const double r = static_cast<double>(z) / static_cast<double>(node.Z);
    node.Z = z;
    node.ZLMax = static_cast<float>(static_cast<double>(node.ZLMax) * r);
    for (int i = 1; i <= node.EntryCount; ++i) {
      TNodeEntry& e = node.E(i);
      e.Share = static_cast<float>(static_cast<double>(e.Share) * r);
    }
  } else {
    node.Z = z;
    DistributeZ(node);
  }
}

void SearchTree::RecomputeSubtreeZ(TMelyNode& node) {
  // Each child's Z becomes its entry's share. Only subtrees with a share of at least a tenth of
  // ZLimit are walked further; the rest get ZLMax 0 and drop out of the maximum until a later
  // pass. With ZLimit 0.002, the cut is 0.0002.
  const float threshold = static_cast<float>(0.1 * static_cast<double>(ZLimit));
  float m = 0.0f;
  for (int i = 1; i <= node.EntryCount; ++i) {
    TNodeEntry& e = node.E(i);
    if (e.Child != nullptr) {
      TMelyNode& child = *e.Child;
      SetNodeZ(child, e.Share);
      if (e.Share >= threshold)
        RecomputeSubtreeZ(child);
      else
        child.ZLMax = 0.0f;
      if (child.ZLMax > m) m = child.ZLMax;
    } else if (e.Share > m) {
      m = e.Share;
    }
  }
  node.ZLMax = m;
}

// Ancestors depend on a node only through its ZLMax, so the climb stops at the first node whose
// maximum comes out exactly unchanged.
void SearchTree::UpdateZLMaxUp(TMelyNode& start) {
  TMelyNode* node = &start;
  while (node != nullptr) {
    float m = 0.0f;
    for (int i = 1; i <= node->EntryCount; ++i) {
      const TNodeEntry& e = node->E(i);
      const float v = e.Child != nullptr ? e.Child->ZLMax : e.Share;
      if (v > m) m = v;
    }
    if (m == node->ZLMax) return;
    node->ZLMax = m;
    node = node->Parent;
  }
}

// Won and lost values move towards zero by the candidate window on every ply they climb, so a win
// found deeper ranks below a nearer one. With the default 0.35, 195 becomes 194.65 and -190
// becomes -189.65, while 150 stays as it is.
float SearchTree::ShrinkForParent(float v) const {
  if (std::fabs(v) > kDecided) {
    const double cw = CandidateWindow;
    return v > 0.0f ? static_cast<float>(static_cast<double>(v) - cw)
                    : static_cast<float>(static_cast<double>(v) + cw);
  }
  return v;
}

// Call after entry i of start has changed its value. A challenger becomes best only if it is
// strictly better, and the climb goes on only while the best changes. If the changed entry was the
// best, the best is recomputed from all entries, since it may have worsened, and the climb always
// goes on. Every node climbed through lies below the node where the climb stops, so one
// RecomputeSubtreeZ from there refreshes all their Z.
void SearchTree::BackUpValue(TMelyNode& start, int start_entry) {
  TMelyNode* node = &start;
  int i = start_entry;
  for (;;) {
    DistributeZ(*node);
    bool climb;
    if (i != node->BestEntry) {
      const TNodeEntry& e = EntryAt(*node, i);
      // A tie with the current best changes nothing and stops the climb.
      const bool better = node->Maximizing ? e.Value > node->Value : e.Value < node->Value;
      if (better) {
        node->BestEntry = i;
        node->Value = e.Value;
      }
      climb = better;
    } else {
      RecomputeBest(*node);
      climb = true;
    }
    if (climb && node->Parent != nullptr) {
      TMelyNode* parent = node->Parent;
      TNodeEntry& pe = EntryAt(*parent, node->IndexInParent);
      pe.Value = ShrinkForParent(node->Value);
      i = node->IndexInParent;
      node = parent;
      continue;
    }
    RecomputeSubtreeZ(*node);
    if (node->Parent != nullptr) UpdateZLMaxUp(*node->Parent);
    return;
  }
}

// Strict comparison keeps the first of equal values. With no entries, Value is left at the
// sentinel and BestEntry is not touched.
void SearchTree::RecomputeBest(TMelyNode& node) const {
  if (node.Maximizing) {
    node.Value = -99999.0f;
    for (int i = 1; i <= node.EntryCount; ++i)
      if (node.E(i).Value > node.Value) {
        node.Value = node.E(i).Value;
        node.BestEntry = i;
      }
  } else {
    node.Value = 99999.0f;
    for (int i = 1; i <= node.EntryCount; ++i)
      if (node.E(i).Value < node.Value) {
        node.Value = node.E(i).Value;
        node.BestEntry = i;
      }
  }
}

// The largest value among the other entries, whichever side moves at the node; -999 if the best is
// the only entry.
float SearchTree::SecondBestValue(const TMelyNode& node) const {
  float best = -999.0f;
  for (int i = 1; i <= node.EntryCount; ++i)
    if (i != node.BestEntry && node.E(i).Value > best) best = node.E(i).Value;
  return best;
}

// ---------------------------------------------------------------------------
// Selection

bool SearchTree::SelectLeaf(TMelyNode& node, TMelyNode*& leaf, int& entry) {
  // PathLength is not reset here: the caller decides where SelectionPath starts.
  leaf = nullptr;
  entry = 0;
  return SelectFrom(node, leaf, entry);
}

bool SearchTree::SelectFrom(TMelyNode& node, TMelyNode*& leaf, int& entry) {
  // Children found to hold nothing selectable in this descent; set only on
  // the terminal edge paths, so the ordinary descent never consults it.
  uint64_t dead[(kCellCount + 64) / 64] = {};
  bool any_dead = false;
  for (;;) {
    const double zlmax = node.ZLMax;
    bool live = false;
    for (int i = 1; i <= node.EntryCount; ++i) {
      TNodeEntry& e = node.E(i);
      if (e.Child == nullptr) {
        live = true;
        // The tolerance absorbs float rounding. Among unexpanded moves that reach the maximum, the
        // first in entry order is taken.
        if (static_cast<double>(e.Share) + 1e-9 >= zlmax) {
          leaf = &node;
          entry = i;
          return true;
        }
        continue;
      }
      TMelyNode& child = *e.Child;
      // A child without moves is a terminal position: nothing to expand there.
      if (child.EntryCount <= 0) continue;
      if (any_dead && (dead[i >> 6] >> (i & 63) & 1u) != 0) continue;
      live = true;
      // A child is entered only if both its subtree maximum and the edge's own share reach this
      // node's maximum.
      if (static_cast<double>(child.ZLMax) + 1e-9 >= zlmax &&
          static_cast<double>(e.Share) + 1e-9 >= zlmax) {
        if (PathLength >= kMaxPath) SearchAssert("Assertion failure", __LINE__);
        SelectionPath[++PathLength] = &node;
        if (SelectFrom(child, leaf, entry)) return true;
        --PathLength;
        // Bit i of word i >> 6 marks entry i; the array covers indexes 0..kCellCount.
        dead[i >> 6] |= uint64_t{1} << (i & 63);
        any_dead = true;
      }
    }
    // Live means some unexpanded move or some enterable child remains even though none met the
    // threshold this pass.
    if (!live) return false;
    // Float rounding has left the stored maximum a little above every share.
    node.ZLMax = static_cast<float>(static_cast<double>(node.ZLMax) - 1e-5);
  }
}

// Weight of entry i's closeness to the move that led to this node, plus its closeness to the move
// one ply above that. With the default weights, class 2 to the parent's move and class 1 to the
// grandparent's give 0.1 + 0.05 = 0.15. At the root the bonus is 0.
float SearchTree::LocalityBonus(const TMelyNode& node, int i) const {
  float bonus = 0.0f;
  const TMelyNode* parent = node.Parent;
  if (parent == nullptr) return bonus;
  const int cell = node.E(i).Cell;
  bonus = ParentWeights[ClosenessClass(cell, parent->E(node.IndexInParent).Cell)];
  if (parent->Parent != nullptr) {
    const int before = parent->Parent->E(parent->IndexInParent).Cell;
    bonus = bonus + GrandparentWeights[ClosenessClass(cell, before)];
  }
  return bonus;
}

// Shares are split top-down from each node's current Z; children's Z is not updated here, which is
// why UjraZ follows with RecomputeSubtreeZ.
void SearchTree::DistributeAll(TMelyNode& node) {
  DistributeZ(node);
  for (int i = 1; i <= node.EntryCount; ++i)
    if (node.E(i).Child != nullptr) DistributeAll(*node.E(i).Child);
}

void SearchTree::UjraZ() {
  if (Root == nullptr) return;
  const int64_t start = platform::HighResCounter();
  DistributeAll(*Root);
  RecomputeSubtreeZ(*Root);
  // Elapsed time is summed into IdoUjraZ.
  IdoUjraZ += platform::SecondsSince(start);
}

bool SearchTree::IsDecided() const { return Root != nullptr && std::fabs(Root->Value) > kDecided; }

void SearchTree::PublishRootValues(TPlayer& player) const {
  for (int m = 1; m <= kCellCount; ++m)
    if (decl::Cells[m] == kEmpty) player.ValueTable.cell(m) = -201.0f;
  player.CandidateCount = 0;
  if (Root == nullptr) return;
  for (int i = 1; i <= Root->EntryCount; ++i) {
    const TNodeEntry& e = Root->E(i);
    if (e.Cell < 1 || e.Cell > kCellCount) continue;
    // Mode 3 publishes the same value plus bonus that DistributeZ ranks by in that mode; entries
    // with a cell outside 1..kCellCount are skipped.
    player.ValueTable.cell(e.Cell) = ZSplitMode == 3 ? e.Value + e.Bonus : e.Value;
  }
}

// ---------------------------------------------------------------------------
// Display sorts and statistics

void SearchTree::SortEntries(TMelyNode& node) {
  const int n = node.EntryCount;
  const bool engine = node.Maximizing != 0;
  for (int p = 1; p <= n - 1; ++p) {
    bool swapped = false;
    for (int j = 1; j <= n - p; ++j) {
      TNodeEntry& a = node.E(j);
      TNodeEntry& b = node.E(j + 1);
      const bool later_better = engine ? b.Value > a.Value : b.Value < a.Value;
      if (!later_better) continue;
      std::swap(a, b);
      // Entries moved together with their children, so each child's IndexInParent and the node's
      // BestEntry are kept pointing at the new positions.
      if (a.Child != nullptr) a.Child->IndexInParent = j;
      if (b.Child != nullptr) b.Child->IndexInParent = j + 1;
      if (node.BestEntry == j)
        node.BestEntry = j + 1;
      else if (node.BestEntry == j + 1)
        node.BestEntry = j;
      swapped = true;
    }
    // A pass without swaps means the entries are in order.
    if (!swapped) break;
  }
}

void SearchTree::SortTree(TMelyNode& node) {
  SortEntries(node);
  for (int i = 1; i <= node.EntryCount; ++i)
    if (node.E(i).Child != nullptr) SortTree(*node.E(i).Child);
}

void SearchTree::SortTreeKeepSelection() {
  if (Root == nullptr) return;
  // The selection is remembered by cell, because sorting moves entries. An out-of-range selection
  // leaves SelectedRootEntry as it was.
  int cell = 0;
  if (SelectedRootEntry >= 1 && SelectedRootEntry <= Root->EntryCount)
    cell = Root->E(SelectedRootEntry).Cell;
  SortTree(*Root);
  if (cell == 0) return;
  for (int i = 1; i <= Root->EntryCount; ++i)
    if (Root->E(i).Cell == cell) {
      SelectedRootEntry = i;
      return;
    }
}

// LeafCount counts unexpanded entries, so a node without moves has 0 leaves and depth 1. A root
// with two entries, one expanded into a node with three unexpanded moves, gets 4 leaves and depth
// 2.
void SearchTree::SubtreeStats(TMelyNode& node) {
  node.SubtreeDepth = 1;
  node.LeafCount = 0;
  for (int i = 1; i <= node.EntryCount; ++i) {
    TNodeEntry& e = node.E(i);
    if (e.Child != nullptr) {
      SubtreeStats(*e.Child);
      if (e.Child->SubtreeDepth + 1 > node.SubtreeDepth) node.SubtreeDepth = e.Child->SubtreeDepth + 1;
      node.LeafCount += e.Child->LeafCount;
    } else {
      node.LeafCount += 1;
    }
  }
}

}  // namespace tessel::search
