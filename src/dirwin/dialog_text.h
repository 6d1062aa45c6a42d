// Small helpers of the file-operation dialogues: messages on the last row
// of the current window and typed answers.
#pragma once
#include <string>
#include <string_view>

namespace dirwin {

// Clears the last row of the current window and writes the text there.
void LastRowMessage(std::string_view text);
// Reads a field at (column, row) of the current window; the last row is
// cleared on the first key. True when Esc ended it.
bool ReadAnswer(std::string& text, int maxLength, int column, int row, bool upperCase);
// The value right-aligned in `width` columns.
std::string RightAligned(int64_t value, size_t width);

}  // namespace dirwin
