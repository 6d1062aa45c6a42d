// The terminal display backend: the controlling terminal in raw mode, our own
// renderer for output and our own key decoder for input.
#include "platform/internal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/internal/keydecode.h"
#include "platform/internal/render.h"
#include "platform/internal/terminal_signals.h"
#include "platform/program.h"
#include "platform/video.h"

namespace platform::internal {

namespace {

// The backend's state.
struct TerminalState {
  bool open = false;                     // TerminalOpen succeeded and TerminalClose did not run
  int inFd = -1;                         // where keys come from
  int outFd = -1;                        // where the picture goes
  bool ownsFd = false;                   // inFd (== outFd) was opened here
  Palette palette = Palette::Ansi16;     // KOR_PALETTE
  int escDelayMs = kDefaultEscDelayMs;   // KOR_ESCDELAY
  TerminalPicture shown;                 // what the terminal shows
  uint8_t lastCells[kVideoBytes] = {};   // the last picture presented, for repaints
  ScreenFrame lastFrame;                 // its geometry and cursor (cells: lastCells)
  bool presented = false;                // lastFrame holds a picture
  bool halting = false;                  // Halt for a terminating signal has begun
  bool hungUp = false;                   // the terminal is gone: reads fail
  std::string pushback;                  // bytes the decoder put back; back() is next
  uint8_t input[512] = {};               // bytes read from the terminal, not yet decoded
  size_t inputStart = 0, inputEnd = 0;
} g_term;

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool IsTty(int fd) { return isatty(fd) == 1; }

// The terminal to draw on: /dev/tty when standard input or output is one,
// so a redirected stream does not stop the program; never a terminal the
// program was not started on.
bool OpenDescriptors(std::string& error) {
  const bool inTty = IsTty(STDIN_FILENO), outTty = IsTty(STDOUT_FILENO);
  if (!inTty && !outTty) {
    error = "The display needs a terminal: standard input and output are not one (KOR_DISPLAY=headless runs without).";
    return false;
  }
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    g_term.inFd = g_term.outFd = fd;
    g_term.ownsFd = true;
    return true;
  }
  if (inTty && outTty) {
    g_term.inFd = STDIN_FILENO;
    g_term.outFd = STDOUT_FILENO;
    return true;
  }
  error = std::string("Cannot open the terminal /dev/tty: ") + std::strerror(errno);
  return false;
}

// Our output is UTF-8 whatever the locale; the locale is made UTF-8 too so
// that the C library agrees with what the terminal receives.
void ChooseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

termios RawMode(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void ReadSettings() {
  const char* palette = std::getenv("KOR_PALETTE");
  g_term.palette = palette != nullptr && std::string_view(palette) == "vga" ? Palette::Vga : Palette::Ansi16;
  g_term.escDelayMs = kDefaultEscDelayMs;
  if (const char* delay = std::getenv("KOR_ESCDELAY"); delay != nullptr && *delay != 0) {
    char* end = nullptr;
    const long ms = std::strtol(delay, &end, 10);
    if (end != delay && *end == 0 && ms >= 1 && ms <= 2000) g_term.escDelayMs = static_cast<int>(ms);
  }
}

void Send(const std::string& bytes) {
  if (!bytes.empty()) WriteAll(g_term.outFd, bytes.data(), bytes.size());
}

void CurrentSize(int& columns, int& rows) {
  winsize ws{};
  if (g_term.outFd >= 0 && ioctl(g_term.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
    return;
  }
  columns = kScreenColumns;
  rows = 25;
}

void Draw(ScreenFrame frame) {
  CurrentSize(frame.terminalColumns, frame.terminalRows);
  std::string out;
  RenderFrame(g_term.shown, frame, g_term.palette, out);
  Send(out);
}

// Acts on what the signal handlers left: ends the program on SIGINT, SIGTERM
// or SIGHUP; after a resize or a stop forgets the picture so the next draw
// repaints everything. Returns whether the picture must be repainted.
bool HandleSignalEvents() {
  if (const int sig = PendingTermination(); sig != 0 && !g_term.halting) {
    g_term.halting = true;
    Halt(128 + sig);
  }
  const SignalEvents events = TakeSignalEvents();
  if (events.continued) RetakeTerminal();
  if (!events.continued && !events.resized) return false;
  Invalidate(g_term.shown);
  return true;
}

void RepaintIfNeeded() {
  if (HandleSignalEvents() && g_term.presented) Draw(g_term.lastFrame);
}

// Waits up to timeoutMs for terminal input; false on timeout, on a signal
// (when stopOnSignal) or when the terminal is gone.
bool FillInput(int timeoutMs, bool stopOnSignal) {
  const int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  for (;;) {
    pollfd fds[2] = {{g_term.inFd, POLLIN, 0}, {WakeDescriptor(), POLLIN, 0}};
    const int wait = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    const int ready = poll(fds, 2, wait);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
      const ssize_t n = read(g_term.inFd, g_term.input, sizeof g_term.input);
      if (n > 0) {
        g_term.inputStart = 0;
        g_term.inputEnd = static_cast<size_t>(n);
        return true;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        NoteTermination(SIGHUP);  // the terminal hung up
        g_term.hungUp = true;
        return false;
      }
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      DrainWake();
      if (stopOnSignal) return false;
    }
    if (deadline >= 0 && NowMs() >= deadline) return false;
  }
}

int NextByte(int timeoutMs, bool stopOnSignal) {
  if (!g_term.pushback.empty()) {
    const uint8_t b = static_cast<uint8_t>(g_term.pushback.back());
    g_term.pushback.pop_back();
    return b;
  }
  if (g_term.inputStart == g_term.inputEnd && !FillInput(timeoutMs, stopOnSignal)) return -1;
  return g_term.input[g_term.inputStart++];
}

bool InputPending() { return !g_term.pushback.empty() || g_term.inputStart < g_term.inputEnd; }

}  // namespace

bool TerminalOpen(std::string& error) {
  if (g_term.open) return true;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term) == "dumb") {
    error = "The terminal (TERM=dumb) cannot show the screen: it needs cursor addressing and UTF-8.";
    return false;
  }
  if (!OpenDescriptors(error)) return false;
  termios saved{};
  if (tcgetattr(g_term.inFd, &saved) != 0) {
    error = std::string("Cannot read the terminal mode: ") + std::strerror(errno);
    TerminalClose();
    return false;
  }
  ChooseUtf8Locale();
  ReadSettings();
  if (!TakeTerminal(g_term.inFd, g_term.outFd, saved, RawMode(saved))) {
    error = std::string("Cannot prepare the terminal: ") + std::strerror(errno);
    TerminalClose();
    return false;
  }
  g_term.open = true;
  g_term.halting = false;
  g_term.hungUp = false;
  g_term.presented = false;
  Invalidate(g_term.shown);
  return true;
}

void TerminalClose() {
  ReleaseTerminal();
  if (g_term.ownsFd && g_term.inFd >= 0) close(g_term.inFd);
  g_term.inFd = g_term.outFd = -1;
  g_term.ownsFd = false;
  g_term.open = false;
}

void TerminalPresent(const uint8_t* cells, int rows, int cursorColumn, int cursorRow, uint16_t cursorShape,
                     bool monochrome) {
  if (!g_term.open) return;
  HandleSignalEvents();
  std::memcpy(g_term.lastCells, cells, static_cast<size_t>(rows) * kScreenColumns * 2);
  ScreenFrame& frame = g_term.lastFrame;
  frame.cells = g_term.lastCells;
  frame.rows = rows;
  frame.cursorColumn = cursorColumn;
  frame.cursorRow = cursorRow;
  frame.cursorShape = cursorShape;
  frame.monochrome = monochrome;
  g_term.presented = true;
  Draw(frame);
}

uint16_t TerminalReadKey(int timeoutMs, uint8_t& modifiers) {
  modifiers = 0;
  if (!g_term.open) return 0;
  const int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  for (;;) {
    RepaintIfNeeded();
    const int wait = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    // The first byte waits until the deadline but gives way to a signal;
    // the bytes of a sequence ride over signals.
    bool first = true;
    ByteSource source;
    source.get = [&first](int ms) {
      const bool stopOnSignal = first;
      first = false;
      return NextByte(ms, stopOnSignal);
    };
    source.unget = [](uint8_t b) { g_term.pushback.push_back(static_cast<char>(b)); };
    const DecodedKey decoded = DecodeKey(source, wait, g_term.escDelayMs);
    if (decoded.result == DecodeResult::Key) {
      modifiers = decoded.modifiers;
      return decoded.key;
    }
    if (decoded.result == DecodeResult::Swallowed && InputPending()) continue;
    // An exit procedure waiting for a key on a terminal that is gone would wait for ever.
    if (g_term.hungUp && g_term.halting) std::exit(128 + SIGHUP);
    if (deadline >= 0 && NowMs() >= deadline) {
      RepaintIfNeeded();
      return 0;
    }
  }
}

void TerminalSize(int& columns, int& rows) { CurrentSize(columns, rows); }

void TerminalBell() {
  if (g_term.open) WriteAll(g_term.outFd, "\a", 1);
}

int TerminalColours() {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm != nullptr) {
    const std::string_view value(colorterm);
    if (value == "truecolor" || value == "24bit") return 1 << 24;
  }
  const char* termEnv = std::getenv("TERM");
  const std::string_view term = termEnv == nullptr ? "" : termEnv;
  if (term.find("256color") != std::string_view::npos) return 256;
  if (term.find("direct") != std::string_view::npos) return 1 << 24;
  if (term.empty() || term == "dumb" || term.starts_with("vt52") || term.starts_with("vt100") ||
      term.starts_with("vt102") || term.ends_with("-mono") || term.ends_with("-m")) {
    return 2;
  }
  return 8;  // xterm, linux, screen, tmux, rxvt and the other colour terminals
}

}  // namespace platform::internal
