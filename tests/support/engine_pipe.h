// The engine executable of this build over pipes, for the tests: a whole run
// from its input, and transcripts split into reply lines.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tools/engine_pipe/engine_pipe.h"

namespace tessel::test {

using namespace std::chrono_literals;
using enginepipe::EngineProcess;

struct EngineRun {
  std::string out;
  std::string err;
  int exit_code = -1;
  bool timed_out = false;
};

// Starts the engine, writes input to its standard input, closes it and waits.
EngineRun RunEngine(std::string_view input, std::chrono::milliseconds timeout = 300s);

// "a", "b" -> "a\r\nb\r\n": reply lines as the engine writes them.
std::string CrLfLines(const std::vector<std::string>& lines);
// The reverse: the complete lines of a transcript, without their CR LF.
std::vector<std::string> SplitCrLf(const std::string& bytes);

}  // namespace tessel::test
