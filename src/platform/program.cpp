/*
 * Brings the platform up from KOR_ environment variables and takes it down again. Startup handles
 * faults, heap and date first, then the DOS layer and command line, the display, the key script
 * and finally the video mode. A setting it rejects ends the process with code 2. Halt runs the
 * registered exit procedures before it silences the speaker, records the final state and gives the
 * terminal back.
 */
#include "platform/program.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/env.h"
#include "platform/fault.h"
#include "platform/heap.h"
#include "platform/internal/display.h"
#include "platform/internal/dos_startup.h"
#include "platform/internal/environment.h"
#include "platform/internal/script.h"
#include "platform/internal/terminal.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace platform {

namespace {

// Exit procedures still to run.
struct ProgramState {
  std::vector<ExitProc> exitProcs;
} g_program;

// Leaves through std::exit rather than Halt, so no exit procedures run. If the terminal was
// already taken, as when the key script fails to load, its atexit routine restores it.
[[noreturn]] void StartupError(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(2);
}

std::string HostExecutableDirectory() {
  char buf[PATH_MAX];
  // readlink does not terminate the string, so the path is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  // For a program directly under the root, such as "/prog", the slash is at 0 and substr would
  // give an empty string.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ProgramDosPath(std::string_view dosFileName) {
  std::string dir = DosPathOfHost(HostExecutableDirectory());
  // When the executable's directory has no DOS path, the current directory stands in.
  if (dir.empty()) {
    GetDir(0, dir);
    IoResult();
  }
  // A drive root such as "C:\" already ends in a backslash and must not get a second one.
  if (!dir.empty() && dir.back() != '\\') dir.push_back('\\');
  return dir + std::string(dosFileName);
}

// Does nothing when the variable is unset or empty, and a file that cannot be opened is skipped so
// that the exit still completes.
void WriteCurrentDirectoryHandOver() {
  const char* file = std::getenv("KOR_CWD_FILE");
  if (file == nullptr || *file == 0) return;
  const std::string dir = internal::CurrentHostDirectory();
  FILE* out = std::fopen(file, "w");
  if (out == nullptr) return;
  std::fprintf(out, "%s\n", dir.c_str());
  std::fclose(out);
}

}  // namespace

void Startup(int argc, char** argv, std::string_view dosFileName) {
  std::string error;
  if (const char* value = std::getenv("KOR_FAULT"); value != nullptr && *value != 0) {
    if (!ConfigureFaults(value, error)) StartupError(error);
  }
  if (const char* heap = std::getenv("KOR_HEAP"); heap != nullptr && *heap != 0) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject a valid
    // number.
    errno = 0;
    const long long bytes = std::strtoll(heap, &end, 10);
    // Rejects text without digits, trailing characters ("64k" stops at the k), negative numbers
    // and overflow; 0 is accepted.
    if (end == heap || *end != 0 || bytes < 0 || errno == ERANGE) {
      StartupError(std::string("KOR_HEAP: not a number of bytes: ") + heap);
    }
    SetHeapBudget(bytes);
  }
  // The date is not parsed here: a value that has not made the clock virtual is reported as
  // malformed.
  if (const char* date = std::getenv("KOR_DATE"); date != nullptr && *date != 0 && !ClockIsVirtual()) {
    StartupError(std::string("KOR_DATE: expected \"YYYY-MM-DD HH:MM:SS\", got \"") + date + "\"");
  }
  if (!internal::DosStartup(error)) StartupError(error);
  internal::SetCommandLine(ProgramDosPath(dosFileName), argc, argv);

  const char* display = std::getenv("KOR_DISPLAY");
  const std::string displayKind = display == nullptr ? "" : display;
  if (displayKind == "headless") {
    internal::SetActiveDisplay(internal::DisplayKind::Headless);
  } else if (displayKind.empty() || displayKind == "terminal") {
    // The terminal becomes the active display only after it has opened.
    if (!internal::TerminalOpen(error)) StartupError(error);
    internal::SetActiveDisplay(internal::DisplayKind::Terminal);
  } else {
    StartupError("KOR_DISPLAY: unknown display \"" + displayKind + "\" (headless or terminal)");
  }
  if (const char* keys = std::getenv("KOR_KEYS"); keys != nullptr && *keys != 0) {
    if (!internal::LoadKeyScript(keys, error)) StartupError(error);
  }
  const Adapter adapter = DetectAdapter();
  SetVideoMode(adapter == Adapter::Hercules ? 7 : 3);
}

void AddExitProc(ExitProc proc) { g_program.exitProcs.push_back(proc); }

void Halt(int exitCode) {
  // Each procedure is taken off the chain before it runs, so an exit procedure
  // that ends the program again continues the chain instead of repeating it.
  while (!g_program.exitProcs.empty()) {
    // Taken from the back, so the last registered runs first. A procedure registered by a running
    // one is run as well.
    const ExitProc proc = g_program.exitProcs.back();
    g_program.exitProcs.pop_back();
    proc();
  }
  // Ends a tone still sounding, so that it gets logged.
  NoSound();
  internal::RefreshScreen();
  internal::DumpScreen(" final exit " + std::to_string(exitCode));
  WriteCurrentDirectoryHandOver();
  if (const char* counts = std::getenv("KOR_FAULT_COUNT"); counts != nullptr && *counts != 0) {
    WriteFaultCounts(counts);
  }
  // Closed only now because the refresh above may still draw on the terminal.
  if (internal::ActiveDisplay() == internal::DisplayKind::Terminal) internal::TerminalClose();
  std::fflush(nullptr);
  std::exit(exitCode);
}

bool Headless() { return internal::ActiveDisplay() == internal::DisplayKind::Headless; }

}  // namespace platform
