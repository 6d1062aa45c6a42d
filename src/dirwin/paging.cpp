// Page building for the directory windows.
#include "dirwin/paging.h"

#include <algorithm>

namespace dirwin {

namespace {

constexpr int32_t kCursorFirst = 0;
constexpr int32_t kCursorLast = 25;

// Mark and rows of entry i; false when it is removed or unreadable.
bool VisibleRows(DirectoryWindow& w, int32_t i, int& rows) {
  DirEntry e;
  if (!ReadEntry(w, i, e) || e.mark >= kMarkRemoved) return false;
  rows = EntryRows(e);
  return true;
}

// Adds entries from lastOnPage + 1 while they fit; false when none was left.
bool BuildForward(DirectoryWindow& w) {
  // The page stops at the first entry that does not fit, even if a later one would: with 19 rows
  // used, a two-row file ends it. The window is changed only on success, so the callers can try
  // the other direction.
  int used = 0;
  int32_t first = -1, last = -1;
  for (int32_t i = w.lastOnPage + 1; i <= w.lastIndex; ++i) {
    int rows = 0;
    if (!VisibleRows(w, i, rows)) continue;
    if (used + rows > kPageRows) break;
    if (first < 0) first = i;
    last = i;
    used += rows;
  }
  if (first < 0) return false;
  w.firstOnPage = first;
  w.lastOnPage = last;
  w.direction = kForward;
  w.cursorLine = kCursorFirst;
  return true;
}

// Adds entries from firstOnPage - 1 downward while they fit; false when none lay before.
bool BuildBackward(DirectoryWindow& w) {
  int used = 0;
  // The minimum keeps the start inside the list if firstOnPage lies beyond its end, for instance
  // after the list became shorter.
  int32_t start = std::min(w.firstOnPage - 1, w.lastIndex);
  int32_t lowest = -1;
  for (int32_t i = start; i >= 0; --i) {
    int rows = 0;
    if (!VisibleRows(w, i, rows)) continue;
    if (used + rows > kPageRows) break;
    lowest = i;
    used += rows;
  }
  if (lowest < 0) return false;
  w.firstOnPage = lowest;
  // This entry may be a removed one; BuildLineTable skips it.
  w.lastOnPage = start;
  w.direction = kBackward;
  w.cursorLine = kCursorLast;
  return true;
}

void EmptyPage(DirectoryWindow& w, LineTable& t) {
  w.firstOnPage = 0;
  w.lastOnPage = -1;
  w.direction = kForward;
  w.cursorLine = 1;
  BuildLineTable(w, t);
}

}  // namespace

void BuildLineTable(DirectoryWindow& w, LineTable& t) {
  t.count = 0;
  int row = 1;
  for (int32_t i = w.firstOnPage; i <= w.lastOnPage && t.count < kPageRows; ++i) {
    int rows = 0;
    if (!VisibleRows(w, i, rows)) continue;
    if (row + rows - 1 > kPageRows) break;
    t.rows[t.count++] = LineTableRow{uint8_t(row), rows == 2, i};
    row += rows;
  }
  w.linesOnPage = uint8_t(t.count);
  w.cursorLine = std::clamp<int32_t>(w.cursorLine, 1, std::max(1, t.count));
}

PageMove PageForward(DirectoryWindow& w, LineTable& t) {
  PageMove m{true, false};
  if (!BuildForward(w)) {
    m.hitEnd = true;
    // Nothing lies ahead, so the last page is built again from its end: with lastIndex 9 the start
    // is set to 10 and BuildBackward begins at 9. If that fails too, no entry is visible.
    w.firstOnPage = w.lastIndex + 1;
    if (!BuildBackward(w)) {
      EmptyPage(w, t);
      return m;
    }
  }
  BuildLineTable(w, t);
  return m;
}

PageMove PageBackward(DirectoryWindow& w, LineTable& t) {
  PageMove m{true, false};
  if (!BuildBackward(w)) {
    m.hitEnd = true;
    // The mirror case: nothing lies before, so the first page is built again from index 0.
    w.lastOnPage = -1;
    if (!BuildForward(w)) {
      EmptyPage(w, t);
      return m;
    }
  }
  BuildLineTable(w, t);
  return m;
}

PageMove PageHome(DirectoryWindow& w, LineTable& t) {
  w.firstOnPage = 0;
  w.lastOnPage = -1;
  return PageForward(w, t);
}

// Sets the page start one past the list, so that the backward build begins with the last entry.
PageMove PageEnd(DirectoryWindow& w, LineTable& t) {
  w.lastOnPage = w.lastIndex;
  w.firstOnPage = w.lastIndex + 1;
  return PageBackward(w, t);
}

// Entry k comes first if it is visible, otherwise the next visible one. If none follows,
// PageForward falls back to the last page.
PageMove BeginPageAt(DirectoryWindow& w, LineTable& t, int32_t k) {
  w.lastOnPage = k - 1;
  return PageForward(w, t);
}

// Within the page only the cursor moves and the line table stays valid; on the last line the next
// page is built.
PageMove CursorDown(DirectoryWindow& w, LineTable& t) {
  if (w.cursorLine < t.count) {
    ++w.cursorLine;
    return PageMove{};
  }
  return PageForward(w, t);
}

PageMove CursorUp(DirectoryWindow& w, LineTable& t) {
  if (w.cursorLine > 1) {
    --w.cursorLine;
    return PageMove{};
  }
  return PageBackward(w, t);
}

// Gives the 1-based line that cursorLine expects, or 0 when the entry is not on this page.
int LineOfIndex(const LineTable& t, int32_t index) {
  for (int i = 0; i < t.count; ++i)
    if (t.rows[i].index == index) return i + 1;
  return 0;
}

}  // namespace dirwin
