// The paged, full-screen " ACTION MENU " that lists a screen's action keys.
//
// Protocol: OpenActionMenu; for each page BeginActionPage, the page's
// FastWrite headings and AddActionItem lines, then ChooseAction; when
// ChooseAction reports a page change the caller draws the new page and calls
// it again; otherwise the caller acts on the returned key and calls
// CloseWindow.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace kit {

inline constexpr int kMaxActionEntries = 32;

struct ActionEntry {
  uint8_t pointerColumn = 0;  // the entry's column - 1
  uint8_t row = 0;
  uint8_t keyChar = 0;        // character the key produces; 0 for keys with a scan code only
  uint8_t scanCode = 0;       // extended code, or the second key of a two-key command
};

struct ActionMenuState {
  uint8_t directKeys = 0;    // 0: only pointer and Enter choose
  uint8_t pageCount = 1;
  uint8_t currentPage = 1;
  uint8_t currentEntry = 0;  // the pointed entry, from 1
  uint8_t entryCount = 0;
  std::array<ActionEntry, kMaxActionEntries> entries{};
};

// Opens the window (1, 1, 80, 25) titled title + " ACTION MENU ".
bool OpenActionMenu(std::string_view title);
// Clears the inside, shows the page number and the key help of the page,
// forgets the entries of the page before.
void BeginActionPage(ActionMenuState& menu);
// Writes the key label at the column in KeyAttr and the description at
// column + 7 in MessageAttr; with hotPosition not 0 that character of the
// description is shown in EmphasisAttr and the line becomes an entry.
void AddActionItem(int column, int row, int hotPosition, uint8_t keyChar, uint8_t scanCode, ActionMenuState& menu,
                   std::string_view label, std::string_view description);
// Runs the key loop. Enter gives the pointed entry's key, Esc key 27, a
// direct key (when switched on) its entry's key; true when PgUp or PgDn
// changed currentPage instead.
bool ChooseAction(ActionMenuState& menu, uint8_t& keyChar, uint8_t& scanCode);

}  // namespace kit
