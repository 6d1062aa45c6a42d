// Shared helpers of the directory-window unit tests: the platform started
// headless with C: as the host root, and windows filled with entries.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dirwin/model.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "support/program_run.h"

namespace dirwintest {

class PlatformEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("KOR_DISPLAY", "headless", 1);
    setenv("KOR_DRIVES", "C=/", 1);
    unsetenv("KOR_KEYS");
    unsetenv("KOR_FAULT");
    unsetenv("KOR_HEAP");
    platform::Startup(0, nullptr, "DIRTEST.EXE");
  }
};

inline dirwin::DirEntry File(const std::string& name, int32_t size = 10) {
  dirwin::DirEntry e;
  e.name = name;
  e.size = size;
  return e;
}

inline dirwin::DirEntry Dir(const std::string& name) {
  dirwin::DirEntry e;
  e.name = name;
  e.size = name == ".." ? dirwin::kSizeParent : dirwin::kSizeDirectory;
  e.attributes = platform::faDirectory;
  return e;
}

// Fills a window's entry list with the entries (8 spare entries, as a listing has).
inline void FillWindow(dirwin::DirectoryWindow& w, const std::vector<dirwin::DirEntry>& entries) {
  kit::RecordArrayFree(w.entries);
  const int32_t n = int32_t(entries.size()) - 1;
  kit::RecordArrayOpen(w.entries, 0, n + 8, uint16_t(dirwin::kDirEntryBytes));
  w.allocated = true;
  w.loaded = true;
  w.lastIndex = n;
  for (int32_t i = 0; i <= n; ++i) dirwin::WriteEntry(w, i, entries[size_t(i)]);
}

}  // namespace dirwintest
