/*
 * Tests how the table files are read and what the committed tables must satisfy. ReadValueList
 * fills one or two sub-code tables from records of an index and values, ReadPairMatrix fills a
 * class-by-class matrix from column lines after three header lines, and DeriveQuadValues sums six
 * pair entries in 16-bit arithmetic. LoadMoveTables and LoadPositionTables chain those steps over
 * fixed file names: the move load throws at its first failing file, while the position load
 * reports failure by returning false. Each case gets its own scratch folder, and FailingFile
 * serves bytes through a stdio stream that then fails, so errors in the middle of a read can be
 * checked.
 */
#include "players/pattern_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "support/scratch_folder.h"
#include "tools/table_invariants.h"

namespace tessel::patterns {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TableFolder : public ::testing::Test {
 protected:
  // Path joins the folder and the name by plain concatenation, just as the loaders receive
  // Folder() as a prefix for their file names.
  const std::string& Folder() const { return scratch_.path(); }
  std::string Path(const std::string& name) const { return Folder() + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps "\r\n" exactly as given. The temporary stream is closed at the end of the
    // statement, so the file is complete before any reader opens it.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // Owns the per-test folder; its lifetime is the fixture's.
  test::ScratchFolder scratch_;
};

// Prefilling with a marker value such as 77 or 7 shows afterwards which entries a reader zeroed,
// overwrote or left alone.
template <class T>
void FillWith(T& table, int32_t v) {
  std::fill(table.begin(), table.end(), v);
}
// PairTable is a table of rows, so each row is filled in turn.
void FillWith(PairTable& m, int32_t v) {
  for (auto& row : m) row.fill(v);
}

// Gives the LF-only variant of a case, e.g. "3 1 1\r\n" becomes "3 1 1\n"; each table case runs
// once with each kind of line end.
std::string LfOnly(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

// An open file that yields its bytes and then fails as a bad disk would.
class FailingFile {
 public:
  explicit FailingFile(std::string bytes) : bytes_(std::move(bytes)) {
    // The object itself is the cookie and only a read hook is given, so the stream can be read but
    // not written, and the object must stay at its address while the stream is in use.
    f_ = fopencookie(this, "r", cookie_io_functions_t{&FailingFile::Read, nullptr, nullptr, nullptr});
  }
  ~FailingFile() { std::fclose(f_); }
  std::FILE* get() const { return f_; }

 private:
  // Hands out up to `size` unread bytes per call. Once all bytes are used it sets errno to EIO (5)
  // and returns -1, which stdio reports as a read error rather than end of file; that is why the
  // tests expect "I/O error 5". For 10 bytes the first call returns 10 and the second fails.
  static ssize_t Read(void* cookie, char* buf, size_t size) {
    auto& self = *static_cast<FailingFile*>(cookie);
    if (self.at_ == self.bytes_.size()) {
      errno = EIO;
      return -1;
    }
    const size_t n = std::min(size, self.bytes_.size() - self.at_);
    std::memcpy(buf, self.bytes_.data() + self.at_, n);
    self.at_ += n;
    return static_cast<ssize_t>(n);
  }

  std::string bytes_;
  size_t at_ = 0;
  std::FILE* f_;
};

// The cause of the TableLoadError a read throws and the path it names.
std::string LoadError(const std::function<void()>& read) {
  try {
    read();
  } catch (const TableLoadError& e) {
    return e.Cause() + " in " + e.Path();
  }
  return "no error";
}

// --- Value lists -----------------------------------------------------------

struct ValueListCase {
  const char* name;
  std::string bytes;
  // Maps an entry index to the (own, opponent) pair the tables must hold afterwards.
  std::map<int, std::pair<int32_t, int32_t>> expected;  // entries not listed are 0
  const char* error;                                    // expected cause, or nullptr
};

using ValueListTest = TableFolder;

// Both tables start at 77 and every entry is checked after the read, whether or not it failed, so
// the cases pin down that the tables are zeroed before reading and how far a partial read got.
TEST_F(ValueListTest, ReadsRecordsAndReportsErrorsAsTheRuntimeDid) {
  const std::vector<ValueListCase> cases = {
      {"words after the numbers are a comment", "17 250 -30 two words\r\n", {{17, {250, -30}}}, nullptr},
      {"numbers may spread over lines", "5\r\n  7\r\n\t-8 x\r\n6 +1 2\r\n", {{5, {7, -8}}, {6, {1, 2}}}, nullptr},
      {"a later record overwrites", "3 1 1\r\n3 9 8\r\n", {{3, {9, 8}}}, nullptr},
      {"empty file", "", {}, nullptr},
      {"trailing blank lines make a record of zeros at entry 0", "0 5 6\r\n4 1 1\r\n\r\n",
       {{4, {1, 1}}}, nullptr},
      {"numbers missing at the end read as 0", "9 4", {{9, {4, 0}}}, nullptr},
      {"Ctrl-Z ends the file", "2 3 4\r\n\x1A" "garbage", {{2, {3, 4}}}, nullptr},
      {"indexes outside 0..200 are skipped", "201 1 1\r\n-1 2 2\r\n200 3 3\r\n99999 4 4\r\n",
       {{200, {3, 3}}}, nullptr},
      {"a token ends only at a blank", "8 250, 1\r\n", {}, "Invalid numeric input"},
      {"the failing record is not stored, earlier ones are", "1 5 5\r\n2 6 x\r\n3 7 7\r\n",
       {{1, {5, 5}}}, "Invalid numeric input"},
      {"beyond 32 bits is a conversion error", "1 2147483648 0\r\n", {}, "Invalid numeric input"},
      {"the 32-bit extremes convert", "1 -2147483648 2147483647\r\n",
       {{1, {INT32_MIN, INT32_MAX}}}, nullptr},
      {"a lone sign is no number", "1 - 3\r\n", {}, "Invalid numeric input"},
  };
  for (const ValueListCase& c : cases) {
    for (bool lf_only : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (lf_only ? " (LF only)" : ""));
      Write("v.dat", lf_only ? LfOnly(c.bytes) : c.bytes);
      // A write past a table lands in the next member, where the checks see it.
      struct {
        SubCodeTable own, opp;
        std::array<int32_t, 8> guard{};
      } t;
      SubCodeTable& own = t.own;
      SubCodeTable& opp = t.opp;
      FillWith(own, 77);
      FillWith(opp, 77);
      // A failing case must throw with the expected cause and name the file; the entry checks
      // below still run, so what a failed read left behind is verified too.
      if (c.error != nullptr) {
        try {
          ReadValueList(Path("v.dat"), own, &opp);
          ADD_FAILURE() << "no error";
        } catch (const TableLoadError& e) {
          EXPECT_EQ(e.Cause(), c.error);
          EXPECT_EQ(e.Path(), Path("v.dat"));
        }
      } else {
        ASSERT_NO_THROW(ReadValueList(Path("v.dat"), own, &opp));
      }
      for (int i = 0; i < kSubCodeEntries; ++i) {
        auto it = c.expected.find(i);
        // Entries the case does not list must be 0, not the prefilled 77.
        std::pair<int32_t, int32_t> want = it == c.expected.end() ? std::pair{0, 0} : it->second;
        ASSERT_EQ(own[i], want.first) << "entry " << i;
        ASSERT_EQ(opp[i], want.second) << "entry " << i;
      }
      // Non-zero guard values would mean the reader wrote past the end of opp.
      EXPECT_EQ(t.guard, (std::array<int32_t, 8>{}));
    }
  }
}

// With no second table, each record carries one value and the rest of its line is comment. Apart
// from entries 3 and 4, every entry goes from 1 to 0.
TEST_F(ValueListTest, OneValueRecordsAndTheComment) {
  Write("E6Ertek.dat", "3 40 open three\r\n4 -5\r\n");
  SubCodeTable t;
  FillWith(t, 1);
  ReadValueList(Path("E6Ertek.dat"), t, nullptr);
  EXPECT_EQ(t[3], 40);
  EXPECT_EQ(t[4], -5);
  EXPECT_EQ(std::count(t.begin(), t.end(), 0), kSubCodeEntries - 2);
}

// Opening fails before anything is written, so both tables keep their 7s and 8s, and the message
// from what() still names the file.
TEST_F(ValueListTest, MissingFileLeavesTheTablesAlone) {
  SubCodeTable own, opp;
  FillWith(own, 7);
  FillWith(opp, 8);
  try {
    ReadValueList(Path("M1Ertek.dat"), own, &opp);
    FAIL() << "no error";
  } catch (const TableLoadError& e) {
    EXPECT_EQ(e.Cause(), "File not found");
    EXPECT_NE(std::string(e.what()).find("M1Ertek.dat"), std::string::npos);
  }
  EXPECT_EQ(std::count(own.begin(), own.end(), 7), kSubCodeEntries);
  EXPECT_EQ(std::count(opp.begin(), opp.end(), 8), kSubCodeEntries);
}

// The file opened, so the tables were zeroed before the first read failed.
TEST_F(ValueListTest, UnreadableFileIsAnIoErrorAfterTheTablesWereZeroed) {
  // A directory can be opened as a stream on Linux, but reading it fails with EISDIR, which is
  // errno 21, hence "I/O error 21".
  fs::create_directory(Path("M1Ertek.dat"));  // opens, but reading fails
  SubCodeTable own, opp;
  FillWith(own, 7);
  FillWith(opp, 8);
  EXPECT_EQ(LoadError([&] { ReadValueList(Path("M1Ertek.dat"), own, &opp); }),
            "I/O error 21 in " + Path("M1Ertek.dat"));
  EXPECT_EQ(own, SubCodeTable{});
  EXPECT_EQ(opp, SubCodeTable{});
}

// Records are stored as they are read: those before a failed read stay, the
// record the failure cut short is not stored, and entries no record named
// keep what they held. Long files are read in pieces: records cross them.
TEST_F(ValueListTest, AReadErrorKeepsTheRecordsBeforeIt) {
  // The second pass makes each record about 100 characters longer, so the stream delivers the file
  // in several reads and records are split across them.
  for (const std::string& comment : {std::string(""), std::string(100, '#')}) {
    std::string bytes;
    for (int i = 0; i <= 120; ++i)
      bytes += std::to_string(i) + " " + std::to_string(i + 1) + " -" + std::to_string(i) + " " + comment + "\r\n";
    // The last record is cut off by the failure, so entry 121 is never stored.
    bytes += "121 5";
    SCOPED_TRACE(bytes.size());
    FailingFile file(bytes);
    SubCodeTable own, opp;
    FillWith(own, 7);
    FillWith(opp, 8);
    // The stream overload takes the name only for the error message. Unlike the path overload, it
    // leaves entries no record named as they were: entries 121 onward keep 7 and 8.
    EXPECT_EQ(LoadError([&] { ReadValueList(file.get(), "M1Ertek.dat", own, &opp); }),
              "I/O error 5 in M1Ertek.dat");
    for (int i = 0; i <= 120; ++i) {
      ASSERT_EQ(own[i], i + 1) << i;
      ASSERT_EQ(opp[i], -i) << i;
    }
    for (int i = 121; i < kSubCodeEntries; ++i) {
      ASSERT_EQ(own[i], 7) << i;
      ASSERT_EQ(opp[i], 8) << i;
    }
  }
}

// --- Pair matrices ---------------------------------------------------------

constexpr const char* kHeader = "title\r\nrows\r\ncolumns\r\n";

struct PairCase {
  const char* name;
  std::string bytes;                             // after the three header lines
  // The first number of a data line is the column j, and the values that follow fill rows 0, 1, 2
  // and so on. For example, "any text: 3 -40 0 120" sets m[0][3] = -40, m[1][3] = 0 and m[2][3] =
  // 120.
  std::vector<std::tuple<int, int, int32_t>> expected;  // (i, j, value); others 0
  const char* error;
};

using PairMatrixTest = TableFolder;

// Cases of note: a blank before the line end makes the reader look for another value, meets "b:"
// and fails. A line that holds only its column still reads a first value across the line end.
// Ctrl-Z stops reading anywhere.
TEST_F(PairMatrixTest, ReadsColumnsAndReportsErrorsAsTheRuntimeDid) {
  const std::vector<PairCase> cases = {
      {"a data line is one column", "any text: 3 -40 0 120", {{0, 3, -40}, {1, 3, 0}, {2, 3, 120}}, nullptr},
      {"header only", "", {}, nullptr},
      {"two lines, a final line end ends the table", "a: 0 1 2\r\nb: 9 5\r\n", {{0, 0, 1}, {1, 0, 2}, {0, 9, 5}},
       nullptr},
      {"a later line overwrites only the rows it gives", "a: 4 1 2 3\r\nb: 4 9", {{0, 4, 9}, {1, 4, 2}, {2, 4, 3}},
       nullptr},
      {"columns outside 0..9 are skipped", "a: 10 1 2\r\nb: -1 3\r\nc: 2 4", {{0, 2, 4}}, nullptr},
      {"values beyond the tenth are skipped", "a: 1 0 1 2 3 4 5 6 7 8 9 10 11\r\nb: 2 6",
       {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 1, 4}, {5, 1, 5}, {6, 1, 6}, {7, 1, 7}, {8, 1, 8}, {9, 1, 9}, {0, 2, 6}},
       nullptr},
      {"Ctrl-Z ends the file", "a: 5 3\x1A: 6 6", {{0, 5, 3}}, nullptr},
      {"text after the last line without a colon", "a: 5 3\r\nthe end\r\n", {{0, 5, 3}}, nullptr},
      {"a blank before the line end reads on into the next line", "a: 5 3 \r\nb: 6 1", {{0, 5, 3}},
       "Invalid numeric input"},
      {"the first value is read even after a line end", "a: 5\r\nb: 6 1", {}, "Invalid numeric input"},
      {"a bad value stops the file", "a: 1 7 x 8\r\nb: 2 1", {{0, 1, 7}}, "Invalid numeric input"},
  };
  for (const PairCase& c : cases) {
    for (bool lf_only : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (lf_only ? " (LF only)" : ""));
      std::string bytes = kHeader + c.bytes;
      Write("p.dat", lf_only ? LfOnly(bytes) : bytes);
      struct {
        PairTable m;
        // The guard is one row long and catches writes past the last row.
        std::array<int32_t, kClassCount> guard{};
      } t;
      PairTable& m = t.m;
      FillWith(m, 55);
      if (c.error != nullptr) {
        try {
          ReadPairMatrix(Path("p.dat"), m);
          ADD_FAILURE() << "no error";
        } catch (const TableLoadError& e) {
          EXPECT_EQ(e.Cause(), c.error);
        }
      } else {
        ASSERT_NO_THROW(ReadPairMatrix(Path("p.dat"), m));
      }
      // Starting from a zero matrix rather than the prefilled 55 shows that the path overload
      // zeroes the matrix before reading.
      PairTable want{};
      for (auto [i, j, v] : c.expected) want[i][j] = v;
      EXPECT_EQ(m, want);
      EXPECT_EQ(t.guard, (std::array<int32_t, kClassCount>{}));
    }
  }
}

TEST_F(PairMatrixTest, AReadErrorKeepsTheColumnsBeforeIt) {
  // The stream ends right after "6", so the failing read cuts that value short. Values already
  // read stay, and the untouched entries keep 9 because the stream overload does not zero.
  FailingFile file(std::string(kHeader) + "a: 0 1 2\r\nb: 1 3 4\r\nc: 2 5 6");
  PairTable m;
  FillWith(m, 9);
  EXPECT_EQ(LoadError([&] { ReadPairMatrix(file.get(), "M1Sajat.dat", m); }), "I/O error 5 in M1Sajat.dat");
  PairTable want;
  FillWith(want, 9);
  want[0][0] = 1;
  want[1][0] = 2;
  want[0][1] = 3;
  want[1][1] = 4;
  want[0][2] = 5;  // read before the failure cut the line short
  EXPECT_EQ(m, want);
}

// Unlike ReadValueList, which leaves its tables alone when the file is missing, the matrix is
// zeroed even though the open fails.
TEST_F(PairMatrixTest, MissingFileStillZeroesTheMatrix) {
  PairTable m;
  FillWith(m, 3);
  EXPECT_THROW(ReadPairMatrix(Path("nothing.dat"), m), TableLoadError);
  EXPECT_EQ(m, PairTable{});
}

// --- Quad tables -----------------------------------------------------------

TEST(QuadValues, SixPairsLowerDirectionFirst) {
  // Every entry is distinct, so each sum shows whether M[a][b] or M[b][a] was used: the first
  // index is always the lower-numbered direction.
  PairTable m{};
  int v = 1;
  for (auto& row : m)
    for (auto& e : row) e = v++;  // asymmetric: M[i][j] != M[j][i]
  QuadTable q;
  DeriveQuadValues(m, q);
  const std::vector<std::array<int, 4>> quads = {{1, 2, 3, 4}, {4, 3, 2, 1}, {0, 0, 0, 0}, {9, 0, 9, 0}, {2, 7, 7, 5}};
  for (auto [a, b, c, d] : quads) {
    int32_t sum = m[a][b] + m[a][c] + m[a][d] + m[b][c] + m[b][d] + m[c][d];
    EXPECT_EQ(q[QuadIndex(a, b, c, d)], sum) << a << b << c << d;
  }
}

// Each pair value counts only by its low 16 bits, and the sum is kept as a signed 16-bit value.
// Here 10000 + 10000 + 4 × 5000 = 40000 wraps to 40000 − 65536 = −25536.
TEST(QuadValues, SixteenBitArithmetic) {
  PairTable m{};
  // Classes (2, 3, 4, 5): the six pairs add up to 40,000.
  m[2][3] = 10000;
  m[2][4] = 10000;
  m[2][5] = 5000;
  m[3][4] = 5000;
  m[3][5] = 5000;
  m[4][5] = 5000;
  m[1][1] = 70000;  // only its low 16 bits (4,464) count
  m[6][6] = -1;
  m[7][7] = -40000;  // low 16 bits: 25,536
  QuadTable q;
  DeriveQuadValues(m, q);
  EXPECT_EQ(q[QuadIndex(2, 3, 4, 5)], -25536);
  EXPECT_EQ(q[QuadIndex(1, 1, 0, 0)], 4464);
  // In (1,1,1,0) the class-1 pair occurs three times: 3 × 4464 = 13392, which stays in range.
  EXPECT_EQ(q[QuadIndex(1, 1, 1, 0)], static_cast<int16_t>(3 * 4464));
  // All six pairs are M[6][6] = −1, giving −6.
  EXPECT_EQ(q[QuadIndex(6, 6, 6, 6)], -6);
  EXPECT_EQ(q[QuadIndex(7, 7, 0, 0)], 25536);
  EXPECT_EQ(q[QuadIndex(7, 7, 7, 0)], static_cast<int16_t>(3 * 25536));  // 76,608 wraps to 11,072
  EXPECT_EQ(q[QuadIndex(0, 0, 0, 0)], 0);
}

// --- The two loads ---------------------------------------------------------

class LoadTest : public TableFolder {
 protected:
  // The files cover each of the four move inputs, so one load exercises every table.
  void WriteMoveFiles() {
    Write("M1Ertek.dat", "1 100 50\r\n2 10 5\r\n");
    Write("M1Sajat.dat", std::string(kHeader) + "c: 3 0 0 0 0 7");       // M[4][3] = 7
    Write("M1Ellen.dat", std::string(kHeader) + "c: 2 0 0 0 9");         // M[3][2] = 9
    Write("M1Vegyes.dat", std::string(kHeader) + "c: 1 0 0 4\r\nd: 9 2");  // M[2][1] = 4, M[0][9] = 2
  }
  void WritePositionFiles() {
    Write("E6Ertek.dat", "1 12000\r\n22 250\r\n");
    // Asymmetric on purpose: FourThreeValue is M[4][3], not M[3][4].
    Write("E6Sajat.dat", std::string(kHeader) + "c: 3 0 0 0 0 1000\r\nc: 4 0 0 0 333");
  }
};

// Own quad (4,3,0,0) is M[4][3] plus five zero pairs, so 7; the reversed (3,4,0,0) uses M[3][4] =
// 0. Opponent quad (0,3,2,3) contains M[3][2] once among its six pairs, so 9.
TEST_F(LoadTest, MoveTablesInOrderWithTheirQuads) {
  WriteMoveFiles();
  MoveTables t;
  LoadMoveTables(Folder(), MoveTableFiles{}, t);
  EXPECT_EQ(t.OwnSubCodeValues[1], 100);
  EXPECT_EQ(t.OpponentSubCodeValues[2], 5);
  EXPECT_EQ(t.OwnPairValues[4][3], 7);
  EXPECT_EQ(t.OwnQuadValues[QuadIndex(4, 3, 0, 0)], 7);
  EXPECT_EQ(t.OwnQuadValues[QuadIndex(3, 4, 0, 0)], 0);
  EXPECT_EQ(t.OpponentQuadValues[QuadIndex(0, 3, 2, 3)], 9);
  EXPECT_EQ(t.MixedPairValues[2][1], 4);
  EXPECT_EQ(t.MixedPairValues[0][9], 2);
}

// The values file is read before the own matrix, so its entries stay after the failure. The
// opponent and mixed matrices come later and are never opened, so they keep their 6s.
TEST_F(LoadTest, MoveTablesStopAtTheFirstError) {
  WriteMoveFiles();
  fs::remove(Path("M1Sajat.dat"));
  MoveTables t;
  FillWith(t.OpponentPairValues, 6);
  FillWith(t.MixedPairValues, 6);
  try {
    LoadMoveTables(Folder(), MoveTableFiles{}, t);
    FAIL() << "no error";
  } catch (const TableLoadError& e) {
    EXPECT_EQ(e.Cause(), "File not found");
    EXPECT_EQ(e.Path(), Path("M1Sajat.dat"));
    EXPECT_NE(std::string(e.what()).find("File not found"), std::string::npos);
  }
  EXPECT_EQ(t.OwnSubCodeValues[1], 100);  // read before the error
  PairTable untouched;
  FillWith(untouched, 6);
  EXPECT_EQ(t.OpponentPairValues, untouched);  // never opened
  EXPECT_EQ(t.MixedPairValues, untouched);
}

// Own quads were already derived when the opponent matrix failed; the opponent quads were never
// derived.
TEST_F(LoadTest, MoveTablesBadNumberNamesItsFile) {
  WriteMoveFiles();
  Write("M1Ellen.dat", std::string(kHeader) + "c: 2 0 oops");
  MoveTables t;
  try {
    LoadMoveTables(Folder(), MoveTableFiles{}, t);
    FAIL() << "no error";
  } catch (const TableLoadError& e) {
    EXPECT_EQ(e.Cause(), "Invalid numeric input");
    EXPECT_EQ(e.Path(), Path("M1Ellen.dat"));
  }
  EXPECT_EQ(t.OwnQuadValues[QuadIndex(4, 3, 0, 0)], 7);
  EXPECT_EQ(t.OpponentQuadValues, QuadTable{});
}

// The no-argument overloads take their folder from decl::DataFolder. Resetting the declarations at
// the end keeps later tests from seeing a folder that is about to be removed.
TEST_F(LoadTest, DefaultsReadFromTheDataFolder) {
  WriteMoveFiles();
  WritePositionFiles();
  decl::InitDeclarations();
  decl::DataFolder = Folder();
  MoveTables m;
  PositionTables p;
  LoadMoveTables(m);
  EXPECT_TRUE(LoadPositionTables(p));
  EXPECT_EQ(m.OwnSubCodeValues[1], 100);
  EXPECT_EQ(p.SubCodeValues[1], 12000);
  decl::InitDeclarations();
}

// E6Sajat sets M[4][3] = 1000 and M[3][4] = 333. FourThreeValue takes M[4][3], and quad (4,3,0,0)
// equals that same single pair.
TEST_F(LoadTest, PositionTablesAndFourThreeValue) {
  WritePositionFiles();
  PositionTables t;
  EXPECT_TRUE(LoadPositionTables(Folder(), PositionTableFiles{}, t));
  EXPECT_EQ(t.SubCodeValues[22], 250);
  EXPECT_EQ(t.PairValues[4][3], 1000);
  EXPECT_EQ(t.PairValues[3][4], 333);
  EXPECT_EQ(t.FourThreeValue, 1000);
  EXPECT_EQ(t.QuadValues[QuadIndex(4, 3, 0, 0)], 1000);
}

// The position load never throws. A missing E6Ertek returns false before anything is changed or
// derived.
TEST_F(LoadTest, PositionErrorsStaySilentAndKeepWhatTheTablesHeld) {
  // Missing E6Ertek: nothing changes and E6Sajat is not read.
  WritePositionFiles();
  fs::remove(Path("E6Ertek.dat"));
  PositionTables t;
  FillWith(t.SubCodeValues, 4);
  EXPECT_FALSE(LoadPositionTables(Folder(), PositionTableFiles{}, t));
  EXPECT_EQ(std::count(t.SubCodeValues.begin(), t.SubCodeValues.end(), 4), kSubCodeEntries);
  EXPECT_EQ(t.PairValues, PairTable{});
  EXPECT_EQ(t.QuadValues, QuadTable{});
  EXPECT_EQ(t.FourThreeValue, 0);

  // Malformed E6Sajat: the values read so far stay, nothing is derived.
  WritePositionFiles();
  // The bad value is in the second column line. The first line's M[4][3] stays, but nothing after
  // the failure is derived.
  Write("E6Sajat.dat", std::string(kHeader) + "c: 3 0 0 0 0 1000\r\nc: 4 0 bad");
  PositionTables u;
  EXPECT_FALSE(LoadPositionTables(Folder(), PositionTableFiles{}, u));
  EXPECT_EQ(u.SubCodeValues[1], 12000);
  EXPECT_EQ(u.PairValues[4][3], 1000);
  EXPECT_EQ(u.QuadValues, QuadTable{});
  EXPECT_EQ(u.FourThreeValue, 0);
}

// --- The committed tables --------------------------------------------------
// What the evaluators rely on, checked on the tables the engine ships
// (data/TesselData), on the hand-ruled ones (data/hand) and on the fitter's
// latest output (data/fitted), any of which may ship.

namespace inv = table_invariants;
using inv::Has;
using inv::PartBound;
using inv::SubMax;
using inv::SubMin;

struct Committed {
  MoveTables move;
  PositionTables position;
  // A failing move load throws and fails the test; the position load must report success.
  explicit Committed(const std::string& folder) {
    const std::string path = std::string(TESSEL_SOURCE_DIR) + "/data/" + folder + "/";
    LoadMoveTables(path, MoveTableFiles{}, move);
    EXPECT_TRUE(LoadPositionTables(path, PositionTableFiles{}, position));
  }
};

class CommittedTables : public ::testing::TestWithParam<const char*> {
 protected:
  // Same folder as Committed builds, from the source tree given by TESSEL_SOURCE_DIR.
  std::string Folder() const { return std::string(TESSEL_SOURCE_DIR) + "/data/" + GetParam() + "/"; }
};

INSTANTIATE_TEST_SUITE_P(Folders, CommittedTables, ::testing::Values("TesselData", "hand", "fitted"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Each file must be non-empty, with every LF preceded by CR and every byte 7-bit ASCII, checked
// byte by byte; then the full load must succeed.
TEST_P(CommittedTables, AreCrLfFilesTheReadersAccept) {
  for (const char* name :
       {"M1Ertek.dat", "M1Sajat.dat", "M1Ellen.dat", "M1Vegyes.dat", "E6Ertek.dat", "E6Sajat.dat"}) {
    SCOPED_TRACE(name);
    std::ifstream in(Folder() + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
      }
      ASSERT_TRUE(static_cast<unsigned char>(bytes[i]) < 128) << "non-ASCII at " << i;
    }
  }
  Committed t(GetParam());  // loads without an error
}

// The exact six-pair sum is recomputed in 64 bits and compared with the 16-bit-derived quad, so
// equality means no committed sum wraps. Each index is read as four decimal digits, e.g. 4300 as
// (4,3,0,0).
TEST_P(CommittedTables, QuadsNeverWrap) {
  Committed t(GetParam());
  auto check = [](const PairTable& m, const QuadTable& q) {
    for (int i = 0; i < kQuadEntries; ++i) {
      int a = i / 1000, b = i / 100 % 10, c = i / 10 % 10, d = i % 10;
      int64_t exact = int64_t{m[a][b]} + m[a][c] + m[a][d] + m[b][c] + m[b][d] + m[c][d];
      ASSERT_EQ(q[i], exact) << a << b << c << d;
    }
  };
  check(t.move.OwnPairValues, t.move.OwnQuadValues);
  check(t.move.OpponentPairValues, t.move.OpponentQuadValues);
  check(t.position.PairValues, t.position.QuadValues);
}

// Row and column 0 must be zero, and all entries non-negative. Symmetry is required of the own,
// opponent and position matrices, but not of the mixed one.
TEST_P(CommittedTables, ShapeOfTheTables) {
  Committed t(GetParam());
  for (const PairTable* m : {&t.move.OwnPairValues, &t.move.OpponentPairValues, &t.move.MixedPairValues,
                             &t.position.PairValues}) {
    for (int i = 0; i < kClassCount; ++i) {
      EXPECT_EQ((*m)[0][i], 0);
      EXPECT_EQ((*m)[i][0], 0);
      for (int j = 0; j < kClassCount; ++j) EXPECT_GE((*m)[i][j], 0);
    }
  }
  // The direction order means nothing.
  for (const PairTable* m : {&t.move.OwnPairValues, &t.move.OpponentPairValues, &t.position.PairValues})
    for (int i = 0; i < kClassCount; ++i)
      for (int j = 0; j < kClassCount; ++j) EXPECT_EQ((*m)[i][j], (*m)[j][i]) << i << j;
  // A move value is 0 only for a cell with no room in any line: every real
  // shape is worth something to both sides and nothing is negative.
  for (const SubCodeTable* s : {&t.move.OwnSubCodeValues, &t.move.OpponentSubCodeValues}) {
    EXPECT_EQ((*s)[0], 0);
    for (int sub = 1; sub <= 116; ++sub) EXPECT_GT((*s)[sub], 0) << sub;
    for (int sub = 117; sub < kSubCodeEntries; ++sub) EXPECT_EQ((*s)[sub], 0) << sub;
  }
  EXPECT_EQ(t.position.SubCodeValues[0], 0);
  for (int sub = 1; sub < kSubCodeEntries; ++sub) EXPECT_GE(t.position.SubCodeValues[sub], 0) << sub;
}

// Each Order pairs a value for the favoured group with one for the rest, and the check asks the
// first to exceed the second.
TEST_P(CommittedTables, OwnFiveFirstThenBlockingTheOpponentsFive) {
  Committed t(GetParam());
  const inv::Order five = inv::OwnFiveOverAll(t.move);
  EXPECT_GT(five.upper, five.lower);
  const inv::Order block = inv::BlockFiveOverRest(t.move);
  EXPECT_GT(block.upper, block.lower);
  // The position evaluator: a five point outweighs every other cell, and the
  // 10,000 mark stands between them.
  const inv::Order cell = inv::PositionFiveOverOther(t.position);
  EXPECT_GE(cell.upper, 10000);
  EXPECT_LT(cell.lower, 10000);
}

// The cells counted are those whose lines include both class 3 and class 4; the bound computed
// over them must reach FourThreeValue.
TEST_P(CommittedTables, FourThreeCellsReachFourThreeValue) {
  Committed t(GetParam());
  const PositionTables& p = t.position;
  EXPECT_EQ(p.FourThreeValue, p.PairValues[4][3]);
  EXPECT_GT(p.FourThreeValue, 0);
  auto four_three = [](const inv::Classes& c) { return Has(3)(c) && Has(4)(c); };
  EXPECT_GE(PartBound(p.QuadValues, p.SubCodeValues, false, four_three), p.FourThreeValue);
}

// Every ordered pair from ForEachOrderedPair must rank the upper cell strictly above the lower
// one. Only the first five breaks are reported, but all of them are counted.
TEST_P(CommittedTables, UsualPriorityOrderAllElseEqual) {
  Committed t(GetParam());
  int broken = 0;
  inv::ForEachOrderedPair([&](const char* upper, const char* lower, const inv::Cell& a, const inv::Cell& b) {
    if (inv::MoveValue(t.move, a) > inv::MoveValue(t.move, b)) return;
    if (++broken <= 5) ADD_FAILURE() << upper << " not over " << lower;
  });
  EXPECT_EQ(broken, 0);
}

// The bounds in raw units: the one-five term must stay below 150 / 0.0055 ≈ 27,273. Classes 2 to 4
// need at least 1 / 0.0055 ≈ 182 and at most 15 / 0.0055 ≈ 2,727, and class 6 needs at least 0.1 /
// 0.0055 ≈ 18.2.
TEST_P(CommittedTables, PositionValuesStayInRange) {
  Committed t(GetParam());
  const PositionTables& p = t.position;
  constexpr double kMultiplier = 0.0055;  // the deep search's position scale
  // A cell with one five line is the largest single term; it stays well
  // inside the decided-game mark of 175.
  auto one_five = [](const inv::Classes& c) { return std::count(c.begin(), c.end(), 1) == 1; };
  EXPECT_LT(PartBound(p.QuadValues, p.SubCodeValues, true, one_five) * kMultiplier, 150.0);
  // Threat shapes count several units, ordinary shapes a fraction of one, so
  // ordinary moves differ by about 0.1 to 5.
  for (int cls = 2; cls <= 4; ++cls) {
    EXPECT_GE(SubMin(p.SubCodeValues, cls) * kMultiplier, 1.0) << cls;
    EXPECT_LE(SubMax(p.SubCodeValues, cls) * kMultiplier, 15.0) << cls;
  }
  for (int cls = 5; cls <= 9; ++cls) EXPECT_LE(SubMax(p.SubCodeValues, cls) * kMultiplier, 1.0) << cls;
  EXPECT_GE(SubMin(p.SubCodeValues, 6) * kMultiplier, 0.1);
}

}  // namespace
}  // namespace tessel::patterns
