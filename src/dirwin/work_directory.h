// The directory of the directory windows' work files (the picker's list,
// the link files): the program's work directory, set at start-up.
#pragma once
#include <string>
#include <string_view>

namespace dirwin {

// A DOS path ending in a backslash; empty means the current directory.
void SetDirwinWorkDirectory(std::string_view dosDir);
const std::string& DirwinWorkDirectory();
// The work directory joined with a file name.
std::string WorkFilePath(std::string_view name);

}  // namespace dirwin
