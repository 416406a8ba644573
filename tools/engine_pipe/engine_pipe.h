// Drives an engine executable over pipes, as a game manager does: the
// protocol tests and the protocol fuzzer both talk to the engine through it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessel::enginepipe {

using namespace std::chrono_literals;

// One running engine. Every wait has a time-out, so a hung engine fails its
// caller instead of hanging it; a process still running at destruction is
// killed. working_dir empty: the caller's. The default time-outs hold for the
// sanitizer build on a loaded machine: they only tell a hang from a slow run.
class EngineProcess {
 public:
  explicit EngineProcess(std::string exe, std::string working_dir = "");
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Queues bytes for standard input; they are written while we read.
  void Send(std::string_view bytes);
  // Standard input ends once the queued bytes are written.
  void CloseInput();
  // Closes our end of standard output, as a manager that went away.
  void CloseOutput();

  // The next reply line without its CR LF; nullopt on time-out or when output
  // ends first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = 60s);
  // Waits for the exit and collects the rest of the output; nullopt on
  // time-out (the engine is then killed). A death by signal s gives 128 + s.
  std::optional<int> Wait(std::chrono::milliseconds timeout = 300s);

  // Everything read so far.
  const std::string& Stdout() const { return out_; }
  const std::string& Stderr() const { return err_; }

 private:
  // Moves bytes until done() holds or the deadline passes; false on time-out.
  template <class Done>
  bool Pump(std::chrono::steady_clock::time_point deadline, Done done);
  void Kill();

  pid_t pid_ = -1;
  int in_fd_ = -1, out_fd_ = -1, err_fd_ = -1;
  std::string pending_in_;
  bool close_in_when_sent_ = false;
  std::string out_, err_;
  std::size_t out_read_ = 0;  // bytes of out_ handed out by ReadLine
  std::optional<int> exit_code_;
};

}  // namespace tessel::enginepipe
