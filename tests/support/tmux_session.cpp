/*
 * Drives tmux through shell commands: the constructor starts a server with one session, SendKeys
 * types into it, Capture reads the pane and WaitFor repeats Capture until a text shows up. The
 * socket name ties these calls to the same server, which the destructor kills.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kortest {

namespace {

// Returns the command's standard output. The exit status is dropped, so a failed command looks
// like one that printed little or nothing.
std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so it closes the string, adds \' and reopens
  // it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::u32string DecodeUtf8(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The mask strips the length bits of the lead byte. For C3 A9 it leaves 3, and 3 << 6 | 0x29
    // gives U+00E9. The input should be valid UTF-8.
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length && i + static_cast<size_t>(k) < utf8.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
    }
    out.push_back(c);
    i += static_cast<size_t>(length);
  }
  return out;
}

bool TmuxSession::Available() { return access("/usr/bin/tmux", X_OK) == 0; }

TmuxSession::TmuxSession(const std::string& command) {
  // Process id and clock together keep tests that run side by side on separate servers. The empty
  // configuration file shuts out the user's tmux settings.
  socket = "kortest-" + std::to_string(getpid()) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  Run("tmux -L " + socket + " -f /dev/null new-session -d -x 80 -y 25 " + ShellQuote(command) +
      " 2>&1");
}

TmuxSession::~TmuxSession() { Run("tmux -L " + socket + " kill-server 2>/dev/null"); }

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::string command = "tmux -L " + socket + " send-keys -t 0";
  for (const std::string& k : keys) command += " " + ShellQuote(k);
  Run(command);
}

std::vector<std::string> TmuxSession::Capture(bool withColours) {
  const std::string text = Run("tmux -L " + socket + " capture-pane -p" + (withColours ? " -e" : "") + " -t 0");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Steps over the line break, so a final one adds no extra row, while blank rows in between
    // stay as empty strings.
    start = end + 1;
  }
  return lines;
}

bool TmuxSession::WaitFor(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Looks every 50 ms. The text must fit within one row, and a timeout of 0 returns false without
  // looking.
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& line : Capture()) {
      if (line.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace kortest
