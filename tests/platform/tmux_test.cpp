// The terminal backend on a real terminal: framedemo runs inside a detached
// tmux session of 80 x 25; the test reads the pane back and sends keys and
// signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal/terminal.h"
#include "support/tmux_session.h"

namespace {

using kortest::ShellQuote;

// Returns what the command writes to standard output. The exit status is dropped, so a command
// that could not start or failed without output looks like an empty answer.
std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// A line break ends a line rather than separating two, so "a\n\nb\n" gives "a", "" and "b" with no
// empty line at the end. Empty lines in between are kept because callers use the index as the
// screen row.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A crash re-raised under the action found at start: the default action
// (the shell reports 128 + 11), or AddressSanitizer's report (exit status 1).
#ifdef __SANITIZE_ADDRESS__
constexpr const char* kCrashExitLine = "exit=1";
#else
constexpr const char* kCrashExitLine = "exit=139";
#endif

class Tmux : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so no server is named and TearDown finds socket_
    // empty.
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    NewServer();
  }
  void TearDown() override {
    if (!socket_.empty()) TmuxRun("kill-server");
  }

  // Ends the tmux server in use, if any, and names a fresh one for this run.
  void NewServer() {
    // Process id and counter together make the name unique among parallel test processes and among
    // the servers of one process.
    static int counter = 0;
    if (!socket_.empty()) TmuxRun("kill-server");
    socket_ = "kortest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  }

  // The separate socket keeps the test away from a tmux server the user may have running, and
  // /dev/null as configuration keeps personal settings out. Errors are discarded; they show up as
  // empty output and so as a failed wait.
  std::string TmuxRun(const std::string& arguments) {
    return RunCommand("tmux -f /dev/null -L " + socket_ + " " + arguments + " 2>/dev/null");
  }

  // Starts framedemo in a fresh 80 x 25 session, from a shell that reports
  // its exit status ("exit=N") on the normal screen afterwards.
  void StartDemo() {
    // The sleep keeps the pane open after the program ended; without it the session would close
    // before the exit line could be read.
    const std::string script = ShellQuote(std::string(KOR_TESTBIN_DIR) + "/framedemo") + "; echo exit=$?; exec sleep 60";
    // Removing these variables stops settings of the calling environment from changing how the
    // demo runs. exec leaves the inner sh as the pane's own process, which DemoPid() relies on.
    const std::string command =
        "exec env -u KOR_DISPLAY -u KOR_KEYS -u KOR_DRIVES -u KOR_SCREEN_DUMP -u KOR_PALETTE sh -c " + ShellQuote(script);
    TmuxRun("new-session -d -x 80 -y 25 " + ShellQuote(command));
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(WaitFor([&] { return Row(5).find(U" Frame demo ") != std::u32string::npos; }))
        << TmuxRun("capture-pane -p");
  }

  // Process id of the program the pane's shell started.
  int DemoPid() {
    // Relies on Linux: the children file under /proc lists the child process ids of the pane's
    // shell, and atoi takes the first. The result is 0 if the file is missing or empty. Callers
    // must check for that before kill(), because process id 0 would signal the test's own process
    // group.
    const std::string shell = Format("#{pane_pid}");
    std::string children;
    if (FILE* f = std::fopen(("/proc/" + shell + "/task/" + shell + "/children").c_str(), "r")) {
      char buffer[256] = {};
      children = std::fgets(buffer, sizeof buffer, f) != nullptr ? buffer : "";
      std::fclose(f);
    }
    return std::atoi(children.c_str());
  }

  // The exit line the shell prints after the program ended, "" while it runs.
  std::string ExitLine() {
    for (const std::string& line : Lines(TmuxRun("capture-pane -p"))) {
      // Only a match at the start of the line counts, so the echoed command "$ fg; echo exit=$?"
      // in the suspend test is not taken for a result.
      if (line.rfind("exit=", 0) == 0) return line;
    }
    return "";
  }

  bool WaitForExit() {
    return WaitFor([&] { return !ExitLine().empty(); });
  }

  // Asks tmux to expand a format such as "#{alternate_on}" for the pane; the line break is cut off
  // so that the value can be compared or used in a path.
  std::string Format(const std::string& format) {
    std::string value = TmuxRun("display-message -p " + ShellQuote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // Rows count from 0. Decoding to UTF-32 makes the index equal to the screen column, as box
  // characters take three bytes in UTF-8. A row that is not there gives an empty string.
  std::u32string Row(int row) {
    const std::vector<std::string> lines = Lines(TmuxRun("capture-pane -p"));
    return row < static_cast<int>(lines.size()) ? kortest::DecodeUtf8(lines[row]) : std::u32string();
  }

  // With -e tmux keeps the colour sequences in the text, so the result stays in bytes and its
  // indexes are not columns.
  std::string EscapedRow(int row) {
    const std::vector<std::string> lines = Lines(TmuxRun("capture-pane -e -p"));
    return row < static_cast<int>(lines.size()) ? lines[row] : std::string();
  }

  // Tries up to 100 times with 50 ms between, about five seconds plus the time the condition
  // takes. Polling is needed because the program and tmux work on their own schedule; the
  // condition must be safe to repeat.
  bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 100; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The frame covers columns 10 to 69 of rows 5 to 15, counted from 0. The length checks are fatal
  // because tmux drops trailing blanks, and a short row would make the indexes below invalid.
  void ExpectFrame() {
    const std::u32string top = Row(5), side = Row(6), bottom = Row(15);
    ASSERT_GE(top.size(), 70u);
    ASSERT_GE(bottom.size(), 70u);
    EXPECT_EQ(top[10], U'╔');
    EXPECT_EQ(top[11], U'═');
    EXPECT_EQ(top[69], U'╗');
    EXPECT_EQ(top.substr(34, 12), U" Frame demo ");
    EXPECT_EQ(side[10], U'║');
    EXPECT_EQ(side[69], U'║');
    EXPECT_EQ(bottom[10], U'╚');
    EXPECT_EQ(bottom[69], U'╝');
    // Attribute 0x1F: bright white on blue; the rest of the row 0x07.
    EXPECT_EQ(EscapedRow(5).rfind(std::string(10, ' ') + "\x1b[97m\x1b[44m\xe2\x95\x94", 0), 0u)
        << testing::PrintToString(EscapedRow(5));
  }

  // Empty until NewServer() has named a server, which tells TearDown() whether there is one to
  // end.
  std::string socket_;
};

TEST_F(Tmux, FrameIsDrawnAndAKeyEndsTheProgramAndGivesTheTerminalBack) {
  StartDemo();
  ExpectFrame();
  EXPECT_EQ(Format("#{alternate_on}"), "1");
  // tmux counts the cursor from 0; the last number is 1 while the cursor is visible.
  EXPECT_EQ(Format("#{cursor_x},#{cursor_y} #{cursor_flag}"), "12,7 1");
  TmuxRun("send-keys x");
  ASSERT_TRUE(WaitForExit());
  EXPECT_EQ(ExitLine(), "exit=0");
  EXPECT_EQ(Format("#{alternate_on}"), "0");
  EXPECT_EQ(Format("#{cursor_flag}"), "1");
}

TEST_F(Tmux, SmallTerminalShowsANoticeAndTheFrameComesBack) {
  StartDemo();
  TmuxRun("resize-window -x 60 -y 20");
  // The notice is centred, so with 20 rows it appears in row 10. Its text repeats the new size,
  // which shows that the program has seen the resize.
  ASSERT_TRUE(WaitFor([&] { return Row(10).find(U"Terminal too small: needs 80x25, has 60x20") != std::u32string::npos; }))
      << TmuxRun("capture-pane -p");
  TmuxRun("resize-window -x 80 -y 25");
  ASSERT_TRUE(WaitFor([&] { return Row(5).find(U" Frame demo ") != std::u32string::npos; }));
  ExpectFrame();
}

TEST_F(Tmux, SignalsEndTheProgramAndGiveTheTerminalBack) {
  const struct {
    // A shell reports a program ended by a signal as 128 plus its number: SIGTERM 15 gives 143,
    // SIGINT 2 gives 130 and SIGHUP 1 gives 129. The program must therefore restore the terminal
    // and still die by the signal.
    int signal;
    const char* exitLine;
  } cases[] = {{SIGTERM, "exit=143"}, {SIGINT, "exit=130"}, {SIGHUP, "exit=129"}, {SIGSEGV, kCrashExitLine}};
  for (const auto& c : cases) {
    StartDemo();
    const int pid = DemoPid();
    ASSERT_GT(pid, 0);
    kill(pid, c.signal);
    ASSERT_TRUE(WaitForExit()) << c.signal;
    EXPECT_EQ(ExitLine(), c.exitLine);
    EXPECT_EQ(Format("#{alternate_on}"), "0") << c.signal;
    // The old pane still sleeps and shows its exit line, so the next signal starts on a new
    // server.
    NewServer();
  }
}

TEST_F(Tmux, ContinueAfterAStopRepaintsTheScreen) {
  StartDemo();
  const int pid = DemoPid();
  ASSERT_GT(pid, 0);
  // SIGSTOP cannot be caught, so the program gets no chance to leave the alternate screen; all the
  // repair has to happen on SIGCONT.
  kill(pid, SIGSTOP);
  // Something else writes over the screen while the program is stopped.
  if (FILE* tty = std::fopen(Format("#{pane_tty}").c_str(), "w")) {
    std::fputs("\x1b[H\x1b[2Jgarbage", tty);
    std::fclose(tty);
  }
  // Continuing before the text has arrived could let it land on top of the repaint.
  ASSERT_TRUE(WaitFor([&] { return Row(0).find(U"garbage") != std::u32string::npos; }));
  kill(pid, SIGCONT);
  ASSERT_TRUE(WaitFor([&] { return Row(5).find(U" Frame demo ") != std::u32string::npos; }))
      << TmuxRun("capture-pane -p");
  ExpectFrame();
  EXPECT_EQ(Row(0).find(U"garbage"), std::u32string::npos);
}

TEST_F(Tmux, SuspendFromAShellGivesTheTerminalBackAndFgRepaints) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "bash is not installed";
  // Job control needs an interactive shell. bash replaces the pane's first shell through exec, so
  // DemoPid() finds the demo as its child here too.
  TmuxRun("new-session -d -x 80 -y 25 " +
          ShellQuote("exec env -u KOR_DISPLAY -u KOR_KEYS -u KOR_DRIVES PS1='$ ' bash --norc --noprofile -i"));
  // Quoted twice: the outer quotes are used up by the shell that runs tmux, the inner ones reach
  // the bash in the pane. -l sends the text literally instead of as key names.
  TmuxRun("send-keys -l " + ShellQuote(ShellQuote(std::string(KOR_TESTBIN_DIR) + "/framedemo")));
  TmuxRun("send-keys Enter");
  ASSERT_TRUE(WaitFor([&] { return Row(5).find(U" Frame demo ") != std::u32string::npos; }))
      << TmuxRun("capture-pane -p");
  const int pid = DemoPid();
  ASSERT_GT(pid, 0);
  // Unlike SIGSTOP this signal can be caught, so the terminal is expected back on the normal
  // screen before the program stops.
  kill(pid, SIGTSTP);
  ASSERT_TRUE(WaitFor([&] { return Format("#{alternate_on}") == "0"; })) << TmuxRun("capture-pane -p");
  // The quotes keep $? from being expanded by the outer shell; the inner bash expands it after fg
  // returns, when it holds the demo's exit status.
  TmuxRun("send-keys -l " + ShellQuote("fg; echo exit=$?"));
  TmuxRun("send-keys Enter");
  ASSERT_TRUE(WaitFor([&] { return Format("#{alternate_on}") == "1" && Row(5).find(U" Frame demo ") != std::u32string::npos; }))
      << TmuxRun("capture-pane -p");
  ExpectFrame();
  TmuxRun("send-keys x");
  ASSERT_TRUE(WaitForExit()) << TmuxRun("capture-pane -p");
  EXPECT_EQ(ExitLine(), "exit=0");
}

TEST(TerminalColours, FromColortermAndTerm) {
  const struct {
    const char* term;
    const char* colorterm;  // nullptr: unset
    // The expected count: 1 << 24 is 16777216, for 8 bits in each of red, green and blue.
    int colours;
  } cases[] = {
      {"xterm-256color", nullptr, 256}, {"tmux-256color", nullptr, 256}, {"xterm", "truecolor", 1 << 24},
      {"xterm", nullptr, 8},            {"linux", nullptr, 8},           {"screen", nullptr, 8},
      {"tmux", nullptr, 8},             {"dumb", nullptr, 2},            {"vt100", nullptr, 2},
  };
  const char* savedTerm = std::getenv("TERM");
  const char* savedColorterm = std::getenv("COLORTERM");
  // Copies are needed because setenv and unsetenv may invalidate what getenv returned. Afterwards
  // the saved pointers serve only to tell an unset variable from an empty one.
  const std::string term = savedTerm ? savedTerm : "", colorterm = savedColorterm ? savedColorterm : "";
  for (const auto& c : cases) {
    setenv("TERM", c.term, 1);
    if (c.colorterm != nullptr) setenv("COLORTERM", c.colorterm, 1); else unsetenv("COLORTERM");
    EXPECT_EQ(platform::internal::TerminalColours(), c.colours) << c.term;
  }
  // The environment belongs to the whole process, so it is put back for the tests that run later.
  if (savedTerm != nullptr) setenv("TERM", term.c_str(), 1); else unsetenv("TERM");
  if (savedColorterm != nullptr) setenv("COLORTERM", colorterm.c_str(), 1); else unsetenv("COLORTERM");
}

}  // namespace
