// The finders' start directories: the list, the panel on the main screen, and
// the directory-path dialogue through which the main menu opens a directory
// window at a typed path.
#pragma once
#include <array>
#include <string>

namespace find {

inline constexpr int kMaxStartDirectories = 12;

// Entries 1 to count are in use; later entries keep their old text as the
// pre-filled text of the prompt for that position.
struct StartDirectoryList {
  std::array<std::string, kMaxStartDirectories> entries;  // entries[0] is entry 1
  int count = 0;
};
extern StartDirectoryList StartDirectories;

// Entries 1 to 12 become the roots C:\ to N:\, the count 0.
void InitStartDirectories();

// Redraws the " START DIRECTORIES SELECTED " panel (rows 3 to 11).
void ShowStartDirectories();

// The " SUBMIT DIRECTORY PATH " dialogue. True when the user cancelled with Esc;
// otherwise path holds the accepted full path.
bool EnterDirectoryPath(std::string& path);

}  // namespace find
