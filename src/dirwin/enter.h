// The entry point of the directory windows.
#pragma once
#include <string_view>

namespace dirwin {

// Opens the twin directory windows with the side (0 left, 1 right) active
// and returns when the user leaves them. path: empty to show the side's kept
// directory, else the directory to show; name: a file to page to (empty for
// none). While the windows are open HelpContext is 6.
void EnterDirectoryWindows(int side, std::string_view path, std::string_view name);

}  // namespace dirwin
