/*
 * Holds the BIOS data and the text video memory, which callers read and write directly through
 * Bios and VideoMemory. The functions here only change that state; none of them draws. Setting the
 * mode or the row count also blanks the whole buffer.
 */
#include "platform/video.h"

#include <cstring>

#include "platform/internal/display.h"

namespace platform {

namespace {

BiosData g_bios;
uint8_t g_video[kVideoBytes];

// Each cell is a character byte followed by its attribute; 0x07 is light grey on black.
void ClearCells(int rows) {
  for (int i = 0; i < rows * kScreenColumns; ++i) {
    g_video[i * 2] = ' ';
    g_video[i * 2 + 1] = 0x07;
  }
}

// Blanks the cells during static initialisation, before any mode is set.
struct VideoInit {
  VideoInit() { ClearCells(kMaxScreenRows); }
} g_videoInit;

}  // namespace

BiosData& Bios() { return g_bios; }
uint8_t* VideoMemory() { return g_video; }

uint8_t GetVideoMode() { return g_bios.videoMode; }

void SetVideoMode(uint8_t mode) {
  // 40-column and black-and-white modes are shown as the 80-column colour mode.
  g_bios.videoMode = mode == 7 ? 7 : 3;
  g_bios.columns = kScreenColumns;
  g_bios.rows = 25;
  g_bios.cursorColumn = 0;
  g_bios.cursorRow = 0;
  g_bios.cursorShape = mode == 7 ? 0x0C0D : 0x0607;
  ClearCells(kMaxScreenRows);
}

bool SetTextRows(int rows) {
  if (rows != 25 && rows != 43 && rows != 50) return false;
  // Mode 7 has 25 rows only. A refused request changes nothing.
  if (rows != 25 && g_bios.videoMode == 7) return false;
  if (!internal::DisplayCanShowRows(rows)) return false;
  g_bios.rows = static_cast<uint8_t>(rows);
  ClearCells(kMaxScreenRows);
  return true;
}

uint16_t GetCursorShape() { return g_bios.cursorShape; }
void SetCursorShape(uint16_t shape) { g_bios.cursorShape = shape; }

void SetCursorPosition(int column, int row) {
  g_bios.cursorColumn = static_cast<uint8_t>(column);
  g_bios.cursorRow = static_cast<uint8_t>(row);
}

}  // namespace platform
