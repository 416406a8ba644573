/*
 * Shows a message through a replaceable hook or, when none is set, as one prefixed UTF-8 line on
 * standard error.
 */
#include "platform/message_box.h"

#include <unistd.h>

#include <string>
#include <utility>

#include "platform/text_encoding.h"

namespace tessel::platform {

namespace {

MessageBoxHook& Hook() {
  // Allocated once and never freed, so the hook stays usable while static objects are destroyed.
  static auto* hook = new MessageBoxHook();
  return *hook;
}

}  // namespace

std::string MessageBoxLine(std::string_view text, MessageKind kind) {
  std::string line = kind == MessageKind::kError ? "tessel error: " : "tessel information: ";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // CR is dropped and LF becomes a space, so text with several lines stays on one line; for
    // example, "a\r\nb" gives "a b".
    if (c == '\r') continue;
    if (c == '\n')
      line += ' ';
    else
      AppendCp1250AsUtf8(line, c);
  }
  line += '\n';
  return line;
}

void ShowMessageBox(std::string_view text, MessageKind kind) {
  if (const MessageBoxHook& hook = Hook()) {
    hook(text, kind);
    return;
  }
  const std::string line = MessageBoxLine(text, kind);
  // One write keeps the line whole; a failure here has nobody to tell.
  const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return std::exchange(Hook(), std::move(hook)); }

}  // namespace tessel::platform
