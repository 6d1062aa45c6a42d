// Shared fixture of the file-operation tests: a source and a destination
// directory under a temporary C: drive, read into the left and right
// windows as the key loop reads them, and the screens dumped by <dump>.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "dirwin/listing.h"
#include "dirwin/model.h"
#include "dirwin/paging.h"
#include "kit/colours.h"
#include "platform/dos.h"
#include "platform/fault.h"
#include "support/kit_screen.h"
#include "support/program_run.h"

namespace fileopstest {

inline void SetHostTime(const std::string& path, int year, int month, int day, int hour = 12, int minute = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  const timeval tv[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  utimes(path.c_str(), tv);
}

inline time_t HostMTime(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtime;
}

inline std::string DosAttrib(const std::string& path) {
  char buf[64] = {};
  const ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

inline bool Writable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

inline uint16_t DosAttributesOf(const std::string& dosPath) {
  platform::DosFile f;
  platform::Assign(f, dosPath);
  uint16_t a = 0;
  platform::GetFAttr(f, a);
  platform::IoResult();
  return a;
}

inline void SetDosAttributes(const std::string& dosPath, uint16_t attr) {
  platform::DosFile f;
  platform::Assign(f, dosPath);
  platform::SetFAttr(f, attr);
  EXPECT_EQ(0, platform::IoResult()) << dosPath;
}

// The screens of a dump file: each screen's rows.
inline std::vector<std::vector<std::string>> ParseDumps(const std::string& text) {
  std::vector<std::vector<std::string>> screens;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind("=== screen", 0) == 0) {
      screens.emplace_back();
    } else if (line.rfind("--- attributes", 0) == 0) {
      screens.emplace_back();  // attribute rows form a screen of their own
    } else if (!screens.empty()) {
      screens.back().push_back(line);
    }
    at = end + 1;
  }
  return screens;
}

// UTF-8 text of a screen row from a column (both from 1): the dumps hold
// box characters as several bytes, so the row is cut by code points.
inline std::string Cut(const std::string& row, int column, int count) {
  std::string out;
  int c = 1;
  for (size_t i = 0; i < row.size();) {
    const unsigned char b = uint8_t(row[i]);
    const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (c >= column && c < column + count) out += row.substr(i, len);
    i += len;
    ++c;
  }
  return out;
}

struct FileOpsTest : ::testing::Test {
  // Puts the cursor on the named entry of the active window's first page.
  void CursorOn(const std::string& name) {
    dirwin::PageHome(dirwin::ActiveWindow(), dirwin::Windows().lineTable);
    const dirwin::LineTable& t = dirwin::Windows().lineTable;
    for (int line = 1; line <= t.count; ++line) {
      dirwin::DirEntry e;
      dirwin::ReadEntry(dirwin::ActiveWindow(), t.rows[size_t(line - 1)].index, e);
      if (e.name == name) dirwin::ActiveWindow().cursorLine = line;
    }
  }
  kortest::TempDir root;
  std::string src = root.Sub("SRC");
  std::string dst = root.Sub("DST");
  std::string dosSrc, dosDst;
  kortest::ScreenDumps dumps;

  void SetUp() override {
    kortest::ResetKit();
    platform::ResetFaults();
    mkdir(src.c_str(), 0755);
    mkdir(dst.c_str(), 0755);
    dosSrc = platform::DosPathOfHost(src);
    dosDst = platform::DosPathOfHost(dst);
  }
  void TearDown() override {
    platform::ResetFaults();
    kortest::ResetKit();
  }

  // Reads both windows (left: source, right: destination), left active.
  void ReadWindows() {
    dirwin::Windows().sortBudget = dirwin::ComputeSortBudget();
    Read(dirwin::kRightWindow, dosDst);
    Read(dirwin::kLeftWindow, dosSrc);
    dirwin::Windows().active = dirwin::kLeftWindow;
  }
  void Read(int side, const std::string& path) {
    dirwin::DirectoryWindow& w = dirwin::Windows().windows[side];
    w.path = path;
    platform::ChDir(path);
    ASSERT_EQ(0, platform::IoResult()) << path;
    ASSERT_EQ(0, dirwin::LoadListing(w)) << path;
  }
  // Marks the named files of the active window selected (all files when empty).
  void Select(const std::vector<std::string>& names = {}) {
    dirwin::DirectoryWindow& w = dirwin::ActiveWindow();
    for (int32_t i = 0; i <= w.lastIndex; ++i) {
      dirwin::DirEntry e;
      dirwin::ReadEntry(w, i, e);
      if (!dirwin::IsFileEntry(e)) continue;
      bool wanted = names.empty();
      for (const std::string& n : names) wanted = wanted || n == e.name;
      if (wanted) {
        e.mark = dirwin::kMarkSelected;
        dirwin::WriteEntry(w, i, e);
      }
    }
  }
  dirwin::DirEntry Entry(int side, const std::string& name) {
    dirwin::DirectoryWindow& w = dirwin::Windows().windows[side];
    for (int32_t i = 0; i <= w.lastIndex; ++i) {
      dirwin::DirEntry e;
      dirwin::ReadEntry(w, i, e);
      if (e.name == name) return e;
    }
    ADD_FAILURE() << "no entry " << name;
    return {};
  }
  std::vector<std::vector<std::string>> Screens() { return ParseDumps(dumps.Text()); }
  // "_____KOR.TMP" or "_____KOR.OLD" left in a host directory.
  std::vector<std::string> LeftoverWorkFiles(const std::string& hostDir) {
    std::vector<std::string> names;
    for (const char* n : {"_____KOR.TMP", "_____KOR.OLD"})
      if (kortest::FileExists(hostDir + "/" + n)) names.push_back(n);
    return names;
  }
};

}  // namespace fileopstest
