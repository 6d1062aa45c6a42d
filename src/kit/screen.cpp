/*
 * Draws text, fills and frames by writing character and attribute bytes straight into video
 * memory, and copies window contents to and from caller buffers. The output routines take
 * window-relative cells, which are turned into screen cells and clipped in one shared place
 * against the console layer's current window. That window is the main shared state: drawing a
 * frame shrinks it, so later output lands inside the border until it is grown again. The module
 * itself keeps just the short name and the cursor shapes, which the start-up routine chooses from
 * the video mode.
 */
#include "kit/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/video.h"

// Video memory needs no retrace wait here: the cells are plain memory that
// the display backend reads, so the text layer's snow-check setting
// (console::CheckSnow) is kept as a flag only and every write is direct.

namespace kit {

namespace con = platform::console;

// Code page 437 box-drawing codes, in the order DrawFrame indexes them.
const FrameSet SingleFrame = {218, 196, 191, 179, 179, 192, 196, 217};
const FrameSet DoubleFrame = {201, 205, 187, 186, 186, 200, 205, 188};

namespace {

// One entry of the short-name table: the name, the frame width it needs to
// exceed and its distance from the right edge (written at column W - back).
struct ShortNameEntry {
  std::string_view name;
  int threshold;
  int back;
};

// Indexed by the ShortName value, so the order must match that enum. At the narrowest width that
// shows it, each name starts at column 3: kor needs width 7, and 7 - 4 = 3.
constexpr ShortNameEntry kShortNames[] = {
    {"kor", 6, 4}, {"korPrn", 9, 7}, {"korED", 8, 6}, {"korHold", 9, 7}, {"korFocus", 10, 8},
};

// Screen state of this module: the program's short name and the cursor shapes.
struct ScreenState {
  ShortName shortName = ShortName::Kor;
  uint16_t startShape = 0x0607;
  uint16_t normalShape = 0x0607;
  uint16_t alternativeShape = 0x0007;
} g_screen;

// Window corners from 0.
struct Rect {
  int left, top, right, bottom;
};

// The low byte is the column and the high byte the row: a WindMax of 0x184F gives right 79, bottom
// 24.
Rect CurrentRect() {
  const uint16_t min = con::WindMin();
  const uint16_t max = con::WindMax();
  return {min & 0xFF, min >> 8, max & 0xFF, max >> 8};
}

uint8_t* CellAt(int column, int row) {
  return platform::VideoMemory() + (row * platform::Bios().columns + column) * 2;
}

// The clipping rule shared by FastWrite and FastFill: the number of cells
// that may be written from the window-relative cell, 0 when none; absolute
// gets the screen cell (from 0).
int ClipRun(int column, int row, int count, int& absColumn, int& absRow) {
  // The outputs stay unset on this return, so callers may use them only when the result is
  // positive.
  if (column < 1 || row < 1 || count <= 0) return 0;
  const Rect w = CurrentRect();
  absColumn = column - 1 + w.left;
  absRow = row - 1 + w.top;
  if (absColumn > 255 || absRow > 255 || absColumn > w.right || absRow > w.bottom) return 0;
  const int screenColumns = platform::Bios().columns;
  if (absColumn >= screenColumns || absRow >= platform::kMaxScreenRows) return 0;
  const int lastColumn = std::min(w.right, screenColumns - 1);
  // With a window spanning columns 10..29, column 18 maps to 27, so a run of 5 is cut to 29 - 27 +
  // 1 = 3 cells.
  return std::min(count, lastColumn - absColumn + 1);
}

}  // namespace

void FastWrite(int column, int row, std::string_view text, uint8_t attr) {
  int c = 0, r = 0;
  const int n = ClipRun(column, row, static_cast<int>(std::min<size_t>(text.size(), 255)), c, r);
  uint8_t* cell = n > 0 ? CellAt(c, r) : nullptr;
  for (int i = 0; i < n; ++i) {
    cell[i * 2] = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    cell[i * 2 + 1] = attr;
  }
}

void FastFill(int column, int row, int count, uint8_t ch, uint8_t attr) {
  int c = 0, r = 0;
  const int n = ClipRun(column, row, std::min(count, 255), c, r);
  uint8_t* cell = n > 0 ? CellAt(c, r) : nullptr;
  for (int i = 0; i < n; ++i) {
    cell[i * 2] = ch;
    cell[i * 2 + 1] = attr;
  }
}

uint16_t WindowImageSize() {
  const Rect w = CurrentRect();
  return static_cast<uint16_t>((w.right - w.left + 1) * (w.bottom - w.top + 1) * 2);
}

// Copies row by row because a window narrower than the screen is not contiguous in video memory.
void SaveWindowImage(uint8_t* buffer) {
  const Rect w = CurrentRect();
  const size_t rowBytes = static_cast<size_t>(w.right - w.left + 1) * 2;
  for (int r = w.top; r <= w.bottom; ++r, buffer += rowBytes) std::memcpy(buffer, CellAt(w.left, r), rowBytes);
}

// The buffer carries no dimensions, so the window must have the same size as when the image was
// saved.
void RestoreWindowImage(const uint8_t* buffer) {
  const Rect w = CurrentRect();
  const size_t rowBytes = static_cast<size_t>(w.right - w.left + 1) * 2;
  for (int r = w.top; r <= w.bottom; ++r, buffer += rowBytes) std::memcpy(CellAt(w.left, r), buffer, rowBytes);
}

void DrawFrame(std::string_view title, const FrameSet& frame, uint8_t titleAttr, uint8_t frameAttr) {
  title = title.substr(0, 63);
  const Rect w = CurrentRect();
  const int width = w.right - w.left + 1;
  const int height = w.bottom - w.top + 1;
  FastFill(1, 1, 1, frame[0], frameAttr);
  FastFill(2, 1, width - 2, frame[1], frameAttr);
  FastFill(width, 1, 1, frame[2], frameAttr);
  // The width test keeps a negative width - 2 from becoming a huge size_t. Cutting to width - 2
  // spares both corners: at width 20 an 18-character title starts at column 2, a 5-character one
  // at column 8.
  if (width >= 2) title = title.substr(0, static_cast<size_t>(width - 2));
  FastWrite((width - static_cast<int>(title.size())) / 2 + 1, 1, title, titleAttr);
  for (int r = 2; r <= height - 1; ++r) {
    FastFill(1, r, 1, frame[3], frameAttr);
    FastFill(width, r, 1, frame[4], frameAttr);
  }
  FastFill(1, height, 1, frame[5], frameAttr);
  FastFill(2, height, width - 2, frame[6], frameAttr);
  FastFill(width, height, 1, frame[7], frameAttr);
  const ShortNameEntry& name = kShortNames[static_cast<int>(g_screen.shortName)];
  if (width > name.threshold) FastWrite(width - name.back, height, name.name, frameAttr);
  // Must come last, since all coordinates above are relative to the unshrunk window.
  ShrinkWindow();
}

void GrowWindow() {
  const Rect w = CurrentRect();
  con::SetWindow(static_cast<uint16_t>((w.top - 1) << 8 | (w.left - 1)),
                 static_cast<uint16_t>((w.bottom + 1) << 8 | (w.right + 1)));
}

void ShrinkWindow() {
  const Rect w = CurrentRect();
  con::SetWindow(static_cast<uint16_t>((w.top + 1) << 8 | (w.left + 1)),
                 static_cast<uint16_t>((w.bottom - 1) << 8 | (w.right - 1)));
}

void SaveWindowState(WindowState& state) {
  state.topLeft = con::WindMin();
  state.bottomRight = con::WindMax();
  state.cursorColumn = static_cast<uint8_t>(con::WhereX());
  state.cursorRow = static_cast<uint8_t>(con::WhereY());
  state.textAttr = con::TextAttr();
}

void RestoreWindowState(const WindowState& state) {
  // The window goes first because the saved cursor position is relative to it.
  con::SetWindow(state.topLeft, state.bottomRight);
  con::GotoXY(state.cursorColumn, state.cursorRow);
  con::TextAttr() = state.textAttr;
}

void SetShortName(ShortName name) { g_screen.shortName = name; }

void SetupScreen() {
  con::CheckBreak() = false;
  // Read before any mode or shape change below, so the shape found at start is what gets kept.
  g_screen.startShape = platform::GetCursorShape();
  const uint8_t mode = platform::GetVideoMode();
  // Mode 7 is monochrome text, whose taller character cell needs different cursor scan lines.
  if (mode == 7) {
    g_screen.normalShape = 0x0C0D;
    g_screen.alternativeShape = 0x000D;
  } else {
    if (mode <= 2) {
      con::TextMode(con::kCO80);
      con::TextMode(con::kCO80);
    }
    g_screen.normalShape = 0x0607;
    g_screen.alternativeShape = 0x0007;
  }
  platform::SetCursorShape(g_screen.normalShape);
}

uint16_t StartCursorShape() { return g_screen.startShape; }
uint16_t NormalCursorShape() { return g_screen.normalShape; }
uint16_t AlternativeCursorShape() { return g_screen.alternativeShape; }

}  // namespace kit
