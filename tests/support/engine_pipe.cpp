/*
 * Runs the engine executable once over pipes and converts between lists of reply lines and the CR
 * LF transcripts the engine writes.
 */
#include "tests/support/engine_pipe.h"

#include <optional>

namespace tessel::test {

EngineRun RunEngine(std::string_view input, std::chrono::milliseconds timeout) {
  EngineProcess engine(TESSEL_EXE);
  engine.Send(input);
  engine.CloseInput();
  EngineRun run;
  // Input is closed before waiting, so the engine reaches end of input. An empty result from Wait
  // is taken as a time-out, and exit_code then stays -1.
  const std::optional<int> code = engine.Wait(timeout);
  run.out = engine.Stdout();
  run.err = engine.Stderr();
  run.timed_out = !code;
  run.exit_code = code.value_or(-1);
  return run;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// A trailing fragment without CR LF is dropped, so "a\r\nb" gives only "a". A lone LF stays inside
// its line.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

}  // namespace tessel::test
