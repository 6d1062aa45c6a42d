/*
 * Starts a program in a child process with its display, keys and output files set through the
 * environment, waits for it, and turns the files it left into a RunResult. Those files sit in a
 * TempDir that vanishes when RunProgram returns, so they are read before that. ParseDumps splits
 * the dump text into Screen objects, whose methods look up text by character and attributes by
 * cell. The small file helpers at the end also serve other tests.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kortest {

namespace {

// Byte offset of the character with the given index (from 0) of a UTF-8 string.
size_t Utf8Offset(const std::string& s, size_t index) {
  size_t i = 0, n = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == index) return i;
      ++n;
    }
    ++i;
  }
  return s.size();
}


// Waits for the child; after timeoutSeconds (when not 0) kills it instead.
int WaitForChild(pid_t pid, int timeoutSeconds, bool& timedOut) {
  int status = 0;
  if (timeoutSeconds <= 0) {
    waitpid(pid, &status, 0);
    return status;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // With WNOHANG the call returns 0 while the child still runs, so this polls every 2 ms until it
  // ends or the deadline passes.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait ends soon; it also reaps the child and fetches the
      // status that names the signal.
      waitpid(pid, &status, 0);
      break;
    }
    usleep(2000);
  }
  return status;
}

}  // namespace

std::vector<Screen> ParseDumps(const std::string& text) {
  std::vector<Screen> screens;
  std::istringstream in(text);
  std::string line;
  bool inAttributes = false;
  while (std::getline(in, line)) {
    // A header line opens a new screen and switches back to text rows. Lines before the first
    // header are dropped.
    if (line.rfind("=== screen ", 0) == 0) {
      screens.push_back(Screen{line, {}, {}});
      inAttributes = false;
    } else if (line == "--- attributes ---") {
      inAttributes = true;
    } else if (!screens.empty()) {
      (inAttributes ? screens.back().attributes : screens.back().rows).push_back(line);
    }
  }
  return screens;
}

std::string Screen::Text(int row, int column, int count) const {
  if (row < 1 || static_cast<size_t>(row) > rows.size()) return {};
  const std::string& r = rows[static_cast<size_t>(row - 1)];
  // Columns count characters, not bytes, so both ends go through Utf8Offset. A row that is too
  // short yields what is there, or an empty string. The column must be at least 1.
  const size_t from = Utf8Offset(r, static_cast<size_t>(column - 1));
  const size_t to = Utf8Offset(r, static_cast<size_t>(column - 1 + count));
  return r.substr(from, to - from);
}

int Screen::Attribute(int row, int column) const {
  if (row < 1 || static_cast<size_t>(row) > attributes.size()) return -1;
  const std::string& r = attributes[static_cast<size_t>(row - 1)];
  // Two hex digits per cell: column 3 starts at offset 4, and "1F" there gives 31. A missing row
  // or cell gives -1, which no attribute byte can be.
  const size_t at = static_cast<size_t>(column - 1) * 2;
  if (at + 2 > r.size()) return -1;
  return std::stoi(r.substr(at, 2), nullptr, 16);
}

bool Screen::Contains(const std::string& text) const {
  for (const std::string& r : rows) {
    if (r.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string Screen::Joined() const {
  std::string out = header + "\n";
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

RunResult RunProgram(const RunOptions& options) {
  TempDir run;
  const std::string keysFile = run.Sub("keys");
  const std::string dumpFile = run.Sub("dump");
  const std::string cwdFile = run.Sub("cwd");
  const std::string errFile = run.Sub("stderr");
  WriteFile(keysFile, options.keys);
  // A bare name is looked up in the build's program directory; a name with a slash is used as it
  // stands, and if relative it is resolved after the child's chdir.
  const std::string program =
      options.program.find('/') == std::string::npos ? std::string(KOR_BIN_DIR) + "/" + options.program : options.program;

  const pid_t pid = fork();
  if (pid == 0) {
    // Set in the child only, so the test process keeps its own environment.
    setenv("KOR_DISPLAY", "headless", 1);
    setenv("KOR_KEYS", keysFile.c_str(), 1);
    setenv("KOR_SCREEN_DUMP", dumpFile.c_str(), 1);
    setenv("KOR_CWD_FILE", cwdFile.c_str(), 1);
    setenv("KOR_SPEAKER", "off", 1);
    if (options.attributes) setenv("KOR_SCREEN_ATTRS", "1", 1);
    // Comes after the defaults, so a test can override them.
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    // Leaves with _exit, which skips the exit handlers and stream buffers inherited from the test
    // process. Code 120 means the working directory could not be entered, 127 that the program
    // could not be started.
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(120);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  RunResult result;
  const int status = WaitForChild(pid, options.timeoutSeconds, result.timedOut);
  // A program ended by a signal gets 128 plus its number, so a timeout shows as 128 + 9 = 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.screens = ParseDumps(ReadFile(dumpFile));
  result.stderrText = ReadFile(errFile);
  result.cwdHandOver = ReadFile(cwdFile);
  while (!result.cwdHandOver.empty() && result.cwdHandOver.back() == '\n') result.cwdHandOver.pop_back();
  // Final() takes the last element, so the list must hold at least one screen even when nothing
  // was dumped.
  if (result.screens.empty()) result.screens.push_back(Screen{});
  return result;
}

TempDir::TempDir() {
  // mkdtemp writes the generated name over the X characters, so the pattern must be a writable
  // array. On failure the path stays empty.
  char pattern[] = "/tmp/kortest-XXXXXX";
  const char* made = mkdtemp(pattern);
  path = made == nullptr ? std::string() : std::string(made);
}

TempDir::~TempDir() {
  if (path.empty()) return;
  std::error_code ec;
  // A test may have made the directory read-only, which would block the removal. The error code
  // overloads keep the destructor from throwing.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as empty; FileExists tells the two apart.
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace kortest
