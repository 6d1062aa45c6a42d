// Directory, drive and compare operations of the directory windows, and the
// access check that every directory operation makes first.
#pragma once
#include <string_view>

#include "dirwin/model.h"

namespace dirwin {

// Changes into the path (at most 79 characters). On failure shows
// " UNABLE TO ACCESS " (with ". Access is denied" for DOS errors 5 and 146)
// until a key is pressed; kit::AccessDenied() keeps the condition.
// True when the path could NOT be entered.
bool CheckAccess(std::string_view path);

// Ctrl-C: asks for a path, completes and checks it and makes it the window's
// path. True when the window's path changed.
bool ChangeDirectoryByPath(DirectoryWindow& w);

// Alt-C: asks for a drive letter and makes its current directory the
// window's path. True when the window's path changed.
bool ChangeDrive(DirectoryWindow& w);

// d / D: makes directories below the window's directory or removes the
// directory at the cursor (cursorEntry null when the page is empty). Clears
// the window's loaded flag and puts the drive on the changed-drives list
// when something changed; true then.
bool MakeRemoveDirectory(DirectoryWindow& w, const DirEntry* cursorEntry);

// f / F: compares the first two selected files (the active window first,
// then the other one) and reports the outcome until a key is pressed.
void CompareSelectedFiles();

}  // namespace dirwin
