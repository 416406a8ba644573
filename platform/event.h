// Events for handing the game between the reader and the worker.
#pragma once

#include <condition_variable>
#include <mutex>

namespace tessel::platform {

// An event with automatic or manual reset. A Set that finds no waiter stays
// pending: the next Wait passes at once (and clears an automatic event).
class Event {
 public:
  enum class ResetMode { kAutomatic, kManual };

  Event(ResetMode mode, bool initially_signalled)
      : signalled_(initially_signalled), manual_(mode == ResetMode::kManual) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Waits without a time limit.
  void Wait();
  bool IsSignalled();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_;
  const bool manual_;
};

}  // namespace tessel::platform
