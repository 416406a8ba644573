// Threat bookkeeping: per colour, the code of every line through every empty
// cell, the four cells, the three-threats and the threes on the board, kept
// current stone by stone. The list order is observable (the searches walk
// lists in order), so every append and removal follows one fixed rule.
#include "vct/line_threat.h"
#include "vct/vct.h"

namespace tessel::vct {

namespace {

// Colour words of the overflow messages.
template <int X>
constexpr const char* kTooManyThreeThreats =
    X == kBlack ? "Baj Van: Tul sok Fekete harmas fenyegetes!"
                : "Baj Van: Tul sok Feher harmas fenyegetes!";
template <int X>
constexpr const char* kTooManyBoardThrees =
    X == kBlack ? "Baj Van: Tul sok Fekete harmas van a tablan!"
                : "Baj Van: Tul sok Feher harmas van a tablan!";
template <int X>
constexpr const char* kTooManyFours =
    X == kBlack ? "Baj Van: Tul sok Fekete negyes!" : "Baj Van: Tul sok Feher negyes!";

template <int Cap>
bool AppendCell(TCellList<Cap>& list, int c) {
  if (list.count >= Cap) return false;
  list.cells[++list.count] = static_cast<int16_t>(c);
  return true;
}

template <int Cap>
bool AppendPair(TPairList<Cap>& list, int c, int d) {
  if (list.count >= Cap) return false;
  ++list.count;
  list.cells[list.count] = static_cast<int16_t>(c);
  list.dirs[list.count] = static_cast<int16_t>(d);
  return true;
}

template <int Cap>
bool ContainsPair(const TPairList<Cap>& list, int c, int d) {
  for (int i = 1; i <= list.count; ++i)
    if (list.cells[i] == c && list.dirs[i] == d) return true;
  return false;
}

// A single entry goes whatever it holds; otherwise the last entry fills the
// hole, found searching downward from the second-to-last. An absent entry
// (only after an overflow dropped it) changes nothing.
template <int Cap>
void RemoveFour(TCellList<Cap>& list, int c) {
  const int n = list.count;
  if (n <= 1) {
    list.count = 0;
    return;
  }
  if (list.cells[n] != c) {
    int i = n - 1;
    while (i >= 1 && list.cells[i] != c) --i;
    if (i < 1) return;
    list.cells[i] = list.cells[n];
  }
  list.count = n - 1;
}

template <int Cap>
void RemoveThreeThreat(TPairList<Cap>& list, int c, int d) {
  const int n = list.count;
  if (n <= 1) {
    list.count = 0;
    return;
  }
  if (list.cells[n] != c || list.dirs[n] != d) {
    int i = n - 1;
    while (i >= 1 && (list.cells[i] != c || list.dirs[i] != d)) --i;
    if (i < 1) return;
    list.cells[i] = list.cells[n];
    list.dirs[i] = list.dirs[n];
  }
  list.count = n - 1;
}

// Board threes are searched upward from the first entry.
template <int Cap>
void RemoveBoardThree(TPairList<Cap>& list, int key, int d) {
  const int n = list.count;
  if (n <= 1) {
    list.count = 0;
    return;
  }
  int i = 1;
  while (i <= n && (list.cells[i] != key || list.dirs[i] != d)) ++i;
  if (i > n) return;
  if (i != n) {
    list.cells[i] = list.cells[n];
    list.dirs[i] = list.dirs[n];
  }
  list.count = n - 1;
}

inline int CellAt(int c, int d, int offset) { return decl::LineRecords[c][d].c[7 + offset]; }

}  // namespace

template <int X>
[[gnu::flatten]] int32_t TVctSearcher::ClassifyIndexed(int c) {
  TThreatBook& b = Book[X];
  TCellThreat& ct = b.cell[c];
  for (int d = 1; d <= 4; ++d)
    ct.code[d - 1] = linethreat::detail::kCodeOfEntry[linethreat::detail::kThreatTable[Lines.Of<X>(c, d)] & 15u];
  ct.codeSum = ct.code[0] + ct.code[1] + ct.code[2] + ct.code[3];
  ct.combined = CombinedCodeOfSum(ct.codeSum);
  // Below a three in every direction (four twos and less sum to 340) there is
  // no defence cell to note and no list to join.
  if (ct.codeSum < kCodeThree) return ct.combined;

  const int32_t state = decl::Cells[c];
  int threeKey[4] = {};
  for (int d = 1; d <= 4; ++d) {
    if (ct.code[d - 1] != kCodeThree && ct.code[d - 1] != kCodeFour) continue;
    const linethreat::LineThreat t = LineThreatAt<X>(c, d);
    if (t.code == kCodeThree) threeKey[d - 1] = CellAt(c, d, t.threeKeyOffset);
    if (t.code == kCodeFour) ct.defence[d - 1] = CellAt(c, d, t.keyOffset1);
  }
  for (int d = 1; d <= 4; ++d) {
    if (ct.code[d - 1] != kCodeThree) continue;
    if (state == kEmpty) {
      if (!AppendPair(b.ThreeThreatList, c, d)) NoteOverflow<X>(kTooManyThreeThreats<X>);
    } else if (state == X) {
      if (!ContainsPair(b.BoardThreeList, threeKey[d - 1], d) &&
          !AppendPair(b.BoardThreeList, threeKey[d - 1], d))
        NoteOverflow<X>(kTooManyBoardThrees<X>);
    }
  }
  if (state == kEmpty && IsFourCode(ct.combined) && !AppendCell(b.FoursList, c))
    NoteOverflow<X>(kTooManyFours<X>);
  return ct.combined;
}

template <int X>
void TVctSearcher::DropThreeThreats(int c) {
  TThreatBook& b = Book[X];
  const bool own = decl::Cells[c] == X;
  for (int d = 1; d <= 4; ++d) {
    if (b.cell[c].code[d - 1] != kCodeThree) continue;
    RemoveThreeThreat(b.ThreeThreatList, c, d);
    if (own) {
      const linethreat::LineThreat t = LineThreatAt<X>(c, d);
      if (!AppendPair(b.BoardThreeList, CellAt(c, d, t.threeKeyOffset), d))
        NoteOverflow<X>(kTooManyBoardThrees<X>);
    }
  }
}

template <int X>
void TVctSearcher::ReAddThreeThreats(int c, int mode) {
  TThreatBook& b = Book[X];
  for (int d = 1; d <= 4; ++d) {
    if (b.cell[c].code[d - 1] != kCodeThree) continue;
    if (!AppendPair(b.ThreeThreatList, c, d)) NoteOverflow<X>(kTooManyThreeThreats<X>);
    if (mode == X) {
      const linethreat::LineThreat t = LineThreatAt<X>(c, d);
      RemoveBoardThree(b.BoardThreeList, CellAt(c, d, t.threeKeyOffset), d);
    }
  }
}

template <int X>
void TVctSearcher::NoteOverflow(const char* text) {
  // The other colour's repair runs inside the first one's: its report waits,
  // so that the first colour's comes first, as when they run one by one.
  if (X == DeferredColour) {
    if (DeferredOverflow == nullptr) DeferredOverflow = text;
    return;
  }
  ReportOverflow(text);
}

template <int X>
int32_t TVctSearcher::RepairCell(int c, int mode, bool& done) {
  TThreatBook& b = Book[X];
  // Its codes are those from before the stone.
  const int32_t own = b.cell[c].combined;
  if (mode == 0) {
    const bool ownStone = decl::Cells[c] == X;
    if (own == kCodeFour) {
      RemoveFour(b.FoursList, c);
      DropThreeThreats<X>(c);
      if (ownStone) return kCodeFour;
    } else if (own == kCodeOpenFour) {
      RemoveFour(b.FoursList, c);
      DropThreeThreats<X>(c);
      // The caller takes this stone back before it reads X's bookkeeping.
      if (ownStone) {
        done = true;
        return kCodeOpenFour;
      }
    } else if (own == kCodeThree) {
      DropThreeThreats<X>(c);
      if (ownStone) return kCodeThree;
    }
  } else {
    if (IsFourCode(own)) {
      if (!AppendCell(b.FoursList, c)) NoteOverflow<X>(kTooManyFours<X>);
      ReAddThreeThreats<X>(c, mode);
    } else if (own == kCodeThree) {
      ReAddThreeThreats<X>(c, mode);
    }
  }
  return 0;
}

// Threes on the board: drop those no longer threes, follow the others'
// naming stone.
template <int X>
void TVctSearcher::RepairBoardThrees() {
  TPairList<kBoardThreeCapacity>& list = Book[X].BoardThreeList;
  int16_t goneKey[kBoardThreeCapacity];
  int16_t goneDir[kBoardThreeCapacity];
  int gone = 0;
  const int n = list.count;
  for (int i = 1; i <= n; ++i) {
    const int d = list.dirs[i];
    if (d < 1 || d > 4) continue;
    const int key = list.cells[i];
    const linethreat::LineThreat t = LineThreatAt<X>(key, d);
    if (t.code != kCodeThree) {
      goneKey[gone] = static_cast<int16_t>(key);
      goneDir[gone] = static_cast<int16_t>(d);
      ++gone;
    } else if (t.threeKeyOffset != 0) {
      list.cells[i] = static_cast<int16_t>(CellAt(key, d, t.threeKeyOffset));
    }
  }
  for (int i = 0; i < gone; ++i) RemoveBoardThree(list, goneKey[i], goneDir[i]);
}

// A line neighbour q (state as the board shows it) of the changed cell, in
// direction d: an empty one follows its code, one of X's stones its three.
template <int X>
inline void TVctSearcher::RepairNeighbour(int q, int d, int32_t state) {
  TThreatBook& b = Book[X];
  if (state == kEmpty) {
    // Only the code and a four's winning cell are read here: straight from
    // the table entry.
    TCellThreat& ct = b.cell[q];
    const int32_t old = ct.code[d - 1];
    const uint32_t e = linethreat::detail::kThreatTable[Lines.Of<X>(q, d)];
    const int32_t code = linethreat::detail::kCodeOfEntry[e & 15u];
    // A four's defence cell can move while its code stays.
    if (code == kCodeFour) ct.defence[d - 1] = CellAt(q, d, linethreat::detail::SignedNibble(e, 4));
    if (code == old) return;
    ct.code[d - 1] = code;
    if (old == kCodeThree && code != kCodeThree) {
      RemoveThreeThreat(b.ThreeThreatList, q, d);
    } else if (old != kCodeThree && code == kCodeThree) {
      if (!AppendPair(b.ThreeThreatList, q, d)) NoteOverflow<X>(kTooManyThreeThreats<X>);
    }
    ct.codeSum += code - old;
    const int32_t comb = CombinedCodeOfSum(ct.codeSum);
    const bool wasFour = IsFourCode(ct.combined);
    if (IsFourCode(comb) && !wasFour) {
      if (!AppendCell(b.FoursList, q)) NoteOverflow<X>(kTooManyFours<X>);
    } else if (!IsFourCode(comb) && wasFour) {
      RemoveFour(b.FoursList, q);
    }
    ct.combined = comb;
  } else if (state == X) {
    const linethreat::LineThreat t = LineThreatAt<X>(q, d);
    if (t.code == kCodeThree) {
      const int key = CellAt(q, d, t.threeKeyOffset);
      if (!ContainsPair(b.BoardThreeList, key, d) && !AppendPair(b.BoardThreeList, key, d))
        NoteOverflow<X>(kTooManyBoardThrees<X>);
    }
  }
}

// X's repair, and with Both the other colour's in the same walk over the line
// neighbours. Each colour's lists change in the order of its own repair run
// alone (the colours share nothing but the board), so one walk is two.
template <int X, bool Both>
[[gnu::flatten]] TThreatRepair TVctSearcher::Repair(int c, int mode) {
  constexpr int Y = OpponentOf(X);
  Lines.Follow(c);
  TThreatRepair r;
  bool doneX = false;
  bool doneY = !Both;
  r.first = RepairCell<X>(c, mode, doneX);
  if (!doneX) RepairBoardThrees<X>();
  if constexpr (Both) {
    DeferredColour = Y;
    r.second = RepairCell<Y>(c, mode, doneY);
    if (!doneY) RepairBoardThrees<Y>();
  }
  const int32_t* const cells = decl::Cells;
  if (!doneX || !doneY) {
    for (int d = 1; d <= 4; ++d) {
      const TLineNeighbours& nb = LineNeighbours[c][d];
      for (int k = 0; k < nb.count; ++k) {
        const int q = nb.cell[k];
        const int32_t state = cells[q];
        if (!doneX) RepairNeighbour<X>(q, d, state);
        if constexpr (Both)
          if (!doneY) RepairNeighbour<Y>(q, d, state);
      }
    }
  }
  if constexpr (Both) {
    DeferredColour = 0;
    const char* text = DeferredOverflow;
    DeferredOverflow = nullptr;
    if (text != nullptr) ReportOverflow(text);
  }
  return r;
}

template <int X>
int32_t TVctSearcher::UpdateThreats(int c, int mode) {
  return Repair<X, false>(c, mode).first;
}

template <int A>
TThreatRepair TVctSearcher::UpdateBothThreats(int c, int mode) {
  return Repair<A, true>(c, mode);
}

template <int X>
int32_t TVctSearcher::FindFourThree() const {
  constexpr int Y = OpponentOf(X);
  const TThreatBook& b = Book[X];
  for (int i = 1; i <= b.FoursList.count; ++i) {
    const int c = b.FoursList.cells[i];
    const TCellThreat& ct = b.cell[c];
    if (ct.combined == kCodeOpenFour) return c;
    // 0: no direction holds a simple four (a four's defence cell is its five point).
    const int block = FourDefence(X, c);
    if (block == 0 || IsFourCode(CombinedCode(Y, block))) continue;
    // The four's own direction holds no three.
    for (int d = 0; d < 4; ++d)
      if (ct.code[d] == kCodeThree) return c;
  }
  return 0;
}

template int32_t TVctSearcher::ClassifyIndexed<kBlack>(int);
template int32_t TVctSearcher::ClassifyIndexed<kWhite>(int);
template int32_t TVctSearcher::UpdateThreats<kBlack>(int, int);
template int32_t TVctSearcher::UpdateThreats<kWhite>(int, int);
template TThreatRepair TVctSearcher::UpdateBothThreats<kBlack>(int, int);
template TThreatRepair TVctSearcher::UpdateBothThreats<kWhite>(int, int);
template int32_t TVctSearcher::FindFourThree<kBlack>() const;
template int32_t TVctSearcher::FindFourThree<kWhite>() const;

}  // namespace tessel::vct
