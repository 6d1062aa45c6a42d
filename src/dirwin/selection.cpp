// Marks and searches over a window's entries.
#include "dirwin/selection.h"

#include "dirwin/mask.h"

namespace dirwin {

namespace {

bool NameFits(const DirEntry& e) { return CurrentMask().matchAll || MatchesMask(e.name); }

bool Fits(const DirEntry& e, SearchKind kind) {
  // Directories and ".." have a negative size and fit no kind of search.
  if (e.size < 0) return false;
  switch (kind) {
    case SearchKind::Unselected: return e.mark == kMarkNone;
    // Files already selected fit too, unlike in the Unselected search.
    case SearchKind::ByMask: return e.mark < kMarkRemoved && NameFits(e);
    case SearchKind::Selected: return e.mark == kMarkSelected;
  }
  return false;
}

// Applies a change of mark to every file of the list.
template <typename Change>
void ForEachFile(DirectoryWindow& w, Change change) {
  for (int32_t i = 0; i <= w.lastIndex; ++i) {
    DirEntry e;
    // The entry is a copy, so a new mark takes effect only through WriteEntry, which is skipped
    // when nothing changed. Removed entries do not reach the change function, so none can come
    // back through a mark.
    if (!ReadEntry(w, i, e) || e.size < 0 || e.mark >= kMarkRemoved) continue;
    const uint8_t mark = change(e);
    if (mark != e.mark) {
      e.mark = mark;
      WriteEntry(w, i, e);
    }
  }
}

bool EntryAtCursor(DirectoryWindow& w, const LineTable& t, DirEntry& e, int32_t& index) {
  if (t.count == 0 || w.cursorLine < 1 || w.cursorLine > t.count) return false;
  // The cursor line counts from 1 and the table rows from 0; the row gives the entry's index in
  // the list, which differs from the line on later pages.
  index = t.rows[w.cursorLine - 1].index;
  return ReadEntry(w, index, e);
}

}  // namespace

int32_t FindEntry(DirectoryWindow& w, int32_t from, SearchKind kind) {
  // The entry at `from` is itself tested, so a caller that wants the next match must pass the
  // index after the current one.
  for (int32_t i = from < 0 ? 0 : from; i <= w.lastIndex; ++i) {
    DirEntry e;
    if (ReadEntry(w, i, e) && Fits(e, kind)) return i;
  }
  return -1;
}

PageMove GoToEntry(DirectoryWindow& w, LineTable& t, int32_t index) {
  const int line = LineOfIndex(t, index);
  if (line != 0) {
    w.cursorLine = line;
    return PageMove{};
  }
  return BeginPageAt(w, t, index);
}

void ToggleAtCursor(DirectoryWindow& w, const LineTable& t) {
  DirEntry e;
  int32_t index = 0;
  if (!EntryAtCursor(w, t, e, index) || e.size < 0 || e.mark >= kMarkRemoved) return;
  e.mark = e.mark == kMarkNone ? kMarkSelected : kMarkNone;
  WriteEntry(w, index, e);
}

void SelectAtCursor(DirectoryWindow& w, const LineTable& t) {
  DirEntry e;
  int32_t index = 0;
  // Unlike ToggleAtCursor this leaves a selected file selected, so repeating the key does no harm.
  if (!EntryAtCursor(w, t, e, index) || e.size < 0 || e.mark != kMarkNone) return;
  e.mark = kMarkSelected;
  WriteEntry(w, index, e);
}

void SelectMatching(DirectoryWindow& w) {
  // Files that do not match keep their mark, so selections by several masks add up.
  ForEachFile(w, [](const DirEntry& e) { return NameFits(e) ? kMarkSelected : e.mark; });
}

void ToggleAll(DirectoryWindow& w) {
  ForEachFile(w, [](const DirEntry& e) { return e.mark == kMarkNone ? kMarkSelected : kMarkNone; });
}

void ClearAll(DirectoryWindow& w) {
  ForEachFile(w, [](const DirEntry&) { return kMarkNone; });
}

}  // namespace dirwin
