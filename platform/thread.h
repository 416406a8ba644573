// Threads with an explicit stack size.
#pragma once

#include <cstddef>
#include <functional>

namespace tessel::platform {

// The searches recurse deeply; the default stack would depend on `ulimit -s`.
constexpr std::size_t kWorkerStackBytes = std::size_t{64} << 20;

// Starts a detached thread running body on a stack of stack_bytes. It is never
// joined: the process leaves with _exit while the thread may still wait.
// Throws std::system_error when the thread cannot be created.
void StartDetachedThread(std::function<void()> body, std::size_t stack_bytes);

}  // namespace tessel::platform
