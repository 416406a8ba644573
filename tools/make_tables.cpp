// Writes the six hand-ruled pattern tables (data/hand/) from the rules below.
//
//   make_pattern_tables DIR          write the six files into DIR
//   make_pattern_tables --check DIR  exit 1 unless DIR holds exactly these bytes
//
// Change a rule here, regenerate into data/hand/ and commit both. Of these,
// the position evaluator's two tables ship (copied into data/TesselData/); the
// move evaluator's shipped tables come from the fitter. Numbers are table
// units: the move evaluator scales them by 0.008, the position evaluator by
// 0.0055.
//
// Rules every table keeps (tests/pattern_tables_test.cpp checks them on the
// shipped files):
//  - no entry is negative, and every real line shape (sub-code 1..116) is
//    worth something to both sides, so a move value is 0 only for a cell
//    with no room in any line (the evaluator sinks those to -500);
//  - own five beats everything, blocking the opponent's five everything else;
//  - a pair matrix of two directions is symmetric (their order means
//    nothing); every pair matrix has row and column 0 and the five row zero
//    (a five needs no help);
//  - six pair entries never leave 16 bits (the quads are 16-bit sums);
//  - a position five point (>= 10,000) outweighs any other cell (< 10,000).

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/table_text.h"

namespace table_text = tessel::table_text;

namespace {

using tessel::lineshape::ClassOfSubCode;
using table_text::kClasses;
using table_text::kLastSubCode;
using tessel::patterns::PairTable;

// ---------------------------------------------------------------------------
// Shape values, by class.
//   own: the line the side to move would make on the cell (attack)
//   opp: the line the opponent would make there (what the stone blocks)
//   pos: the cell's worth to a colour in the position evaluator
struct ShapeValue {
  int32_t own;
  int32_t opp;
  int32_t pos;
};
constexpr ShapeValue kClassValue[kClasses] = {
    /* 0 no room    */ {0, 0, 0},
    /* 1 five       */ {1000000, 200000, 12000},
    /* 2 open four  */ {10000, 5000, 1500},
    /* 3 four       */ {1200, 500, 300},
    /* 4 open three */ {1000, 400, 250},
    /* 5 three      */ {200, 100, 50},
    /* 6 open two   */ {150, 80, 35},
    /* 7 two        */ {30, 15, 8},
    /* 8 single     */ {10, 5, 2},  // two free cells on the short side
    /* 9 single, one window */ {2, 1, 0},
};

// Sub-codes worth more or less than their class.
struct ShapeOverride {
  int sub;
  ShapeValue value;
  const char* why;
};
constexpr ShapeOverride kOverrides[] = {
    {22, {1100, 450, 250}, "..xxX.. the solid open three has room for both fours"},
    {111, {8, 4, 1}, "single stone with one free cell on its short side"},
    {113, {12, 6, 3}, "single stone with room on both sides"},
};

// ---------------------------------------------------------------------------
// Pair values: extra worth of two lines through one cell, by their classes.
// Listed once; the matrices are symmetric.
struct PairValue {
  int a;
  int b;
  int32_t v;
};

// Own lines combining (attack): double fours and four-threes win, double
// threes nearly so; two developing lines are worth a little.
constexpr PairValue kOwnPairs[] = {
    {2, 2, 3000}, {2, 3, 3000}, {3, 3, 5000}, {3, 4, 4000}, {4, 4, 1500},
    {2, 4, 500},  {2, 5, 500},  {3, 5, 300},  {4, 5, 300},  {4, 6, 200},
    {3, 6, 150},  {5, 5, 100},  {6, 6, 100},  {5, 6, 80},   {3, 7, 20},
    {4, 7, 20},   {6, 7, 20},
};

// Opponent lines combining (defence): the opponent's winning combinations
// must be blocked, weaker ones are worth spoiling.
constexpr PairValue kOpponentPairs[] = {
    {2, 2, 3000}, {2, 3, 3000}, {3, 3, 3000}, {3, 4, 3000}, {4, 4, 1500},
    {3, 5, 150},  {4, 5, 150},  {4, 6, 100},  {6, 6, 50},
};

// Own class against opponent class on one cell: the own and opponent terms
// already add up for a move that attacks and defends at once, so nothing
// more for now.
constexpr PairValue kMixedPairs[] = {{0, 0, 0}};

// Position evaluator pairs. (3, 4), an open three with a four, is the
// four-three threshold the evaluator reads.
constexpr PairValue kPositionPairs[] = {
    {2, 2, 600}, {2, 3, 600}, {2, 4, 600}, {3, 3, 600}, {3, 4, 1000}, {4, 4, 600},
    {2, 5, 100}, {3, 5, 100}, {4, 5, 100}, {4, 6, 60},  {3, 6, 40},   {5, 5, 40},
    {6, 6, 30},  {5, 6, 20},
};

// ---------------------------------------------------------------------------

ShapeValue ValueOf(int sub) {
  for (const ShapeOverride& o : kOverrides)
    if (o.sub == sub) return o.value;
  return kClassValue[ClassOfSubCode(sub)];
}

template <size_t N>
PairTable Symmetric(const PairValue (&pairs)[N]) {
  PairTable m{};
  for (const PairValue& p : pairs) m[p.a][p.b] = m[p.b][p.a] = p.v;
  return m;
}

template <size_t N>
PairTable Plain(const PairValue (&pairs)[N]) {
  PairTable m{};
  for (const PairValue& p : pairs) m[p.a][p.b] = p.v;
  return m;
}

std::vector<table_text::TableFile> AllFiles() {
  // Only what the files hold: the readers derive the rest.
  tessel::patterns::MoveTables m;
  tessel::patterns::PositionTables p;
  for (int sub = 0; sub <= kLastSubCode; ++sub) {
    const ShapeValue v = ValueOf(sub);
    m.OwnSubCodeValues[sub] = v.own;
    m.OpponentSubCodeValues[sub] = v.opp;
    p.SubCodeValues[sub] = v.pos;
  }
  m.OwnPairValues = Symmetric(kOwnPairs);
  m.OpponentPairValues = Symmetric(kOpponentPairs);
  m.MixedPairValues = Plain(kMixedPairs);
  p.PairValues = Symmetric(kPositionPairs);
  return table_text::TableFiles(m, p, "");
}

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s DIR | --check DIR\n", argv[0]);
    return 2;
  }
  std::string dir = argv[argc - 1];
  if (!dir.empty() && dir.back() != '/') dir += '/';
  int failures = 0;
  for (const table_text::TableFile& f : AllFiles()) {
    std::string path = dir + f.name;
    if (check) {
      std::string old;
      if (!ReadWhole(path, old) || old != f.bytes) {
        std::fprintf(stderr, "%s differs from its rules; regenerate it\n", path.c_str());
        ++failures;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << f.bytes;
    if (!out.flush()) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
