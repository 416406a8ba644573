// Transposition probe and store of the proof search, on the attacker's table.
// A position is its two stone sets; the check sum only rejects cheaply (equal
// sets always have equal sums, since the keys are fixed between resets) and
// reveals collisions.
#include <algorithm>

#include "brain/hash.h"
#include "vct/vct.h"

namespace tessel::vct {

namespace {

constexpr int32_t kAgeStampLimit = 1999999999;  // aged stamps stay below the permanent one

inline bool SamePosition(const hash::THashPosition& p) {
  return p.Black == hash::ColourBitSets[kBlack] && p.White == hash::ColourBitSets[kWhite];
}

inline bool PermanentRegion(int a, const THashNode& node) {
  return node.Ply + node.PlyOffset <= hash::HashingDepth[a];
}

}  // namespace

template <int A>
int32_t TVctSearcher::HashProbe(THashNode& node) {
  hash::THashHeader* const table = hash::HashHeaders[A - 1];
  const hash::THashPosition* const positions = hash::HashPositions[A - 1];
  const int32_t check = hash::PositionKey.Check;
  const int h = static_cast<int>(static_cast<uint32_t>(hash::PositionKey.Primary) %
                                 static_cast<uint32_t>(hash::HashModulus));
  node.Slot = h;
  const bool permanent = PermanentRegion(A, node);
  if (hash::SlotResult(table[h]) == hash::kEmptySlot) return kProbeStoreHere;
  if (permanent ? !hash::PermanentHashOn : !hash::AgedHashOn) return kProbeStoreHere;

  const int last = std::min(h + hash::HashCollisionSzam, hash::kHashTableSize - 1);
  int reusable = 0;
  int matched = -1;
  for (int s = h; s <= last; ++s) {
    node.Slot = s;
    hash::THashHeader& e = table[s];
    if (hash::SlotResult(e) == hash::kEmptySlot) return kProbeStoreHere;
    if (permanent) {
      if (e.Stamp < hash::kPermanentStamp) {
        hash::SetSlotResult(e, hash::kEmptySlot);  // aged entries give way near the root
        return kProbeStoreHere;
      }
    } else if (e.Stamp < hash::AgeThreshold[A] && s != 0) {
      reusable = s;
    }
    if (e.Check == check) {
      if (SamePosition(positions[s])) {
        matched = s;
        break;
      }
      if constexpr (A == kWhite) DumpVctError("HASH ERROR");
    }
  }

  if (matched < 0) {
    if (!permanent && reusable != 0) {
      node.Slot = reusable;
      hash::SetSlotResult(table[reusable], hash::kEmptySlot);
      return kProbeStoreHere;
    }
    return kProbeNoSlot;
  }

  // A stored result holds for budgets no larger than those it was found with.
  const hash::THashHeader& e = table[matched];
  const int32_t remaining = node.DepthLimit + 1 - node.Ply;
  switch (hash::SlotResult(e)) {
    case hash::kUndecided:
      if (e.QuietMoveBudget >= node.QuietMoveBudget && e.RemainingDepth == remaining &&
          e.LinkSzam >= node.LinkSzam)
        return hash::kUndecided;
      break;
    case A:
      if (e.EllenFourLinkSzam >= node.EllenFourLinkSzam) return A;
      break;
    case hash::kRefuted:
      if (e.LinkSzam >= node.LinkSzam && e.QuietMoveBudget >= node.QuietMoveBudget)
        return hash::kRefuted;
      break;
    default:
      break;
  }
  return kProbeStoreHere;
}

template <int A>
void TVctSearcher::HashStore(const THashNode& node, int32_t result) {
  hash::THashHeader* const table = hash::HashHeaders[A - 1];
  hash::THashPosition* const positions = hash::HashPositions[A - 1];
  const int s = node.Slot;
  if (s < 0 || s >= hash::kHashTableSize) return;
  hash::THashHeader& e = table[s];

  // Whether this position may write the slot: it is empty, or holds this very
  // position. A position stored there during the child search keeps its entry.
  auto claim = [&]() {
    if (hash::SlotResult(e) == hash::kEmptySlot) {
      positions[s].Black = hash::ColourBitSets[kBlack];
      positions[s].White = hash::ColourBitSets[kWhite];
      e.Check = hash::PositionKey.Check;
      return true;
    }
    return e.Check == hash::PositionKey.Check && SamePosition(positions[s]);
  };
  auto fill = [&]() {
    hash::SetSlotResult(e, result);
    e.RemainingDepth = node.DepthLimit + 1 - node.Ply;
    e.LinkSzam = node.LinkSzam;
    e.QuietMoveBudget = node.QuietMoveBudget;
    e.EllenFourLinkSzam = node.EllenFourLinkSzam;
  };

  if (!PermanentRegion(A, node)) {
    if (!hash::AgedHashOn) return;
    if (hash::AgeStampCounter[A] >= kAgeStampLimit) {
      for (hash::THashHeader& entry : hash::HashHeaders[A - 1])
        if (entry.Stamp < hash::kPermanentStamp) hash::SetSlotResult(entry, hash::kEmptySlot);
      hash::AgeThreshold[A] = 0;
      hash::AgeStampCounter[A] = 0;
    }
    const bool mine = claim();
    ++hash::AgeStampCounter[A];
    if (mine) {
      e.Stamp = hash::AgeStampCounter[A];
      fill();
    }
    if (hash::AgeStampCounter[A] - hash::AgeThreshold[A] > hash::AgeWindow)
      hash::AgeThreshold[A] = hash::AgeStampCounter[A] - hash::AgeWindow;
    return;
  }

  if (!hash::PermanentHashOn) return;
  const bool wasEmpty = hash::SlotResult(e) == hash::kEmptySlot;
  if (claim()) {
    if (wasEmpty) ++hash::PermanentEntryCount[A];
    e.Stamp = hash::kPermanentStamp;
    fill();
  }
  if (hash::PermanentEntryCount[A] / 300000.0 > hash::HashFillLimit[A] &&
      hash::HashingDepth[A] > 5) {
    hash::HashFillLimit[A] = (3 * hash::HashFillLimit[A] + 1) / 4;
    --hash::HashingDepth[A];
  }
}

template int32_t TVctSearcher::HashProbe<kBlack>(THashNode&);
template int32_t TVctSearcher::HashProbe<kWhite>(THashNode&);
template void TVctSearcher::HashStore<kBlack>(const THashNode&, int32_t);
template void TVctSearcher::HashStore<kWhite>(const THashNode&, int32_t);

}  // namespace tessel::vct
