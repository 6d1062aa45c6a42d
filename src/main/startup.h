// The entry of KorProg: finds its directories, reads its switches and
// control files, sets up the screen and runs the main menu.
#pragma once

namespace mainprog {

[[noreturn]] void RunKorProg(int argc, char** argv);

}  // namespace mainprog
