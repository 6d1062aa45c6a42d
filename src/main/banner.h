// The program's name and version lines, as the start-up, the notes pages,
// the information menu and the exit procedure write them.
#pragma once
#include <string>

namespace mainprog {

inline const std::string kProgramTitle = std::string("kor") + ". ";
inline const std::string kVersionLine = std::string("Version ") + " 1.00" + "D" + ".";

// Clears the whole screen, writes the two banner lines on rows 1 and 2 in
// EmphasisAttr and makes rows 4 to the last the current window.
void DrawBanner();

}  // namespace mainprog
