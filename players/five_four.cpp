/*
 * Decides whether a trial stone of one colour at offset 0 of a line record makes five at once, or
 * a four with two winning cells, by walking a decision tree over offsets ±1..±5 read through
 * decl::Cells. Every outcome goes through Five, Nothing or TwoWins, which write the module's
 * output globals. A caller therefore reads FourCheckResult, and reads the two offsets only after
 * kFourTwoWins. The border cell holds whatever the caller stored there, and this code never writes
 * it.
 */
#include "players/five_four.h"

#include <initializer_list>

namespace tessel::fivefour {

int32_t FourCheckResult;
int32_t FourCheckOff1;
int32_t FourCheckOff2;

namespace {

// How one cell reads for the colour being checked; kOther covers any state other than empty, own
// or opponent.
enum Seen { kEmpty, kOwn, kOpp, kOther };

int32_t Five() { return FourCheckResult = kFive; }
int32_t Nothing() { return FourCheckResult = kNothing; }
int32_t TwoWins(int32_t off1, int32_t off2) {
  FourCheckOff1 = off1;
  FourCheckOff2 = off2;
  return FourCheckResult = kFourTwoWins;
}

}  // namespace

// A hand-built procedure that reads only what decides the answer. It does
// not report x.Xxx.x (the cell at the left end of the middle three), though
// its mirror x.xxX.x is reported: pruning then keeps more moves, never fewer.
template <int Colour>
int32_t FourCheck(const decl::TLineRecord& r) {
  // Offset k is read through slot 7 + k of the record, so k = 0 is the trial cell, and no branch
  // ever asks for it.
  auto at = [&r](int k) -> Seen {
    const int32_t v = decl::Cells[r.c[7 + k]];
    if (v == Colour) return kOwn;
    if (v == 3 - Colour) return kOpp;
    return v == 0 ? kEmpty : kOther;
  };
  // True when every listed offset holds an own stone; stops at the first that does not.
  auto all_own = [&at](std::initializer_list<int> offsets) {
    for (int k : offsets)
      if (at(k) != kOwn) return false;
    return true;
  };
  // Beyond offset 4 on either side only an opponent stone counts; anything
  // else leaves a single further defence cell.
  auto beyond = [&at](int k, int32_t off) { return at(k) == kOpp ? off : kNoSecondCell; };

  // Branches on offset +1 first, then -1, then outward, reading only the cells that can still
  // change the answer; a kOther cell where a stone is needed ends the branch with Nothing.
  switch (at(1)) {
    case kOpp:
      return all_own({-1, -2, -3, -4}) ? Five() : Nothing();
    case kEmpty:
      switch (at(-1)) {
        case kEmpty:
          // Example: own stones at -4..-2 and +2..+4 with both neighbours empty; the trial stone
          // makes two fours, xxx.X.xxx, and +1 and -1 are reported as the defence cells.
          return all_own({2, -2, 3, -3, 4, -4}) ? TwoWins(1, -1) : Nothing();
        case kOwn:
          switch (at(-2)) {
            case kEmpty:
              return all_own({2, -3, 3, -4}) ? TwoWins(1, -2) : Nothing();
            case kOwn:
              switch (at(-3)) {
                case kEmpty:
                  return all_own({2, -4}) ? TwoWins(-3, 1) : Nothing();
                case kOwn:
                  switch (at(-4)) {
                    case kOwn: return Five();
                    // Own stones at -3..0 with -4 and +1 empty form an open four winning at -4 and
                    // +1; +1 is reported as a second defence only when -5 holds an opponent stone.
                    case kEmpty: return TwoWins(-4, beyond(-5, 1));
                    default: return Nothing();
                  }
                default: return Nothing();
              }
            default: return Nothing();
          }
        default: return Nothing();
      }
    case kOwn:
      switch (at(-1)) {
        case kOpp:
          return all_own({2, 3, 4}) ? Five() : Nothing();
        case kEmpty:
          switch (at(2)) {
            case kEmpty:
              return all_own({-2, 3, -3, 4}) ? TwoWins(-1, 2) : Nothing();
            case kOwn:
              if (at(3) != kOwn) return Nothing();
              switch (at(4)) {
                case kOwn: return Five();
                case kEmpty: return TwoWins(4, beyond(5, -1));
                default: return Nothing();
              }
            default: return Nothing();
          }
        case kOwn:
          switch (at(2)) {
            case kEmpty:
              switch (at(-2)) {
                case kEmpty:
                  return all_own({3, -3}) ? TwoWins(2, -2) : Nothing();
                case kOwn:
                  switch (at(-3)) {
                    case kOwn: return Five();
                    case kEmpty: return TwoWins(-3, 2);
                    default: return Nothing();
                  }
                default: return Nothing();
              }
            case kOpp:
              return all_own({-2, -3}) ? Five() : Nothing();
            case kOwn:
              switch (at(-2)) {
                case kOwn: return Five();
                case kEmpty:
                  switch (at(3)) {
                    case kOwn: return Five();
                    case kEmpty: return TwoWins(3, -2);
                    default: return Nothing();
                  }
                case kOpp: return at(3) == kOwn ? Five() : Nothing();
                default: return Nothing();
              }
            default: return Nothing();
          }
        default: return Nothing();
      }
    default: return Nothing();
  }
}

template int32_t FourCheck<1>(const decl::TLineRecord&);
template int32_t FourCheck<2>(const decl::TLineRecord&);

int32_t FourCheck(int colour, const decl::TLineRecord& r) {
  return colour == 1 ? FourCheck<1>(r) : FourCheck<2>(r);
}

void InitFiveFour() {
  FourCheckResult = 0;
  FourCheckOff1 = 0;
  FourCheckOff2 = 0;
}

}  // namespace tessel::fivefour
