// Drawing the directory windows' screen.
#include "dirwin/draw.h"

#include <algorithm>
#include <cstdio>

#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace dirwin {

namespace {

namespace con = platform::console;

constexpr int kPathRowLeft = 2;
constexpr int kPathRowRight = 3;
constexpr int kDividerRow = 4;
constexpr int kFirstEntryRow = 5;
constexpr int kDividerColumn = 40;
constexpr int kRightPathMaxStart = 41;
constexpr int kLastPathColumn = 79;
constexpr int kTitleColumn = 31;  // where the frame centres the title

// Depth of the window stack with the screen's window open; 0 while it is closed.
int g_screenDepth = 0;

// The left half covers columns 2 to 39 (2 + 38 - 1) and the right one 41 to 79 (41 + 39 - 1).
// Column 40 belongs to the divider, so a change here has to go with HalfWidth and kDividerColumn.
int HalfLeft(int side) { return side == kLeftWindow ? 2 : 41; }
int HalfWidth(int side) { return side == kLeftWindow ? 38 : 39; }

// Output in screen coordinates, whatever the current window is.
void ScreenWrite(int column, int row, std::string_view text, uint8_t attr) {
  // FastWrite counts from the current window, so the whole screen is made the window for the one
  // call. The saved state is put back afterwards, and an open dialogue can go on writing in its
  // own coordinates.
  kit::WindowState here;
  kit::SaveWindowState(here);
  con::Window(1, 1, 80, 25);
  kit::FastWrite(column, row, text, attr);
  kit::RestoreWindowState(here);
}
void ScreenFill(int column, int row, int count, uint8_t ch, uint8_t attr) {
  kit::WindowState here;
  kit::SaveWindowState(here);
  con::Window(1, 1, 80, 25);
  kit::FastFill(column, row, count, ch, attr);
  kit::RestoreWindowState(here);
}

void DrawSides(uint8_t activeChar, uint8_t activeAttr, uint8_t otherChar, uint8_t otherAttr) {
  // Columns 1 and 80 swap roles with the active side. Rows 1 and 25 are left out, as they hold the
  // title and the key hint.
  const int active = Windows().active;
  for (int row = 2; row <= 24; ++row) {
    ScreenFill(active == kLeftWindow ? 1 : 80, row, 1, activeChar, activeAttr);
    ScreenFill(active == kLeftWindow ? 80 : 1, row, 1, otherChar, otherAttr);
  }
}

void DrawDividers() {
  ScreenFill(2, kDividerRow, 78, 196, kit::FrameAttr);
  // The junction overwrites one cell of the line drawn just before, so the order of these two
  // calls matters.
  ScreenFill(kDividerColumn, kDividerRow, 1, 194, kit::FrameAttr);
  for (int row = kFirstEntryRow; row < kFirstEntryRow + kPageRows; ++row)
    ScreenFill(kDividerColumn, row, 1, 179, kit::FrameAttr);
}

std::string Padded(std::string text, size_t width) {
  // Cuts as well as pads: in 13 columns a text of 15 characters loses its last two. DrawEntries
  // relies on this to keep a row inside its half.
  text.resize(width, ' ');
  return text;
}

std::string RightAligned(long long value, int width) {
  // The width is a minimum, so a value with more digits is not cut. The longest 64-bit value takes
  // 20 characters with its sign and fits the buffer at the widths of 5 and 10 used here.
  char buf[24];
  std::snprintf(buf, sizeof buf, "%*lld", width, value);
  return buf;
}

}  // namespace

std::string AttributeLetters(uint16_t a) {
  // Letters are packed without gaps in the order tested: a read-only file with the archive bit
  // gives "RA" and three blanks, not letters in fixed columns.
  std::string s;
  if (a & platform::faSysFile) s += 'S';
  if (a & platform::faReadOnly) s += 'R';
  if (a & platform::faHidden) s += 'H';
  if (a & platform::faArchive) s += 'A';
  if (a & platform::faVolumeID) s += 'L';
  return Padded(s, 5);
}

std::string FormatEntryTime(uint32_t packed) {
  const platform::DosDateTime t = platform::UnpackTime(packed);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%u/%02u/%02u %2uh%02u:%02u", unsigned(t.year), unsigned(t.month),
                unsigned(t.day), unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
  return buf;
}

std::string EntryFirstRow(const DirEntry& e) {
  // Thirteen columns hold a DOS name of 12 characters and a blank before what follows.
  std::string row = Padded(e.name, 13);
  if (e.size < 0) return row + "<DIR> ";
  if (e.attributes != 0) row += AttributeLetters(e.attributes);
  return row;
}

std::string EntrySecondRow(const DirEntry& e) {
  if (e.size < 0) return "";
  // A link number of 0 leaves five blanks, so the size and time stay in their columns.
  std::string row = e.linkNumber != 0 ? RightAligned(e.linkNumber, 5) : std::string(5, ' ');
  // The row comes to 5 + 2 + 10 + 1 + 19 = 37 characters for sizes of up to ten digits, which fits
  // the narrower left half of 38.
  row += "  " + RightAligned(e.size, 10) + " " + FormatEntryTime(e.time);
  return row;
}

bool OpenDirectoryScreen() {
  if (!kit::OpenWindow(1, 1, 80, 25, kScreenTitle, kit::TitleAttr, kit::FrameAttr)) return false;
  // Taken after the window is open, so it includes the screen itself; OpenOperationWindow compares
  // against it to recognise the first dialogue on top.
  g_screenDepth = kit::OpenWindowCount();
  DrawDividers();
  DrawPathLines();
  return true;
}

void CloseDirectoryScreen() {
  g_screenDepth = 0;
  kit::CloseWindow();
  // ClrScr fills with the current attribute, so the background is set for the clearing and the
  // former attribute put back.
  const uint8_t attr = con::TextAttr();
  con::Window(1, 1, 80, 25);
  con::TextAttr() = kit::BackgroundAttr;
  con::ClrScr();
  con::TextAttr() = attr;
}

void DrawPathLines() {
  const std::string& left = Windows().windows[kLeftWindow].path;
  const std::string& right = Windows().windows[kRightWindow].path;
  // Both rows are blanked first, since a shorter path would leave the end of the old one behind.
  ScreenFill(2, kPathRowLeft, 78, ' ', kit::BackgroundAttr);
  ScreenFill(2, kPathRowRight, 78, ' ', kit::BackgroundAttr);
  ScreenWrite(2, kPathRowLeft, "L:", kit::MessageAttr);
  // A path of more than 75 (left) or 76 (right) characters is cut at
  // column 79, so that it covers neither the label nor the side border.
  ScreenWrite(5, kPathRowLeft, std::string_view(left).substr(0, kLastPathColumn - 4), kit::EmphasisAttr);
  ScreenWrite(2, kPathRowRight, "R:", kit::MessageAttr);
  // The path is meant to end at column 79, within limits. With 50 characters it starts at 80 - 50
  // = 30; with 20 the result of 60 is held at 41, so it ends at column 60; with 90 the start is
  // held at 4 and 76 characters are shown.
  const int start = std::clamp(kLastPathColumn + 1 - int(right.size()), 4, kRightPathMaxStart);
  ScreenWrite(start, kPathRowRight, std::string_view(right).substr(0, size_t(kLastPathColumn + 1 - start)),
              kit::EmphasisAttr);
}

void DrawNormalLook() {
  ScreenWrite(kTitleColumn, 1, kScreenTitle, kit::TitleAttr);
  DrawSides(178, kit::EmphasisAttr, 186, kit::FrameAttr);
  DrawDividers();
  kit::SetBottomText(kScreenHint);
}

bool OpenOperationWindow(int left, int top, int right, int bottom, std::string_view title) {
  if (!kit::OpenWindow(left, top, right, bottom, title, kit::TitleAttr, kit::FrameAttr)) return false;
  // Only the first dialogue over the screen changes its look; the window
  // stack has just redrawn the screen's frame single, title in FrameAttr.
  if (g_screenDepth == 0 || kit::OpenWindowCount() != g_screenDepth + 1) return true;
  const int column = Windows().active == kLeftWindow ? 1 : 80;
  for (int row = 2; row <= 24; ++row) {
    // The shade is written in screen coordinates and would paint over the dialogue. The
    // make/remove window spans columns 1 to 80 from row 16 down, so there only rows 2 to 15 are
    // shaded.
    const bool covered = column >= left && column <= right && row >= top && row <= bottom;
    if (!covered) ScreenFill(column, row, 1, 176, kit::EmphasisAttr);
  }
  return true;
}

void ClearHalf(int side) {
  for (int row = 0; row < kPageRows; ++row)
    ScreenFill(HalfLeft(side), kFirstEntryRow + row, HalfWidth(side), ' ', kit::BackgroundAttr);
}

void DrawEntries(int side, const LineTable& table) {
  // A page may fill fewer rows than the one before it, so the old entries are removed first. An
  // entry that cannot be read then leaves its rows blank.
  ClearHalf(side);
  DirectoryWindow& w = Windows().windows[side];
  const size_t width = size_t(HalfWidth(side));
  for (int i = 0; i < table.count; ++i) {
    DirEntry e;
    if (!ReadEntry(w, table.rows[i].index, e)) continue;
    const uint8_t colour = EntryColour(e);
    // Rows in the line table count from 1, so row 1 falls on screen row 5.
    const int row = kFirstEntryRow + table.rows[i].row - 1;
    // Padding to the full width gives the whole row of the half the entry's colour.
    ScreenWrite(HalfLeft(side), row, Padded(EntryFirstRow(e), width), colour);
    if (table.rows[i].twoLines) ScreenWrite(HalfLeft(side), row + 1, Padded(EntrySecondRow(e), width), colour);
  }
}

void PlaceCursor(int side, const LineTable& table) {
  const DirectoryWindow& w = Windows().windows[side];
  int row = 1;
  // cursorLine counts from 1, hence the - 1. With fewer than two entries, or a line outside the
  // table, the cursor goes to the first row.
  if (table.count >= 2 && w.cursorLine >= 1 && w.cursorLine <= table.count) row = table.rows[w.cursorLine - 1].row;
  // The current window is the screen's inside (from screen column 2, row 2).
  con::GotoXY(HalfLeft(side) - 1, kFirstEntryRow + row - 2);
}

}  // namespace dirwin
