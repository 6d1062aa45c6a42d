// The field editor for all typed input, number parsing, and small
// operations on the last rows of the current window.
#pragma once
#include <cstdint>
#include <string>

namespace kit {

// One-shot options of the next ReadField call, cleared when it returns:
// typed characters are upper-cased; with a maximum length of 1 the first
// character typed ends the input.
extern bool FieldUpperCase;
extern bool FieldSingleKey;

// Message area of ReadField (messageColumn, messageRow):
inline constexpr int kHiddenInputColumn = 0;  // with row kHiddenInputRow: passwords
inline constexpr int kHiddenInputRow = 99;
inline constexpr int kClearTwoLastRows = 98;  // column: the last two rows are cleared
inline constexpr int kClearLastRow = 99;      // column (or more): the last row is cleared

// Edits the text in place at the cursor, always inserting; the first
// character typed replaces the shown default, the first editing key edits
// it. Up/PgUp/Ctrl-PgUp and Down/PgDn/Ctrl-PgDn end the input with the
// flag set. On the first key the message area is cleared: column 0 nothing
// (row 99: hidden input, shown as blanks), 1 to 97 the given row from that
// column, 98 the last two rows, 99 or more the last row. True when Esc
// ended the input.
bool ReadField(std::string& text, int maxLength, int messageColumn, int messageRow, bool& up, bool& down);

// Converts a decimal text (minus sign first or last) to a 32-bit value.
// True when the text is not a valid number; the empty text gives 0.
bool ParseLongInt(const std::string& text, int32_t& value);

// Removes trailing, then leading blanks.
void TrimBlanks(std::string& text);

// Number of rows of the current window.
int WindowHeight();
// Cursor to column 1 of the current window's last row.
void GotoLastRow();
// Clears the last n rows of the current window from column 1.
void ClearLastRows(int n);

}  // namespace kit
