// The two directory windows: their records, the directory entry and the
// sort record of a listing, the line table of the page on screen, the
// position-on name, the changed-drives list and the browse-row colours.
//
// Entries are kept as bytes in a kit::RecordArray (30 bytes each) and pass
// through the sort engine as 24-byte records; both are encoded and decoded
// field by field (little-endian), never copied as padded structs.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/record_array.h"

namespace dirwin {

inline constexpr int kLeftWindow = 0;
inline constexpr int kRightWindow = 1;
inline constexpr size_t kPathMax = 79;
inline constexpr size_t kNameMax = 12;

// Sizes of directory entries.
inline constexpr int32_t kSizeDirectory = -1;  // a subdirectory
inline constexpr int32_t kSizeParent = -2;     // the parent entry ".."

// Marks of directory entries.
inline constexpr uint8_t kMarkNone = 0;
inline constexpr uint8_t kMarkSelected = 1;
inline constexpr uint8_t kMarkRemoved = 2;  // deleted or moved away: not shown, counted or selectable

// One entry of a listing.
//
// Byte layout in the entry list (30 bytes, little-endian):
//   offset size meaning
//   0      4    size: file size; -1 subdirectory; -2 ".."
//   4      4    time: packed DOS date and time
//   8      2    attributes: DOS attribute byte in the low byte
//   10     13   name: length byte and up to 12 characters
//   23     2    link number shown in linked mode; 0 when none
//   25     4    link record in "_FileLnk"; -1 when not linked
//   29     1    mark: 0 unselected, 1 selected, 2 removed
struct DirEntry {
  int32_t size = 0;
  uint32_t time = 0;
  uint16_t attributes = 0;
  std::string name;
  uint16_t linkNumber = 0;
  int32_t linkRecord = -1;
  uint8_t mark = kMarkNone;
};
inline constexpr size_t kDirEntryBytes = 30;
using DirEntryBytes = std::array<uint8_t, kDirEntryBytes>;

void EncodeDirEntry(const DirEntry& entry, uint8_t* bytes);
DirEntry DecodeDirEntry(const uint8_t* bytes);

inline bool IsFileEntry(const DirEntry& e) { return e.size >= 0; }

// Kinds of sort records: they order ".." first, then directories, then files.
inline constexpr uint8_t kKindParent = 0;
inline constexpr uint8_t kKindDirectory = 1;
inline constexpr uint8_t kKindFile = 2;

// The record handed to the sort engine while a directory is read.
//
// Byte layout (24 bytes, little-endian):
//   offset size meaning
//   0      1    kind: 0 "..", 1 subdirectory, 2 file
//   1      4    size
//   5      4    time: packed DOS date and time
//   9      2    attributes
//   11     13   name: length byte and up to 12 characters
struct DirSortRecord {
  uint8_t kind = kKindFile;
  int32_t size = 0;
  uint32_t time = 0;
  uint16_t attributes = 0;
  std::string name;
};
inline constexpr size_t kDirSortRecordBytes = 24;

void EncodeDirSortRecord(const DirSortRecord& record, uint8_t* bytes);
DirSortRecord DecodeDirSortRecord(const uint8_t* bytes);
// Sort order on encoded records: kind, then name by byte comparison
// (a name that is a prefix of a longer one comes first).
bool DirSortLess(const uint8_t* a, const uint8_t* b);

// Paging directions.
inline constexpr uint8_t kBackward = 0;
inline constexpr uint8_t kForward = 1;

// One directory window.
struct DirectoryWindow {
  kit::RecordArray entries;    // DirEntry records, lowest index 0
  int32_t firstOnPage = 0;     // index of the first entry shown
  int32_t lastOnPage = -1;     // index of the last entry shown
  int32_t cursorLine = 1;      // 1-based entry on the page holding the cursor (0 / 25 transiently: first / last)
  std::string path;            // drive first; root "C:\", else no trailing backslash; empty: no directory
  bool loaded = false;         // the entry list holds the current listing of the path
  bool allocated = false;      // the entry list holds memory
  int32_t lastIndex = -1;      // index of the last entry; -1 when empty
  uint8_t linesOnPage = 0;     // number of entries on the current page
  uint8_t direction = kForward;  // paging direction of the last page built
};

// The line table: one row per entry on the current page.
inline constexpr int kPageRows = 20;
struct LineTableRow {
  uint8_t row = 0;        // screen row of the entry's first line within the page, 1..20
  bool twoLines = false;  // a file (two rows); a directory takes one
  int32_t index = 0;      // the entry's index in the list
};
struct LineTable {
  std::array<LineTableRow, kPageRows> rows{};
  int count = 0;
};

// The name a window is paged to when it is (re)shown with a name.
struct PositionOn {
  std::string name;     // empty when not set
  int32_t index = -1;   // index of the entry with that name, -1 when not met
};

// The four browse-row colours: plain, selected, plain linked, selected linked.
struct BrowseRowColours {
  uint8_t plain = 0x07;
  uint8_t selected = 0x70;
  uint8_t linkedPlain = 0x0F;
  uint8_t linkedSelected = 0x70;
};

// Module state of the directory windows, kept for the whole run.
struct WindowsState {
  std::array<DirectoryWindow, 2> windows;  // 0 left, 1 right
  int active = kLeftWindow;                // the active side; the other is 1 - active
  LineTable lineTable;                     // of the active window's page on screen
  PositionOn positionOn;
  std::string changedDrives = "AB";        // at most 12 letters, blanks are free places
  BrowseRowColours colours;                // set by the main program at start-up
  int32_t sortBudget = 0;                  // sort memory computed on entering the windows
};
WindowsState& Windows();

inline DirectoryWindow& ActiveWindow() { return Windows().windows[Windows().active]; }
inline DirectoryWindow& OtherWindow() { return Windows().windows[1 - Windows().active]; }

// The browse-row colour setting used for entries (the main program sets it).
void SetBrowseRowColours(const BrowseRowColours& colours);
// The colour of an entry by its mark and link.
uint8_t EntryColour(const DirEntry& entry);

// Entry access by index; false / a default entry when the index is outside the list.
bool ReadEntry(DirectoryWindow& w, int32_t index, DirEntry& entry);
bool WriteEntry(DirectoryWindow& w, int32_t index, const DirEntry& entry);

// The entry at the cursor of the active window's page; false when the page is empty.
bool CursorEntry(DirEntry& entry, int32_t& index);

// Frees both windows' entry lists (they are re-read when shown again).
void FreeWindowLists();
// Marks a window's listing out of date.
void MarkNotLoaded(int side);
// Marks every window whose path equals the directory out of date (case-insensitive).
void MarkDirectoryChanged(std::string_view directory);
// After an operation changed the active directory: when the other window
// shows the same path, its listing is marked out of date.
void RefreshOtherIfSamePath();

// Puts a drive letter on the changed-drives list (once).
void MarkDriveChanged(char drive);

// Path joining: a backslash is added unless the path already ends in one.
std::string JoinPath(std::string_view path, std::string_view name);
bool SamePath(std::string_view a, std::string_view b);

}  // namespace dirwin
