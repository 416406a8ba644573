/*
 * Runs the protocol loop in the test process: lines come from a queue guarded by a mutex and
 * condition variable, and replies go to a sink the test can read or wait on. RunProtocolLines
 * resets game and protocol state, points replies at a local sink, and runs the loop until the
 * closed queue is empty. It then detaches the sink.
 */
#include "tests/support/protocol_harness.h"

#include "brain/declarations.h"
#include "brain/pbrain.h"
#include "brain/pisqpipe.h"

namespace tessel::test {

// Built from a fixed list, the queue starts closed, so ReadLine hands out each line and then
// returns false instead of blocking.
QueueLineSource::QueueLineSource(const std::vector<std::string>& lines) : lines_(lines.begin(), lines.end()) {
  closed_ = true;
}

void QueueLineSource::Push(std::string line) {
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  // Notifies after the lock is released, so a waiting reader wakes to a mutex it can take.
  cv_.notify_all();
}

void QueueLineSource::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

bool QueueLineSource::ReadLine(std::string& line) {
  std::unique_lock lock(mutex_);
  // Blocks until a line arrives or the queue is closed. Lines still queued at Close are read out
  // before false is returned.
  cv_.wait(lock, [this] { return closed_ || !lines_.empty(); });
  if (lines_.empty()) return false;
  line = std::move(lines_.front());
  lines_.pop_front();
  return true;
}

void CapturingSink::WriteLine(std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(text);
  }
  cv_.notify_all();
}

std::vector<std::string> CapturingSink::Lines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool CapturingSink::WaitForLines(std::size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // wait_for rechecks the count after each notify, so a test waiting for n lines also returns true
  // when more than n have arrived.
  return cv_.wait_for(lock, timeout, [&] { return lines_.size() >= n; });
}

void ResetProtocolState(CapturingSink& sink) {
  decl::InitDeclarations();
  pbrain::InitAboutText();
  pisqpipe::InitProtocol();
  pisqpipe::SetTurn({});
  pisqpipe::SetReplySink(&sink);
}

std::vector<std::string> RunProtocolLines(const std::vector<std::string>& lines) {
  CapturingSink sink;
  ResetProtocolState(sink);
  QueueLineSource source(lines);
  pisqpipe::RunProtocolLoop(source);
  // The loop was given a pointer to the local sink, so it is detached before the sink goes out of
  // scope.
  pisqpipe::SetReplySink(nullptr);
  return sink.Lines();
}

}  // namespace tessel::test
