// Test program for the quick quit menu: quickquit KEY REQUESTED ORIGINAL.
// KEY is q, Q or ctrl-q. Quitting ends the program inside the menu (exit
// code 0); a return from the menu ends it with exit code 3. At every end the
// directory chosen for the exit is written on the first screen row as
// "return: DIR".
#include <string>

#include "kit/confirm.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/program.h"

namespace {

void ShowReturnDirectory() {
  platform::console::Window(1, 1, 80, 25);
  kit::FastWrite(1, 1, "return: " + kit::QuickQuitReturnDirectory(), 0x07);
}

}  // namespace

int main(int argc, char** argv) {
  platform::Startup(argc, argv, "KORPROG.EXE");
  kit::SetupScreen();
  kit::TakeHeapReserve();
  platform::AddExitProc(ShowReturnDirectory);
  if (platform::ParamCount() != 3) platform::Halt(2);
  const std::string key = platform::ParamStr(1);
  kit::SetQuickQuitOriginalDirectory(platform::ParamStr(3));
  const uint8_t callingKey = key == "ctrl-q" ? 17 : static_cast<uint8_t>(key.empty() ? 0 : key[0]);
  kit::QuickQuitMenu(callingKey, platform::ParamStr(2));
  platform::Halt(3);
}
