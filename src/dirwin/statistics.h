// Selection counts of the active directory window and the directory
// statistics window (key ?), also opened by the deletion of selected files.
#pragma once
#include <cstdint>
#include <string_view>

namespace dirwin {

// The counts of the last CountSelection; only entries with size >= 0 and a
// mark below 2 are counted.
struct SelectionCounts {
  int32_t files = 0;
  int32_t selected = 0;
  int32_t deleted = 0;           // kept by the deletion run
  int16_t selectedSystem = 0;
  int16_t selectedReadOnly = 0;
  int16_t selectedHidden = 0;
  uint32_t bytesAll = 0;
  uint32_t bytesSelected = 0;
};
SelectionCounts& Selection();

// Counts the active window. With show false and an empty title it only
// counts. Otherwise it opens the statistics window titled with the title
// (" DIRECTORY STATISTICS" for key ?): with show false the window stays open
// (down to row 25, rows 13 on free for the caller, who closes it); with show
// true the byte lines are added, a key is awaited and the window closes.
void CountSelection(bool show, std::string_view title);

// Key ?: the statistics of the active window.
void ShowDirectoryStatistics();

}  // namespace dirwin
