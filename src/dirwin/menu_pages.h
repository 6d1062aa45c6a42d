// The F2 action menu of the directory windows: three pages of headed
// sections, built from the lines of the key table.
#pragma once
#include <cstdint>
#include <vector>

#include "dirwin/keyloop.h"

namespace dirwin {

// Sections of the action menu, in page order.
enum class MenuSection : uint8_t {
  None,            // not listed
  Selection,       // page 1 "FILE SELECTION & LOCATING FUNCTIONS"
  Directory,       // page 1 "DIRECTORY FUNCTIONS"
  Other,           // page 2 "OTHER FUNCTIONS"
  OtherContinued,  // page 3 "OTHER FUNCTIONS CONTINUED"
};

struct ActionLine {
  MenuSection section;
  uint8_t keyChar;  // character of the key; 0 for an extended key
  uint8_t scan;     // its scan code
  const char* label;
  const char* description;
};

// Shows the menu " DIRECTORY ACTION MENU " with the lines (in their order
// within each section). True with the chosen key; false after Esc.
bool RunActionMenu(const std::vector<ActionLine>& lines, TypedKey& chosen);

}  // namespace dirwin
