// The colour scheme: thirteen attribute bytes read by every screen.
// They start with the monochrome defaults; SelectColourSet switches to the
// colour set when the configuration asks for colour.
#pragma once
#include <cstdint>

namespace kit {

extern uint8_t BackgroundAttr;      // cleared window areas, erasing the menu pointer
extern uint8_t FrameAttr;           // frames, the bottom-border fill, plain list lines
extern uint8_t TitleAttr;           // titles, bottom-border texts, page numbers, list cursor
extern uint8_t InputAttr;           // fields being typed, values after a label, menu key loops
extern uint8_t CursorSelectedAttr;  // map name that is both current and start record
extern uint8_t ListTextAttr;        // body text of viewers, listings, the application menu
extern uint8_t ControlCharAttr;     // control characters shown inside viewed text
extern uint8_t EmphasisAttr;        // headings, attribute lists, warnings (+128: menu pointer)
extern uint8_t PromptLineAttr;      // the editor's prefix-key prompt
extern uint8_t MessageAttr;         // ordinary text of message, menu and confirmation windows
extern uint8_t AltItemAttr;         // option lines whose option is on
extern uint8_t SelectedRowAttr;     // selected rows of browse lists
extern uint8_t KeyAttr;             // key labels of action menus, hot letters of menu items

// Sets all thirteen slots to the colour set.
void SelectColourSet();
// Sets all thirteen slots back to the monochrome defaults.
void SelectMonochromeSet();

}  // namespace kit
