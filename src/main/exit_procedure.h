// The exit procedure of KorProg: runs at every end of the program.
#pragma once
#include <cstdint>

namespace mainprog {

// Remembers what the exit restores (text mode, cursor shape, lock bits, text
// attribute) and installs the procedure in the platform's exit chain.
void InstallExitProcedure(int startTextMode, uint16_t startCursorShape, uint8_t startKeyboardFlags);

}  // namespace mainprog
