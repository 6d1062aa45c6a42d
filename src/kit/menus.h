// Selection menus with a blinking pointer, and option menus whose lines show
// which options are on.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kit {

inline constexpr int kMaxMenuItems = 16;

// Selection-menu state: zero it, then set the pointer column.
struct MenuState {
  uint8_t currentItem = 0;    // the pointed item, from 1 (0: none)
  uint8_t itemCount = 0;      // registered items
  uint8_t pointerColumn = 0;  // window column of the pointer for items added next
  std::array<uint8_t, kMaxMenuItems> hotKeys{};         // upper case
  std::array<uint8_t, kMaxMenuItems> pointerColumns{};  // window-relative
  std::array<uint8_t, kMaxMenuItems> rows{};            // window-relative; 0 = skipped
};

// One option line of an option menu.
struct OptionLine {
  uint8_t row = 0;          // screen row, from 0
  uint8_t option = 0;       // index into the caller's option flags
  uint8_t checkColumn = 0;  // screen column of the check cell, from 0
};

// Option-menu state: set lineCount to 0 before adding items.
struct OptionMenuState {
  uint8_t startColumn = 0;    // the selection menu's pointer column
  uint8_t lineCount = 0;      // option lines
  uint8_t lineCountCopy = 0;  // copy of lineCount
  std::array<OptionLine, kMaxMenuItems> lines{};
};

// Writes a menu item in MessageAttr with the character at hotPosition (from
// 1) in KeyAttr, and registers it with that character (upper-cased) as its
// hot key; hotPosition 0 only writes the text.
void AddMenuItem(int column, int row, int hotPosition, MenuState& menu, std::string_view text);
// Moves the pointer to the previous or next item, wrapping round.
void MoveMenuPointer(bool up, MenuState& menu);
// Moves the pointer to the first item whose hot key is the key; nothing for
// key 0 or a key of no item.
void PointMenuAt(uint8_t key, MenuState& menu);

// Writes and registers an item as AddMenuItem does; with checkPosition not 0
// the line becomes an option line showing option flag number `option`.
void AddOptionItem(int column, int row, int hotPosition, int checkPosition, uint8_t option, MenuState& menu,
                   OptionMenuState& options, std::string_view text);
// Recolours each option line whose state changed: AltItemAttr when its flag
// is 1, MessageAttr when 0; hot letters keep KeyAttr.
void ShowOptionStates(const OptionMenuState& options, std::span<const uint8_t> flags);

// A key that a "Select : " loop hands to its caller.
struct MenuKey {
  uint8_t key = 0;   // upper-cased character; 27 for Esc; 0 for an extended key
  uint8_t scan = 0;  // scan code of an extended key
};

// The key loop of a selection menu, with the cursor behind its "Select : "
// line: keys come from ReadMenuKey and are upper-cased; Up and Down move the
// pointer; Enter stands for the pointed item's hot key. Returns a hot key
// (echoed at the cursor, pointer moved to its item), Esc, any extended key
// other than Up and Down, or a key listed in alsoAccepted (upper case, not
// echoed). Other keys beep.
MenuKey ReadMenuSelection(MenuState& menu, std::string_view alsoAccepted = {});

}  // namespace kit
