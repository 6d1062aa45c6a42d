// The notes pages of KorProg: what the program does, the disclaimer, general
// information and the directories in use.
#pragma once

namespace mainprog {

void ShowNotesPages();

}  // namespace mainprog
