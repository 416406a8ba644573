#include "platform/message_box.h"

#include <unistd.h>

#include <string>
#include <utility>

namespace tessel::platform {

namespace {

MessageBoxHook& Hook() {
  static auto* hook = new MessageBoxHook();
  return *hook;
}

// UTF-8 of the Hungarian letters of code page 1250; other high bytes show as '?'.
const char* Cp1250Letter(unsigned char c) {
  switch (c) {
    case 0xC1: return "\xC3\x81";  // A acute
    case 0xC9: return "\xC3\x89";  // E acute
    case 0xCD: return "\xC3\x8D";  // I acute
    case 0xD3: return "\xC3\x93";  // O acute
    case 0xD6: return "\xC3\x96";  // O diaeresis
    case 0xD5: return "\xC5\x90";  // O double acute
    case 0xDA: return "\xC3\x9A";  // U acute
    case 0xDC: return "\xC3\x9C";  // U diaeresis
    case 0xDB: return "\xC5\xB0";  // U double acute
    case 0xE1: return "\xC3\xA1";
    case 0xE9: return "\xC3\xA9";
    case 0xED: return "\xC3\xAD";
    case 0xF3: return "\xC3\xB3";
    case 0xF6: return "\xC3\xB6";
    case 0xF5: return "\xC5\x91";
    case 0xFA: return "\xC3\xBA";
    case 0xFC: return "\xC3\xBC";
    case 0xFB: return "\xC5\xB1";
    default: return "?";
  }
}

}  // namespace

std::string MessageBoxLine(std::string_view text, MessageKind kind) {
  std::string line = kind == MessageKind::kError ? "tessel error: " : "tessel information: ";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') continue;
    if (c == '\n')
      line += ' ';
    else if (c >= 0x80)
      line += Cp1250Letter(c);
    else
      line += ch;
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
