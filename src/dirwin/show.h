// Showing a window: keeping its listing or re-reading it, paging it to a
// named file, drawing it; and re-reading both windows.
#pragma once
#include <string_view>

#include "dirwin/model.h"

namespace dirwin {

// Shows the window of the side with a path and a name (both may be empty;
// see enter.h). False when the window ended up without a listing.
bool ShowWindow(int side, std::string_view path, std::string_view name);

// Draws a window's page (the active window's with the global line table).
void DrawWindow(int side);

// Re-reads the windows that are not loaded: the other window first (its
// path is cleared when it cannot be entered), then the active one. False
// when the active window's directory can no longer be entered.
bool ReReadBoth();

}  // namespace dirwin
