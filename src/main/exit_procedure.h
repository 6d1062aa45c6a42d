// The exit procedure of KorProg: runs at every end of the program.
#pragma once
#include <cstdint>

namespace mainprog {

// Remembers what the exit restores (text mode, lock bits, text attribute;
// the cursor shape comes from the screen set-up) and installs the procedure
// in the platform's exit chain.
void InstallExitProcedure(int startTextMode, uint8_t startKeyboardFlags);

}  // namespace mainprog
