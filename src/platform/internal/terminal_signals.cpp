#include "platform/internal/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace platform::internal {

namespace {

// Sent when the terminal is taken and when it is given back.
constexpr char kTakeSequence[] = "\x1b[?1049h\x1b[?7l\x1b[?1036h\x1b[>4;1m";
constexpr char kGiveBackSequence[] = "\x1b[>4m\x1b[?1036l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

constexpr int kTerminateSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
constexpr int kMaxSignal = 65;

// Everything the handlers touch. Written before the handlers are installed
// and only read by them, except the sig_atomic_t flags.
struct TerminalOwnership {
  int inFd = -1;                          // terminal input descriptor
  int outFd = -1;                         // terminal output descriptor
  termios saved{};                        // mode found at start, given back
  termios raw{};                          // our mode
  int wakePipe[2] = {-1, -1};             // handlers write a byte to [1]
  struct sigaction previous[kMaxSignal];  // actions found, put back on release
  bool installed = false;                 // handlers are in place
  bool atexitRegistered = false;          // RestoreTerminal is an atexit routine
  volatile sig_atomic_t taken = 0;        // the terminal is in our mode now
  volatile sig_atomic_t resized = 0;      // SIGWINCH came
  volatile sig_atomic_t continued = 0;    // SIGCONT came
  volatile sig_atomic_t termination = 0;  // SIGINT/SIGTERM/SIGHUP came: its number
} g_tty;

void Wake() {
  if (g_tty.wakePipe[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_tty.wakePipe[1], &byte, 1);
}

void SetAction(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

// Puts back the action found at start and raises the signal under it.
void ReraiseWithPrevious(int sig) {
  sigaction(sig, &g_tty.previous[sig], nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void OnResize(int) {
  const int saved = errno;
  g_tty.resized = 1;
  Wake();
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  g_tty.continued = 1;
  Wake();
  errno = saved;
}

void OnTerminate(int sig) {
  const int saved = errno;
  if (g_tty.termination != 0) {
    RestoreTerminal();
    ReraiseWithPrevious(sig);
  }
  g_tty.termination = sig;
  Wake();
  errno = saved;
}

void OnFatal(int sig) {
  RestoreTerminal();
  ReraiseWithPrevious(sig);
  // Returning re-executes a faulting instruction under the action now in place.
}

void OnSuspend(int) {
  const int saved = errno;
  RestoreTerminal();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);
  SetAction(SIGTSTP, OnSuspend);
  RetakeTerminal();
  g_tty.continued = 1;
  Wake();
  errno = saved;
}

void InstallHandlers() {
  // A signal ignored at start (nohup, a job-control-less shell) stays ignored.
  const auto install = [](int sig, void (*handler)(int)) {
    sigaction(sig, nullptr, &g_tty.previous[sig]);
    if (g_tty.previous[sig].sa_handler != SIG_IGN) SetAction(sig, handler);
  };
  install(SIGWINCH, OnResize);
  install(SIGCONT, OnContinue);
  install(SIGTSTP, OnSuspend);
  for (int sig : kTerminateSignals) install(sig, OnTerminate);
  for (int sig : kFatalSignals) install(sig, OnFatal);
  g_tty.installed = true;
}

void RemoveHandlers() {
  if (!g_tty.installed) return;
  for (int sig : {SIGWINCH, SIGCONT, SIGTSTP}) sigaction(sig, &g_tty.previous[sig], nullptr);
  for (int sig : kTerminateSignals) sigaction(sig, &g_tty.previous[sig], nullptr);
  for (int sig : kFatalSignals) sigaction(sig, &g_tty.previous[sig], nullptr);
  g_tty.installed = false;
}

void AtExitRestore() { RestoreTerminal(); }

}  // namespace

bool WriteAll(int fd, const char* data, unsigned long size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data += n;
    size -= static_cast<unsigned long>(n);
  }
  return true;
}

bool TakeTerminal(int inFd, int outFd, const termios& saved, const termios& raw) {
  g_tty.inFd = inFd;
  g_tty.outFd = outFd;
  g_tty.saved = saved;
  g_tty.raw = raw;
  g_tty.termination = 0;
  g_tty.resized = 0;
  g_tty.continued = 0;
  if (g_tty.wakePipe[0] < 0 && pipe2(g_tty.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (!g_tty.atexitRegistered) {
    std::atexit(AtExitRestore);
    g_tty.atexitRegistered = true;
  }
  InstallHandlers();
  RetakeTerminal();
  return true;
}

void RetakeTerminal() {
  if (g_tty.inFd < 0) return;
  tcsetattr(g_tty.inFd, TCSADRAIN, &g_tty.raw);
  WriteAll(g_tty.outFd, kTakeSequence, sizeof kTakeSequence - 1);
  g_tty.taken = 1;
}

void RestoreTerminal() {
  if (!g_tty.taken) return;
  g_tty.taken = 0;
  WriteAll(g_tty.outFd, kGiveBackSequence, sizeof kGiveBackSequence - 1);
  tcsetattr(g_tty.inFd, TCSADRAIN, &g_tty.saved);
}

void ReleaseTerminal() {
  RestoreTerminal();
  RemoveHandlers();
  g_tty.inFd = -1;
  g_tty.outFd = -1;
}

int WakeDescriptor() { return g_tty.wakePipe[0]; }

void DrainWake() {
  char buffer[64];
  while (g_tty.wakePipe[0] >= 0 && read(g_tty.wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

SignalEvents TakeSignalEvents() {
  SignalEvents events;
  if (g_tty.resized) {
    g_tty.resized = 0;
    events.resized = true;
  }
  if (g_tty.continued) {
    g_tty.continued = 0;
    events.continued = true;
  }
  return events;
}

int PendingTermination() { return g_tty.termination; }

void NoteTermination(int signal) {
  if (g_tty.termination == 0) g_tty.termination = signal;
}

}  // namespace platform::internal
