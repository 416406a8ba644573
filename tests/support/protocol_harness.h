// Runs the protocol loop inside the test process: lines fed by the test,
// replies captured, the turn replaceable by a double.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/console.h"

namespace tessel::test {

// Lines handed over by the test; ReadLine blocks until a line arrives or the
// input is closed.
class QueueLineSource : public platform::LineSource {
 public:
  QueueLineSource() = default;
  explicit QueueLineSource(const std::vector<std::string>& lines);
  void Push(std::string line);
  void Close();
  bool ReadLine(std::string& line) override;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::string> lines_;
  bool closed_ = false;
};

// Keeps every reply line (without CR LF) in order, from either thread.
class CapturingSink : public platform::ReplySink {
 public:
  void WriteLine(std::string_view text) override;
  std::vector<std::string> Lines();
  // Waits until at least n lines have arrived; false on time-out.
  bool WaitForLines(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
};

// Fresh game state and protocol settings, replies into sink, the engine's own
// turn. Call it while the worker is idle.
void ResetProtocolState(CapturingSink& sink);

// Runs the loop over the lines (the input ends after them) and returns the
// replies; the sink is restored to standard output afterwards.
std::vector<std::string> RunProtocolLines(const std::vector<std::string>& lines);

}  // namespace tessel::test
