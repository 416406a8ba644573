/*
 * Converts between the pattern tables and the flat parameter vectors the fitter moves. Reading
 * copies each sub-code table and pair matrix into its slots at the layout's offsets. Writing
 * rounds each slot back into a table, then derives the quad tables from the rounded pairs.
 */
#include "tools/fit/table_model.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "tools/table_text.h"

namespace tessel::fit {

namespace {

void ReadSub(const patterns::SubCodeTable& t, Params& p, int at) {
  for (int s = 0; s < kSubCodes; ++s) p[at + s] = t[s];
}

// With symmetric set, only slots with i <= j are filled; the others keep the 0.0 the vector was
// built with.
void ReadPairs(const patterns::PairTable& m, Params& p, int at, bool symmetric) {
  for (int i = 0; i < kClasses; ++i)
    for (int j = 0; j < kClasses; ++j)
      if (!symmetric || i <= j) p[at + i * kClasses + j] = m[i][j];
}

// nearbyint follows the current rounding mode, which by default rounds half to even: 2.5 becomes 2
// and 3.5 becomes 4.
int32_t Rounded(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

void WriteSub(const Params& p, int at, patterns::SubCodeTable& t) {
  t.fill(0);
  for (int s = 0; s < kSubCodes; ++s) t[s] = Rounded(p[at + s]);
}

void WritePairs(const Params& p, int at, bool symmetric, patterns::PairTable& m) {
  for (int i = 0; i < kClasses; ++i)
    for (int j = 0; j < kClasses; ++j)
      m[i][j] = Rounded(p[at + (symmetric ? PairSlot(i, j) : i * kClasses + j)]);
}

}  // namespace

Params MoveParamsOf(const patterns::MoveTables& t) {
  using namespace move_layout;
  Params p(kSize, 0.0);
  ReadSub(t.OwnSubCodeValues, p, kOwnSub);
  ReadSub(t.OpponentSubCodeValues, p, kOppSub);
  ReadPairs(t.OwnPairValues, p, kOwnPair, true);
  ReadPairs(t.OpponentPairValues, p, kOppPair, true);
  ReadPairs(t.MixedPairValues, p, kMixed, false);
  return p;
}

Params PositionParamsOf(const patterns::PositionTables& t) {
  using namespace position_layout;
  Params p(kSize, 0.0);
  ReadSub(t.SubCodeValues, p, kSub);
  ReadPairs(t.PairValues, p, kPair, true);
  return p;
}

patterns::MoveTables MoveTablesOf(const Params& p) {
  using namespace move_layout;
  patterns::MoveTables t;
  WriteSub(p, kOwnSub, t.OwnSubCodeValues);
  WriteSub(p, kOppSub, t.OpponentSubCodeValues);
  WritePairs(p, kOwnPair, true, t.OwnPairValues);
  WritePairs(p, kOppPair, true, t.OpponentPairValues);
  WritePairs(p, kMixed, false, t.MixedPairValues);
  // The quads are derived after rounding, so they are built from the integers the files will hold.
  patterns::DeriveQuadValues(t.OwnPairValues, t.OwnQuadValues);
  patterns::DeriveQuadValues(t.OpponentPairValues, t.OpponentQuadValues);
  return t;
}

patterns::PositionTables PositionTablesOf(const Params& p) {
  using namespace position_layout;
  patterns::PositionTables t;
  WriteSub(p, kSub, t.SubCodeValues);
  WritePairs(p, kPair, true, t.PairValues);
  patterns::DeriveQuadValues(t.PairValues, t.QuadValues);
  // The rounded [4][3] pair entry, which symmetry makes equal to [3][4].
  t.FourThreeValue = t.PairValues[4][3];
  return t;
}

void WriteTables(const std::string& folder, const patterns::MoveTables& m, const patterns::PositionTables& p,
                 const std::string& origin) {
  for (const table_text::TableFile& f : table_text::TableFiles(m, p, origin)) {
    const std::string path = folder + "/" + f.name;
    // trunc replaces any existing file; a failed flush throws with the file's path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << f.bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace tessel::fit
