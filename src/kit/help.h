// The help viewer over "Help.Dta" in the Program directory.
#pragma once
#include <string>
#include <string_view>

namespace kit {

// Shows the help pages of the current HelpContext in a full-screen window
// titled " " + topic + " HELP " (addHelpWord) or " " + topic + " ".
void ShowHelp(bool addHelpWord, std::string_view topic);

// Directory holding "Help.Dta", ending in a backslash (the Program directory).
void SetHelpDirectory(const std::string& dosDirectory);

}  // namespace kit
