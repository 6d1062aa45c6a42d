/*
 * Gives the screen, keyboard and directory back when the program ends. InstallExitProcedure stores
 * the starting values and registers ExitProcedure, which writes the closing title and version and
 * then restores the rest. The text attribute is read at installation, so that call must come
 * before the program changes its colours.
 */
#include "main/exit_procedure.h"

#include <string>

#include "dirwin/links.h"
#include "kit/colours.h"
#include "kit/confirm.h"
#include "kit/screen.h"
#include "main/banner.h"
#include "main/startup_state.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/video.h"

namespace mainprog {

namespace {

// What the program found at start and gives back at its end (the cursor
// shape is the one the screen set-up found, kit::StartCursorShape).
struct ExitRestore {
  int textMode = platform::console::kCO80;
  uint8_t lockBits = 0;
  uint8_t textAttr = 0x07;
} g_restore;

constexpr uint8_t kLockBits = platform::kFlagScrollLock | platform::kFlagNumLock | platform::kFlagCapsLock;

void ExitProcedure() {
  namespace con = platform::console;
  dirwin::CloseLinkFiles();
  // The mode is set before any text is written and before the cursor shape is restored, since a
  // mode change can reset both.
  con::TextMode(g_restore.textMode);
  con::TextAttr() = kit::InputAttr;
  con::GotoXY(1, 1);
  con::Write(kProgramTitle);
  con::GotoXY(1, 13);
  con::WriteLn(kVersionLine);
  con::WriteLn();
  const std::string requested = kit::QuickQuitReturnDirectory();
  // A requested directory wins over the original one; with both empty the current directory stays.
  const std::string& target = requested.empty() ? Startup.originalDirectory : requested;
  if (!target.empty()) {
    platform::ChDir(target);
    // The result is read and dropped, so a directory that cannot be entered does not hold up the
    // remaining steps.
    platform::IoResult();
  }
  platform::SetCursorShape(kit::StartCursorShape());
  platform::BiosData& bios = platform::Bios();
  // Only the lock bits come from the start; the others keep their present state. With the BIOS
  // mask 70h, flags 48h now and 20h at start give 08h + 20h = 28h.
  bios.keyboardFlags = static_cast<uint8_t>((bios.keyboardFlags & ~kLockBits) | (g_restore.lockBits & kLockBits));
  con::TextAttr() = g_restore.textAttr;
}

}  // namespace

void InstallExitProcedure(int startTextMode, uint8_t startKeyboardFlags) {
  g_restore.textMode = startTextMode;
  g_restore.lockBits = startKeyboardFlags;
  g_restore.textAttr = platform::console::TextAttr();
  platform::AddExitProc(ExitProcedure);
}

}  // namespace mainprog
