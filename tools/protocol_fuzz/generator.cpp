/*
 * Builds the input text of one protocol fuzz case, one chunk at a time, each chunk aimed at the
 * state the caller passes in as a ProtocolModel. Next is the entry point: the first call always
 * sets a turn limit within max_turn_ms, the second usually announces a board size, and later calls
 * let Step pick one command family until length_ chunks have been handed out, when Ending writes
 * the close and done_ stops further output. All choices draw from rng_, which is seeded from the
 * seed and the case index, so the same seed, index and model replies give the same case. The
 * helpers read the model's stones and playable cells so moves land near play, and each command's
 * text is varied through Word, Number, BadNumber and Eol.
 */
#include "tools/protocol_fuzz/generator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tessel::fuzz {

namespace {

// Spellings a number reader has to refuse or cut short: empty, signed, out of 32-bit range, hex
// prefixes with nothing after them, trailing text or tabs, and non-ASCII digits. These stand in
// for a real coordinate or value wherever a branch draws BadNumber.
constexpr const char* kBadNumbers[] = {
    "",   "-1",  "-7", "2147483648", "99999999999", "4294967296", "$100000000", "3 ", "3x", "x",
    "$",  "0x",  "+",  "-",          "1.5",         "\xef\xbc\x91", "3\t",      "0x-3", "--3", "1e3",
};

// Commands a manager can send, for the garbage that looks almost right.
constexpr const char* kWords[] = {"START", "RECTSTART", "RESTART", "TURN", "PLAY",    "BEGIN",
                                  "BOARD", "TAKEBACK",  "INFO",    "ABOUT", "DONE"};

// Keys for the INFO lines built by Info; "folder" and "timeout_turn" get their own values there,
// and every other key gets a random or malformed number.
constexpr const char* kInfoKeys[] = {"max_memory", "timeout_match", "timeout_turn", "time_left",
                                     "game_type",  "rule",          "folder",       "evaluate"};

struct Cell {
  int x, y;
};

// Only black and white stones count, so blocked cells are never picked as a stone to retake,
// replay or aim near. Cells come out column by column, x outer and y inner.
std::vector<Cell> Stones(const ProtocolModel& m) {
  std::vector<Cell> out;
  for (int x = 0; x < kSide; ++x)
    for (int y = 0; y < kSide; ++y)
      if (m.At(x, y) == Stone::kBlack || m.At(x, y) == Stone::kWhite) out.push_back({x, y});
  return out;
}

std::vector<Cell> Playable(const ProtocolModel& m) {
  std::vector<Cell> out;
  for (int x = 0; x < kSide; ++x)
    for (int y = 0; y < kSide; ++y)
      if (m.Playable(x, y)) out.push_back({x, y});
  return out;
}

// The announced size as far as the engine's board reaches; 20 before any.
int Wide(const ProtocolModel& m) { return m.Width() == 0 ? kSide : std::min(m.Width(), kSide); }
int High(const ProtocolModel& m) { return m.Width() == 0 ? kSide : std::min(m.Height(), kSide); }

}  // namespace

// Each call moves the state by a fixed increment and then mixes it with xor-shifts and multiplies,
// so the sequence depends only on the starting state.
uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The case index is offset by one before it is multiplied, so case 0 still adds a nonzero term and
// does not share its stream with the bare seed. The case length falls between min(5, steps) and
// steps; for steps = 3 both bounds are 3.
CaseGenerator::CaseGenerator(uint64_t seed, uint64_t case_index, const GenOptions& options)
    : rng_(seed * 0x100000001B3ull ^ (case_index + 1) * 0xD6E8FEB86659FD93ull), opt_(options) {
  length_ = rng_.Between(std::min(5, opt_.steps), opt_.steps);
}

std::string CaseGenerator::Eol() {
  // Out of 100 draws: 70 give LF, 20 CRLF, 4 CR CR LF, 3 LF CR and 3 CRLF LF, so line splitting
  // and stray CRs get tested.
  const int r = rng_.Below(100);
  if (r < 70) return "\n";
  if (r < 90) return "\r\n";
  if (r < 94) return "\r\r\n";  // the first CR stays part of the line
  if (r < 97) return "\n\r";    // the next line starts with a CR
  return "\r\n\n";              // and an empty line after it
}

// In 60% of draws the word is unchanged, in 20% it is fully lowercased, and in the other 20% each
// letter is lowercased on its own draw, which gives mixed case. The extra draw is only made in
// that last band, because of the short-circuit in the || on the next lines.
std::string CaseGenerator::Word(const char* word) {
  std::string w = word;
  const int r = rng_.Below(100);
  if (r < 60) return w;
  for (char& c : w) {
    const bool lower = r < 80 || rng_.Chance(50);
    if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return w;
}

// The hex spelling is built before the branch is chosen, so every call makes the same two draws
// for it. The magnitude is taken in 64 bits because negating INT32_MIN overflows an int32.
// Non-negative values: 75% plain decimal, 5% with '+', 4% with 1 to 3 leading blanks, 3% with
// "000" in front, 3% "-0" when v is 0, and otherwise hex such as "0xff" or "$FF" for 255.
std::string CaseGenerator::Number(int32_t v) {
  const int r = rng_.Below(100);
  static constexpr const char* kHex[] = {"$", "0x", "x", "X", "0X"};
  char hex[40];
  const int64_t magnitude = v < 0 ? -static_cast<int64_t>(v) : v;
  std::snprintf(hex, sizeof hex, rng_.Chance(50) ? "%s%s%llx" : "%s%s%llX", v < 0 ? "-" : "", kHex[rng_.Below(5)],
                static_cast<unsigned long long>(magnitude));
  if (v < 0) return r < 85 ? std::to_string(v) : hex;
  if (r < 75) return std::to_string(v);
  if (r < 80) return "+" + std::to_string(v);
  if (r < 84) return std::string(static_cast<std::size_t>(rng_.Between(1, 3)), ' ') + std::to_string(v);
  if (r < 87) return "000" + std::to_string(v);
  if (v == 0 && r < 90) return "-0";
  return hex;
}

std::string CaseGenerator::BadNumber() { return kBadNumbers[rng_.Below(std::size(kBadNumbers))]; }

// Each coordinate has its own Chance(4) draw for a malformed number, so either half can be bad
// while the other stays valid.
std::string CaseGenerator::Pair(int x, int y) {
  std::string a = rng_.Chance(4) ? BadNumber() : Number(x);
  std::string b = rng_.Chance(4) ? BadNumber() : Number(y);
  return a + (rng_.Chance(10) ? ", " : ",") + b;
}

// Turn limits from 0 up to max_turn_ms, and some negative ones. The smallest band is capped at 100
// ms or at max_turn_ms, whichever is lower, so short limits still fit small budgets.
std::string CaseGenerator::TurnTime() {
  const int r = rng_.Below(100);
  int32_t v;
  if (r < 15)
    v = 0;
  else if (r < 30)
    v = rng_.Between(1, std::min(100, opt_.max_turn_ms));
  else if (r < 92)
    v = rng_.Between(std::min(100, opt_.max_turn_ms), opt_.max_turn_ms);
  else if (r < 96)
    v = -rng_.Between(1, 100000);
  else
    return Word("INFO") + " timeout_turn " + BadNumber() + Eol();  // ignored
  return Word("INFO") + " " + Word("timeout_turn") + " " + Number(v) + Eol();
}

// An optional time_left follows the turn limit: zero, up to three turn limits, a very large value,
// or a negative value.
std::string CaseGenerator::TimeSettings() {
  std::string s = TurnTime();
  if (rng_.Chance(30)) {
    const int r = rng_.Below(100);
    int32_t left = r < 30 ? 0 : r < 60 ? rng_.Between(1, 3 * opt_.max_turn_ms) : r < 80 ? 1000000000 : -rng_.Between(1, 5000);
    s += Word("INFO") + " time_left " + (rng_.Chance(5) ? BadNumber() : Number(left)) + Eol();
  }
  return s;
}

// Bands out of 100: 45 square START with sizes 0..20 (20 more often), 10 START beyond the board,
// 35 RECTSTART with each side 0..20, and 10 malformed RECTSTART arguments.
std::string CaseGenerator::Size() {
  const int r = rng_.Below(100);
  const int n = rng_.Chance(30) ? 20 : rng_.Between(0, 20);
  if (r < 45) return Word("START") + " " + (rng_.Chance(8) ? BadNumber() : Number(n)) + Eol();
  if (r < 55) {
    static constexpr int kLarge[] = {21, 25, 30, 100, 1000, 2147483647};
    return Word("START") + " " + std::to_string(kLarge[rng_.Below(6)]) + Eol();
  }
  if (r < 90) {
    const int w = rng_.Chance(30) ? 20 : rng_.Between(0, 20);
    const int h = rng_.Chance(30) ? 20 : rng_.Between(0, 20);
    return Word("RECTSTART") + " " + Pair(w, h) + Eol();
  }
  static constexpr const char* kBad[] = {"20", "20,", ",20", "-1,5", "21,5", "5,21", "5 ,5", "5,5,5", "", "a,b"};
  return Word("RECTSTART") + " " + kBad[rng_.Below(std::size(kBad))] + Eol();
}

// A cell near the stones (a free one when asked), or anywhere on the board.
std::string CaseGenerator::CellNear(const ProtocolModel& m, bool free_only) {
  const std::vector<Cell> stones = Stones(m);
  for (int attempt = 0; attempt < 20 && !stones.empty(); ++attempt) {
    const Cell s = stones[rng_.Below(static_cast<int>(stones.size()))];
    const int x = s.x + rng_.Between(-2, 2), y = s.y + rng_.Between(-2, 2);
    if (x < 0 || y < 0 || x >= Wide(m) || y >= High(m)) continue;
    if (!free_only || m.Playable(x, y)) return Pair(x, y);
  }
  const std::vector<Cell> free = Playable(m);
  if (free_only && !free.empty()) {
    const Cell c = free[rng_.Below(static_cast<int>(free.size()))];
    return Pair(c.x, c.y);
  }
  return Pair(rng_.Below(std::max(1, Wide(m))), rng_.Below(std::max(1, High(m))));
}

// Bands out of 100: 75 a free cell near play, 10 a taken cell, 10 an x at or beyond the announced
// width, 5 a malformed argument.
std::string CaseGenerator::Turn(const ProtocolModel& m) {
  const int r = rng_.Below(100);
  std::string where;
  if (r < 75) {
    where = CellNear(m, true);
  } else if (r < 85) {
    const std::vector<Cell> stones = Stones(m);  // a taken cell
    if (stones.empty()) {
      where = CellNear(m, false);
    } else {
      const Cell c = stones[rng_.Below(static_cast<int>(stones.size()))];
      where = Pair(c.x, c.y);
    }
  } else if (r < 95) {
    where = Pair(Wide(m) + rng_.Below(3), rng_.Below(kSide + 2));  // outside the board
  } else {
    where = BadNumber();
  }
  return Word("TURN") + " " + where + Eol();
}

std::string CaseGenerator::Play(const ProtocolModel& m) {
  return Word("PLAY") + " " + (rng_.Chance(80) ? CellNear(m, true) : CellNear(m, false)) + Eol();
}

// Move(MoveCount()) is read as the latest move, so up to 45% of TAKEBACKs name it. When there are
// no moves, the draw falls to the later branches.
std::string CaseGenerator::Takeback(const ProtocolModel& m) {
  const int r = rng_.Below(100);
  std::string where;
  const std::vector<Cell> stones = Stones(m);
  if (r < 45 && m.MoveCount() > 0) {
    const auto [x, y] = m.Move(m.MoveCount());
    where = Pair(x, y);
  } else if (r < 75 && !stones.empty()) {
    const Cell c = stones[rng_.Below(static_cast<int>(stones.size()))];
    where = Pair(c.x, c.y);
  } else {
    where = CellNear(m, false);  // often empty or blocked
  }
  return Word("TAKEBACK") + " " + where + Eol();
}

// The shuffle is Fisher–Yates over every cell of the announced size. A near-full board keeps all
// but up to five cells. Otherwise the cells within three of a random centre are moved to the
// front, keeping their shuffled order, and up to 25 are listed, so most fields form one cluster.
std::string CaseGenerator::BoardBlock(const ProtocolModel& m, bool near_full, bool cut) {
  std::string s = Word("BOARD") + Eol();
  const int w = Wide(m), h = High(m);
  std::vector<Cell> cells;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) cells.push_back({x, y});
  for (std::size_t i = cells.size(); i > 1; --i) std::swap(cells[i - 1], cells[rng_.Below(static_cast<int>(i))]);
  int count;
  if (near_full) {
    count = std::max(0, static_cast<int>(cells.size()) - rng_.Between(0, 5));
  } else {
    // A cluster around one centre, as real positions are.
    const int cx = rng_.Below(std::max(1, w)), cy = rng_.Below(std::max(1, h));
    std::stable_partition(cells.begin(), cells.end(),
                          [&](const Cell& c) { return std::abs(c.x - cx) <= 3 && std::abs(c.y - cy) <= 3; });
    count = std::min(static_cast<int>(cells.size()), rng_.Between(0, 25));
  }
  // The fields as clients list them: in played order (starting with either),
  // grouped by field or sorted by cell with the counts of a game, or at random.
  struct Listed {
    Cell c;
    int who;
  };
  std::vector<Listed> listed;
  const int first = rng_.Chance(50) ? 1 : 2;
  // Values 0..79 alternate owners as in a game. Of those, 40..64 are then grouped by owner and
  // 65..79 sorted by cell. Values 80..99 give random owners.
  const int listing = rng_.Below(100);
  for (int i = 0; i < count; ++i)
    listed.push_back({cells[i], listing < 80 ? (i % 2 == 0 ? first : 3 - first) : rng_.Chance(50) ? 1 : 2});
  if (listing >= 40 && listing < 65) {
    const int front = rng_.Chance(50) ? 1 : 2;
    std::stable_partition(listed.begin(), listed.end(), [&](const Listed& l) { return l.who == front; });
  } else if (listing >= 65 && listing < 80) {
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.c.x != b.c.x ? a.c.x < b.c.x : a.c.y < b.c.y; });
  }
  // Per field, out of 1000 when blocked is 6: 0..59 becomes a blocked field, 60..74 repeats an
  // earlier cell, 75..84 flips the owner, and 85..91 writes a line that ends the block instead. On
  // the first field, draws of 60..74 flip the owner, because there is no earlier cell to repeat.
  const int blocked = near_full ? 3 : 6;
  for (int i = 0; i < count; ++i) {
    const int r = rng_.Below(1000);
    Cell c = listed[i].c;
    int who = listed[i].who;
    if (r < blocked * 10) who = 3;
    else if (r < blocked * 10 + 15 && i > 0) c = listed[rng_.Below(i)].c;  // a repeated cell
    else if (r < blocked * 10 + 25) who = 3 - who;                          // one field the other way
    else if (!near_full && r < blocked * 10 + 32) {                         // a line that ends the block early
      static constexpr const char* kEnders[] = {"1,2,4", "1,2,0", "1,2,-1", "21,1,1", "1,21,1", "1,2", "1 ,2,1", "x"};
      s += std::string(kEnders[rng_.Below(std::size(kEnders))]) + Eol();
      continue;
    }
    s += (rng_.Chance(3) ? " " : "") + Number(c.x) + "," + Number(c.y) + "," + Number(who) + Eol();
  }
  // A cut block ends with no DONE, for inputs that stop inside it. Otherwise, out of 100: 85 a
  // correct DONE spelling, 8 a near-miss terminator, 3 DONE followed by 250..3000 blanks, and 4 a
  // TURN where DONE should be.
  if (cut) return s;
  static constexpr const char* kDone[] = {"DONE", "done", "Done", "DONE ", "DONEx", "1,2,4"};
  const int r = rng_.Below(100);
  if (r < 85) return s + kDone[rng_.Below(3)] + Eol();
  if (r < 93) return s + kDone[rng_.Between(3, 5)] + Eol();
  if (r < 96) return s + "DONE" + std::string(static_cast<std::size_t>(rng_.Between(250, 3000)), ' ') + Eol();
  return s + Word("TURN") + " 1,1" + Eol();
}

// Out of 100: 40 time settings, 10 bare INFO, 5 an unknown key, and the rest a listed key. The
// value is glued to the key in 10% of those lines.
std::string CaseGenerator::Info() {
  const int r = rng_.Below(100);
  if (r < 40) return TimeSettings();
  if (r < 50) return Word("INFO") + Eol();
  if (r < 55) return Word("INFO") + " foo 3" + Eol();
  const char* key = kInfoKeys[rng_.Below(std::size(kInfoKeys))];
  std::string value;
  if (std::string_view(key) == "folder") {
    // The runner's dump folder, a missing one inside it, or a long name.
    const int f = rng_.Below(3);
    value = f == 0   ? std::string(kDumpFolder)
            : f == 1 ? std::string(kDumpFolder) + "/x y"
                     : std::string(static_cast<std::size_t>(rng_.Between(0, 400)), 'f');
  } else if (std::string_view(key) == "timeout_turn") {
    value = BadNumber();  // only limits the cases can afford
  } else {
    // Next is cast to int32, so the value can land anywhere in the signed 32-bit range.
    value = rng_.Chance(40) ? BadNumber() : Number(static_cast<int32_t>(rng_.Next()));
  }
  return Word("INFO") + " " + key + (rng_.Chance(90) ? " " : "") + value + Eol();
}

std::string CaseGenerator::Garbage() {
  const int r = rng_.Below(100);
  if (r < 15) return Eol();                                            // an empty line
  if (r < 25) return " " + Word("TURN") + " 3,4" + Eol();               // a leading blank
  if (r < 40) return Word(kWords[rng_.Below(std::size(kWords))]) + "x 1,2" + Eol();
  if (r < 50) return Word("ABOUT") + Eol();
  std::string s;
  // Bytes are drawn from all 256 values, but a newline becomes NUL, so the chunk stays one line
  // ended by the final "\n"; CR bytes can still appear.
  const int n = rng_.Between(1, 64);
  for (int i = 0; i < n; ++i) {
    char c = static_cast<char>(rng_.Below(256));
    if (c == '\n') c = '\0';
    s += c;
  }
  return s + "\n";
}

// Lines longer than anything a command reads, and runs of blanks around the
// 255 characters a command keeps after its word and blanks.
std::string CaseGenerator::LongLine(const ProtocolModel& m) {
  // Half the blank runs fall within 245..265, on both sides of the 255-character limit, and the
  // rest run up to 5000.
  const std::size_t n = static_cast<std::size_t>(rng_.Between(300, 200000));
  const auto blanks = [&] {
    return std::string(static_cast<std::size_t>(rng_.Chance(50) ? rng_.Between(245, 265) : rng_.Between(1, 5000)), ' ');
  };
  switch (rng_.Below(7)) {
    case 0: return Word("TURN") + " " + std::string(n, '1') + ",1" + Eol();
    case 1: return Word("INFO") + " folder " + std::string(n, 'f') + Eol();
    case 2: return Word("TURN") + " 1," + std::string(n, ' ') + "1" + Eol();
    case 3: return Word("TURN") + blanks() + CellNear(m, true) + Eol();
    case 4: return Word("PLAY") + " 1," + blanks() + "2" + Eol();
    case 5:
      return Word("INFO") + blanks() + "timeout_turn" + blanks() + Number(rng_.Between(0, opt_.max_turn_ms)) + Eol();
    default: return std::string(n, 'A') + Eol();
  }
}

// Lines written while a turn runs: the reader answers some at once and
// waits with the others.
std::string CaseGenerator::Burst(const ProtocolModel& m) {
  // Opens with a TURN or BEGIN that starts a search, then adds one to four lines. In 40% of bursts
  // it also adds one command that changes the game or board.
  std::string s = rng_.Chance(70) ? Word("TURN") + " " + CellNear(m, true) + Eol() : Word("BEGIN") + Eol();
  const int extra = rng_.Between(1, 4);
  for (int i = 0; i < extra; ++i) {
    switch (rng_.Below(6)) {
      case 0: s += TimeSettings(); break;
      case 1: s += Word("ABOUT") + Eol(); break;
      case 2: s += Word("START") + " " + BadNumber() + Eol(); break;
      case 3: s += Word("RECTSTART") + " 30,30" + Eol(); break;
      case 4: s += "HELLO" + Eol(); break;
      default: s += Word("INFO") + " max_memory " + Number(rng_.Between(0, 1 << 30)) + Eol(); break;
    }
  }
  if (rng_.Chance(40)) {
    switch (rng_.Below(5)) {
      case 0: s += Size(); break;
      case 1: s += Word("RESTART") + Eol(); break;
      case 2: s += Takeback(m); break;
      case 3: s += Word("BEGIN") + Eol(); break;
      default: s += Play(m); break;
    }
  }
  return s;
}

// Takes back older stones and places them again: the count of stones placed
// grows past the stones on the board.
std::string CaseGenerator::CountPump(const ProtocolModel& m) {
  // Counts where the search's assumptions change, and the engine's limit of
  // 400 stones placed.
  static constexpr int kTargets[] = {97, 98, 99, 113, 114, 115, 399, 400};
  // About 70% of targets are the listed threshold counts, and the rest fall in 20..150.
  const int target = rng_.Chance(70) ? kTargets[rng_.Below(std::size(kTargets))] : rng_.Between(20, 150);
  // Each line is fed into a copy of the model, so later draws see the stones and move count those
  // lines produce. The lines are plain uppercase with "\n" and skip Word and Eol. The guard caps
  // the loop at 1200 rounds, because a round that picks the latest stone adds nothing.
  ProtocolModel sim = m;
  std::string s;
  auto add = [&](std::string line) {
    sim.Line(line);
    s += line + "\n";
  };
  for (int guard = 0; sim.MoveCount() < target && guard < 1200; ++guard) {
    const std::vector<Cell> stones = Stones(sim);
    // With fewer than two stones or no moves, it plays a random free cell to build material, and
    // stops early once the board is full.
    if (stones.size() < 2 || sim.MoveCount() == 0) {
      const std::vector<Cell> free = Playable(sim);
      if (free.empty()) break;
      const Cell c = free[rng_.Below(static_cast<int>(free.size()))];
      add("PLAY " + std::to_string(c.x) + "," + std::to_string(c.y));
      continue;
    }
    const auto [lx, ly] = sim.Move(sim.MoveCount());
    Cell old = stones[rng_.Below(static_cast<int>(stones.size()))];
    // The latest stone is skipped, so every TAKEBACK names an older stone and then plays it again.
    if (old.x == lx && old.y == ly) continue;
    add("TAKEBACK " + std::to_string(old.x) + "," + std::to_string(old.y));
    add("PLAY " + std::to_string(old.x) + "," + std::to_string(old.y));
  }
  return s;
}

// Out of 100: 35 END, 5 END followed by a TURN, 15 a chunk cut mid-line with no line end, 10 a
// BOARD block cut before DONE, and 15 nothing more.
std::string CaseGenerator::Ending(const ProtocolModel& m) {
  const int r = rng_.Below(100);
  if (r < 35) return Word("END") + Eol();
  if (r < 40) return Word("END") + Eol() + Word("TURN") + " 1,1" + Eol();  // never read
  if (r < 55) {
    static constexpr const char* kCuts[] = {"TUR", "TURN 3,", "BEGIN", "TURN 1,1", "INFO timeout_turn 5", "END"};
    return kCuts[rng_.Below(std::size(kCuts))];  // input ends mid-line
  }
  if (r < 65) return BoardBlock(m, false, true);  // input ends inside a block
  return {};                                       // just the end of input
}

// Out of 100: 32 TURN, 5 BEGIN, 6 PLAY, 6 TAKEBACK, 8 clustered BOARD, 3 near-full BOARD
// (sometimes followed by BEGIN), 2 RESTART, 5 size, 6 INFO, 7 garbage, 2 long lines, 8 bursts, and
// 2 count pumps followed by BEGIN. A count pump needs at least one move; without one, and for
// every draw from 92 up, Step writes a TURN.
std::string CaseGenerator::Step(const ProtocolModel& m) {
  const int r = rng_.Below(100);
  if (r < 32) return Turn(m);
  if (r < 37) return Word("BEGIN") + Eol();
  if (r < 43) return Play(m);
  if (r < 49) return Takeback(m);
  if (r < 57) return BoardBlock(m, false, false);
  if (r < 60) return BoardBlock(m, true, false) + (rng_.Chance(50) ? Word("BEGIN") + Eol() : "");
  if (r < 62) return Word("RESTART") + Eol();
  if (r < 67) return Size();
  if (r < 73) return Info();
  if (r < 80) return Garbage();
  if (r < 82) return LongLine(m);
  if (r < 90) return Burst(m);
  if (r < 92 && m.MoveCount() > 0) return CountPump(m) + Word("BEGIN") + Eol();
  return Turn(m);
}

std::optional<std::string> CaseGenerator::Next(const ProtocolModel& m) {
  if (done_ || m.Ended()) return std::nullopt;
  // step_ advances even when the size chunk is skipped on step 1, so that call goes on to the
  // length check and a normal step.
  const int step = step_++;
  // Every case starts with a limit it can afford, then mostly with a size.
  if (step == 0) return Word("INFO") + " timeout_turn " + Number(rng_.Between(0, opt_.max_turn_ms)) + "\n";
  if (step == 1 && rng_.Chance(85)) return Size();
  if (step >= length_) {
    done_ = true;
    std::string last = Ending(m);
    // An empty ending returns nullopt at once, and done_ makes every later call return nullopt as
    // well.
    if (last.empty()) return std::nullopt;
    return last;
  }
  return Step(m);
}

}  // namespace tessel::fuzz
