// Files and folders of the host system.
#pragma once

#include <string>

namespace tessel::platform {

// The folder of the running executable, ending with '/'.
std::string ExecutableFolder();

bool FileExists(const std::string& path);

}  // namespace tessel::platform
