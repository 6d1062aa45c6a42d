// The drive table, the current drive and directories, and the resolution of
// DOS paths to host paths through the 8.3 name view.
#pragma once
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::internal {

// One drive letter.
struct Drive {
  bool mapped = false;
  std::string hostRoot;                 // absolute host directory, no trailing '/' (except "/")
  std::vector<std::string> curHost;     // current directory: host names below the root
  std::vector<std::string> curDos;      // the same components as DOS names
};

// The DOS state of the program.
struct DosState {
  std::array<Drive, 26> drives;  // A: to Z:
  char current = 'C';            // current drive letter
};
DosState& Dos();

// Parses "C=/;H=/home/ann" into the table; false with a message naming the bad entry.
bool ParseDriveList(std::string_view text, DosState& state, std::string& error);
// Parses a drives file ("C: /path" a line, '#' comments); false with a message.
bool ParseDrivesFile(std::string_view text, const std::string& fileName, DosState& state, std::string& error);
// Sets the current drive and directory from a host directory (the longest
// prefix drive, else the root of the first mapped drive from C: on).
void SetStartDirectory(DosState& state, const std::string& hostCwd);

// Drive index 0..25 of a letter (either case), or -1.
int DriveIndex(char letter);
bool DriveOk(char letter);

// A DOS path split into its drive and components, "." and ".." applied
// against the drive's current directory (CP437, as given).
struct DosPathParts {
  uint16_t error = 0;                // 0, 15 (drive not mapped), 3 (".." above the root unless clamped)
  char drive = 0;
  std::vector<std::string> components;  // from the root
  bool trailingSeparator = false;
};
DosPathParts SplitDosPath(std::string_view path, bool clampAtRoot);

// A DOS path resolved to the host.
struct ResolvedPath {
  uint16_t error = 0;          // 0, or 3 when a directory on the way is missing, 15 bad drive
  char drive = 0;
  std::string hostDir;         // host path of the parent directory (exists)
  std::string lastDos;         // last component as given (empty: the path is the root)
  std::string hostName;        // host name of the last component when found
  bool found = false;          // the last component exists (always for the root)
  std::vector<std::string> hostComponents;  // host names from the root (the last when found)
  std::string hostGuess;       // host path, components past a missing one spelled as given
  bool statted = false;        // the lookup of the last component left its lstat in entry
  struct stat entry {};
  std::string HostPath() const;  // hostDir + hostName (or the spelling as given)
};
// Directory listings one DOS call has already checked, so that its further
// resolutions (Rename resolves two names) do not check them again.
struct ResolveScope {
  std::vector<std::pair<std::string, int64_t>> checked;  // host directory, mtime found
  bool changesRead = false;  // the change reports of watched directories were read
};
// Resolves every component but the last through the name view; the last is
// looked up too. Directory components must exist and be directories. The
// directory part of recent paths is kept and reused while the listings its
// names came from keep their mtime.
ResolvedPath ResolveDosPath(std::string_view path, ResolveScope* scope = nullptr);

// The DOS name of a device in the last component of a path (NUL, CON, PRN,
// AUX, LPT1..LPT3 with any extension), or "".
std::string DeviceNameOf(std::string_view dosPath);

// The DOS path ("C:\X\Y") of a host path on a mapped drive, or "".
std::string DosPathOfHostPath(const std::string& hostPath);
// Host path of a drive's current directory.
std::string CurrentHostDir(char letter);

}  // namespace platform::internal
