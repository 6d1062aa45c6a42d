// Changing DOS attributes: of the file at the cursor (key a) and of every
// selected file (key A).
#pragma once
#include <cstdint>
#include <string_view>

namespace dirwin {

// Applies attribute letters from left to right: R H S A set read-only,
// hidden, system, archive; r h s a clear them. False for any other character.
bool ApplyAttributeLetters(uint16_t attributes, std::string_view letters, uint16_t& result);

// Key a. True when the file's attributes changed.
bool ChangeFileAttributes();
// Key A. True when at least one file changed.
bool ChangeSelectedAttributes();

}  // namespace dirwin
