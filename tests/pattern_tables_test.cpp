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

namespace tessel::patterns {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TableFolder : public ::testing::Test {
 protected:
  const std::string& Folder() const { return scratch_.path(); }
  std::string Path(const std::string& name) const { return Folder() + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  test::ScratchFolder scratch_;
};

template <class T>
void FillWith(T& table, int32_t v) {
  std::fill(table.begin(), table.end(), v);
}
void FillWith(PairTable& m, int32_t v) {
  for (auto& row : m) row.fill(v);
}

std::string LfOnly(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

// An open file that yields its bytes and then fails as a bad disk would.
class FailingFile {
 public:
  explicit FailingFile(std::string bytes) : bytes_(std::move(bytes)) {
    f_ = fopencookie(this, "r", cookie_io_functions_t{&FailingFile::Read, nullptr, nullptr, nullptr});
  }
  ~FailingFile() { std::fclose(f_); }
  std::FILE* get() const { return f_; }

 private:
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
  std::map<int, std::pair<int32_t, int32_t>> expected;  // entries not listed are 0
  const char* error;                                    // expected cause, or nullptr
};

using ValueListTest = TableFolder;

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
        std::pair<int32_t, int32_t> want = it == c.expected.end() ? std::pair{0, 0} : it->second;
        ASSERT_EQ(own[i], want.first) << "entry " << i;
        ASSERT_EQ(opp[i], want.second) << "entry " << i;
      }
      EXPECT_EQ(t.guard, (std::array<int32_t, 8>{}));
    }
  }
}

TEST_F(ValueListTest, OneValueRecordsAndTheComment) {
  Write("E6Ertek.dat", "3 40 open three\r\n4 -5\r\n");
  SubCodeTable t;
  FillWith(t, 1);
  ReadValueList(Path("E6Ertek.dat"), t, nullptr);
  EXPECT_EQ(t[3], 40);
  EXPECT_EQ(t[4], -5);
  EXPECT_EQ(std::count(t.begin(), t.end(), 0), kSubCodeEntries - 2);
}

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
  for (const std::string& comment : {std::string(""), std::string(100, '#')}) {
    std::string bytes;
    for (int i = 0; i <= 120; ++i)
      bytes += std::to_string(i) + " " + std::to_string(i + 1) + " -" + std::to_string(i) + " " + comment + "\r\n";
    bytes += "121 5";
    SCOPED_TRACE(bytes.size());
    FailingFile file(bytes);
    SubCodeTable own, opp;
    FillWith(own, 7);
    FillWith(opp, 8);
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
  std::vector<std::tuple<int, int, int32_t>> expected;  // (i, j, value); others 0
  const char* error;
};

using PairMatrixTest = TableFolder;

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
      PairTable want{};
      for (auto [i, j, v] : c.expected) want[i][j] = v;
      EXPECT_EQ(m, want);
      EXPECT_EQ(t.guard, (std::array<int32_t, kClassCount>{}));
    }
  }
}

TEST_F(PairMatrixTest, AReadErrorKeepsTheColumnsBeforeIt) {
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

TEST_F(PairMatrixTest, MissingFileStillZeroesTheMatrix) {
  PairTable m;
  FillWith(m, 3);
  EXPECT_THROW(ReadPairMatrix(Path("nothing.dat"), m), TableLoadError);
  EXPECT_EQ(m, PairTable{});
}

// --- Quad tables -----------------------------------------------------------

TEST(QuadValues, SixPairsLowerDirectionFirst) {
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
  EXPECT_EQ(q[QuadIndex(1, 1, 1, 0)], static_cast<int16_t>(3 * 4464));
  EXPECT_EQ(q[QuadIndex(6, 6, 6, 6)], -6);
  EXPECT_EQ(q[QuadIndex(7, 7, 0, 0)], 25536);
  EXPECT_EQ(q[QuadIndex(7, 7, 7, 0)], static_cast<int16_t>(3 * 25536));  // 76,608 wraps to 11,072
  EXPECT_EQ(q[QuadIndex(0, 0, 0, 0)], 0);
}

// --- The two loads ---------------------------------------------------------

class LoadTest : public TableFolder {
 protected:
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
  Write("E6Sajat.dat", std::string(kHeader) + "c: 3 0 0 0 0 1000\r\nc: 4 0 bad");
  PositionTables u;
  EXPECT_FALSE(LoadPositionTables(Folder(), PositionTableFiles{}, u));
  EXPECT_EQ(u.SubCodeValues[1], 12000);
  EXPECT_EQ(u.PairValues[4][3], 1000);
  EXPECT_EQ(u.QuadValues, QuadTable{});
  EXPECT_EQ(u.FourThreeValue, 0);
}

// --- The shipped tables ----------------------------------------------------
// What the evaluators rely on. Move values are own part + opponent part +
// mixed part; the bounds below take every class combination as possible.

const std::string kShipped = std::string(TESSEL_SOURCE_DIR) + "/data/TesselData/";

constexpr int kFirstSub[kClassCount] = {0, 1, 2, 6, 22, 44, 77, 97, 111, 114};
constexpr int kLastSub[kClassCount] = {0, 1, 5, 21, 43, 76, 96, 110, 113, 116};

struct Shipped {
  MoveTables move;
  PositionTables position;
  Shipped() {
    LoadMoveTables(kShipped, MoveTableFiles{}, move);
    EXPECT_TRUE(LoadPositionTables(kShipped, PositionTableFiles{}, position));
  }
};

int32_t SubMax(const SubCodeTable& s, int cls) {
  return *std::max_element(s.begin() + kFirstSub[cls], s.begin() + kLastSub[cls] + 1);
}
int32_t SubMin(const SubCodeTable& s, int cls) {
  return *std::min_element(s.begin() + kFirstSub[cls], s.begin() + kLastSub[cls] + 1);
}

// Extreme of quad + four sub-code values over the class combinations that
// pass keep().
int64_t PartBound(const QuadTable& q, const SubCodeTable& s, bool want_max,
                  const std::function<bool(const std::array<int, 4>&)>& keep) {
  int64_t best = want_max ? INT64_MIN : INT64_MAX;
  for (int i = 0; i < kQuadEntries; ++i) {
    std::array<int, 4> c = {i / 1000, i / 100 % 10, i / 10 % 10, i % 10};
    if (!keep(c)) continue;
    int64_t v = q[i];
    for (int k : c) v += want_max ? SubMax(s, k) : SubMin(s, k);
    best = want_max ? std::max(best, v) : std::min(best, v);
  }
  return best;
}

auto Has(int cls) {
  return [cls](const std::array<int, 4>& c) { return std::find(c.begin(), c.end(), cls) != c.end(); };
}
auto HasNot(int cls) {
  return [cls](const std::array<int, 4>& c) { return std::find(c.begin(), c.end(), cls) == c.end(); };
}
bool Any(const std::array<int, 4>&) { return true; }

TEST(ShippedTables, AreCrLfFilesTheReadersAccept) {
  for (const char* name :
       {"M1Ertek.dat", "M1Sajat.dat", "M1Ellen.dat", "M1Vegyes.dat", "E6Ertek.dat", "E6Sajat.dat"}) {
    SCOPED_TRACE(name);
    std::ifstream in(kShipped + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
      }
      ASSERT_TRUE(static_cast<unsigned char>(bytes[i]) < 128) << "non-ASCII at " << i;
    }
  }
  Shipped t;  // loads without an error
}

TEST(ShippedTables, QuadsNeverWrap) {
  Shipped t;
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

TEST(ShippedTables, ShapeOfTheTables) {
  Shipped t;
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

TEST(ShippedTables, OwnFiveFirstThenBlockingTheOpponentsFive) {
  Shipped t;
  const MoveTables& m = t.move;
  int32_t mixed_max = 0, mixed_min = INT32_MAX;
  for (auto& row : m.MixedPairValues)
    for (int32_t v : row) mixed_max = std::max(mixed_max, v), mixed_min = std::min(mixed_min, v);
  const int64_t opp_max = PartBound(m.OpponentQuadValues, m.OpponentSubCodeValues, true, Any);
  const int64_t opp_min = PartBound(m.OpponentQuadValues, m.OpponentSubCodeValues, false, Any);

  // Every cell where the mover completes five beats every cell where it does
  // not, even one that blocks four opponent fives.
  int64_t five = PartBound(m.OwnQuadValues, m.OwnSubCodeValues, false, Has(1)) + opp_min + 16 * mixed_min;
  int64_t other = PartBound(m.OwnQuadValues, m.OwnSubCodeValues, true, HasNot(1)) + opp_max + 16 * mixed_max;
  EXPECT_GT(five, other);

  // Without an own five, blocking the opponent's five beats everything else.
  const int64_t own_max = PartBound(m.OwnQuadValues, m.OwnSubCodeValues, true, HasNot(1));
  const int64_t own_min = PartBound(m.OwnQuadValues, m.OwnSubCodeValues, false, HasNot(1));
  int64_t block = own_min + PartBound(m.OpponentQuadValues, m.OpponentSubCodeValues, false, Has(1)) +
                  16 * mixed_min;
  int64_t rest = own_max + PartBound(m.OpponentQuadValues, m.OpponentSubCodeValues, true, HasNot(1)) +
                 16 * mixed_max;
  EXPECT_GT(block, rest);

  // The position evaluator: a five point outweighs every other cell, and the
  // 10,000 mark stands between them.
  const PositionTables& p = t.position;
  int64_t five_cell = PartBound(p.QuadValues, p.SubCodeValues, false, Has(1));
  int64_t other_cell = PartBound(p.QuadValues, p.SubCodeValues, true, HasNot(1));
  EXPECT_GE(five_cell, 10000);
  EXPECT_LT(other_cell, 10000);
}

TEST(ShippedTables, FourThreeCellsReachFourThreeValue) {
  Shipped t;
  const PositionTables& p = t.position;
  EXPECT_EQ(p.FourThreeValue, p.PairValues[4][3]);
  EXPECT_GT(p.FourThreeValue, 0);
  auto four_three = [](const std::array<int, 4>& c) { return Has(3)(c) && Has(4)(c); };
  EXPECT_GE(PartBound(p.QuadValues, p.SubCodeValues, false, four_three), p.FourThreeValue);
}

// One direction of a cell: the line the side to move would make there and
// the line the opponent would make.
struct Line {
  int own_class, own_sub, opp_class, opp_sub;
};
int32_t MoveValue(const MoveTables& m, const std::array<Line, 4>& l) {
  int32_t v = m.OwnQuadValues[QuadIndex(l[0].own_class, l[1].own_class, l[2].own_class, l[3].own_class)] +
              m.OpponentQuadValues[QuadIndex(l[0].opp_class, l[1].opp_class, l[2].opp_class, l[3].opp_class)];
  for (const Line& a : l) {
    for (const Line& b : l) v += m.MixedPairValues[a.own_class][b.opp_class];
    v += m.OwnSubCodeValues[a.own_sub] + m.OpponentSubCodeValues[a.opp_sub];
  }
  return v;
}

TEST(ShippedTables, UsualPriorityOrderAllElseEqual) {
  Shipped t;
  // Key lines. A stone beside the opponent's stones leaves the other colour a
  // single one-window line there (9/114).
  const Line own_five{1, 1, 0, 0}, own_open_four{2, 2, 9, 114}, own_four{3, 6, 9, 114};
  const Line own_three{4, 22, 9, 114}, own_split_three{4, 26, 9, 114}, own_two{6, 80, 9, 114};
  const Line opp_five{0, 0, 1, 1}, opp_open_four{9, 114, 2, 2}, opp_four{9, 114, 3, 6};
  const Line opp_three{9, 114, 4, 22}, opp_two{9, 114, 6, 80};
  const Line single{8, 113, 8, 113};
  const Line none{-1, 0, 0, 0};  // the slot takes a filler
  struct Tier {
    const char* name;
    std::vector<std::pair<Line, Line>> moves;
  };
  const std::vector<Tier> tiers = {
      {"own five", {{own_five, none}}},
      {"block a five", {{opp_five, none}}},
      {"own open four or double four", {{own_open_four, none}, {own_four, own_four}}},
      {"own four-three", {{own_four, own_three}, {own_four, own_split_three}}},
      {"block an open-four point", {{opp_open_four, none}}},
      {"block a four-three point", {{opp_four, opp_three}}},
      {"own double three", {{own_three, own_three}, {own_three, own_split_three}}},
      {"block a double-three point", {{opp_three, opp_three}}},
      {"own four", {{own_four, none}}},
      {"own open three", {{own_three, none}, {own_split_three, none}}},
      {"block a four or three point", {{opp_four, none}, {opp_three, none}}},
      {"twos", {{own_two, none}, {opp_two, none}}},
      {"single", {{single, none}}},
  };
  // Quiet surroundings, the same for every tier.
  const std::vector<Line> fillers = {
      single, {9, 114, 9, 114}, {0, 0, 0, 0}, {8, 111, 0, 0}, {0, 0, 8, 111}, {7, 97, 9, 114}, {9, 114, 7, 97}};
  for (const Line& f2 : fillers)
    for (const Line& f3 : fillers)
      for (const Line& f4 : fillers) {
        auto value = [&](const std::pair<Line, Line>& mv) {
          return MoveValue(t.move, {mv.first, mv.second.own_class < 0 ? f2 : mv.second, f3, f4});
        };
        for (size_t k = 0; k + 1 < tiers.size(); ++k) {
          int32_t lo = INT32_MAX, hi = INT32_MIN;
          for (const auto& mv : tiers[k].moves) lo = std::min(lo, value(mv));
          for (const auto& mv : tiers[k + 1].moves) hi = std::max(hi, value(mv));
          ASSERT_GT(lo, hi) << tiers[k].name << " over " << tiers[k + 1].name;
        }
      }
}

TEST(ShippedTables, PositionValuesStayInRange) {
  Shipped t;
  const PositionTables& p = t.position;
  constexpr double kMultiplier = 0.0055;  // the deep search's position scale
  // A cell with one five line is the largest single term; it stays well
  // inside the decided-game mark of 175.
  auto one_five = [](const std::array<int, 4>& c) { return std::count(c.begin(), c.end(), 1) == 1; };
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
