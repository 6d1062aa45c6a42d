// The window stack, the heap reserve that keeps dialogues working when memory
// runs out, and the small dialogues every program shares.
#pragma once
#include <cstdint>
#include <string_view>

namespace kit {

// Takes the heap reserve: one block of min(largest free block, 5000) bytes
// (run at program start, after SetupScreen).
void TakeHeapReserve();
// Whether the reserve is held at its full 5000 bytes.
bool HeapReserveComplete();

// Opens a framed window over the rectangle (screen columns and rows from 1,
// frame included) and makes it the active one; the inside is cleared in
// BackgroundAttr and the cursor put at its top-left cell. Out of memory:
// "*** No Memory for window - ending ***" is written in the current window,
// TerminateRequested is set with EndReason 16, and no window opens. Also no
// window opens for a rectangle that does not lie on the screen or is
// narrower or lower than 2 cells. True when the window opened.
bool OpenWindow(int left, int top, int right, int bottom, std::string_view title, uint8_t titleAttr,
                uint8_t frameAttr);
// Closes the active window, putting back the cells it covered and the
// caller's window, cursor and text attribute; nothing when none is open.
void CloseWindow();
// Number of open windows.
int OpenWindowCount();

// Writes " - press any key : " at the cursor and waits for a key (F1 opens
// help and the wait goes on); keys typed ahead are dropped. True for Esc.
bool ShowMessage();
// Writes "? (Y or N) : " and waits for Y, N or Esc (LastKey holds it).
// True for Y.
bool AskYesNo();
// Centres the text in the bottom border of the active window.
void SetBottomText(std::string_view text);
// Clears the current window in BackgroundAttr, keeping the text attribute.
void ClearWindow();
// 220 Hz for 100 ms.
void Beep();

}  // namespace kit
