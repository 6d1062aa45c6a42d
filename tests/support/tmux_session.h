// A detached tmux session of 80 x 25 cells on a socket of its own, for tests
// that drive a program in a real terminal: send keys, read the pane back.
#pragma once
#include <string>
#include <vector>

namespace kortest {

struct TmuxSession {
  // Starts the shell command in a new session; Available() tells whether tmux is there.
  explicit TmuxSession(const std::string& command);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool Available();
  // tmux send-keys arguments, e.g. {"Down"}, {"-l", "q"}.
  void SendKeys(const std::vector<std::string>& keys);
  // The pane's text, one string per row (escape sequences with colours when asked for).
  std::vector<std::string> Capture(bool withColours = false);
  // Waits until some row of the pane contains the text; false after the timeout.
  bool WaitFor(const std::string& text, int timeoutMs);

  std::string socket;
};

// The code points of a UTF-8 string, one per screen column.
std::u32string DecodeUtf8(const std::string& utf8);
std::string ShellQuote(const std::string& text);

}  // namespace kortest
