// Video memory and the BIOS data fields the suite reads and writes.
//
// The screen is an array of 80 x 50 cells (character byte, attribute byte),
// addressed as a PC program addresses its text buffer: the cell of row r and
// column c (both from 0) lies at byte (r * columns + c) * 2. Only the first
// `rows` rows are shown.
#pragma once
#include <cstdint>

namespace platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kMaxScreenRows = 50;
inline constexpr int kVideoBytes = kScreenColumns * kMaxScreenRows * 2;

// Keyboard flag byte (BIOS data area 0040:0017).
inline constexpr uint8_t kFlagRightShift = 0x01;
inline constexpr uint8_t kFlagLeftShift = 0x02;
inline constexpr uint8_t kFlagCtrl = 0x04;
inline constexpr uint8_t kFlagAlt = 0x08;
inline constexpr uint8_t kFlagScrollLock = 0x10;
inline constexpr uint8_t kFlagNumLock = 0x20;
inline constexpr uint8_t kFlagCapsLock = 0x40;
inline constexpr uint8_t kFlagInsert = 0x80;

inline constexpr uint16_t kCursorHidden = 0x2000;

struct BiosData {
  uint8_t videoMode = 3;         // 0040:0049: 3 colour text, 7 monochrome text
  uint16_t columns = 80;         // 0040:004A
  uint8_t rows = 25;             // rows on screen: 25, 43 or 50
  uint8_t cursorColumn = 0;      // hardware cursor, screen column from 0
  uint8_t cursorRow = 0;         // hardware cursor, screen row from 0
  uint16_t cursorShape = 0x0607; // start scan line << 8 | end scan line
  uint8_t keyboardFlags = 0;     // 0040:0017
};

BiosData& Bios();
uint8_t* VideoMemory();  // kVideoBytes bytes

// BIOS video services.
uint8_t GetVideoMode();                  // service 0Fh
void SetVideoMode(uint8_t mode);         // service 00h: clears the screen, 25 rows
bool SetTextRows(int rows);              // 8x8 / 8x14 font load: false when unavailable
uint16_t GetCursorShape();               // service 03h
void SetCursorShape(uint16_t shape);     // service 01h
void SetCursorPosition(int column, int row);  // service 02h, screen from 0

// True when the cursor shape hides the cursor.
inline bool CursorHidden(uint16_t shape) { return (shape & 0x2000) != 0; }

}  // namespace platform
