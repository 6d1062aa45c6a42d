// A temporary host tree mapped as drives for the DOS layer's tests:
// C: is the tree's root, D: its subdirectory "d". The process starts in the
// tree's root, so the current directory is C:\.
#pragma once
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/internal/dos_startup.h"

namespace kortest {

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  chmod(path, 0700);
  return remove(path);
}

inline void RemoveTree(const std::string& path) {
  if (!path.empty()) nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

class DosTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kordos.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_EQ(mkdir((root_ + "/d").c_str(), 0755), 0);
    ASSERT_EQ(chdir(root_.c_str()), 0);
    setenv("KOR_DRIVES", ("C=" + root_ + ";D=" + root_ + "/d").c_str(), 1);
    std::string error;
    ASSERT_TRUE(platform::internal::DosStartup(error)) << error;
    platform::ResetFaults();
    platform::FileMode() = platform::fmReadWrite;
    platform::IoResult();
  }
  void TearDown() override {
    platform::ResetFaults();
    if (chdir("/") != 0) ADD_FAILURE() << "chdir /";
    RemoveTree(root_);
  }

  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }
  void WriteHost(const std::string& rel, const std::string& content) const {
    std::ofstream out(Host(rel), std::ios::binary);
    out << content;
  }
  std::string ReadHost(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool HostExists(const std::string& rel) const {
    struct stat st {};
    return lstat(Host(rel).c_str(), &st) == 0;
  }
  void MakeHostDir(const std::string& rel) const { ASSERT_EQ(mkdir(Host(rel).c_str(), 0755), 0); }

  // Reads a whole file through the layer ("" with a failure when it cannot).
  static std::string ReadDos(const std::string& name) {
    platform::DosFile f;
    platform::Assign(f, name);
    platform::FileMode() = platform::fmReadOnly;
    platform::Reset(f, 1);
    platform::FileMode() = platform::fmReadWrite;
    if (platform::IoResult() != 0) {
      ADD_FAILURE() << "cannot open " << name;
      return "";
    }
    std::string data(static_cast<size_t>(platform::FileSize(f)), '\0');
    uint32_t got = 0;
    platform::BlockRead(f, data.data(), static_cast<uint32_t>(data.size()), &got);
    platform::Close(f);
    EXPECT_EQ(platform::IoResult(), 0);
    data.resize(got);
    return data;
  }
  // Creates a file through the layer; the IoResult of the first failing step.
  static uint16_t WriteDos(const std::string& name, const std::string& content) {
    platform::DosFile f;
    platform::Assign(f, name);
    platform::Rewrite(f, 1);
    if (uint16_t r = platform::IoResult()) return r;
    platform::BlockWrite(f, content.data(), static_cast<uint32_t>(content.size()));
    uint16_t r = platform::IoResult();
    platform::Close(f);
    const uint16_t c = platform::IoResult();
    return r != 0 ? r : c;
  }

  std::string root_;
};

}  // namespace kortest
