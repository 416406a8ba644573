// The turn: level choice, the MESSAGE lines and the move, and the guards that
// keep every answer a legal move.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "brain/pbrain.h"
#include "brain/startup.h"
#include "brain/time_guard.h"
#include "platform/dump_files.h"
#include "players/tobo_kessa.h"
#include "support/cell_names.h"
#include "support/engine_pipe.h"
#include "support/protocol_harness.h"
#include "support/scratch_folder.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;
using test::CrLfLines;
using test::RunEngine;

struct LevelCase {
  int32_t timeout_turn;
  int32_t time_left;
  int32_t move_count;
  int level;
};

TEST(Turn, LevelFollowsTimeLimitsAndEarlyGame) {
  const LevelCase cases[] = {
      {30000, 1000000000, 10, 1},   // defaults
      {60000, 150000, 6, 2},        // level 2 from the seventh stone
      {60000, 150000, 5, 1},
      {900000, 2000000, 6, 11},
      {900000, 2000000, 4, 10},
      {900000, 2000000, 3, 9},      // lowered twice
      {300000, 650000, 6, 6},       // level 7 needs more than 700 s left
      {300000, 650000, 5, 5},
      {60000, 0, 10, 2},            // no match limit: the turn time counts
      {900000, 0, 10, 11},
      {30000, 500, 10, 1},          // under a second left: the turn gets that
      {900000, 120000, 10, 2},      // the turn time lowered to the time left
      {59000, 101000, 10, 2},       // bounds are strict
      {58999, 101000, 10, 1},
      {2000000, -5000, 10, 1},      // a match clock run out: the fastest answer
      {900000, -1, 10, 1},
  };
  for (const LevelCase& c : cases)
    EXPECT_EQ(pbrain::ChooseLevel(c.timeout_turn, c.time_left, c.move_count), c.level)
        << c.timeout_turn << "/" << c.time_left << " at " << c.move_count;
}

TEST(Turn, TimeLimitIsTheTurnTimeLoweredToTheTimeLeft) {
  struct LimitCase {
    int32_t timeout_turn;
    int32_t time_left;
    int64_t limit_ms;
    int64_t stop_ms;  // where the guard stops the search
  };
  const LimitCase cases[] = {
      {30000, 1000000000, 30000, 24000},  // defaults: stops at 80 %
      {30000, 5000, 5000, 4000},          // the match clock is shorter
      {30000, 0, 30000, 24000},           // no time left reads as no match limit
      {1000, 1000000000, 1000, 800},
      {200, 1000000000, 200, 100},        // never later than 100 ms before the limit
      {100, 1000000000, 100, 0},
      {0, 1000000000, 0, 0},              // the fastest answer
      {-5, 1000000000, 0, 0},
      {30000, -10, 0, 0},                 // a match clock already run out
      {-5, -10, 0, 0},
      {2147483647, 2147483647, 2147483647, 1717986917},
  };
  for (const LimitCase& c : cases) {
    EXPECT_EQ(pbrain::TurnTimeLimitMs(c.timeout_turn, c.time_left), c.limit_ms)
        << c.timeout_turn << "/" << c.time_left;
    EXPECT_EQ(timeguard::StopAfterMs(c.limit_ms), c.stop_ms) << c.limit_ms;
  }
}

TEST(Turn, TimeGuardExpiresOnlyDuringATurnPastItsStop) {
  timeguard::InitTimeGuard();
  EXPECT_FALSE(timeguard::Poll());  // outside a turn there is no limit
  {
    const timeguard::TurnLimit limit(0);
    EXPECT_FALSE(timeguard::Expired());  // nobody has read the clock yet
    EXPECT_TRUE(timeguard::Poll());
    EXPECT_TRUE(timeguard::Expired());
  }
  EXPECT_FALSE(timeguard::Expired());
  EXPECT_FALSE(timeguard::Poll());
  const timeguard::TurnLimit hour(3600000);
  EXPECT_FALSE(timeguard::Poll());
}

TEST(Turn, FactoryKnowsTheLevelNamesExactly) {
  decl::InitDeclarations();
  decl::DataFolder = TESSEL_SOURCE_DIR "/data/TesselData/";
  pbrain::CreatePlayerByName("Vuna1X  ");
  ASSERT_NE(pbrain::CurrentPlayer, nullptr);
  EXPECT_EQ(pbrain::CurrentPlayer->Name, "VunaX");
  pbrain::CreatePlayerByName("Vuna11X");
  ASSERT_NE(pbrain::CurrentPlayer, nullptr);
  EXPECT_EQ(pbrain::CurrentPlayer->Name, "Vuna11X");
  pbrain::CreatePlayerByName("Tobo ");
  EXPECT_NE(dynamic_cast<TToboPlayer*>(pbrain::CurrentPlayer.get()), nullptr);
  pbrain::CreatePlayerByName("Kessa");
  EXPECT_NE(dynamic_cast<TKessaPlayer*>(pbrain::CurrentPlayer.get()), nullptr);
  for (const char* unknown : {"tobo", "Kessa2", "vuna3X", "Vuna12X", "Vuna0X", " Vuna3X", ""}) {
    pbrain::CreatePlayerByName(unknown);
    EXPECT_EQ(pbrain::CurrentPlayer, nullptr) << unknown;
  }
  EXPECT_EQ(decl::PlayerParameter, 4);
  pbrain::DisposePlayer();
}

// The accented letters in UTF-8, as standard output carries them.
const std::string kLevel1Zero = "MESSAGE Szint: 1 \xC3\x89rt\xC3\xA9k:    0.000";

TEST(Turn, FirstMovesAnswerByteForByte) {
  EXPECT_EQ(RunEngine("begin\r\nend\r\n").out, CrLfLines({kLevel1Zero, "MESSAGE 11, 11", "10,10"}));
  EXPECT_EQ(RunEngine("start 20\r\nturn 9,9\r\nend\r\n").out,
            CrLfLines({"OK", kLevel1Zero, "MESSAGE 10, 11", "9,10"}));
  // The first-stone rule steps back from the last row.
  EXPECT_EQ(RunEngine("start 20\r\nturn 9,19\r\nend\r\n").out,
            CrLfLines({"OK", kLevel1Zero, "MESSAGE 10, 19", "9,18"}));
}

// The lines of the last turn in a transcript: the move is the last line.
std::string LastLine(const std::string& out) {
  const auto end = out.rfind("\r\n");
  const auto start = out.rfind("\r\n", end - 1);
  return out.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
}

TEST(Turn, NeverAnswersABlockedOrOutsideCell) {
  // A blocked centre on an empty board.
  const auto blocked = RunEngine("start 20\r\nboard\r\n10,10,3\r\ndone\r\nend\r\n");
  EXPECT_EQ(blocked.exit_code, 0);
  EXPECT_NE(LastLine(blocked.out), "10,10");
  EXPECT_EQ(blocked.out.find("ERROR"), std::string::npos) << blocked.out;
  // On a 10 x 10 board the centre rule would leave the board.
  const auto small = RunEngine("start 10\r\nbegin\r\nend\r\n");
  int x = -1, y = -1;
  ASSERT_EQ(std::sscanf(LastLine(small.out).c_str(), "%d,%d", &x, &y), 2) << small.out;
  EXPECT_TRUE(x >= 0 && x < 10 && y >= 0 && y < 10) << small.out;
  EXPECT_EQ(small.out.find("ERROR"), std::string::npos) << small.out;
}

// Positions for the engine to move in, as cell names: its own stones and the
// opponent's. Black has moved first, so the side with more stones is the
// opponent; the board block lists the stones in played order.
struct Position {
  const char* name;
  const char* own;
  const char* opponent;
  std::set<std::string> answers;  // the sound moves; empty: any legal move
  bool searched;                  // false: a five to take or to block needs no search
};

std::string BoardBlock(const Position& p) {
  const std::vector<int> own = test::Cells(p.own), opponent = test::Cells(p.opponent);
  const bool own_first = own.size() == opponent.size();
  const std::vector<int>& first = own_first ? own : opponent;
  const std::vector<int>& second = own_first ? opponent : own;
  const auto line = [](int cell, int who) {
    return std::to_string(CellX(cell) - 1) + "," + std::to_string(CellY(cell) - 1) + "," + std::to_string(who) +
           "\r\n";
  };
  std::string block = "board\r\n";
  for (std::size_t i = 0; i < first.size(); ++i) {
    block += line(first[i], own_first ? 1 : 2);
    if (i < second.size()) block += line(second[i], own_first ? 2 : 1);
  }
  return block + "done\r\n";
}

// A free cell of a 20 x 20 board with these stones.
bool LegalAnswer(const Position& p, const std::string& move) {
  int x = -1, y = -1;
  if (std::sscanf(move.c_str(), "%d,%d", &x, &y) != 2 || x < 0 || x >= 20 || y < 0 || y >= 20) return false;
  for (const int cell : test::Cells(std::string(p.own) + " " + p.opponent))
    if (CellX(cell) == x + 1 && CellY(cell) == y + 1) return false;
  return true;
}

// Each also with the engine on the other colour. Protocol cells: "13,9" is N10.
const Position kTactics[] = {
    {"takes its five, black", "J10 K10 L10 M10", "I10 J12 L12 O7", {"13,9"}, false},
    {"takes its five, white", "J10 K10 L10 M10", "I10 J12 L12 O7 P3", {"13,9"}, false},
    {"blocks a four, white", "I10 J12 M7", "J10 K10 L10 M10", {"13,9"}, false},
    {"blocks a four, black", "I10 J12 M7 P3", "J10 K10 L10 M10", {"13,9"}, false},
    {"blocks an open three, white", "C3 R17", "J10 K10 L10", {"8,9", "12,9"}, true},
    {"blocks an open three, black", "C3 R17 T1", "J10 K10 L10", {"8,9", "12,9"}, true},
};
// Left alone, its level-1 turn runs several times any of these limits.
const Position kLongTurn = {"a long turn", "A2", "J8 I9", {}, true};

// The guard's decision, read from its count rather than from a clock: at a
// limit of 50 ms it stops every search at its first look at the clock, and
// the answer is still the sound one.
TEST(Turn, TheGuardStopsTheSearchAndTheAnswerStaysSound) {
  std::vector<Position> positions(std::begin(kTactics), std::end(kTactics));
  positions.push_back(kLongTurn);
  for (const Position& p : positions) {
    SCOPED_TRACE(p.name);
    startup::StartModules();
    std::vector<std::string> lines{"start 20", "info timeout_turn 50"};
    for (const std::string& line : test::SplitCrLf(BoardBlock(p))) lines.push_back(line);
    const std::vector<std::string> replies = test::RunProtocolLines(lines);
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(timeguard::TurnsCutShort(), p.searched ? 1 : 0);
    EXPECT_TRUE(LegalAnswer(p, replies.back())) << replies.back();
    if (!p.answers.empty()) {
      EXPECT_EQ(p.answers.count(replies.back()), 1u) << replies.back();
    }
  }
}

// The same through the executable, as a manager sees it. The bound only
// catches a turn that ignores its limit; it holds on a loaded machine and
// under the sanitizers.
TEST(Turn, AtAFiftyMillisecondLimitTheEngineStillTakesItsFiveAndBlocks) {
  std::vector<Position> positions(std::begin(kTactics), std::end(kTactics));
  positions.push_back(kLongTurn);
  for (const Position& p : positions) {
    SCOPED_TRACE(p.name);
    test::EngineProcess engine(TESSEL_EXE);
    engine.Send("start 20\r\ninfo timeout_turn 50\r\n");
    ASSERT_EQ(engine.ReadLine(), "OK");
    const auto start = std::chrono::steady_clock::now();
    engine.Send(BoardBlock(p));
    std::optional<std::string> line;
    while ((line = engine.ReadLine()) && line->rfind("MESSAGE", 0) == 0) {
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(line.has_value()) << engine.Stdout();
    EXPECT_TRUE(LegalAnswer(p, *line)) << *line;
    if (!p.answers.empty()) {
      EXPECT_EQ(p.answers.count(*line), 1u) << *line;
    }
    EXPECT_LT(elapsed, 5s) << std::chrono::duration<double>(elapsed).count() << " s";
    engine.Send("end\r\n");
    EXPECT_EQ(engine.Wait(), 0);
  }
}

// The first turn of this game meets a check-key collision in the threat-space
// search: a miss for the search, whose dump goes only into the folder that
// "info folder" names, and nowhere without one. The two games run at once. The
// folder's name is UTF-8 with accented letters, and used as it is.
TEST(Turn, ACollisionDumpGoesOnlyIntoTheNamedFolder) {
  namespace fs = std::filesystem;
  const Position collision = {"a collision", "L13 H10 I13", "J14 K15 L14", {}, true};
  const test::ScratchFolder plain, named;  // the engines' working folders
  const std::string dumps = named.path() + "dumps-\xC3\xA9kezet-\xC5\x91";
  fs::create_directory(dumps);
  const auto files_in = [](const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    return files;
  };
  test::EngineProcess without(TESSEL_EXE, plain.path()), with(TESSEL_EXE, named.path());
  without.Send("start 20\r\n" + BoardBlock(collision) + "end\r\n");
  with.Send("start 20\r\ninfo folder " + dumps + "\r\n" + BoardBlock(collision) + "end\r\n");
  for (test::EngineProcess* engine : {&without, &with}) {
    engine->CloseInput();
    ASSERT_EQ(engine->Wait(), 0);
    EXPECT_EQ(engine->Stderr(), "");
  }
  EXPECT_EQ(with.Stdout(), without.Stdout());  // the dump changes nothing
  EXPECT_EQ(files_in(plain.path()), std::vector<std::string>{});
  const std::string dump = dumps + "/vct_error.txt";
  ASSERT_EQ(files_in(named.path()), std::vector<std::string>{dump});
  std::ifstream in(dump, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("\r\n" + std::string(64, '-') + "\r\nHASH ERROR\r\n", 0), 0u) << text;
  EXPECT_LE(text.size(), platform::kDumpFileCap);
}

TEST(Turn, BoardWithNoFreeCellAnswersAnErrorAndGoesOn) {
  std::string input = "start 20\r\nboard\r\n";
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) input += std::to_string(x) + "," + std::to_string(y) + ",3\r\n";
  input += "done\r\nabout\r\nend\r\n";
  const auto run = RunEngine(input);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("ERROR no empty cell\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("name="), std::string::npos);
}

// An engine copied without its tables, or with one that cannot be read, is
// told when a game starts; the refused game changes nothing, and the engine
// plays once the tables are there.
TEST(Turn, UnreadablePatternTablesAreReportedWhenAGameStarts) {
  namespace fs = std::filesystem;
  const test::ScratchFolder dir;
  const fs::path exe = dir.path() + "pbrain-tessel";
  fs::copy_file(TESSEL_EXE, exe, fs::copy_options::overwrite_existing);
  const fs::path shipped = fs::path(TESSEL_EXE).parent_path() / "TesselData";
  const std::string folder = fs::canonical(dir.path()).string() + "/TesselData/";
  const auto write = [&](const char* name, const char* text) {
    std::ofstream(folder + name, std::ios::binary) << text;
  };
  struct Step {
    std::function<void()> change;  // to the engine's folder, before the lines
    std::string lines;
    std::vector<std::string> replies;
  };
  const std::string missing = "ERROR pattern table M1Ertek.dat: File not found in " + folder;
  const Step steps[] = {
      {[] {}, "play 3,3\r\nstart 15\r\nrectstart 10,10\r\nplay 3,3\r\nplay 19,19\r\n",
       {"3,3", missing, missing, "ERROR my move [4,4]", "19,19"}},
      {[&] {
         fs::copy(shipped, folder);
         fs::remove(folder + "M1Sajat.dat");
       },
       "start 15\r\n", {"ERROR pattern table M1Sajat.dat: File not found in " + folder}},
      {[&] {
         fs::copy_file(shipped / "M1Sajat.dat", folder + "M1Sajat.dat");
         fs::remove(folder + "E6Sajat.dat");
       },
       "start 15\r\n", {"ERROR pattern table E6Sajat.dat: File not found in " + folder}},
      {[&] { write("E6Sajat.dat", "1\n2\n3\nx: 0 1 2 3 y\r\n"); },
       "rectstart 15,10\r\n", {"ERROR pattern table E6Sajat.dat: Invalid numeric input in " + folder}},
      {[&] { fs::copy_file(shipped / "E6Sajat.dat", folder + "E6Sajat.dat", fs::copy_options::overwrite_existing); },
       "start 15\r\nplay 19,19\r\nplay 3,3\r\n", {"OK", "ERROR bad coordinates", "3,3"}},
  };
  test::EngineProcess engine(exe.string());
  for (const Step& step : steps) {
    step.change();
    engine.Send(step.lines);
    for (const std::string& reply : step.replies) EXPECT_EQ(engine.ReadLine(), reply) << step.lines;
  }
  engine.Send("turn 5,5\r\n");
  const auto line = engine.ReadLine();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->rfind("MESSAGE Szint: ", 0), 0u) << *line;
  engine.Send("end\r\n");
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(engine.Stdout().find("the turn failed"), std::string::npos) << engine.Stdout();
}

// Paths are the system's text, UTF-8 already: a folder with accented letters
// reaches the manager byte for byte, in a refused game and in a failed turn.
TEST(Turn, FolderNamesReachTheManagerAsTheyAre) {
  namespace fs = std::filesystem;
  const test::ScratchFolder scratch;
  const std::string dir = fs::canonical(scratch.path()).string() + "/\xC3\xA9kezet-\xC5\x91/";
  fs::create_directory(dir);
  fs::copy_file(TESSEL_EXE, dir + "pbrain-tessel");
  const std::string folder = dir + "TesselData/";
  test::EngineProcess engine(dir + "pbrain-tessel");
  engine.Send("start 15\r\n");
  EXPECT_EQ(engine.ReadLine(), "ERROR pattern table M1Ertek.dat: File not found in " + folder);
  fs::copy(fs::path(TESSEL_EXE).parent_path() / "TesselData", folder);
  engine.Send("start 15\r\n");
  EXPECT_EQ(engine.ReadLine(), "OK");
  // Gone after the game began: the turn's player cannot read it.
  fs::remove(folder + "M1Ertek.dat");
  engine.Send("turn 5,5\r\n");
  EXPECT_EQ(engine.ReadLine(), "ERROR the turn failed: File not found: " + folder + "M1Ertek.dat");
  engine.Send("end\r\n");
  EXPECT_EQ(engine.Wait(), 0);
}

TEST(Turn, SameGameGivesSameBytes) {
  const std::string game =
      "start 20\r\nturn 9,9\r\nturn 0,0\r\nturn 19,19\r\nturn 0,19\r\nturn 19,0\r\nend\r\n";
  const auto first = RunEngine(game);
  const auto second = RunEngine(game);
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.out.find("ERROR"), std::string::npos) << first.out;
}

}  // namespace
}  // namespace tessel
