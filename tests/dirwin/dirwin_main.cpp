// Test-only program: the directory windows on a directory given on the
// command line, with the colour set and its browse-row colours.
//   dirwin PATH [SIDE [SORTDIR [NAME]]]   PATH and SORTDIR: DOS paths or host paths (from "/");
//                                         SIDE: l or r (default l); SORTDIR may be empty;
//                                         NAME: a file to show at the top of a page
#include <string>

#include "dirwin/enter.h"
#include "dirwin/model.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/sort_engine.h"
#include "kit/windows.h"
#include "platform/dos.h"
#include "platform/program.h"

namespace {

std::string DosPath(const char* arg) {
  const std::string a = arg;
  return !a.empty() && a[0] == '/' ? platform::DosPathOfHost(a) : a;
}

}  // namespace

int main(int argc, char** argv) {
  platform::Startup(argc, argv, "KORPROG.EXE");
  kit::InstallHeapErrorHook();
  platform::AddExitProc(dirwin::FreeWindowLists);  // the lists live for the whole run
  kit::SetupScreen();
  kit::TakeHeapReserve();
  kit::SelectColourSet();
  dirwin::SetBrowseRowColours({kit::MessageAttr, kit::SelectedRowAttr, kit::InputAttr, kit::CursorSelectedAttr});
  if (argc > 3 && argv[3][0] != 0) kit::SetSortWorkDirectory(DosPath(argv[3]) + "\\");
  const int side = argc > 2 && (argv[2][0] == 'r' || argv[2][0] == 'R') ? dirwin::kRightWindow : dirwin::kLeftWindow;
  dirwin::EnterDirectoryWindows(side, argc > 1 ? DosPath(argv[1]) : std::string(), argc > 4 ? argv[4] : "");
  platform::Halt(0);
}
