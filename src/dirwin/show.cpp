// Showing and re-reading directory windows.
#include "dirwin/show.h"

#include "dirwin/dir_ops.h"
#include "dirwin/draw.h"
#include "dirwin/listing.h"
#include "dirwin/paging.h"

namespace dirwin {

namespace {

// Index of the file (not a directory) with exactly that name; -1 when none.
int32_t FindFileNamed(DirectoryWindow& w, std::string_view name) {
  for (int32_t i = 0; i <= w.lastIndex; ++i) {
    DirEntry e;
    if (ReadEntry(w, i, e) && e.size >= 0 && e.mark < kMarkRemoved && e.name == name) return i;
  }
  return -1;
}

LineTable& TableOf(int side, LineTable& local) {
  return side == Windows().active ? Windows().lineTable : local;
}

// Changes into the window's path and reads it; the path is cleared when it
// cannot be entered. Pages to the position-on name (or the first page).
bool Reread(int side, std::string_view name) {
  DirectoryWindow& w = Windows().windows[side];
  w.loaded = false;
  if (CheckAccess(w.path)) {
    w.path.clear();
    DrawPathLines();
    return false;
  }
  Windows().positionOn.name = std::string(name);
  if (!ReadListing(side)) return false;
  LineTable local;
  const int32_t at = Windows().positionOn.index;
  BeginPageAt(w, TableOf(side, local), at >= 0 ? at : 0);
  return true;
}

// Keeps the listing: pages to the named file, else rebuilds the current page.
void Keep(int side, std::string_view name) {
  DirectoryWindow& w = Windows().windows[side];
  LineTable local;
  LineTable& t = TableOf(side, local);
  const int32_t at = name.empty() ? -1 : FindFileNamed(w, name);
  if (at >= 0) {
    BeginPageAt(w, t, at);
  } else {
    BuildLineTable(w, t);
  }
}

}  // namespace

void DrawWindow(int side) {
  DirectoryWindow& w = Windows().windows[side];
  if (w.path.empty() || !w.loaded) {
    ClearHalf(side);
    return;
  }
  LineTable local;
  LineTable& t = TableOf(side, local);
  BuildLineTable(w, t);
  DrawEntries(side, t);
}

bool ShowWindow(int side, std::string_view path, std::string_view name) {
  DirectoryWindow& w = Windows().windows[side];
  bool keep = false;
  if (!path.empty()) {
    keep = SamePath(path, w.path) && w.allocated && w.loaded;
    if (!keep) {
      w.path = std::string(path.substr(0, kPathMax));
      w.loaded = false;
    }
  } else if (w.path.empty()) {
    DrawPathLines();
    ClearHalf(side);
    return false;
  } else {
    keep = w.allocated && w.loaded;
  }
  DrawPathLines();
  bool shown = true;
  if (keep) {
    Keep(side, name);
  } else {
    shown = Reread(side, name);
  }
  DrawWindow(side);
  return shown;
}

bool ReReadBoth() {
  const int active = Windows().active;
  const int other = 1 - active;
  DirectoryWindow& o = Windows().windows[other];
  if (!o.path.empty()) {
    if (!o.loaded) {
      Reread(other, "");
    } else if (CheckAccess(o.path)) {
      o.path.clear();
      o.loaded = false;
    }
  }
  DirectoryWindow& a = Windows().windows[active];
  if (a.path.empty()) return false;
  if (!a.loaded) {
    if (!Reread(active, "")) return false;
  } else if (CheckAccess(a.path)) {
    return false;
  }
  DrawPathLines();
  DrawWindow(other);
  DrawWindow(active);
  return true;
}

}  // namespace dirwin
