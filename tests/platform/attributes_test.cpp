// DOS attributes: read-only from the owner write bit, hidden/system/archive
// in user.DOSATTRIB (written as "0x21", read in every form), leading dots.
#include <sys/wait.h>
#include <sys/xattr.h>

#include <vector>

#include "platform/internal/attributes.h"
#include "platform/internal/names.h"
#include "platform/dos_fixture.h"

namespace {

using namespace platform;

struct FormCase {
  const char* what;
  std::vector<unsigned char> bytes;
  // The expected attribute bits, or -1 when the bytes must be rejected as a whole.
  int attr;
};

TEST(DosAttribForms, EveryFormFileServersWriteIsRead) {
  // The text rows are hexadecimal: "0x21" gives 0x21 with or without a closing NUL, and the prefix
  // may be upper case. The rows with -1 demand that the parser refuses the value rather than
  // return part of it.
  const std::vector<FormCase> cases = {
      {"legacy with NUL", {'0', 'x', '2', '1', 0}, 0x21},
      {"legacy without NUL", {'0', 'x', '2'}, 0x02},
      {"legacy upper-case hex", {'0', 'X', '2', 'A'}, 0x2A},
      {"v5", {0, 0, 5, 0, 5, 0, 0, 0, 0x11, 0, 0, 0, 0x21, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 0x21},
      {"v4", {0, 0, 4, 0, 4, 0, 0, 0, 0x01, 0, 0, 0, 0x06, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8}, 0x06},
      {"v3 with a hex prefix",
       {'0', 'x', '2', '2', 0, 0, 3, 0, 3, 0, 0, 0, 0x01, 0, 0, 0, 0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0x22},
      {"v3 attribute not valid: the hex string counts",
       {'0', 'x', '4', 0, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0x22, 0, 0, 0, 0, 0, 0, 0}, 0x04},
      {"v1", {0, 0, 1, 0, 1, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0}, 0x20},
      {"unknown version", {0, 0, 9, 0, 9, 0, 0, 0, 1, 0, 0, 0, 0x21, 0, 0, 0}, -1},
      {"level differs from version", {0, 0, 5, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0x21, 0, 0, 0}, -1},
      {"truncated", {0, 0, 5, 0, 5, 0}, -1},
      {"garbage", {'h', 'i'}, -1},
  };
  // The size is passed along because a stored value need not end in NUL; the parser has to stop at
  // the length. A failing row prints its label and the rest still run.
  for (const FormCase& c : cases) EXPECT_EQ(internal::ParseDosAttrib(c.bytes.data(), c.bytes.size()), c.attr) << c.what;
}

// The helpers work on both sides: Get and Set go through the DOS calls, Stored and Mode look at
// the host file directly. Comparing the two shows what was really written.
class Attributes : public kortest::DosTree {
 protected:
  uint16_t Get(const std::string& name) {
    DosFile f;
    Assign(f, name);
    // Starts as a value no test expects, so a call that leaves it untouched cannot pass for a
    // result.
    uint16_t attr = 0xFFFF;
    GetFAttr(f, attr);
    EXPECT_EQ(IoResult(), 0) << name;
    return attr;
  }
  // Returns the DOS error instead of checking it, because several tests expect a refusal.
  uint16_t Set(const std::string& name, uint16_t attr) {
    DosFile f;
    Assign(f, name);
    SetFAttr(f, attr);
    return IoResult();
  }
  std::string Stored(const std::string& rel) {
    char buf[64];
    const ssize_t n = getxattr(Host(rel).c_str(), "user.DOSATTRIB", buf, sizeof buf);
    return n < 0 ? "<none>" : std::string(buf, static_cast<size_t>(n));
  }
  mode_t Mode(const std::string& rel) {
    struct stat st {};
    stat(Host(rel).c_str(), &st);
    return st.st_mode & 0777;
  }
};

TEST_F(Attributes, HiddenSystemArchiveRoundTripThroughTheLegacyString) {
  WriteHost("f.txt", "x");
  // A harmless attribute tests whether the file system takes user attributes at all; without them
  // nothing below could be stored.
  if (setxattr(Host("f.txt").c_str(), "user.test", "1", 1, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  EXPECT_EQ(Get("F.TXT"), faArchive);  // no stored attributes: archive
  // Reading the attributes must not write the default back to the host.
  EXPECT_EQ(Stored("f.txt"), "<none>");
  struct Case {
    uint16_t set;
    const char* stored;
  };
  // Hidden 0x02 and archive 0x20 give "0x22", in hex without padding. Zero is stored as "0x0" and
  // not removed, since a file without a stored value reads as archive. All cases use one file, so
  // each Set must replace the earlier bits.
  for (const Case& c : {Case{faHidden | faArchive, "0x22"}, Case{faSysFile, "0x4"}, Case{0, "0x0"},
                        Case{faHidden | faSysFile | faArchive, "0x26"}}) {
    ASSERT_EQ(Set("F.TXT", c.set), 0);
    EXPECT_EQ(Stored("f.txt"), c.stored);
    EXPECT_EQ(Get("f.txt"), c.set);
  }
}

TEST_F(Attributes, ReadOnlyFollowsTheOwnerWriteBitBothWays) {
  WriteHost("r.txt", "x");
  chmod(Host("r.txt").c_str(), 0444);
  EXPECT_EQ(Get("R.TXT"), faReadOnly | faArchive);
  // Leaving out faReadOnly gives the owner the write bit back; setting it again below removes all
  // three write bits.
  ASSERT_EQ(Set("R.TXT", faArchive), 0);
  EXPECT_EQ(Mode("r.txt") & S_IWUSR, S_IWUSR);
  ASSERT_EQ(Set("R.TXT", faReadOnly | faArchive), 0);
  EXPECT_EQ(Mode("r.txt") & 0222, 0u);
  EXPECT_EQ(Get("R.TXT"), faReadOnly | faArchive);
  // Hidden on a read-only file: the write bit is lent for the moment, then restored.
  if (setxattr(Host("r.txt").c_str(), "user.test", "1", 1, 0) == 0 || errno == EACCES) {
    // Setting a user attribute needs write permission, so an ordinary user gets EACCES from the
    // probe on this 0444 file even where attributes work. That answer therefore counts as support.
    ASSERT_EQ(Set("R.TXT", faReadOnly | faHidden), 0);
    EXPECT_EQ(Get("R.TXT"), faReadOnly | faHidden);
    EXPECT_EQ(Mode("r.txt") & 0222, 0u);
  }
}

TEST_F(Attributes, StoredBinaryFormsLeadingDotsAndDirectories) {
  WriteHost("v5.dat", "x");
  const unsigned char v5[] = {0, 0, 5, 0, 5, 0, 0, 0, 0x11, 0, 0, 0, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (setxattr(Host("v5.dat").c_str(), "user.DOSATTRIB", v5, sizeof v5, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  EXPECT_EQ(Get("V5.DAT"), faHidden | faSysFile);
  WriteHost(".profile", "x");
  // The leading dot alone makes the file hidden; nothing is stored, so archive comes from the
  // default. The file is reached through its alias as a DOS name.
  EXPECT_EQ(Get("C:\\" + internal::AliasOf(".profile", 0)), faHidden | faArchive);
  MakeHostDir("sub");
  EXPECT_EQ(Get("SUB"), faDirectory);
  ASSERT_EQ(Set("SUB", faHidden), 0);
  EXPECT_EQ(Get("SUB"), faDirectory | faHidden);
  // The directory bit 0x10 is stored with hidden 0x02, although the caller passed only faHidden.
  // Directories have no archive default.
  EXPECT_EQ(Stored("sub"), "0x12");
  EXPECT_EQ(Set("SUB", faVolumeID), kDosAccessDenied);
}

TEST_F(Attributes, SymlinksCannotCarryHiddenSystemOrArchive) {
  WriteHost("target.txt", "x");
  ASSERT_EQ(symlink(Host("target.txt").c_str(), Host("link.txt").c_str()), 0);
  EXPECT_EQ(Get("LINK.TXT"), faArchive);
  EXPECT_EQ(Set("LINK.TXT", faArchive), 0);  // nothing to change
  EXPECT_EQ(Set("LINK.TXT", faHidden), kDosAccessDenied);
  // The refused call must not have followed the link and marked the target.
  EXPECT_EQ(Stored("target.txt"), "<none>");
}

TEST_F(Attributes, WritingAFileSetsArchiveAgain) {
  WriteHost("w.txt", "x");
  if (setxattr(Host("w.txt").c_str(), "user.test", "1", 1, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  ASSERT_EQ(Set("W.TXT", faHidden), 0);
  DosFile f;
  Assign(f, "W.TXT");
  Reset(f, 1);
  BlockWrite(f, "y", 1);
  Close(f);
  // An I/O error stays pending until IoResult is read, so this one check covers Reset, BlockWrite
  // and Close.
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(Get("W.TXT"), faHidden | faArchive);
}

TEST_F(Attributes, MissingFilesAndFaults) {
  DosFile f;
  Assign(f, "NOPE.TXT");
  uint16_t attr = 0;
  GetFAttr(f, attr);
  // A missing file and a missing directory on the way to it give different errors, 2 and 3 in DOS
  // terms.
  EXPECT_EQ(IoResult(), kDosFileNotFound);
  Assign(f, "NODIR\\NOPE.TXT");
  SetFAttr(f, 0);
  EXPECT_EQ(IoResult(), kDosPathNotFound);
  WriteHost("g.txt", "x");
  ResetFaults();
  std::string error;
  // The first SetFAttr is to fail with 5 and the first GetFAttr with 3. The reset before it makes
  // the counts start at 1 again; the second GetFAttr, inside Get, then succeeds.
  ASSERT_TRUE(ConfigureFaults("setattr@1=5,getattr@1=3", error)) << error;
  Assign(f, "G.TXT");
  SetFAttr(f, faReadOnly);
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  EXPECT_EQ(Mode("g.txt") & S_IWUSR, S_IWUSR);  // the host was not touched
  GetFAttr(f, attr);
  EXPECT_EQ(IoResult(), kDosPathNotFound);
  EXPECT_EQ(Get("G.TXT"), faArchive);
}

// Permission cases need an ordinary user: as root, run them in a child that
// gives up root for the owner of the tree's files (nobody).
TEST_F(Attributes, AnOrdinaryUserSetsAttributesOfItsReadOnlyFileAndMeetsPermissions) {
  WriteHost("mine.txt", "x");
  WriteHost("theirs.txt", "x");
  MakeHostDir("locked");
  WriteHost("locked/f.txt", "x");
  if (setxattr(Host("mine.txt").c_str(), "user.test", "1", 1, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  // Root passes every permission check, so a root run uses 65534 for the child and gives it the
  // tree's root and mine.txt. The other files stay with root.
  const uid_t user = geteuid() == 0 ? 65534 : geteuid();
  const gid_t group = geteuid() == 0 ? 65534 : getegid();
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(chown(root_.c_str(), user, group), 0);
  ASSERT_EQ(chown(Host("mine.txt").c_str(), user, group), 0);
  ASSERT_EQ(chmod(Host("mine.txt").c_str(), 0444), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(Host("theirs.txt").c_str(), 0600), 0);
    ASSERT_EQ(chmod(Host("locked").c_str(), 0555), 0);
  }
  // The child cannot take root back once it has given it up, so the parent keeps its rights for
  // the checks after the wait.
  const pid_t pid = fork();
  if (pid == 0) {
    // The group has to change first, because after setuid the process may no longer change it.
    // Exit code 90 lies outside the sums of the failure bits, which end at 15.
    if (geteuid() == 0 && (setgid(group) != 0 || setuid(user) != 0)) _exit(90);
    // A failed expectation in the child would not reach the parent, so each check has its own bit
    // in the exit code: 10 means that checks 2 and 8 failed.
    int failures = 0;
    failures |= Set("MINE.TXT", faReadOnly | faHidden) != 0 ? 1 : 0;
    if (geteuid() != 0 || user != 0) {
      DosFile f;
      Assign(f, "THEIRS.TXT");
      FileMode() = fmReadOnly;
      Reset(f, 1);
      failures |= IoResult() != kDosAccessDenied ? 2 : 0;
      Assign(f, "LOCKED\\F.TXT");
      // Erasing needs write permission on the directory, not on the file, and "locked" is 0555.
      Erase(f);
      failures |= IoResult() != kDosAccessDenied ? 4 : 0;
      failures |= Set("THEIRS.TXT", faHidden) != kDosAccessDenied ? 8 : 0;
    }
    // _exit runs no destructors or exit handlers, so the child cannot tear down the tree that the
    // parent still examines.
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Read-only 0x01 is stored along with hidden 0x02, although the mode bits already carry it.
  EXPECT_EQ(Stored("mine.txt"), "0x3");
  EXPECT_EQ(Mode("mine.txt"), 0444u);
  EXPECT_TRUE(HostExists("locked/f.txt"));
}

}  // namespace
