// A small program for the control-file and password tests, run headless:
//   controlfiles read DIR     reads the control files of the work directory DIR
//                             (ReadControlFiles: its error window ends the
//                             program with exit code 0); on success it shows
//                             the start-up state on row 1 and exits with 10
//   controlfiles leave DIR    reads them, then CheckLeavePassword: exit 10
//                             when leaving is allowed, 11 when refused
//   controlfiles install DIR  writes new control files into DIR as the
//                             installer does; exit 10 when both were written
#include <string>

#include "install/control_writer.h"
#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "main/control_files.h"
#include "main/passwords.h"
#include "main/startup_state.h"
#include "platform/env.h"
#include "platform/program.h"

namespace {

void UseWorkDirectory(const std::string& dir) {
  mainprog::Startup.workDirectory = mainprog::WithBackslash(dir);
  mainprog::Startup.dataOnChangeableDevice = dir[0] == 'A' || dir[0] == 'B';
}

void ShowState() {
  const mainprog::StartupState& s = mainprog::Startup;
  const std::string line = "lines=" + std::to_string(s.linesPerScreen) +
                           " pending=" + std::to_string(s.entryCommandPending) +
                           " notes=" + std::to_string(s.notesSuppressed) +
                           " menu=" + std::to_string(s.goToApplicationMenu) +
                           " selected=" + std::to_string(kit::SelectedRowAttr);
  kit::FastWrite(1, 1, line, 0x07);
}

}  // namespace

int main(int argc, char** argv) {
  platform::Startup(argc, argv, "KORPROG.EXE");
  kit::SetupScreen();
  kit::TakeHeapReserve();
  if (platform::ParamCount() < 2) platform::Halt(2);
  const std::string command = platform::ParamStr(1);
  UseWorkDirectory(platform::ParamStr(2));
  if (command == "read") {
    mainprog::ReadControlFiles();
    ShowState();
    platform::Halt(10);
  }
  if (command == "leave") {
    if (mainprog::LoadControlFiles() != 0) platform::Halt(3);
    platform::Halt(mainprog::CheckLeavePassword() ? 10 : 11);
  }
  if (command == "install") {
    const install::ControlRecords records = install::NewInstallationRecords();
    install::WriteConfigurationFile(platform::ParamStr(2), records.configuration);
    install::WriteFlowFileAtInstall(platform::ParamStr(2), records.flow);
    platform::Halt(10);
  }
  platform::Halt(2);
}
