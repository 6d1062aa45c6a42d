/*
 * Draws text directly into video memory inside a window and reads keys one character at a time.
 * The window, the attribute and a half-delivered extended key live in g_text, while the cursor and
 * screen size live in the BIOS data shared with the video code. Output changes memory first, and
 * Write then asks the display for a refresh if one is due. TextMode resets the window and
 * attribute, so a caller's own settings must follow it.
 */
#include "platform/console.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/internal/display.h"
#include "platform/internal/script.h"
#include "platform/internal/timing.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace platform::console {

namespace {

// Text layer state: the window corners (from 0), the text attribute, the
// scan code of an extended key still to be returned by ReadKey, the mode.
struct TextLayer {
  uint8_t left = 0, top = 0, right = 79, bottom = 24;
  uint8_t attr = 0x07;
  int pendingScan = -1;
  int lastMode = kCO80;
  bool checkBreak = true;
  bool checkSnow = false;
} g_text;

void PutCell(int column, int row, uint8_t ch, uint8_t attr) {
  // Each cell is a character byte followed by an attribute byte. With 80 columns, row 2, column 5
  // starts at (2 * 80 + 5) * 2 = 330.
  uint8_t* cell = VideoMemory() + (row * Bios().columns + column) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

void ScrollWindowUp() {
  uint8_t* video = VideoMemory();
  const int width = g_text.right - g_text.left + 1;
  // Rows are copied from the top down, so each one is read before it is overwritten. A window one
  // row high skips the loop and is just blanked.
  for (int row = g_text.top; row < g_text.bottom; ++row) {
    std::copy_n(video + ((row + 1) * 80 + g_text.left) * 2, width * 2,
                video + (row * 80 + g_text.left) * 2);
  }
  for (int c = g_text.left; c <= g_text.right; ++c) PutCell(c, g_text.bottom, ' ', g_text.attr);
}

void LineFeed() {
  BiosData& bios = Bios();
  // On the bottom row the text moves and the cursor stays. The column is left alone in both cases;
  // only CR returns it to the left edge.
  if (bios.cursorRow >= g_text.bottom) {
    ScrollWindowUp();
  } else {
    ++bios.cursorRow;
  }
}

void Beep() {
  Sound(800);
  Delay(50);
  NoSound();
}

}  // namespace

void Window(int left, int top, int right, int bottom) {
  const int rows = Bios().rows;
  // Impossible corners leave the old window and cursor as they were.
  if (left < 1 || top < 1 || right > 80 || bottom > rows || left > right || top > bottom) return;
  g_text.left = static_cast<uint8_t>(left - 1);
  g_text.top = static_cast<uint8_t>(top - 1);
  g_text.right = static_cast<uint8_t>(right - 1);
  g_text.bottom = static_cast<uint8_t>(bottom - 1);
  GotoXY(1, 1);
}

uint16_t WindMin() { return static_cast<uint16_t>(g_text.top << 8 | g_text.left); }
// A full 80 by 25 window gives 24 << 8 | 79 = 0x184F.
uint16_t WindMax() { return static_cast<uint16_t>(g_text.bottom << 8 | g_text.right); }

// Takes values in the form WindMin and WindMax return, without range checks, and does not move the
// cursor as Window does.
void SetWindow(uint16_t windMin, uint16_t windMax) {
  g_text.left = windMin & 0xFF;
  g_text.top = windMin >> 8;
  g_text.right = windMax & 0xFF;
  g_text.bottom = windMax >> 8;
}

void GotoXY(int column, int row) {
  const int c = g_text.left + column - 1;
  const int r = g_text.top + row - 1;
  if (column < 1 || row < 1 || c > g_text.right || r > g_text.bottom) return;
  SetCursorPosition(c, r);
}

int WhereX() { return Bios().cursorColumn - g_text.left + 1; }
int WhereY() { return Bios().cursorRow - g_text.top + 1; }

uint8_t& TextAttr() { return g_text.attr; }

void ClrScr() {
  for (int r = g_text.top; r <= g_text.bottom; ++r) {
    for (int c = g_text.left; c <= g_text.right; ++c) PutCell(c, r, ' ', g_text.attr);
  }
  SetCursorPosition(g_text.left, g_text.top);
}

void ClrEol() {
  const BiosData& bios = Bios();
  for (int c = bios.cursorColumn; c <= g_text.right; ++c) PutCell(c, bios.cursorRow, ' ', g_text.attr);
}

void Write(std::string_view text) {
  BiosData& bios = Bios();
  for (unsigned char ch : text) {
    switch (ch) {
      case 7: Beep(); break;
      case 8:
        if (bios.cursorColumn > g_text.left) --bios.cursorColumn;
        break;
      case 10: LineFeed(); break;
      case 13: bios.cursorColumn = g_text.left; break;
      default:
        PutCell(bios.cursorColumn, bios.cursorRow, ch, g_text.attr);
        // The wrap comes right after the last column is filled, so a character written in the
        // bottom right corner scrolls the window at once.
        if (bios.cursorColumn >= g_text.right) {
          bios.cursorColumn = g_text.left;
          LineFeed();
        } else {
          ++bios.cursorColumn;
        }
        break;
    }
  }
  internal::RefreshIfDue();
}

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Delay(unsigned milliseconds) {
  internal::PauseFor(milliseconds);
}

bool KeyPressed() {
  // The second half of an extended key counts as waiting input, so a loop that polls before
  // reading still gets it.
  if (g_text.pendingScan >= 0) return true;
  return KeyAvailable();
}

char ReadKey() {
  if (g_text.pendingScan >= 0) {
    const char scan = static_cast<char>(g_text.pendingScan);
    g_text.pendingScan = -1;
    return scan;
  }
  const uint16_t key = ReadKeyWord();
  const uint8_t ch = key & 0xFF;
  // Key word 0x3B00 returns 0 now and 0x3B on the next call. A low byte of 0xE0 marks an extended
  // key only with a scan code; with a zero high byte it is the character 0xE0 itself.
  if (ch == 0 || (ch == 0xE0 && (key >> 8) != 0)) {
    g_text.pendingScan = key >> 8;
    return 0;
  }
  return static_cast<char>(ch);
}

void TextMode(int mode) {
  const int base = mode & 0xFF;
  SetVideoMode(static_cast<uint8_t>(base));
  if (mode & kFont8x8) {
    // Tries 50 rows, then 43, and falls back to 25 when neither is accepted.
    if (!SetTextRows(50) && !SetTextRows(43)) SetTextRows(25);
  }
  // Built from the mode and rows really in force, not from the request, so asking for kBW80 is not
  // remembered as such.
  g_text.lastMode = (GetVideoMode() == 7 ? kMono : kCO80) | (Bios().rows > 25 ? kFont8x8 : 0);
  g_text.left = 0;
  g_text.top = 0;
  g_text.right = 79;
  g_text.bottom = static_cast<uint8_t>(Bios().rows - 1);
  g_text.attr = 0x07;
}

int LastMode() { return g_text.lastMode; }
int ScreenRows() { return Bios().rows; }

bool& CheckBreak() { return g_text.checkBreak; }
bool& CheckSnow() { return g_text.checkSnow; }

}  // namespace platform::console
