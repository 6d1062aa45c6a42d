// The command-line switches of KorProg.
#pragma once
#include <string>
#include <vector>

namespace mainprog {

// What the switches ask for.
struct Switches {
  char entryLetter = ' ';              // last of A, U, D, M; blank when none
  bool anySwitch = false;              // a parameter starting with "/" was given
  bool expandedMemory = false;         // "/X" or "/x"
  std::string defaultWindowDirectory;  // from "/D" or "/M" with an accepted path
  std::string dataDirectory;           // from "/L" with an accepted path
};

// Tells whether a switch path is usable (passes the path-name check and can
// be entered) and gives its full form.
using PathCheck = bool (*)(const std::string& path, std::string& fullPath);

// Reads the parameters (without the program path) in order.
Switches ReadSwitches(const std::vector<std::string>& params, PathCheck check);

}  // namespace mainprog
