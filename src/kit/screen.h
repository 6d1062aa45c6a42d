// Direct video output relative to the current window, window images, frames
// and window state, and the screen set-up at program start.
//
// The current window is the console text layer's window (WindMin/WindMax).
// All coordinates are window-relative and count from 1; none of the output
// operations moves the cursor or changes the text attribute.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace kit {

// Frame characters in drawing order: top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right.
using FrameSet = std::array<uint8_t, 8>;
extern const FrameSet SingleFrame;  // inactive windows
extern const FrameSet DoubleFrame;  // the active, topmost window

struct WindowState {
  uint16_t topLeft = 0;      // column in the low byte, row in the high byte (from 0)
  uint16_t bottomRight = 0;  // same layout
  uint8_t cursorColumn = 1;  // window-relative, from 1
  uint8_t cursorRow = 1;
  uint8_t textAttr = 0x07;
};

// Writes the text's characters with the attribute from the cell onwards,
// cut at the window's right edge (never wrapping).
void FastWrite(int column, int row, std::string_view text, uint8_t attr);
// Writes the character count times with the attribute, cut likewise.
void FastFill(int column, int row, int count, uint8_t ch, uint8_t attr);

// Bytes needed for an image of the current window: width * height * 2.
uint16_t WindowImageSize();
// Copies the cells of the current window, top row first, to / from a buffer
// of WindowImageSize() bytes.
void SaveWindowImage(uint8_t* buffer);
void RestoreWindowImage(const uint8_t* buffer);

// Draws the frame on the outermost cells of the current window with the
// title centred in the top border and the program's short name in the
// bottom border, then shrinks the window by one cell on every side.
void DrawFrame(std::string_view title, const FrameSet& frame, uint8_t titleAttr, uint8_t frameAttr);
void GrowWindow();    // the window again includes its frame
void ShrinkWindow();  // the reverse

void SaveWindowState(WindowState& state);
void RestoreWindowState(const WindowState& state);

// The program whose short name goes into every frame's bottom border. Each
// program's main sets it before its first window (default Kor).
enum class ShortName : uint8_t { Kor, KorPrn, KorED, KorHold, KorFocus };
void SetShortName(ShortName name);

// Run once at program start: Ctrl-Break checking off, the start cursor shape
// kept, 40-column and black-and-white modes switched to 80-column colour,
// the cursor shapes of the adapter chosen and the normal one set.
void SetupScreen();
uint16_t StartCursorShape();        // as found at start, for the exit
uint16_t NormalCursorShape();       // 0x0607 colour, 0x0C0D monochrome
uint16_t AlternativeCursorShape();  // 0x0007 colour, 0x000D monochrome

}  // namespace kit
