/*
 * Opens DOS devices on the host and ends their handles. OpenDevice chooses by device name between
 * discarding writes, the terminal and a printer port, whose target is either a file to append to
 * or a command fed through a pipe. The outcome is recorded in the HostHandle, which then owns the
 * descriptor and the child process until Release, called by the destructor too, gives them back.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/internal/hostfile.h"
#include "platform/internal/hostfs.h"

namespace platform {

HostHandle::~HostHandle() { Release(); }

// The descriptor is closed before the wait, because the command sees the end of its input only
// then; waiting first could hang both sides. Both fields are reset, so a second call does nothing
// and returns 0. A command that exits non-zero or dies by a signal gives a write fault, in place
// of any close error.
uint16_t HostHandle::Release() {
  uint16_t result = 0;
  if (fd >= 0 && close(fd) != 0 && errno != EINTR) result = internal::DosErrorFromErrno(errno, internal::IoKind::Write, hostPath);
  fd = -1;
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result = kDeviceWriteFault;
    child = -1;
  }
  return result;
}

}  // namespace platform

namespace platform::internal {

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path == nullptr ? "/usr/bin:/bin" : path;
  while (true) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    if (!dir.empty() && access(JoinHost(dir, program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// The host target of a printer port: KOR_LPTn, by default "|lp -o raw" for
// LPT1 when lp is installed.
std::string PortTarget(int port) {
  const std::string var = "KOR_LPT" + std::to_string(port);
  // A variable that is set wins even when empty, so an empty KOR_LPT1 leaves the port without a
  // target instead of falling back to lp.
  if (const char* value = std::getenv(var.c_str()); value != nullptr) return value;
  if (port == 1 && OnPath("lp")) return "|lp -o raw";
  return "";
}

std::vector<std::string> SplitBlanks(std::string_view text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    const size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
    if (pos > start) words.emplace_back(text.substr(start, pos - start));
  }
  return words;
}

// Starts a command (no shell) reading from a pipe; the open fails when it
// cannot be executed.
uint16_t OpenCommand(std::string_view command, HostHandle& handle) {
  std::vector<std::string> words = SplitBlanks(command);
  if (words.empty()) return kDosFileNotFound;
  int data[2];
  // Carries the errno of a failed exec. A successful exec closes the write end through O_CLOEXEC,
  // so the parent reads 0 bytes and knows the command has started.
  int report[2];
  if (pipe2(data, O_CLOEXEC) != 0) return kDosTooManyOpenFiles;
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(data[0]);
    close(data[1]);
    return kDosTooManyOpenFiles;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The command reads the bytes on its input; what it says would land on the
    // suite's screen, so its output goes nowhere.
    dup2(data[0], STDIN_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      if (quiet > STDERR_FILENO) close(quiet);
    }
    execvp(argv[0], argv.data());
    const int err = errno;
    const ssize_t reported = write(report[1], &err, sizeof err);
    _exit(reported > 0 ? 127 : 126);
  }
  close(data[0]);
  // The parent must drop its own write end, or the read below would wait forever after a
  // successful exec.
  close(report[1]);
  int err = 0;
  const bool failed = pid < 0 || read(report[0], &err, sizeof err) == static_cast<ssize_t>(sizeof err);
  close(report[0]);
  if (failed) {
    close(data[1]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return kDosFileNotFound;
  }
  std::signal(SIGPIPE, SIG_IGN);  // a command that ends early gives EPIPE, a write fault
  handle.fd = data[1];
  handle.child = pid;
  return 0;
}

uint16_t OpenPrinter(int port, HostHandle& handle) {
  const std::string target = PortTarget(port);
  if (target.empty()) {
    handle.portNotReady = true;
    return 0;
  }
  if (target.front() == '|') return OpenCommand(std::string_view(target).substr(1), handle);
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorFromErrno(errno, IoKind::Other, target);
  handle.fd = fd;
  return 0;
}

}  // namespace

uint16_t OpenDevice(const std::string& device, HostHandle& handle) {
  handle.isDevice = true;
  if (device == "NUL" || device == "AUX") {
    handle.discardWrites = true;
    return 0;
  }
  if (device == "CON") {
    // When the terminal cannot be opened, output is discarded and the open still succeeds.
    handle.fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    handle.discardWrites = handle.fd < 0;
    return 0;
  }
  if (device == "PRN") return OpenPrinter(1, handle);
  // Relies on the name ending in the port digit: LPT2 gives '2' - '0' = 2.
  return OpenPrinter(device.back() - '0', handle);
}

}  // namespace platform::internal
