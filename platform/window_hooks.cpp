/*
 * Holds the two process-wide hooks that the searches reach through ProcessPendingMessages and
 * SetScreenCursor; each starts empty, and an empty hook turns its call into nothing.
 */
#include "platform/window_hooks.h"

#include <utility>

namespace tessel::platform {

namespace {

std::function<void()>& PendingHook() {
  // Never freed, so the hook survives static destruction at exit.
  static auto* hook = new std::function<void()>();
  return *hook;
}

std::function<void(Cursor)>& CursorHook() {
  static auto* hook = new std::function<void(Cursor)>();
  return *hook;
}

}  // namespace

void ProcessPendingMessages() {
  if (const auto& hook = PendingHook()) hook();
}

void SetScreenCursor(Cursor cursor) {
  if (const auto& hook = CursorHook()) hook(cursor);
}

std::function<void()> SetPendingMessagesHook(std::function<void()> hook) {
  return std::exchange(PendingHook(), std::move(hook));
}

std::function<void(Cursor)> SetCursorHook(std::function<void(Cursor)> hook) {
  return std::exchange(CursorHook(), std::move(hook));
}

}  // namespace tessel::platform
