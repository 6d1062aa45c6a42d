// The " INFORMATION MENU " of KorProg: the notes pages, then help topics by letter.
#pragma once

namespace mainprog {

void InformationMenu();

}  // namespace mainprog
