// korstart: what ./kor runs. Prepares the default installation (the
// Data/Work directory with its control files) and starts KorProg on it.
//
//   korstart --colour=0|1 [KorProg switches...]
//
// The Program directory is the directory of the built programs; the
// Data/Work directory is $XDG_DATA_HOME/kor (default ~/.local/share/kor),
// handed to KorProg with /L. The control files are written on the first start.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/control_writer.h"
#include "platform/dos.h"
#include "platform/program.h"

namespace {

std::string DataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg == '/') return std::string(xdg) + "/kor";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/share/kor";
}

bool MakeDirectories(const std::string& path) {
  for (size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool Exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

std::string ProgramPath(const char* name) {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  return self.substr(0, self.rfind('/') + 1) + name;
}

}  // namespace

int main(int argc, char** argv) {
  bool colour = true;
  std::vector<std::string> passOn;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--colour=", 9) == 0) {
      colour = std::strcmp(argv[i] + 9, "0") != 0;
    } else {
      passOn.push_back(argv[i]);
    }
  }
  const std::string data = DataDirectory();
  if (!MakeDirectories(data)) {
    std::fprintf(stderr, "korstart: cannot create %s: %s\n", data.c_str(), std::strerror(errno));
    return 1;
  }

  // The DOS layer runs without a display here: nothing is drawn.
  const char* display = std::getenv("KOR_DISPLAY");
  const std::string userDisplay = display != nullptr ? display : "";
  setenv("KOR_DISPLAY", "headless", 1);
  const char* dumpFile = std::getenv("KOR_SCREEN_DUMP");
  const std::string userDump = dumpFile != nullptr ? dumpFile : "";
  unsetenv("KOR_SCREEN_DUMP");
  platform::Startup(1, argv, "KORSTART");
  const std::string dosData = platform::DosPathOfHost(data);
  if (dosData.empty()) {
    std::fprintf(stderr, "korstart: %s lies on no mapped drive (see KOR_DRIVES)\n", data.c_str());
    return 1;
  }
  // A fresh installation gets both files; an installation that lost one of
  // them is left alone, so KorProg reports it instead of a silent reset.
  if (!Exists(data + "/__KORCon.fig") && !Exists(data + "/_KORFlow")) {
    install::ControlRecords records = install::NewInstallationRecords();
    records.configuration.colour = colour ? 1 : 0;
    if (install::WriteConfigurationRecord(dosData, records.configuration) != 0) {
      std::fprintf(stderr, "korstart: cannot write the control files in %s\n", data.c_str());
      return 1;
    }
    install::WriteFlowFileAtInstall(dosData, records.flow);
  }

  if (userDisplay.empty()) unsetenv("KOR_DISPLAY"); else setenv("KOR_DISPLAY", userDisplay.c_str(), 1);
  if (!userDump.empty()) setenv("KOR_SCREEN_DUMP", userDump.c_str(), 1);
  const std::string korprog = ProgramPath("korprog");
  std::vector<std::string> args = {korprog, "/L" + dosData};
  args.insert(args.end(), passOn.begin(), passOn.end());
  std::vector<char*> argvOut;
  for (std::string& a : args) argvOut.push_back(a.data());
  argvOut.push_back(nullptr);
  execv(korprog.c_str(), argvOut.data());
  std::fprintf(stderr, "korstart: cannot start %s: %s\n", korprog.c_str(), std::strerror(errno));
  return 1;
}
