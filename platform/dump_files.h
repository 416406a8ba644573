// The engine's diagnostic files (failure dumps, debug listings, pictures).
// Tournaments let an engine write only into the folder the manager names, and
// a dump can recur in every game, so each file is bounded; a diagnostic never
// costs the caller anything, so failures are silent.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessel::platform {

// No diagnostic file grows past this many bytes.
inline constexpr std::size_t kDumpFileCap = std::size_t{1} << 20;

enum class DumpWrite { kReplace, kAppend };

// Writes the bytes into folder/name. Nothing is written when the folder is
// empty (none named), when the file cannot be written, or when the write would
// take the file past cap: it is dropped whole and the file keeps what it held,
// so an appended file holds whole entries only. True when written.
bool WriteDumpBytes(std::string_view folder, std::string_view name, std::string_view bytes, DumpWrite how,
                    std::size_t cap = kDumpFileCap);

// The same for the engine's text (code page 1250), written as UTF-8; the cap
// counts the UTF-8 bytes.
bool WriteDumpText(std::string_view folder, std::string_view name, std::string_view text, DumpWrite how,
                   std::size_t cap = kDumpFileCap);

}  // namespace tessel::platform
