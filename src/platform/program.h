// Start and end of a program of the suite.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// Starts the platform: drives, display backend (KOR_DISPLAY), key source
// (KOR_KEYS), clock, heap, speaker and fault injector. dosFileName is the
// deliverable's DOS file name, for example "KORPROG.EXE".
void Startup(int argc, char** argv, std::string_view dosFileName);

// Exit procedures run in reverse order of registration at every end.
using ExitProc = void (*)();
void AddExitProc(ExitProc proc);

// Ends the program: exit procedures, final screen dump, current-directory
// hand-over (KOR_CWD_FILE), fault counts, terminal restore.
[[noreturn]] void Halt(int exitCode);

// Whether the display is the headless backend.
bool Headless();

}  // namespace platform
