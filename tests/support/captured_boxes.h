// Message boxes caught for the life of the object, instead of a line on
// standard error; the hook that was there before comes back afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"

namespace tessel::test {

class CapturedBoxes {
 public:
  CapturedBoxes()
      : previous_(platform::SetMessageBoxHook(
            [this](std::string_view text, platform::MessageKind) { texts.emplace_back(text); })) {}
  ~CapturedBoxes() { platform::SetMessageBoxHook(previous_); }
  CapturedBoxes(const CapturedBoxes&) = delete;
  CapturedBoxes& operator=(const CapturedBoxes&) = delete;

  std::vector<std::string> texts;

 private:
  platform::MessageBoxHook previous_;
};

}  // namespace tessel::test
