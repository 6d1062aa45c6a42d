// Key r / R: renaming the file at the cursor within its directory.
#pragma once

namespace dirwin {

// True when the file was renamed (the window is then marked for re-reading).
bool RenameFileAtCursor();

}  // namespace dirwin
