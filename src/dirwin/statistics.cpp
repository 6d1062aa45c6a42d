// Selection counts and the directory statistics window.
//
// Window rows (inside the frame): 1 directory, 2 "CONTAINS :-", 4 files,
// 5 selected, 7-11 the selected special files, 13-16 the byte lines of
// key ?; from row 13 the deletion run draws its options instead.
#include "dirwin/statistics.h"

#include <string>

#include "kit/colours.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "dirwin/dialog_text.h"
#include "dirwin/model.h"
#include "dirwin/draw.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace dirwin {

namespace {

namespace con = platform::console;

// The counts of the last CountSelection.
SelectionCounts g_counts;

void CountActiveWindow() {
  // The whole structure is reset, including `deleted`, so a recount discards the total of an
  // earlier deletion run.
  g_counts = SelectionCounts{};
  DirectoryWindow& w = ActiveWindow();
  for (int32_t i = 0; i <= w.lastIndex; ++i) {
    DirEntry e;
    if (!ReadEntry(w, i, e) || !IsFileEntry(e) || e.mark >= kMarkRemoved) continue;
    ++g_counts.files;
    g_counts.bytesAll += uint32_t(e.size);
    if (e.mark != kMarkSelected) continue;
    ++g_counts.selected;
    g_counts.bytesSelected += uint32_t(e.size);
    // The attributes are tested separately: a file both hidden and read-only adds one to each
    // count, so the three may add up to more than `selected`.
    if (e.attributes & platform::faSysFile) ++g_counts.selectedSystem;
    if (e.attributes & platform::faHidden) ++g_counts.selectedHidden;
    if (e.attributes & platform::faReadOnly) ++g_counts.selectedReadOnly;
  }
}

// The number is written over the first 7 columns of the label, which is why the labels begin with
// blanks.
void CountLine(int row, const char* label, int64_t value) {
  kit::FastWrite(1, row, label, kit::MessageAttr);
  kit::FastWrite(1, row, RightAligned(value, 7), kit::InputAttr);
}

// The number covers columns 16 to 25, so longer labels need a gap there.
void ByteLine(int row, const char* label, int64_t value) {
  kit::FastWrite(1, row, label, kit::MessageAttr);
  kit::FastWrite(16, row, RightAligned(value, 10), kit::InputAttr);
}

void DrawCounts(const std::string& path) {
  kit::FastWrite(1, 1, "DIRECTORY : ", kit::MessageAttr);
  kit::FastWrite(13, 1, path, kit::EmphasisAttr);
  kit::FastWrite(1, 2, "CONTAINS :-", kit::MessageAttr);
  CountLine(4, "         files,", g_counts.files);
  CountLine(5, "         of which are selected.", g_counts.selected);
  kit::FastWrite(1, 7, "Of the Selected items :-", kit::MessageAttr);
  CountLine(8, "         are System files", g_counts.selectedSystem);
  CountLine(9, "         are Hidden files", g_counts.selectedHidden);
  CountLine(10, "         are Read-Only files", g_counts.selectedReadOnly);
  kit::FastWrite(1, 11, "           some of which may have a combination of these", kit::MessageAttr);
}

void DrawBytes(const std::string& path) {
  ByteLine(13, "Bytes in dir", g_counts.bytesAll);
  // Turns the drive letter into a drive number, 1 for A: 'C' is 67, and 67 - 64 = 3. An upper-case
  // letter is assumed.
  ByteLine(14, "Bytes free                source drive", platform::DiskFree(uint8_t(path[0] - 64)));
  ByteLine(15, "Bytes selected", g_counts.bytesSelected);
  const std::string& other = OtherWindow().path;
  // The second free-space line appears only when the other window has a path on a different drive;
  // on the same drive it would repeat row 14.
  if (!other.empty() && !path.empty() && other[0] != path[0]) {
    ByteLine(16, "Bytes free                destination drive.", platform::DiskFree(uint8_t(other[0] - 64)));
  }
}

}  // namespace

// Gives out the live structure, so callers can change it, and references to it see the next count.
SelectionCounts& Selection() { return g_counts; }

void CountSelection(bool show, std::string_view title) {
  // Counting comes before any return, so the counts are fresh even when no window is asked for or
  // it cannot be opened.
  CountActiveWindow();
  if (!show && title.empty()) return;
  const bool left = Windows().active == kLeftWindow;
  const std::string full = " " + std::string(title) + (left ? " (Left Directory) " : " (Right Directory) ");
  // The taller window leaves the rows from 13 on to the caller, who must also close it, since the
  // function returns before CloseWindow when show is false.
  const int bottom = show ? 23 : 25;
  if (!OpenOperationWindow(left ? 2 : 21, 4, left ? 60 : 79, bottom, full)) return;
  const std::string path = ActiveWindow().path;
  DrawCounts(path);
  if (!show) return;
  DrawBytes(path);
  con::GotoXY(1, kit::WindowHeight());
  con::TextAttr() = kit::MessageAttr;
  kit::ShowMessage();
  kit::CloseWindow();
}

void ShowDirectoryStatistics() { CountSelection(true, "DIRECTORY STATISTICS"); }

}  // namespace dirwin
