// The start-up state of KorProg: where it runs from, where its data and work
// files go, and what the command line and the configuration ask it to do on
// entry. Filled during start-up, read by the main menu and the exit procedure.
#pragma once
#include <cstdint>
#include <string>

namespace mainprog {

struct StartupState {
  // Directories (DOS paths, at most 79 characters).
  std::string originalDirectory;       // current directory at start; the exit returns there
  std::string programDirectory;        // where KorProg and its read-only files lie; ends in "\"
  std::string dataDirectory;           // Data/Work directory (control files, menus, batch files); ends in "\"
  std::string workDirectory;           // directory used for data and work files; ends in "\"
  std::string workDirectoryNoSlash;    // the same without the trailing "\" (kept when 3 characters or fewer)
  std::string defaultWindowDirectory;  // where a directory window opens when it has no directory yet

  // Entry requests.
  char entryLetter = ' ';            // last of A, U, D, M on the command line; blank when none
  bool entryCommandPending = false;  // a "/" switch, the start-in-menu flag or the always-menu marker
  bool notesSuppressed = false;      // set in the same cases; when clear the notes pages are shown
  bool goToApplicationMenu = false;  // "/A", the start-in-menu flag or the always-menu marker
  bool goToMap = false;              // "/M"
  bool goToDirectoryWindow = false;  // "/D"

  // Environment found at start.
  bool runningUnderWindows = false;  // the environment variable WINDIR is not empty
  uint8_t dosMajor = 0;              // DOS version
  uint8_t dosMinor = 0;
  uint8_t startKeyboardFlags = 0;    // BIOS keyboard flag byte at start (lock bits restored at exit)

  // Work directory and screen.
  bool dataOnChangeableDevice = false;        // the Data/Work directory lies on drive A or B
  uint8_t linesPerScreen = 25;                // from the configuration file: 25, 43 or 50
  bool temporaryWorkDirectoryInUse = false;   // the work directory is a temporary "korTemp"
};

extern StartupState Startup;

}  // namespace mainprog
