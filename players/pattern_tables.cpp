#include "players/pattern_tables.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>

#include "brain/declarations.h"

namespace tessel::patterns {

TableLoadError::TableLoadError(const std::string& cause, const std::string& path)
    : std::runtime_error(cause + ": " + path), cause_(cause), path_(path) {}

namespace {

constexpr char kCtrlZ = 26;  // an old end-of-file mark; counts as the end in both formats

std::FILE* Open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) throw TableLoadError("File not found", path);
    throw TableLoadError("I/O error " + std::to_string(err), path);
  }
  return f;
}

// Closes the file on every way out.
struct FileCloser {
  std::FILE* f;
  ~FileCloser() { std::fclose(f); }
};

// The old runtime's text-file reading, record by record as the file comes
// in, so that a read error keeps what the records before it stored. Only
// what the two formats need: an end test on the very next character,
// integers that skip everything up to code 32 before them, and skipping to
// a line's end.
class Reader {
 public:
  Reader(std::FILE* f, const std::string& path) : f_(f), path_(path) {}

  bool Eof() { return !Fill(); }
  char Next() const { return buf_[pos_]; }  // only when !Eof()

  // Nothing but blanks and line ends left: 0, without error.
  int32_t ReadInt() {
    while (!Eof() && Byte() <= 32) ++pos_;
    std::string token;
    while (!Eof() && Byte() > 32) token += buf_[pos_++];
    if (token.empty()) return 0;
    return Convert(token);
  }

  // Up to and including the line feed.
  void SkipLine() {
    while (!Eof())
      if (buf_[pos_++] == '\n') return;
  }

  // Up to and including the next ':'; false when there is none.
  bool SkipPastColon() {
    while (!Eof())
      if (buf_[pos_++] == ':') return true;
    return false;
  }

 private:
  unsigned char Byte() const { return static_cast<unsigned char>(buf_[pos_]); }

  // False at the end of the file or at a Ctrl-Z; a failed read throws.
  bool Fill() {
    if (ended_) return false;
    if (pos_ == len_) {
      pos_ = 0;
      len_ = std::fread(buf_, 1, sizeof buf_, f_);
      if (len_ == 0) {
        if (std::ferror(f_)) throw TableLoadError("I/O error " + std::to_string(errno), path_);
        ended_ = true;
        return false;
      }
    }
    if (buf_[pos_] == kCtrlZ) ended_ = true;
    return !ended_;
  }

  int32_t Convert(std::string_view t) const {
    size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
      negative = t[0] == '-';
      i = 1;
    }
    if (i == t.size()) throw TableLoadError("Invalid numeric input", path_);
    int64_t v = 0;
    for (; i < t.size(); ++i) {
      if (t[i] < '0' || t[i] > '9') throw TableLoadError("Invalid numeric input", path_);
      v = v * 10 + (t[i] - '0');
      // Out of the 32-bit range is a conversion error, like any bad token.
      if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1)
        throw TableLoadError("Invalid numeric input", path_);
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) throw TableLoadError("Invalid numeric input", path_);
    return static_cast<int32_t>(v);
  }

  std::FILE* f_;
  const std::string& path_;
  char buf_[4096];
  size_t pos_ = 0;
  size_t len_ = 0;
  bool ended_ = false;
};

}  // namespace

void ReadValueList(const std::string& path, SubCodeTable& first, SubCodeTable* second) {
  FileCloser file{Open(path)};
  first.fill(0);
  if (second != nullptr) second->fill(0);
  ReadValueList(file.f, path, first, second);
}

void ReadValueList(std::FILE* f, const std::string& path, SubCodeTable& first, SubCodeTable* second) {
  Reader r(f, path);
  // Blank lines after the last record make one more record of zeros: entry 0
  // is overwritten with 0, which the shipped files keep at 0 anyway.
  while (!r.Eof()) {
    int32_t index = r.ReadInt();
    int32_t a = r.ReadInt();
    int32_t b = second != nullptr ? r.ReadInt() : 0;
    r.SkipLine();
    if (index < 0 || index >= kSubCodeEntries) continue;  // no room for it: skipped
    first[index] = a;
    if (second != nullptr) (*second)[index] = b;
  }
}

void ReadPairMatrix(const std::string& path, PairTable& m) {
  for (auto& row : m) row.fill(0);
  FileCloser file{Open(path)};
  ReadPairMatrix(file.f, path, m);
}

void ReadPairMatrix(std::FILE* f, const std::string& path, PairTable& m) {
  Reader r(f, path);
  for (int i = 0; i < 3; ++i) r.SkipLine();
  while (!r.Eof()) {
    if (!r.SkipPastColon()) break;  // a final line end, or text without data
    int32_t column = r.ReadInt();
    bool column_ok = column >= 0 && column < kClassCount;
    int row = 0;
    // The first value is read whatever follows the column; the line ends when
    // a value is directly followed by its line end. LF alone ends it too, so
    // files saved with Unix line ends read the same.
    do {
      int32_t v = r.ReadInt();
      if (column_ok && row < kClassCount) m[row][column] = v;
      ++row;
    } while (!r.Eof() && r.Next() != '\r' && r.Next() != '\n');
  }
}

void DeriveQuadValues(const PairTable& m, QuadTable& q) {
  auto low = [&](int i, int j) { return static_cast<uint16_t>(static_cast<uint32_t>(m[i][j])); };
  for (int a = 0; a < kClassCount; ++a)
    for (int b = 0; b < kClassCount; ++b)
      for (int c = 0; c < kClassCount; ++c)
        for (int d = 0; d < kClassCount; ++d) {
          uint16_t sum = static_cast<uint16_t>(low(a, b) + low(a, c) + low(a, d) + low(b, c) +
                                               low(b, d) + low(c, d));
          q[QuadIndex(a, b, c, d)] = static_cast<int16_t>(sum);
        }
}

void LoadMoveTables(const std::string& folder, const MoveTableFiles& files, MoveTables& t) {
  ReadValueList(folder + files.Values, t.OwnSubCodeValues, &t.OpponentSubCodeValues);
  ReadPairMatrix(folder + files.Own, t.OwnPairValues);
  DeriveQuadValues(t.OwnPairValues, t.OwnQuadValues);
  ReadPairMatrix(folder + files.Opponent, t.OpponentPairValues);
  DeriveQuadValues(t.OpponentPairValues, t.OpponentQuadValues);
  ReadPairMatrix(folder + files.Mixed, t.MixedPairValues);
}

void LoadMoveTables(MoveTables& t) { LoadMoveTables(decl::DataFolder, MoveTableFiles{}, t); }

void ReadPositionTables(const std::string& folder, const PositionTableFiles& files,
                        PositionTables& t) {
  ReadValueList(folder + files.Values, t.SubCodeValues, nullptr);
  ReadPairMatrix(folder + files.Pairs, t.PairValues);
  DeriveQuadValues(t.PairValues, t.QuadValues);
  t.FourThreeValue = t.PairValues[4][3];
}

bool LoadPositionTables(const std::string& folder, const PositionTableFiles& files,
                        PositionTables& t) {
  try {
    ReadPositionTables(folder, files, t);
    return true;
  } catch (const std::exception& e) {
    // The position evaluator plays on with what the tables hold; say why once.
    std::fprintf(stderr, "Position tables not fully read (%s)\n", e.what());
    return false;
  }
}

bool LoadPositionTables(PositionTables& t) {
  return LoadPositionTables(decl::DataFolder, PositionTableFiles{}, t);
}

void CheckTables(const std::string& folder) {
  const auto move = std::make_unique<MoveTables>();
  LoadMoveTables(folder, MoveTableFiles{}, *move);
  const auto position = std::make_unique<PositionTables>();
  ReadPositionTables(folder, PositionTableFiles{}, *position);
}

}  // namespace tessel::patterns
