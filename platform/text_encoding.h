// The engine's texts are code page 1250, as its messages were first written;
// everything it writes for a reader outside (standard output, message boxes,
// diagnostic files, pictures) is UTF-8, converted here. Text from the system
// (paths, file and folder names) is UTF-8 already and is never converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::platform {

// Code page 1250 bytes as UTF-8; the five bytes the code page leaves
// undefined become U+FFFD. One output sequence per input byte, so a text cut
// before it is converted never ends inside a character.
std::string Cp1250ToUtf8(std::string_view text);

// One byte's character, appended as UTF-8.
void AppendCp1250AsUtf8(std::string& out, unsigned char c);

// The first max_chars characters of a UTF-8 text (all of it when shorter),
// never ending inside a character.
std::string_view CutUtf8(std::string_view text, std::size_t max_chars);

}  // namespace tessel::platform
