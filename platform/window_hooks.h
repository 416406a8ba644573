// What the searches ask of a window system: process pending messages now and
// then, and show the wait cursor. The console engine has no windows, so both do
// nothing unless a hook is installed (the debug views, tests).
#pragma once

#include <functional>

namespace tessel::platform {

enum class Cursor { kArrow, kHourglass };

void ProcessPendingMessages();
void SetScreenCursor(Cursor cursor);

// Set while the worker is idle. Return the previous hook; empty = do nothing.
std::function<void()> SetPendingMessagesHook(std::function<void()> hook);
std::function<void(Cursor)> SetCursorHook(std::function<void(Cursor)> hook);

}  // namespace tessel::platform
