// The terminal display backend and keyboard decoder, as the platform core uses
// them. Nothing outside src/platform/ includes this header.
#pragma once
#include <cstdint>
#include <string>

namespace platform::internal {

// Takes the controlling terminal: raw input (ISIG and IXON off), alternate
// screen, autowrap off, meta-sends-escape and modifyOtherKeys, signal
// handlers (SIGWINCH, SIGINT, SIGTERM, SIGHUP, SIGTSTP/SIGCONT, crash
// signals) and an atexit restore. False with a message when stdin/stdout is
// not a terminal or the locale cannot show UTF-8.
bool TerminalOpen(std::string& error);

// Gives the terminal back exactly as it was found. Idempotent.
void TerminalClose();

// Brings the terminal up to date with the video memory: only changed cells,
// one write. rows is 25, 43 or 50; cursor from 0; monochrome for mode 7.
void TerminalPresent(const uint8_t* cells, int rows, int cursorColumn, int cursorRow,
                     uint16_t cursorShape, bool monochrome);

// Waits up to timeoutMs (-1: for ever) for the next key and returns its BIOS
// key word, 0 when none came. modifiers receives the Shift/Ctrl/Alt bits of
// the keyboard flag byte that were held for the key.
uint16_t TerminalReadKey(int timeoutMs, uint8_t& modifiers);

// Size of the terminal in cells.
void TerminalSize(int& columns, int& rows);

// Sounds the bell (rate-limited by the caller).
void TerminalBell();

// Number of colours the terminal offers (from TERM / COLORTERM / terminfo).
int TerminalColours();

}  // namespace platform::internal
