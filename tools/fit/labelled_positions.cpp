/*
 * Reads labelled positions, one per line as MOVES | BEST | EVAL, rejecting any malformed entry
 * with its file and line, and groups them into games and folds. Positions join one game when one's
 * moves extend another position's moves, or when they share an opening key. Each game's fold comes
 * from a hash of its name, so a game never spans two folds.
 */
#include "tools/fit/labelled_positions.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "brain/types.h"

namespace tessel::fit {

int CellOfName(const std::string& name) {
  // Names are a column letter A..T and a 1- or 2-digit row within 1..kBoardSize: C12 gives x 3, y
  // 12, and anything else gives 0.
  if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'T') return 0;
  int y = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    y = y * 10 + (name[i] - '0');
  }
  if (y < 1 || y > kBoardSize) return 0;
  return CellIndex(name[0] - 'A' + 1, y);
}

std::string NameOfCell(int cell) {
  return std::string(1, static_cast<char>('A' + CellX(cell) - 1)) + std::to_string(CellY(cell));
}

namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  // Blank or whitespace-only input gives an empty string.
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool ValidEval(const std::string& e) {
  // Accepted: an optional sign, an optional M, then at least one digit, such as -12 or +M5. A lone
  // M or a lone sign fails.
  size_t i = e.empty() || (e[0] != '+' && e[0] != '-') ? 0 : 1;
  if (i < e.size() && e[i] == 'M') ++i;
  if (i >= e.size()) return false;
  for (; i < e.size(); ++i)
    if (e[i] < '0' || e[i] > '9') return false;
  return true;
}

// The first three stones as sets per colour: games that share them share an
// opening, whatever order the stones came in.
std::string OpeningKey(const std::vector<int>& moves) {
  // Needs three moves, which the reader guarantees; moves 50, 30, 20 give 20,50/30.
  std::vector<int> black = {moves[0], moves[2]};
  std::sort(black.begin(), black.end());
  return std::to_string(black[0]) + "," + std::to_string(black[1]) + "/" + std::to_string(moves[1]);
}

uint32_t Fnv1a(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

struct UnionFind {
  std::vector<int> parent;
  explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int Find(int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  void Join(int a, int b) { parent[Find(a)] = Find(b); }
};

}  // namespace

std::vector<LabelledPosition> ReadLabelledPositions(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<LabelledPosition> out;
  std::string line;
  for (int line_no = 1; std::getline(in, line); ++line_no) {
    const std::string trimmed = Trim(line);
    // line_no still advances on skipped lines, so errors name the file's real line.
    if (trimmed.empty() || trimmed[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      throw std::runtime_error(path + ":" + std::to_string(line_no) + ": " + why);
    };
    const size_t bar1 = trimmed.find('|');
    const size_t bar2 = bar1 == std::string::npos ? bar1 : trimmed.find('|', bar1 + 1);
    if (bar2 == std::string::npos) fail("expected MOVES | BEST | EVAL");
    LabelledPosition p;
    p.text = trimmed;
    std::istringstream moves(trimmed.substr(0, bar1));
    std::vector<bool> taken(kCellCount + 1, false);
    for (std::string name; moves >> name;) {
      const int c = CellOfName(name);
      if (c == 0) fail("bad cell name " + name);
      if (taken[c]) fail("cell " + name + " played twice");
      taken[c] = true;
      p.moves.push_back(c);
    }
    p.best = CellOfName(Trim(trimmed.substr(bar1 + 1, bar2 - bar1 - 1)));
    p.eval = Trim(trimmed.substr(bar2 + 1));
    // At least three stones, which OpeningKey relies on.
    if (p.moves.size() < 3) fail("fewer than three stones");
    if (p.best == 0 || taken[p.best]) fail("the best move is not an empty cell");
    if (!ValidEval(p.eval)) fail("bad evaluation " + p.eval);
    out.push_back(std::move(p));
  }
  return out;
}

void AssignGamesAndFolds(std::vector<LabelledPosition>& positions) {
  const int n = static_cast<int>(positions.size());
  UnionFind games(positions.size());
  std::map<std::vector<int>, int> by_moves;
  // For repeated move lists, emplace keeps the first index.
  for (int i = 0; i < n; ++i) by_moves.emplace(positions[i].moves, i);
  std::map<std::string, int> by_opening;
  for (int i = 0; i < n; ++i) {
    const std::vector<int>& m = positions[i].moves;
    // Joins to the longest proper prefix, of at least three moves, that is itself a position in
    // the file.
    for (size_t k = m.size() - 1; k >= 3; --k) {
      auto it = by_moves.find(std::vector<int>(m.begin(), m.begin() + static_cast<long>(k)));
      if (it != by_moves.end()) {
        games.Join(i, it->second);
        break;
      }
    }
    auto [it, fresh] = by_opening.emplace(OpeningKey(m), i);
    if (!fresh) games.Join(i, it->second);
  }
  // A game's name is the smallest opening key among its positions.
  std::map<int, std::string> name;
  for (int i = 0; i < n; ++i) {
    const std::string key = OpeningKey(positions[i].moves);
    auto [it, fresh] = name.emplace(games.Find(i), key);
    if (!fresh && key < it->second) it->second = key;
  }
  std::map<int, int> number;
  // Games are numbered 0, 1, and so on in order of their root index.
  for (auto& [root, key] : name) number.emplace(root, static_cast<int>(number.size()));
  for (int i = 0; i < n; ++i) {
    const int root = games.Find(i);
    positions[i].game = number[root];
    // The fold depends on the game's name, the smallest opening key among its positions, not on
    // its number, so file order does not change it.
    positions[i].fold = static_cast<int>(Fnv1a(name[root]) % kFolds);
  }
}

bool IsMate(const LabelledPosition& p) { return p.eval.find('M') != std::string::npos; }

int EvalNumber(const LabelledPosition& p) {
  // Mates map to ±100000 by the first character, so an unsigned M5 counts as positive.
  if (IsMate(p)) return p.eval[0] == '-' ? -100000 : 100000;
  // std::stoi accepts the leading + or - sign.
  return std::stoi(p.eval);
}

}  // namespace tessel::fit
