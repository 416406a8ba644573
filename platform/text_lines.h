// The text lines of a debug form. Components describe themselves into it;
// nothing in the console engine shows it, so it is plain data tests can read.
#pragma once

#include <string>
#include <vector>

namespace tessel::platform {

struct TextLines {
  std::vector<std::string> lines;  // code page 1250 bytes
};

}  // namespace tessel::platform
