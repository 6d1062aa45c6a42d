// Start-up of the drive table and the current directories.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/internal/dos_startup.h"
#include "platform/internal/drives.h"
#include "platform/internal/hostfs.h"

namespace platform::internal {

namespace {

// Only absolute values count. A relative or unset XDG_CONFIG_HOME falls back to HOME, so /home/u
// gives /home/u/.config/kor/drives. Without either the name is empty and LoadTable skips the file.
std::string DrivesFileName() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg == '/') return JoinHost(xdg, "kor/drives");
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return JoinHost(JoinHost(home, ".config"), "kor/drives");
  return "";
}

// The first source present decides: KOR_DRIVES, then the drives file, then the defaults. A parse
// error in it is returned and does not lead on to the next source.
bool LoadTable(DosState& state, std::string& error) {
  if (const char* value = std::getenv("KOR_DRIVES"); value != nullptr && *value != 0) {
    return ParseDriveList(value, state, error);
  }
  const std::string fileName = DrivesFileName();
  if (!fileName.empty()) {
    std::ifstream in(fileName, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      return ParseDrivesFile(text.str(), fileName, state, error);
    }
  }
  std::string defaults = "C=/";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') defaults += std::string(";H=") + home;
  return ParseDriveList(defaults, state, error);
}

}  // namespace

bool DosStartup(std::string& error) {
  // Built aside and moved into Dos() only once a drive is known to be mapped, so a failed start
  // leaves the global state untouched.
  DosState state;
  if (!LoadTable(state, error)) return false;
  bool any = false;
  for (const Drive& d : state.drives) any = any || d.mapped;
  if (!any) {
    error = "KOR_DRIVES: no drive is mapped";
    return false;
  }
  char cwd[PATH_MAX];
  Dos() = std::move(state);
  SetStartDirectory(Dos(), getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/");
  return true;
}

std::string CurrentHostDirectory() { return CurrentHostDir(Dos().current); }

}  // namespace platform::internal
