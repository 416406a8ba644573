/*
 * Implements the event as a mutex-guarded flag with a condition variable; Wait consumes the flag
 * only for an automatic event.
 */
#include "platform/event.h"

namespace tessel::platform {

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  // An automatic event releases exactly one waiter.
  if (manual_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

void Event::Wait() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return signalled_; });
  if (!manual_) signalled_ = false;
}

bool Event::IsSignalled() {
  std::lock_guard lock(mutex_);
  return signalled_;
}

}  // namespace tessel::platform
