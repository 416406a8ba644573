// The six pattern tables of TesselData/: their two text formats, the quad
// tables derived from the pair matrices, and the two loads the pattern
// evaluators run at every player construction (edits to the files take
// effect on the next turn, so nothing is cached between players).
//
// Value lists are indexed by line sub-code (0..116), pair matrices by line
// class (0..9); those numbers are the line-shape classifier's, so the files
// are written against it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace tessel::patterns {

constexpr int kSubCodeEntries = 201;  // only 0..116 are ever indexed
constexpr int kClassCount = 10;
constexpr int kQuadEntries = kClassCount * kClassCount * kClassCount * kClassCount;

using SubCodeTable = std::array<int32_t, kSubCodeEntries>;
// M[i][j]: i the class in the lower-numbered direction (for the mixed matrix:
// the side to move's class), j the class in the higher-numbered one.
using PairTable = std::array<std::array<int32_t, kClassCount>, kClassCount>;
// Q[a][b][c][d] with a..d the classes in directions 1..4, flattened.
using QuadTable = std::array<int16_t, kQuadEntries>;

constexpr int QuadIndex(int a, int b, int c, int d) { return ((a * 10 + b) * 10 + c) * 10 + d; }

// A table file that cannot be opened, read or converted. Cause() is the
// runtime's text ("File not found", "Invalid numeric input", "I/O error N");
// what() also names the file so the turn can report it.
class TableLoadError : public std::runtime_error {
 public:
  TableLoadError(const std::string& cause, const std::string& path);
  const std::string& Cause() const { return cause_; }
  const std::string& Path() const { return path_; }

 private:
  std::string cause_;
  std::string path_;
};

// Records "index value [value] comment". second == nullptr reads one value per
// record. Both tables are zeroed only once the file has opened, then filled
// record by record. An index outside 0..200 is skipped. Throws
// TableLoadError; the records before an error stay stored, the record whose
// number fails to convert is not.
void ReadValueList(const std::string& path, SubCodeTable& first, SubCodeTable* second);
// The records of a file already open (path names it in errors), stored over
// what the tables hold.
void ReadValueList(std::FILE* f, const std::string& path, SubCodeTable& first, SubCodeTable* second);

// Three header lines, then per data line "text:" column row0 row1 ...
// The matrix is zeroed before the file is opened, then filled line by line.
// A column outside 0..9 or values beyond the tenth are skipped. A data line
// ends at CR or LF right after a value. Throws TableLoadError; the values
// read before an error stay stored.
void ReadPairMatrix(const std::string& path, PairTable& m);
// The lines of a file already open, stored over what the matrix holds.
void ReadPairMatrix(std::FILE* f, const std::string& path, PairTable& m);

// Q = the six pair sums, lower direction first, in 16-bit arithmetic: only the
// low 16 bits of each entry count and the sum wraps (40,000 -> -25,536).
void DeriveQuadValues(const PairTable& m, QuadTable& q);

// The pattern move evaluator's seven tables.
struct MoveTables {
  SubCodeTable OwnSubCodeValues{};
  SubCodeTable OpponentSubCodeValues{};
  PairTable OwnPairValues{};
  PairTable OpponentPairValues{};
  PairTable MixedPairValues{};
  QuadTable OwnQuadValues{};
  QuadTable OpponentQuadValues{};
};

struct MoveTableFiles {
  std::string Values = "M1Ertek.dat";
  std::string Own = "M1Sajat.dat";
  std::string Opponent = "M1Ellen.dat";
  std::string Mixed = "M1Vegyes.dat";
};

// The position evaluator's tables.
struct PositionTables {
  SubCodeTable SubCodeValues{};
  PairTable PairValues{};
  QuadTable QuadValues{};
  int32_t FourThreeValue = 0;  // PairValues[4][3]: open three low, four high
};

struct PositionTableFiles {
  std::string Values = "E6Ertek.dat";
  std::string Pairs = "E6Sajat.dat";
};

// Reads the four move files in order from folder (which ends with a
// separator). The first error propagates: later files are not opened and the
// tables keep what was stored before it.
void LoadMoveTables(const std::string& folder, const MoveTableFiles& files, MoveTables& t);
// The same from decl::DataFolder with the standard names.
void LoadMoveTables(MoveTables& t);

// Reads the two position files in order. The first error propagates; the
// quads and FourThreeValue are derived only after a complete read.
void ReadPositionTables(const std::string& folder, const PositionTableFiles& files,
                        PositionTables& t);

// ReadPositionTables whose errors never escape: the load stops at the failing
// step, the tables keep what they held and one note goes to stderr. Returns
// false when a file failed.
bool LoadPositionTables(const std::string& folder, const PositionTableFiles& files,
                        PositionTables& t);
bool LoadPositionTables(PositionTables& t);

// Reads the six files of folder with their standard names, as a player's
// construction does, into tables of its own: the first file that cannot be
// read throws its TableLoadError.
void CheckTables(const std::string& folder);

}  // namespace tessel::patterns
