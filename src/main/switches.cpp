/*
 * Folds the parameter list into one Switches record in a single pass, so a later switch overrides
 * an earlier one of its kind. Paths go through the caller's check before they are stored.
 */
#include "main/switches.h"

#include <cctype>

namespace mainprog {

namespace {

// A trailing backslash is removed from a path longer than 3 characters.
std::string WithoutTrailingBackslash(std::string path) {
  // The size test keeps the root's backslash: "C:\" stays whole, "C:\WORK\" loses its last
  // character.
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

bool AcceptPath(const std::string& text, PathCheck check, std::string& accepted) {
  if (text.empty()) return false;
  std::string full;
  // The check writes to a local string, so a rejected path leaves the earlier accepted value in
  // place.
  if (!check(WithoutTrailingBackslash(text), full)) return false;
  accepted = full;
  return true;
}

}  // namespace

Switches ReadSwitches(const std::vector<std::string>& params, PathCheck check) {
  Switches result;
  for (const std::string& param : params) {
    if (param.empty() || param[0] != '/') continue;
    result.anySwitch = true;
    if (param == "/X" || param == "/x") {
      result.expandedMemory = true;
      continue;
    }
    if (param.size() < 2) continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(param[1])));
    const std::string path = param.substr(2);
    switch (letter) {
      case 'A':
      case 'U':
        result.entryLetter = letter;
        break;
      case 'D':
      case 'M':
        // The letter is kept even when the path after it is empty or rejected.
        result.entryLetter = letter;
        AcceptPath(path, check, result.defaultWindowDirectory);
        break;
      case 'L':
        AcceptPath(path, check, result.dataDirectory);
        break;
      default:
        break;
    }
  }
  return result;
}

}  // namespace mainprog
