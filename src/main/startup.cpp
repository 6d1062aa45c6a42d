/*
 * Brings the program from its first call to the main menu and then halts. RunKorProg records the
 * starting state, finds the directories, installs the exit handling and sets up the screen;
 * Initialise then applies the switches and reads the control files. The results are gathered in
 * the global Startup, which later steps read, so the order of the calls matters. Failing to find
 * the current directory or to open the program file ends the run with code 1.
 */
#include "main/startup.h"

#include <string>
#include <vector>

#include "dirwin/model.h"
#include "dirwin/work_directory.h"
#include "find/start_dirs.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/confirm.h"
#include "kit/help.h"
#include "kit/screen.h"
#include "kit/sort_engine.h"
#include "kit/windows.h"
#include "main/banner.h"
#include "main/control_files.h"
#include "main/exit_procedure.h"
#include "main/main_menu.h"
#include "main/notes_pages.h"
#include "main/startup_state.h"
#include "main/switches.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/video.h"

namespace mainprog {

namespace {

constexpr size_t kProgramFileNameLength = 11;  // "KorProg.exe"

// The Program directory from the program's own path (DOS 3 and later).
std::string FindProgramDirectory() {
  const std::string& original = Startup.originalDirectory;
  if (Startup.dosMajor < 3) return WithBackslash(original);
  std::string own = platform::ParamStr(0);
  // Cuts the file name off by length, so it must have exactly 11 characters: "C:\KOR\KORPROG.EXE"
  // has 18 and leaves "C:\KOR\". Without a drive, "\KOR\" gets the "C:" of the original directory,
  // and a relative "KOR\" is appended to that directory. A bare file name leaves nothing, which
  // gives the original directory itself.
  own = own.size() > kProgramFileNameLength ? own.substr(0, own.size() - kProgramFileNameLength) : std::string();
  if (own.size() < 2 || own[1] != ':') {
    if (!own.empty() && own[0] == '\\') {
      own = original.substr(0, 2) + own;
    } else {
      own = WithBackslash(original) + own;
    }
  }
  return WithBackslash(own);
}

// The overlay file is the program's own file, opened read-only and shared so
// that several users of a LAN can run it at once.
void CheckOverlayFile() {
  platform::DosFile own;
  platform::Assign(own, platform::ParamStr(0));
  const uint8_t mode = platform::FileMode();
  platform::FileMode() = platform::fmReadOnly | platform::fmDenyNone;
  platform::Reset(own, 1);
  // The mode is global and would govern later opens, so it is put back before the result is
  // examined.
  platform::FileMode() = mode;
  if (platform::IoResult() != 0) {
    platform::console::WriteLn();
    platform::console::Write("Unable to access overlay file - press any key");
    platform::console::ReadKey();
    platform::Halt(1);
  }
  platform::Close(own);
  // Reading the result clears it, so an error from Close is not taken for that of a later
  // operation.
  platform::IoResult();
}

// A switch path is used only when it passes the path-name check and can be
// entered; the program changes back to the original directory at once.
bool SwitchPathUsable(const std::string& path, std::string& fullPath) {
  if (kit::CheckPathName(path, true, true, false)) return false;
  platform::ChDir(path);
  const bool entered = platform::IoResult() == 0;
  // Asking for the current directory turns a relative switch path into a full one: "SUB" entered
  // from C:\WORK becomes C:\WORK\SUB.
  if (entered) platform::GetDir(0, fullPath);
  platform::IoResult();
  platform::ChDir(Startup.originalDirectory);
  platform::IoResult();
  return entered;
}

void ApplySwitches() {
  std::vector<std::string> params;
  for (int i = 1; i <= platform::ParamCount(); ++i) params.push_back(platform::ParamStr(i));
  const Switches sw = ReadSwitches(params, SwitchPathUsable);
  Startup.entryLetter = sw.entryLetter;
  Startup.entryCommandPending = sw.anySwitch;
  Startup.notesSuppressed = sw.anySwitch;
  Startup.goToApplicationMenu = sw.entryLetter == 'A';
  Startup.goToMap = sw.entryLetter == 'M';
  Startup.goToDirectoryWindow = sw.entryLetter == 'D';
  // An absent switch leaves the default in place, so Initialise must set both defaults before this
  // runs.
  if (!sw.defaultWindowDirectory.empty()) Startup.defaultWindowDirectory = sw.defaultWindowDirectory;
  if (!sw.dataDirectory.empty()) Startup.dataDirectory = sw.dataDirectory;
}

void DiscardTypeAhead() {
  platform::DropWaitingKeys();
  platform::BiosData& bios = platform::Bios();
  // Switches Caps Lock off for the session. RunKorProg has saved the flag byte by then, so the
  // exit can restore the lock.
  if (bios.keyboardFlags & platform::kFlagCapsLock) {
    bios.keyboardFlags &= static_cast<uint8_t>(~platform::kFlagCapsLock);
    platform::DropWaitingKeys();
  }
}

void SetWorkDirectories() {
  StartupState& s = Startup;
  s.dataDirectory = WithBackslash(s.dataDirectory);
  const char drive = s.dataDirectory.empty() ? ' ' : s.dataDirectory[0];
  s.dataOnChangeableDevice = drive == 'A' || drive == 'B';
  s.workDirectory = s.dataDirectory;
  // "C:\KOR\" becomes "C:\KOR", but "C:\" stays whole, because "C:" alone means the current
  // directory of that drive.
  s.workDirectoryNoSlash =
      s.workDirectory.size() > 3 ? s.workDirectory.substr(0, s.workDirectory.size() - 1) : s.workDirectory;
  kit::SetSortWorkDirectory(s.workDirectory);
  dirwin::SetDirwinWorkDirectory(s.workDirectory);
}

// The four browse-row colours derived from the colour scheme.
void SetBrowseRowColours() {
  dirwin::BrowseRowColours colours;
  colours.plain = kit::MessageAttr;
  colours.selected = kit::SelectedRowAttr;
  colours.linkedPlain = kit::InputAttr;
  // Depends on the loaded configuration, so this has to follow ReadControlFiles.
  colours.linkedSelected = ControlFiles.configuration.colour != 0 ? kit::CursorSelectedAttr : kit::ControlCharAttr;
  dirwin::SetBrowseRowColours(colours);
}

// The directories must be final before the control files are read, and the Windows test must
// precede the notes pages, which report it. The notes leave a blank screen, so the heading and the
// start directories are drawn last; MainMenu adds just its frame and items.
void Initialise() {
  StartupState& s = Startup;
  DiscardTypeAhead();
  dirwin::Windows().changedDrives = "AB";
  DrawBanner();
  s.dataDirectory = s.programDirectory;
  s.defaultWindowDirectory = s.originalDirectory;
  ApplySwitches();
  SetWorkDirectories();
  dirwin::FreeWindowLists();
  dirwin::Windows().windows = {};
  ReadControlFiles();
  SetBrowseRowColours();
  platform::console::TextAttr() = kit::MessageAttr;
  s.runningUnderWindows = !platform::GetEnv("WINDIR").empty();
  if (!s.notesSuppressed) ShowNotesPages();
  DrawMainScreenHeading();
  find::InitStartDirectories();
  find::ShowStartDirectories();
}

}  // namespace

void RunKorProg(int argc, char** argv) {
  platform::Startup(argc, argv, "KORPROG.EXE");
  kit::SetShortName(kit::ShortName::Kor);
  kit::InstallHeapErrorHook();
  // The text mode and the keyboard flags are taken before the screen set-up and Initialise can
  // change them, since the exit procedure restores these values.
  const int startMode = platform::console::LastMode();
  Startup.startKeyboardFlags = platform::Bios().keyboardFlags;

  platform::GetDir(0, Startup.originalDirectory);
  if (platform::IoResult() != 0) {
    platform::console::WriteLn();
    platform::console::WriteLn("Unable to determine Original directory");
    platform::Halt(1);
  }
  Startup.dosMajor = platform::DosMajorVersion();
  Startup.dosMinor = platform::DosMinorVersion();
  Startup.programDirectory = FindProgramDirectory();
  kit::SetHelpDirectory(Startup.programDirectory);
  kit::SetQuickQuitOriginalDirectory(Startup.originalDirectory);
  CheckOverlayFile();
  InstallExitProcedure(startMode, Startup.startKeyboardFlags);
  platform::AddExitProc(dirwin::FreeWindowLists);

  kit::SetupScreen();
  kit::TakeHeapReserve();
  // With this off, Ctrl-Break no longer ends the program from within console input and output.
  platform::console::CheckBreak() = false;
  Initialise();
  MainMenu();
  platform::Halt(0);
}

}  // namespace mainprog
