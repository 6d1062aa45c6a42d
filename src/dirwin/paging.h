// Paging of a directory window: pages of at most 20 rows (a directory or
// ".." takes one row, a file two), built forward or backward over the
// entries that are not removed, and the line table of the page.
//
// These functions never beep or draw; they report what happened so that the
// key loop can beep and redraw.
#pragma once
#include <cstdint>

#include "dirwin/model.h"

namespace dirwin {

// What a paging step did.
struct PageMove {
  bool newPage = false;  // a page was built (the entries must be redrawn)
  bool hitEnd = false;   // nothing lay in that direction: the speaker beeps
};

// Forward from lastOnPage + 1; at the end the page is built backward from
// the last entry instead (hitEnd).
PageMove PageForward(DirectoryWindow& w, LineTable& t);
// Backward from firstOnPage - 1; at the start the page is built forward
// from index 0 instead (hitEnd).
PageMove PageBackward(DirectoryWindow& w, LineTable& t);

PageMove PageHome(DirectoryWindow& w, LineTable& t);
PageMove PageEnd(DirectoryWindow& w, LineTable& t);
// Begins a page at index k (lastOnPage = k - 1, then forward).
PageMove BeginPageAt(DirectoryWindow& w, LineTable& t, int32_t k);

// Cursor moves: within the page only the cursor line changes (newPage false).
PageMove CursorDown(DirectoryWindow& w, LineTable& t);
PageMove CursorUp(DirectoryWindow& w, LineTable& t);

// Rebuilds the line table from firstOnPage to lastOnPage, skipping removed
// entries, stores the number of entries and clamps the cursor line.
void BuildLineTable(DirectoryWindow& w, LineTable& t);

// Rows an entry takes on a page: 1 for a directory or "..", 2 for a file.
inline int EntryRows(const DirEntry& e) { return e.size >= 0 ? 2 : 1; }

// The 1-based line of the page that shows entry `index`; 0 when it is not on the page.
int LineOfIndex(const LineTable& t, int32_t index);

}  // namespace dirwin
