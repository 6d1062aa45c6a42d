/*
 * Holds the current attribute bytes and replaces them together from one of two constant schemes,
 * so the screens read plain variables and need not know which scheme is on.
 */
#include "kit/colours.h"

namespace kit {

// These starting values repeat kMonochrome; change both together, or SelectMonochromeSet will not
// restore the defaults.
uint8_t BackgroundAttr = 0x07;
uint8_t FrameAttr = 0x07;
uint8_t TitleAttr = 0x70;
uint8_t InputAttr = 0x0F;
uint8_t CursorSelectedAttr = 0x70;
uint8_t ListTextAttr = 0x07;
uint8_t ControlCharAttr = 0x70;
uint8_t EmphasisAttr = 0x0F;
uint8_t PromptLineAttr = 0x70;
uint8_t MessageAttr = 0x07;
uint8_t AltItemAttr = 0x70;
uint8_t SelectedRowAttr = 0x70;
uint8_t KeyAttr = 0x0F;

namespace {

// One complete scheme, slot by slot in the order of the declarations.
struct Scheme {
  // The schemes below are filled by position, so a slot added or moved here must be added or moved
  // in both of them and in Apply.
  uint8_t background, frame, title, input, cursorSelected, listText, controlChar, emphasis,
      promptLine, message, altItem, selectedRow, key;
};

constexpr Scheme kMonochrome = {0x07, 0x07, 0x70, 0x0F, 0x70, 0x07, 0x70,
                                0x0F, 0x70, 0x07, 0x70, 0x70, 0x0F};
constexpr Scheme kColour = {0x17, 0x17, 0x71, 0x1F, 0x71, 0x17, 0x71,
                            0x1F, 0x71, 0x1E, 0x71, 0x61, 0x1B};

void Apply(const Scheme& s) {
  BackgroundAttr = s.background;
  FrameAttr = s.frame;
  TitleAttr = s.title;
  InputAttr = s.input;
  CursorSelectedAttr = s.cursorSelected;
  ListTextAttr = s.listText;
  ControlCharAttr = s.controlChar;
  EmphasisAttr = s.emphasis;
  PromptLineAttr = s.promptLine;
  MessageAttr = s.message;
  AltItemAttr = s.altItem;
  SelectedRowAttr = s.selectedRow;
  KeyAttr = s.key;
}

}  // namespace

void SelectColourSet() { Apply(kColour); }
void SelectMonochromeSet() { Apply(kMonochrome); }

}  // namespace kit
