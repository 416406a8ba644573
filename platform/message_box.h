// Message boxes of the error paths. Standard output belongs to the protocol,
// and a modal box under a manager would only hang the engine, so a box is one
// line on standard error and returns at once as if OK had been pressed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessel::platform {

enum class MessageKind { kError, kInformation };

void ShowMessageBox(std::string_view text, MessageKind kind = MessageKind::kError);

// Replaces where boxes go (tests capture the texts); an empty hook restores the
// standard error line. Returns the previous hook. Set it while the worker is idle.
using MessageBoxHook = std::function<void(std::string_view text, MessageKind kind)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The line written to standard error: the text's line breaks become blanks and
// its code-page 1250 letters become UTF-8, so a terminal shows them.
std::string MessageBoxLine(std::string_view text, MessageKind kind);

}  // namespace tessel::platform
