// Code page 437 <-> Unicode, for the display backend, screen dumps and the
// host-name border.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::internal {

char32_t Cp437ToUnicode(uint8_t ch);
// Writes the UTF-8 form of the character (1 to 3 bytes); returns its length.
int Cp437ToUtf8(uint8_t ch, char* out);
void AppendCp437AsUtf8(std::string& out, std::string_view text);
// The code page 437 code of a Unicode character, or -1.
int UnicodeToCp437(char32_t c);

}  // namespace platform::internal
