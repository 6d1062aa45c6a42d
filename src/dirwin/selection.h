// Selection and name searches on the active directory window.
#pragma once
#include <cstdint>

#include "dirwin/model.h"
#include "dirwin/paging.h"

namespace dirwin {

// What a search may stop at.
enum class SearchKind : uint8_t {
  Unselected,  // Tab: a file with mark 0
  ByMask,      // a file not removed whose name matches the current mask
  Selected,    // a selected file
};

// Finds the first entry from index `from` on that fits; -1 when none does
// (the search never wraps).
int32_t FindEntry(DirectoryWindow& w, int32_t from, SearchKind kind);

// Moves the cursor to the entry: on the current page the cursor moves
// (newPage false), otherwise a page is begun at it.
PageMove GoToEntry(DirectoryWindow& w, LineTable& t, int32_t index);

// Enter: toggles the mark (0 and 1) of the file at the cursor.
void ToggleAtCursor(DirectoryWindow& w, const LineTable& t);
// s: selects the file at the cursor (the cursor then moves as Down does).
void SelectAtCursor(DirectoryWindow& w, const LineTable& t);
// S: selects every file not yet selected whose name matches the current mask.
void SelectMatching(DirectoryWindow& w);
// Ctrl-S: toggles the mark of every file with mark 0 or 1.
void ToggleAll(DirectoryWindow& w);
// Alt-S: clears the mark of every selected file.
void ClearAll(DirectoryWindow& w);

}  // namespace dirwin
