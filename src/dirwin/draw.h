// The screen of the directory windows, in screen columns and rows:
//   row 1       frame title " DIRECTORY DETAILS "
//   row 2       "L:" at column 2, the left path from column 5
//   row 3       "R:" at column 2, the right path ending at column 79 (starting at 41 at most)
//   row 4       divider (196) from column 2 to 79, T-junction (194) at column 40
//   rows 5-24   the left window in columns 2-39, a line (179) in column 40,
//               the right window in columns 41-79
//   columns 1, 80 (rows 2-24): the active side shaded (178), the other a double line (186)
//   row 25      frame with the key hint
#pragma once
#include <string>
#include <string_view>

#include "dirwin/model.h"

namespace dirwin {

inline constexpr const char* kScreenTitle = " DIRECTORY DETAILS ";
inline constexpr const char* kScreenHint = " Use:- s;Enter;Delete;m;o;v;c;l;r;Space;a;f;g;t ";

// Opens the full-screen window and draws the fixed parts and both path lines.
bool OpenDirectoryScreen();
void CloseDirectoryScreen();

void DrawPathLines();
// The normal look: title in TitleAttr, the active side shaded, the hint in the bottom border.
void DrawNormalLook();
// Opens the dialogue of an operation (kit::OpenWindow) and shows the look of
// the screen while it is open: title in FrameAttr, the active side a light
// shade (176), the other a single line (179). The normal look comes back
// with DrawNormalLook when the operation ends.
bool OpenOperationWindow(int left, int top, int right, int bottom, std::string_view title);

// Draws the entries of a page (its line table) into the window's half.
void DrawEntries(int side, const LineTable& table);
// Blanks a window's half.
void ClearHalf(int side);
// Places the hardware cursor at column 1 of the current entry's first row.
void PlaceCursor(int side, const LineTable& table);

// The two text rows of an entry as shown (first row, second row; the second
// is empty for a directory), each at most `width` characters.
std::string EntryFirstRow(const DirEntry& entry);
std::string EntrySecondRow(const DirEntry& entry);
// The attribute letters of a file: S R H A L packed from the left in 5 columns.
std::string AttributeLetters(uint16_t attributes);
// "1998/07/05  9h05:03".
std::string FormatEntryTime(uint32_t packed);

}  // namespace dirwin
