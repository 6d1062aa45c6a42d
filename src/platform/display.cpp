/*
 * Sends video memory and the cursor to the terminal when that backend is active; for other kinds
 * the refresh calls do nothing. RefreshScreen draws at once, while RefreshIfDue limits frequent
 * callers to one drawing per interval.
 */
#include "platform/internal/display.h"

#include "platform/clock.h"
#include "platform/internal/terminal.h"
#include "platform/video.h"

namespace platform::internal {

namespace {

// The active backend and the time of the last refresh.
struct DisplayState {
  DisplayKind kind = DisplayKind::Headless;
  uint64_t lastRefreshMs = 0;
} g_display;

constexpr uint64_t kRefreshIntervalMs = 30;

}  // namespace

DisplayKind ActiveDisplay() { return g_display.kind; }
void SetActiveDisplay(DisplayKind kind) { g_display.kind = kind; }

void RefreshScreen() {
  if (g_display.kind != DisplayKind::Terminal) return;
  const BiosData& bios = Bios();
  TerminalPresent(VideoMemory(), bios.rows, bios.cursorColumn, bios.cursorRow, bios.cursorShape,
                  bios.videoMode == 7);
  // Recorded here so that a direct refresh also puts off the next one that is due.
  g_display.lastRefreshMs = MonotonicMilliseconds();
}

void RefreshIfDue() {
  if (g_display.kind != DisplayKind::Terminal) return;
  if (MonotonicMilliseconds() - g_display.lastRefreshMs >= kRefreshIntervalMs) RefreshScreen();
}

bool DisplayCanShowRows(int rows) {
  // Without a terminal there is no size to limit the rows.
  if (g_display.kind == DisplayKind::Headless) return true;
  int columns = 0, terminalRows = 0;
  TerminalSize(columns, terminalRows);
  return terminalRows >= rows;
}

}  // namespace platform::internal
