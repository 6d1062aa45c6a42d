// The terminal renderer: turns the difference between what the terminal shows
// and the next picture of video memory into the bytes to send. Pure: no I/O,
// no global state, so it can be tested frame against frame.
//
// The terminal is driven with autowrap off (the bottom-right cell never
// scrolls); only changed cells are sent, the cursor is moved only where a run
// of changed cells breaks, SGR only where the attribute changes. Characters
// are code page 437, sent as UTF-8.
#pragma once
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace platform::internal {

// How colours reach the terminal.
enum class Palette {
  Ansi16,  // the 16 ANSI colours: SGR 30-37/90-97 and 40-47/100-107
  Vga,     // the exact VGA palette as 24-bit SGR 38;2 / 48;2
};

// The next picture to show.
struct ScreenFrame {
  const uint8_t* cells = nullptr;  // rows x 80 cells: character byte, attribute byte
  int rows = 25;                   // text rows of the picture: 25, 43 or 50
  int cursorColumn = 0;            // hardware cursor, from 0
  int cursorRow = 0;
  uint16_t cursorShape = 0x0607;   // bit 0x2000 hides the cursor
  bool monochrome = false;         // mode 7: monochrome renditions instead of colours
  int terminalColumns = 80;        // size of the terminal in cells
  int terminalRows = 25;
};

// What the terminal shows after the last flush. The renderer reads and
// updates it; a default-constructed one (or one after Invalidate) makes the
// next flush clear the terminal and draw everything.
struct TerminalPicture {
  bool known = false;              // false: content unknown, repaint everything
  bool notice = false;             // the "too small" notice is shown instead of a picture
  int rows = 0;                    // rows of the picture shown
  bool monochrome = false;         // renditions the picture was drawn with
  int terminalColumns = 0;         // terminal size the picture was drawn for
  int terminalRows = 0;
  int attribute = -1;              // attribute the terminal's SGR state renders, -1 unknown
  bool cursorVisible = false;      // cursor shown at (cursorColumn, cursorRow)
  int cursorColumn = -1;           // terminal cursor position, -1 unknown
  int cursorRow = -1;
  uint8_t cells[kVideoBytes] = {}; // cells shown, as in video memory
};

// Forgets what the terminal shows (after a resize, a resume or a foreign
// write), so the next flush repaints everything.
void Invalidate(TerminalPicture& shown);

// Appends to out exactly the bytes that bring the terminal from `shown` to
// `next`, and updates `shown`. A terminal smaller than 80 x next.rows gets a
// centred notice instead of the picture; when it is large enough again the
// picture is drawn in full.
void RenderFrame(TerminalPicture& shown, const ScreenFrame& next, Palette palette, std::string& out);

}  // namespace platform::internal
