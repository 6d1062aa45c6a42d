// Start-up of the drive table and the current directories (see dos.h).
#pragma once
#include <string>

namespace platform::internal {

// Loads the drive table from KOR_DRIVES or $XDG_CONFIG_HOME/kor/drives and
// sets the current drive and directory from the host's current directory.
// False with a message on a malformed table.
bool DosStartup(std::string& error);

// Host path of the current directory of the current drive.
std::string CurrentHostDirectory();

}  // namespace platform::internal
