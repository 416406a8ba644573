// Whole turns of the level personalities on fixed positions: for each
// position and level the move, its value, the deep search's nodes and
// positions, the threat-space nodes and the time, the player's construction
// included. The last line sums the counts over every turn: a signature of
// the engine's behaviour, the same on every machine and build.
//
// Usage: turn_bench [data folder [levels...]]   (default: TesselData/ next
// to the program, as the engine reads it; levels 1 3 6 11)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "brain/startup.h"
#include "brain/util.h"
#include "platform/files.h"
#include "players/vuna.h"
#include "search/melyz.h"

namespace {

using namespace tessel;

struct BenchPosition {
  const char* name;
  std::string moves;  // in play order, black first; cell names
};

// 150 stones without a five or a threat: two-stone runs on every line.
std::string CrowdedBoard(int stones) {
  std::vector<std::string> black, white;
  int placed = 0;
  for (int x = 1; x <= 20 && placed < stones; ++x)
    for (int y = 1; y <= 20 && placed < stones; ++y, ++placed) {
      const std::string name = std::string(1, static_cast<char>('A' + x - 1)) + std::to_string(y);
      ((x + 2 * y) % 4 < 2 ? black : white).push_back(name);
    }
  std::string moves;
  for (std::size_t i = 0; i < black.size(); ++i) moves += black[i] + " " + (i < white.size() ? white[i] + " " : "");
  return moves;
}

const std::vector<BenchPosition>& Positions() {
  static const std::vector<BenchPosition> positions = {
      {"opening", "K11 K12 L11 M11"},
      {"early", "K11 K12 L11 M11 L13 N13 L14 L12"},
      {"middle", "K11 K12 L11 M11 L13 N13 L14 L12 N12 I13 J14 K14 I11 J12 I12 H11"},
      {"late-middle",
       "K11 K12 L11 M11 L13 N13 L14 L12 N12 I13 J14 K14 I11 J12 I12 H11 G13 F14 K10 H9 K9 I8"},
      // A four-three in one, continuous fours in two, a double three.
      {"four-three", "J10 I10 K10 B2 L10 B19 M11 S2 M12 S19"},
      {"fours", "J10 I10 K10 M14 L10 B2 M12 B19 M13 S2 N11 S19 O11 A20"},
      {"double-three", "K10 B2 L10 B19 M11 S2 M12 S19"},
      // White to move against black's four-three threat on M10.
      {"defence", "J10 I10 K10 K12 L10 L9 M11 N13 M12"},
      {"crowded", CrowdedBoard(150)},
  };
  return positions;
}

int CellOf(const std::string& name) { return CellIndex(name.at(0) - 'A' + 1, std::stoi(name.substr(1))); }

void SetUpEngine(const std::string& folder) {
  startup::StartModules();
  decl::DataFolder = folder;
}

void Load(const BenchPosition& p) {
  std::istringstream in(p.moves);
  std::string name;
  int colour = kBlack;
  while (in >> name) {
    const int m = CellOf(name);
    util::PutStone(CellX(m), CellY(m), colour);
    colour = OpponentOf(colour);
  }
  decl::SideToMove = decl::MoveCount % 2 + 1;
  decl::OpponentSide = OpponentOf(decl::SideToMove);
  decl::CurrentColour = decl::SideToMove;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : platform::ExecutableFolder() + "TesselData/";
  std::vector<int> levels;
  for (int i = 2; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
  if (levels.empty()) levels = {1, 3, 6, 11};

  std::printf("%-13s %5s %5s %10s %9s %9s %10s %8s\n", "position", "level", "move", "value", "nodes",
              "positions", "vct nodes", "seconds");
  long long signature = 0;
  for (const BenchPosition& p : Positions())
    for (int level : levels) {
      SetUpEngine(folder);
      Load(p);
      const auto start = std::chrono::steady_clock::now();
      auto player = CreateVunaPlayer(level);
      if (!player) {
        std::fprintf(stderr, "no player of level %d\n", level);
        return 1;
      }
      player->Think();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const auto& search = *static_cast<TVunaPlayer&>(*player).Search;
      const float value = player->ChosenIndex >= 1 ? player->CandidateValues[player->ChosenIndex] : 0.0f;
      const std::string move = std::string(1, static_cast<char>('A' + decl::BestMove.x - 1)) +
                               std::to_string(decl::BestMove.y);
      std::printf("%-13s %5d %5s %10.3f %9d %9d %10lld %8.3f\n", p.name, level, move.c_str(),
                  static_cast<double>(value), search.NodeCount, search.PositionCount,
                  static_cast<long long>(search.VctNodes), seconds);
      std::fflush(stdout);
      signature += search.NodeCount + static_cast<long long>(search.PositionCount) + search.VctNodes;
    }
  std::printf("Nodes searched: %lld\n", signature);
  return 0;
}
