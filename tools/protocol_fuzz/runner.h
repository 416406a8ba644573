// Runs one case against the engine executable: writes it chunk by chunk,
// waits for every turn, and judges what comes back against the model.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/protocol_fuzz/model.h"

namespace tessel::fuzz {

// What the fuzzer can find; each can be switched off.
enum class Check { kCrash, kSanitizer, kStderr, kHang, kLate, kIllegal, kTurnError, kReplies, kExit, kDump };
constexpr int kCheckCount = 10;

const char* CheckName(Check c);
std::optional<Check> CheckByName(std::string_view name);

struct RunOptions {
  std::string engine;
  std::string about;          // the engine's "about" line
  std::string scratch_root;   // each run gets a fresh working folder below it
  int tolerance_ms = 500;     // added to each turn's limit
  int grace_ms = 5000;        // how long a late turn is still awaited
  int hang_ms = 10000;        // for a reply the reader owes at once
  int exit_ms = 3000;         // to leave after "end" or the end of input
  bool enabled[kCheckCount] = {true, true, true, true, true, true, true, true, true, true};
  bool Enabled(Check c) const { return enabled[static_cast<int>(c)]; }
};

struct Failure {
  Check check;
  int chunk;  // index of the chunk being answered, -1 after the last
  std::string message;
};

struct CaseResult {
  std::vector<std::string> chunks;  // what was written, one write each
  std::string bytes;                // every byte the engine read, syncs included
  std::string output;               // every byte it wrote
  std::vector<std::pair<std::string, std::string>> files;  // left in its folder: name, content
  bool dumps_allowed = false;       // the model let the engine write into kDumpFolder
  std::vector<Failure> failures;
  int turns = 0;
  int longest_turn_ms = 0;
  double seconds = 0;
};

// The next write of a case given the model as it stands; nothing ends the case
// (standard input is then closed, unless "end" came first).
using ChunkSource = std::function<std::optional<std::string>(const ProtocolModel&)>;

CaseResult RunCase(const RunOptions& options, const ChunkSource& next);

// Replays fixed chunks.
CaseResult RunChunks(const RunOptions& options, const std::vector<std::string>& chunks);

// C-like escapes for bytes, one chunk per line in reproducer files.
std::string Escape(std::string_view bytes);
std::string Unescape(std::string_view text);

}  // namespace tessel::fuzz
