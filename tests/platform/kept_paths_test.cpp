// Directories on the way of a path are resolved once and kept; a change made
// on the host in any of them shows at the next DOS call all the same.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/dos_fixture.h"
#include "platform/internal/names.h"

namespace {

using namespace platform;

class KeptPaths : public kortest::DosTree {
 public:
  using DosTree::MakeHostDir;
  using DosTree::WriteHost;
  // Puts a directory's time stamp about an hour back, so that its listing is
  // trusted (and its answers kept) at once; each call gives another time.
  void Age(const std::string& rel) {
    const timespec past[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600 - ++aged_, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host(rel).c_str(), past, 0), 0) << rel;
  }
  void MoveHost(const std::string& from, const std::string& to) const {
    ASSERT_EQ(rename(Host(from).c_str(), Host(to).c_str()), 0) << from;
  }
  // What Reset of the name gives: the content, or "error N".
  static std::string Outcome(const std::string& name) {
    DosFile f;
    Assign(f, name);
    FileMode() = fmReadOnly;
    Reset(f, 1);
    FileMode() = fmReadWrite;
    if (const uint16_t err = IoResult()) return "error " + std::to_string(err);
    std::string data(static_cast<size_t>(FileSize(f)), '\0');
    BlockRead(f, data.data(), static_cast<uint32_t>(data.size()));
    Close(f);
    IoResult();
    return data;
  }

 private:
  int aged_ = 0;  // calls of Age
};

struct HostChange {
  const char* what;
  void (*change)(const KeptPaths& tree, const std::string& dir);
  const char* outcome;  // of C:\<dir>\OUTER\SUB\F.TXT afterwards
};

TEST_F(KeptPaths, ChangesOnTheHostShowThroughKeptDirectories) {
  const HostChange changes[] = {
      {"the exact spelling appears in the upper directory",
       [](const KeptPaths& t, const std::string& d) {
         t.MakeHostDir(d + "/OUTER");
         t.MakeHostDir(d + "/OUTER/SUB");
         t.WriteHost(d + "/OUTER/SUB/F.TXT", "upper");
       },
       "upper"},
      {"the exact spelling appears in the lower directory",
       [](const KeptPaths& t, const std::string& d) {
         t.MakeHostDir(d + "/outer/SUB");
         t.WriteHost(d + "/outer/SUB/F.TXT", "lower");
       },
       "lower"},
      {"the lower directory is renamed away",
       [](const KeptPaths& t, const std::string& d) { t.MoveHost(d + "/outer/sub", d + "/outer/gone"); },
       "error 3"},
      {"the upper directory is replaced",
       [](const KeptPaths& t, const std::string& d) {
         t.MoveHost(d + "/outer", d + "/before");
         t.MakeHostDir(d + "/outer");
         t.MakeHostDir(d + "/outer/sub");
         t.WriteHost(d + "/outer/sub/f.txt", "replaced");
       },
       "replaced"},
      {"the lower directory becomes a file",
       [](const KeptPaths& t, const std::string& d) {
         t.MoveHost(d + "/outer/sub", d + "/outer/gone");
         t.WriteHost(d + "/outer/sub", "file");
       },
       "error 3"},
  };
  int n = 0;
  for (const HostChange& c : changes) {
    SCOPED_TRACE(c.what);
    const std::string dir = "case" + std::to_string(++n);
    MakeHostDir(dir);
    MakeHostDir(dir + "/outer");
    MakeHostDir(dir + "/outer/sub");
    WriteHost(dir + "/outer/sub/f.txt", "old");
    for (const std::string& aged : {std::string(), dir, dir + "/outer", dir + "/outer/sub"}) Age(aged);
    const std::string name = "C:\\CASE" + std::to_string(n) + "\\OUTER\\SUB\\F.TXT";
    ASSERT_EQ(Outcome(name), "old");
    ASSERT_EQ(Outcome(name), "old");  // through the kept directory
    c.change(*this, dir);
    EXPECT_EQ(Outcome(name), c.outcome);
  }
}

// Two names in one kept directory: creating, renaming and erasing through the
// layer keep lookups and listings right.
TEST_F(KeptPaths, WorkFileRoundTripInAKeptDirectory) {
  MakeHostDir("dest dir");
  Age("");
  Age("dest dir");
  const std::string dir = "C:\\" + internal::AliasOf("dest dir", 0) + "\\";
  for (int i = 0; i < 3; ++i) {
    const std::string target = dir + "F" + std::to_string(i) + ".DAT";
    ASSERT_EQ(WriteDos(dir + "WORK.TMP", "data" + std::to_string(i)), 0);
    DosFile f;
    Assign(f, dir + "WORK.TMP");
    SetFAttr(f, faArchive);
    ASSERT_EQ(IoResult(), 0);
    Rename(f, target);
    ASSERT_EQ(IoResult(), 0);
    EXPECT_EQ(Outcome(target), "data" + std::to_string(i));
    EXPECT_EQ(Outcome(dir + "WORK.TMP"), "error 2");
  }
  DosFile f;
  Assign(f, dir + "F1.DAT");
  Erase(f);
  ASSERT_EQ(IoResult(), 0);
  SearchRec rec;
  std::string names;
  for (FindFirst(dir + "*.*", 0, rec); DosError() == 0; FindNext(rec)) names += rec.name + " ";
  EXPECT_TRUE(names == "F0.DAT F2.DAT " || names == "F2.DAT F0.DAT ") << names;
  EXPECT_FALSE(HostExists("dest dir/WORK.TMP"));
  EXPECT_EQ(ReadHost("dest dir/F2.DAT"), "data2");
}

}  // namespace
