// Runs a built program of the suite headless with a key script and collects
// what a user would see: the screens it dumped, its exit code and its files.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace kortest {

// One dumped screen: the header line and one UTF-8 string per row.
struct Screen {
  std::string header;
  std::vector<std::string> rows;
  std::vector<std::string> attributes;  // two hex digits per cell, when asked for

  // The text of a row (1-based) from a column (1-based), count characters.
  std::string Text(int row, int column, int count) const;
  // Attribute byte of a cell (row and column from 1).
  int Attribute(int row, int column) const;
  bool Contains(const std::string& text) const;
  std::string Joined() const;
};

struct RunResult {
  int exitCode = -1;
  std::vector<Screen> screens;  // every dump, the final one last
  std::string stderrText;
  std::string cwdHandOver;      // content of KOR_CWD_FILE (trailing newline removed)
  bool timedOut = false;        // killed after RunOptions::timeoutSeconds
  const Screen& Final() const { return screens.back(); }
};

struct RunOptions {
  std::string program;                      // name in build/bin (or a full path)
  std::vector<std::string> args;
  std::string keys;                         // the key script
  std::map<std::string, std::string> env;   // extra environment (KOR_DRIVES, KOR_DATE, ...)
  std::string workingDirectory;             // host directory to start in (default: cwd)
  bool attributes = false;                  // KOR_SCREEN_ATTRS=1
  int timeoutSeconds = 0;                   // kill the program after this long (0: wait for ever)
};

RunResult RunProgram(const RunOptions& options);

// The screens of a screen-dump file (KOR_SCREEN_DUMP), attributes included.
std::vector<Screen> ParseDumps(const std::string& text);

// A fresh temporary directory, removed by the destructor.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
  std::string Sub(const std::string& relative) const { return path + "/" + relative; }
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace kortest
