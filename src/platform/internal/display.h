// Which display backend is active, and the refresh rule: the screen is brought
// up to date whenever the program reads or polls the keyboard and at most
// every 30 ms during long work.
#pragma once
#include <string>

namespace platform::internal {

enum class DisplayKind { Headless, Terminal };
DisplayKind ActiveDisplay();
void SetActiveDisplay(DisplayKind kind);

// Presents the video memory now (terminal backend; nothing when headless).
void RefreshScreen();
// Presents it when the last refresh is 30 ms or more ago.
void RefreshIfDue();

// Whether the display can show that many text rows (25, 43, 50).
bool DisplayCanShowRows(int rows);

}  // namespace platform::internal
