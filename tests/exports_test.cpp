// The exported functions as an external player module sees them: a module
// loaded through the dynamic loader calls them by name, and the shipped
// executable lists them in its dynamic symbol table.
#include "brain/exports.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/util.h"
#include "players/line_shape.h"
#include "tests/support/captured_boxes.h"
#include "tests/support/protocol_harness.h"

namespace tessel {
namespace {

const char* const kExportNames[] = {"GetTableField", "NextColour",   "nMove",     "Game",
                                    "GetTraceMode",  "SetProgress",  "OfferDraw", "WhatIsLine"};

// The module's entry points, resolved by name.
struct Probe {
  int32_t (*tableField)(int32_t, int32_t);
  int32_t (*tableFieldWord)(uint32_t);
  int32_t (*nextColour)();
  int32_t (*moveCount)();
  uint32_t (*game)(int32_t);
  uint32_t (*gameWord)(int32_t);
  int32_t (*traceMode)();
  int32_t (*progressAndDraw)();
  int32_t (*whatIsLine)(int32_t, int32_t, int32_t, int32_t);
};

template <class Fn>
void Resolve(void* module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(dlsym(module, name));
  ASSERT_NE(fn, nullptr) << name;
}

constexpr uint32_t Word(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

class ExportsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // RTLD_NOW: every reference of the module must bind to an exported name.
    module_ = dlopen(TESSEL_EXPORT_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
  }
  static void TearDownTestSuite() {
    if (module_) dlclose(module_);
    module_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(module_, nullptr);
    Resolve(module_, "ProbeTableField", p.tableField);
    Resolve(module_, "ProbeTableFieldWord", p.tableFieldWord);
    Resolve(module_, "ProbeNextColour", p.nextColour);
    Resolve(module_, "ProbeMoveCount", p.moveCount);
    Resolve(module_, "ProbeGame", p.game);
    Resolve(module_, "ProbeGameWord", p.gameWord);
    Resolve(module_, "ProbeTraceMode", p.traceMode);
    Resolve(module_, "ProbeProgressAndDraw", p.progressAndDraw);
    Resolve(module_, "ProbeWhatIsLine", p.whatIsLine);
    decl::InitDeclarations();
    exports::InitExports();
  }

  static void* module_;
  Probe p{};
  test::CapturedBoxes boxes;
};

void* ExportsTest::module_ = nullptr;

TEST_F(ExportsTest, GameStateThroughTheLoadedModule) {
  util::PutStone(11, 11, kBlack);
  util::PutStone(20, 1, kWhite);
  util::PutStone(1, 20, kBlack);
  decl::Board(5, 6) = kBlocked;
  decl::SideToMove = kWhite;
  decl::TraceMode = 3;

  struct FieldCase {
    int x, y;
    int32_t expected;
  };
  const FieldCase fields[] = {
      {11, 11, kBlack}, {20, 1, kWhite}, {1, 20, kBlack}, {5, 6, kBlocked}, {10, 10, kEmpty},
      // Off the board: blocked, so a module never tries to play there.
      {0, 5, kBlocked}, {21, 5, kBlocked}, {5, 0, kBlocked}, {5, -1, kBlocked}, {-32768, 1, kBlocked},
  };
  for (const FieldCase& c : fields) {
    EXPECT_EQ(p.tableField(c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(p.tableFieldWord(Word(c.x & 0xFFFF, c.y & 0xFFFF)), c.expected) << c.x << "," << c.y;
  }

  EXPECT_EQ(p.nextColour(), kWhite);
  EXPECT_EQ(p.moveCount(), 3);
  EXPECT_EQ(p.traceMode(), 3);
  EXPECT_EQ(p.progressAndDraw(), 0);

  EXPECT_EQ(p.game(1), Word(11, 11));
  EXPECT_EQ(p.game(2), Word(20, 1));
  EXPECT_EQ(p.gameWord(3), Word(1, 20));
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ExportsTest, MovesOutsideThePlayedRangeShowTheRangeErrorAndGiveNoCell) {
  util::PutStone(3, 4, kBlack);
  util::PutStone(4, 4, kWhite);
  const int32_t outside[] = {0, 3, -1, 401, INT32_MIN};
  for (int32_t i : outside) {
    boxes.texts.clear();
    EXPECT_EQ(p.game(i), 0u) << i;
    ASSERT_EQ(boxes.texts.size(), 1u) << i;
    EXPECT_EQ(boxes.texts[0], "Range check error in \"Game\" function.\n" + std::to_string(i));
  }
  // After a restart the list still holds the old moves, but they are not
  // moves of this game.
  decl::MoveCount = 0;
  boxes.texts.clear();
  EXPECT_EQ(p.game(1), 0u);
  EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(ExportsTest, MoveCountPastTheListDoesNotReadBeyondIt) {
  decl::MoveCount = decl::kMaxMoves + 5;
  decl::MoveList[decl::kMaxMoves] = XY{7, 9};
  EXPECT_EQ(p.game(decl::kMaxMoves), Word(7, 9));
  EXPECT_EQ(p.game(decl::kMaxMoves + 1), 0u);
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// Every cell and direction, both colours, on a board with stones of both
// colours and a blocked cell: the module sees what the classifier says.
TEST_F(ExportsTest, WhatIsLineClassifiesEveryCellLikeTheClassifier) {
  const struct {
    int x, y, c;
  } stones[] = {{10, 10, 1}, {11, 10, 1}, {12, 10, 1}, {13, 10, 1}, {9, 9, 2}, {10, 11, 2}, {11, 12, 2},
                {2, 2, 1},   {3, 3, 1},   {20, 20, 2}, {19, 20, 2}, {18, 20, 2}, {15, 3, 3}};
  for (const auto& s : stones) decl::Board(s.x, s.y) = s.c;
  int lines = 0;
  for (int m = 1; m <= kCellCount; ++m)
    for (int dir = 1; dir <= 4; ++dir)
      for (int colour : {1, 2}) {
        const auto expected = lineshape::PeekShape(colour, decl::LineRecords[m][dir]);
        const int32_t got = p.whatIsLine(CellX(m), CellY(m), dir, colour);
        ASSERT_EQ(got, expected.sub) << "cell " << m << " dir " << dir << " colour " << colour;
        // It runs the classifier: the outputs and the border cell follow.
        EXPECT_EQ(lineshape::LineSubCode, expected.sub);
        EXPECT_EQ(lineshape::LineClass, expected.cls);
        EXPECT_EQ(decl::BorderCell(), OpponentOf(colour));
        ++lines;
      }
  EXPECT_EQ(lines, 3200);
}

TEST_F(ExportsTest, WhatIsLineColourAndRangeRules) {
  // Four white stones beside T20 in direction 1: white completes five there.
  for (int x = 16; x <= 19; ++x) decl::Board(x, 20) = kWhite;
  const auto& rec = decl::LineRecords[400][1];
  const int whiteShape = lineshape::PeekShape(2, rec).sub;
  const int blackShape = lineshape::PeekShape(1, rec).sub;
  ASSERT_EQ(whiteShape, lineshape::kSubFive);
  ASSERT_NE(blackShape, whiteShape);
  struct Case {
    int x, y, dir, colour;
    int32_t expected;
  };
  const Case cases[] = {
      {20, 20, 1, 2, whiteShape},
      {20, 20, 1, 1, blackShape},
      // Any colour but black classifies for white.
      {20, 20, 1, 0, whiteShape},
      {20, 20, 1, 3, whiteShape},
      {20, 20, 1, -7, whiteShape},
  };
  for (const Case& c : cases) EXPECT_EQ(p.whatIsLine(c.x, c.y, c.dir, c.colour), c.expected) << c.colour;

  // (13, 16) is cell 256.
  EXPECT_EQ(p.whatIsLine(13, 16, 3, 1), lineshape::PeekShape(1, decl::LineRecords[256][3]).sub);

  // Off the board or no such direction: no room, and nothing is read or written.
  const Case outside[] = {{0, 5, 1, 1, 0},  {21, 5, 1, 1, 0}, {5, 0, 2, 2, 0},
                          {5, 21, 3, 2, 0}, {5, 5, 0, 1, 0},  {5, 5, 5, 2, 0}};
  for (const Case& c : outside) {
    decl::BorderCell() = 0x55;
    lineshape::LineSubCode = 77;
    EXPECT_EQ(p.whatIsLine(c.x, c.y, c.dir, c.colour), 0) << c.x << "," << c.y << " dir " << c.dir;
    EXPECT_EQ(decl::BorderCell(), 0x55);
    EXPECT_EQ(lineshape::LineSubCode, 77);
  }
}

// A position set up by the manager's commands, read back by the module.
TEST_F(ExportsTest, PositionSetUpThroughTheProtocol) {
  test::RunProtocolLines({"start 20", "play 10,10", "play 9,9", "play 12,3"});
  EXPECT_EQ(p.moveCount(), 3);
  EXPECT_EQ(p.tableField(11, 11), kBlack);
  EXPECT_EQ(p.tableField(10, 10), kWhite);
  EXPECT_EQ(p.tableField(13, 4), kBlack);
  EXPECT_EQ(p.tableField(12, 4), kEmpty);
  EXPECT_EQ(p.game(1), Word(11, 11));
  EXPECT_EQ(p.game(2), Word(10, 10));
  EXPECT_EQ(p.game(3), Word(13, 4));
  // Between turns the side to move is the colour of the last stone placed.
  EXPECT_EQ(p.nextColour(), kBlack);
  EXPECT_EQ(p.traceMode(), 0);
  EXPECT_TRUE(boxes.texts.empty());
}

// The names a module needs, as defined functions of the shipped executable.
std::set<std::string> DefinedDynamicFunctions(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
      image[EI_CLASS] != ELFCLASS64)
    return names;
  auto at = [&](std::size_t offset, std::size_t size) -> const char* {
    return offset <= image.size() && size <= image.size() - offset ? image.data() + offset : nullptr;
  };
  Elf64_Ehdr eh;
  std::memcpy(&eh, image.data(), sizeof eh);
  for (int i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    const char* shp = at(eh.e_shoff + static_cast<std::size_t>(i) * eh.e_shentsize, sizeof sh);
    if (!shp) return names;
    std::memcpy(&sh, shp, sizeof sh);
    if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Elf64_Sym)) continue;
    Elf64_Shdr strtab;
    const char* stp = at(eh.e_shoff + static_cast<std::size_t>(sh.sh_link) * eh.e_shentsize, sizeof strtab);
    if (!stp) return names;
    std::memcpy(&strtab, stp, sizeof strtab);
    for (std::size_t k = 0; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym;
      const char* sp = at(sh.sh_offset + k * sizeof sym, sizeof sym);
      if (!sp) break;
      std::memcpy(&sym, sp, sizeof sym);
      if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF) continue;
      const char* name = at(strtab.sh_offset + sym.st_name, 1);
      if (name) names.insert(std::string(name, strnlen(name, image.size() - (name - image.data()))));
    }
  }
  return names;
}

TEST(ExecutableExports, TheEngineExportsTheEightFunctionsByName) {
  const std::set<std::string> defined = DefinedDynamicFunctions(TESSEL_EXE);
  ASSERT_FALSE(defined.empty()) << "no dynamic symbols read from " << TESSEL_EXE;
  for (const char* name : kExportNames) EXPECT_TRUE(defined.count(name)) << name;
  // Only the listed names: the engine's own functions stay private.
  EXPECT_FALSE(defined.count("_ZN6tessel4decl16InitDeclarationsEv"));
}

}  // namespace
}  // namespace tessel
