// Files, directories, devices, searches, the drive table and fault points of
// the DOS layer, on a temporary tree mapped as C: (with D: inside it).
#include <fcntl.h>
#include <sys/xattr.h>

#include <set>
#include <vector>

#include "platform/internal/drives.h"
#include "platform/dos_fixture.h"

namespace {

using namespace platform;

// Checks the DOS layer from both sides: each test acts through DOS-style calls, then compares the
// reported result with what really stands in the temporary host tree. File and directory calls
// leave their result in IoResult, which clears it when read, so a test must fetch it before the
// next step whose result matters. Searches report through DosError instead. Drive table, current
// directories, FileMode and fault settings are shared by the process, so the fixtures or the tests
// set them up afresh. DriveTable tests call DosStartup themselves, since the start itself is what
// they examine.
class DosFiles : public kortest::DosTree {
 protected:
  // FileMode is shared by later openings, so it is changed for this one Reset and put back at
  // once. The result is saved before Close, because closing a file that failed to open raises an
  // error of its own; the second IoResult discards that.
  static uint16_t ResetResult(const std::string& name, uint8_t mode = fmReadWrite) {
    DosFile f;
    Assign(f, name);
    FileMode() = mode;
    Reset(f);
    FileMode() = fmReadWrite;
    const uint16_t r = IoResult();
    Close(f);
    IoResult();
    return r;
  }
  // The loop ends at the first nonzero DosError and leaves it in place. Callers can therefore tell
  // an exhausted search (kDosNoMoreFiles) from a bad directory (kDosPathNotFound), even when both
  // return an empty list.
  static std::vector<std::string> Find(const std::string& pattern, uint8_t attr) {
    std::vector<std::string> names;
    SearchRec rec;
    for (FindFirst(pattern, attr, rec); DosError() == 0; FindNext(rec)) names.push_back(rec.name);
    return names;
  }
  // Clearing first restarts the call counts, so numbers in the new setting count from here. An
  // entry reads operation@call=code: "write@2=39" makes the second write fail with 39, and
  // "rename@1+=5" fails the first and all later renames. The check is an EXPECT because ASSERT
  // macros cannot be used in a function that returns a value.
  static uint16_t Fault(const char* setting) {
    ResetFaults();
    std::string error;
    EXPECT_TRUE(ConfigureFaults(setting, error)) << error;
    return 0;
  }
};

TEST_F(DosFiles, ErrorNumbersOfFailedCalls) {
  WriteHost("file.txt", "x");
  WriteHost("ro.txt", "x");
  chmod(Host("ro.txt").c_str(), 0444);
  MakeHostDir("full");
  WriteHost("full/x", "x");
  EXPECT_EQ(ResetResult("NOPE.TXT"), kDosFileNotFound);
  // Only a missing last component counts as "file not found". A missing directory before it, or a
  // plain file used as a directory as in the next case, is "path not found".
  EXPECT_EQ(ResetResult("NODIR\\NOPE.TXT"), kDosPathNotFound);
  EXPECT_EQ(ResetResult("FILE.TXT\\X"), kDosPathNotFound);
  EXPECT_EQ(ResetResult("FULL"), kDosAccessDenied);
  EXPECT_EQ(ResetResult("RO.TXT"), kDosAccessDenied);
  EXPECT_EQ(ResetResult("RO.TXT", fmReadOnly), 0);
  EXPECT_EQ(ResetResult("Q:\\X"), kDosPathNotFound);
  EXPECT_EQ(WriteDos("RO.TXT", "y"), kDosAccessDenied);
  // The refused Rewrite must fail before it truncates anything, so the old content has to survive.
  EXPECT_EQ(ReadHost("ro.txt"), "x");
  EXPECT_EQ(WriteDos("FULL", "y"), kDosAccessDenied);
  MkDir("FULL");
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  MkDir("NODIR\\SUB");
  EXPECT_EQ(IoResult(), kDosPathNotFound);
  RmDir("FULL");
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  // A missing directory is "path not found" here, unlike Erase below, which reports a missing name
  // as "file not found".
  RmDir("NOPE");
  EXPECT_EQ(IoResult(), kDosPathNotFound);
  DosFile f;
  Assign(f, "RO.TXT");
  Erase(f);
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  Assign(f, "NOPE.TXT");
  Erase(f);
  EXPECT_EQ(IoResult(), kDosFileNotFound);
  Assign(f, "FULL");
  Erase(f);
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  EXPECT_TRUE(HostExists("ro.txt"));
}

TEST_F(DosFiles, BlockTransfersShortReadsAndClosedFiles) {
  DosFile f;
  Assign(f, "DATA.BIN");
  // Counts, positions and sizes are in records of 4 bytes from here on. Writing 2 records takes 8
  // of the 10 characters, which is why the host file ends at "7".
  Rewrite(f, 4);
  ASSERT_EQ(IoResult(), 0);
  BlockWrite(f, "0123456789", 2);
  ASSERT_EQ(IoResult(), 0);
  BlockWrite(f, "ab", 0);  // zero records: nothing written
  EXPECT_EQ(FilePos(f), 2);
  EXPECT_EQ(FileSize(f), 2);
  Close(f);
  EXPECT_EQ(ReadHost("DATA.BIN"), "01234567");
  WriteHost("DATA.BIN", "0123456789");
  Reset(f, 4);
  char buf[16] = {};
  uint32_t got = 99;
  // Three records ask for 12 bytes but the file has 10. The count covers whole records only, 10 /
  // 4 = 2, while the buffer still receives the 2 bytes of the partial third one.
  BlockRead(f, buf, 3, &got);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(buf, 10), "0123456789");
  Seek(f, 1);
  EXPECT_EQ(FilePos(f), 1);
  // Without a count pointer a short read becomes an error. From record 1 (byte 4) only 6 bytes
  // remain, and 2 records need 8.
  BlockRead(f, buf, 2);
  EXPECT_EQ(IoResult(), kDiskReadError);
  Seek(f, 1);
  // Truncate cuts at the current position, so the Seek before it decides the new length: record 1
  // keeps 4 bytes, "0123".
  Truncate(f);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(FileSize(f), 1);
  Close(f);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadHost("DATA.BIN"), "0123");
  // Every operation on a closed file gives 103.
  BlockRead(f, buf, 1, &got);
  EXPECT_EQ(IoResult(), kFileNotOpen);
  BlockWrite(f, buf, 1);
  EXPECT_EQ(IoResult(), kFileNotOpen);
  Seek(f, 0);
  EXPECT_EQ(IoResult(), kFileNotOpen);
  Close(f);
  EXPECT_EQ(IoResult(), kFileNotOpen);
  // FileMode: write-only and read-only openings refuse the other direction.
  FileMode() = fmReadOnly;
  Reset(f, 1);
  BlockWrite(f, "x", 1);
  EXPECT_EQ(IoResult(), kFileNotOpenForOutput);
  Close(f);
  FileMode() = fmWriteOnly;
  Reset(f, 1);
  BlockRead(f, buf, 1, &got);
  EXPECT_EQ(IoResult(), kFileNotOpenForInput);
  Close(f);
  // The failures above went to IoResult alone; DosError is not touched by them.
  EXPECT_EQ(DosError(), 0);
}

TEST_F(DosFiles, RenameMovesWithinADriveOnly) {
  MakeHostDir("a");
  MakeHostDir("b");
  WriteHost("a/one.txt", "1");
  WriteHost("a/two.txt", "2");
  WriteHost("d/other.txt", "3");
  DosFile f;
  Assign(f, "C:\\A\\ONE.TXT");
  // An existing target is refused, never overwritten. The file variable still names ONE.TXT
  // afterwards, so the next Rename can use it without a new Assign.
  Rename(f, "C:\\A\\TWO.TXT");
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  Rename(f, "C:\\A\\UNO.TXT");
  ASSERT_EQ(IoResult(), 0);
  // A successful Rename also updates the name in the file variable, and the following Rename calls
  // depend on that.
  EXPECT_EQ(f.name, "C:\\A\\UNO.TXT");
  EXPECT_EQ(ReadHost("a/UNO.TXT"), "1");
  Rename(f, "C:\\B\\MOVED.TXT");  // another directory of the same drive: a move
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadHost("b/MOVED.TXT"), "1");
  Rename(f, "D:\\MOVED.TXT");  // another drive, even on the same host file system
  EXPECT_EQ(IoResult(), kDosNotSameDevice);
  Rename(f, "C:\\NODIR\\X.TXT");
  EXPECT_EQ(IoResult(), kDosPathNotFound);
  Assign(f, "C:\\A\\GONE.TXT");
  Rename(f, "C:\\A\\NEW.TXT");
  EXPECT_EQ(IoResult(), kDosFileNotFound);
  Assign(f, "C:\\A\\TWO.TXT");  // a directory can be renamed too; lower case still finds it
  // The target differs from the source only in case, so it already exists as far as DOS names go
  // and is refused like any other existing target.
  Rename(f, "c:\\a\\two.txt");
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  Assign(f, "C:\\B");
  Rename(f, "C:\\BEE");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadHost("BEE/MOVED.TXT"), "1");
}

TEST_F(DosFiles, DevicesAreNotFiles) {
  DosFile f;
  char buf[8];
  uint32_t got = 7;
  // A device name is recognised in any case, behind a drive or an existing directory, and with any
  // of these extensions.
  for (const char* name : {"NUL", "C:\\D\\nul.txt", "D:NUL.X"}) {
    Assign(f, name);
    Rewrite(f, 1);
    ASSERT_EQ(IoResult(), 0) << name;
    EXPECT_EQ(f.device, DeviceKind::Nul);
    BlockWrite(f, "hello", 5);
    EXPECT_EQ(IoResult(), 0);
    BlockRead(f, buf, 1, &got);
    EXPECT_EQ(got, 0u);
    Close(f);
  }
  EXPECT_FALSE(HostExists("NUL"));
  EXPECT_FALSE(HostExists("d/nul.txt"));
  Assign(f, "C:\\NODIR\\NUL");  // the "does the directory exist" idiom
  Reset(f);
  EXPECT_EQ(IoResult(), kDosPathNotFound);
  EXPECT_EQ(Find("C:\\D\\NUL", faAnyFile), std::vector<std::string>{"NUL"});

  // A plain value names a host file that collects the output; a value starting with "|" is a
  // command that receives it as input.
  setenv("KOR_LPT1", Host("printer.out").c_str(), 1);
  setenv("KOR_LPT2", ("|dd status=none of=" + Host("piped.out")).c_str(), 1);
  unsetenv("KOR_LPT3");
  for (const char* port : {"PRN", "LPT1.DOC", "LPT2"}) {
    Assign(f, port);
    Rewrite(f, 1);
    ASSERT_EQ(IoResult(), 0) << port;
    BlockWrite(f, "\x1B@page\r\n\f", 9);
    EXPECT_EQ(IoResult(), 0) << port;
    Close(f);
    EXPECT_EQ(IoResult(), 0) << port;
  }
  // PRN and LPT1 share one output file, and Rewrite on a printer appends, so both jobs are there
  // in sequence.
  EXPECT_EQ(ReadHost("printer.out"), std::string("\x1B@page\r\n\f") + "\x1B@page\r\n\f");
  // Reading the file right after Close works only if Close has waited for the command to finish.
  EXPECT_EQ(ReadHost("piped.out"), "\x1B@page\r\n\f");
  Assign(f, "LPT3");  // no printer attached: opens, writes fail "not ready"
  Rewrite(f, 1);
  ASSERT_EQ(IoResult(), 0);
  BlockWrite(f, "x", 1, &got);
  EXPECT_EQ(IoResult(), kDriveNotReady);
  Close(f);
  // The setting is looked up at each opening, so the same file variable reaches a different target
  // after setenv.
  setenv("KOR_LPT3", Host("nodir/printer.out").c_str(), 1);
  Rewrite(f, 1);
  EXPECT_EQ(IoResult(), kDosPathNotFound);
  setenv("KOR_LPT3", "|false", 1);  // a print command that fails: a device write fault
  Rewrite(f, 1);
  ASSERT_EQ(IoResult(), 0);
  BlockWrite(f, "x", 1, &got);
  // This result is dropped because it depends on timing: the command may or may not have exited
  // when the write reaches the pipe. Only the result of Close is certain.
  IoResult();
  Close(f);
  EXPECT_EQ(IoResult(), kDeviceWriteFault);
  setenv("KOR_LPT3", "|/nonexistent/program -x", 1);
  Rewrite(f, 1);
  EXPECT_NE(IoResult(), 0);
  EXPECT_EQ(f.state, FileState::Closed);
  unsetenv("KOR_LPT1");
  unsetenv("KOR_LPT2");
  unsetenv("KOR_LPT3");
}

TEST_F(DosFiles, FilesOfTwoGibibytesAndMore) {
  const int64_t size = (int64_t{3} << 30) + 5;
  const int fd = open(Host("big.img").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Extending with ftruncate gives the size without writing 3 GiB of data.
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
  DosFile f;
  Assign(f, "BIG.IMG");
  Reset(f, 1);
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(FileSize(f), size);
  // The position lies beyond the signed 32-bit range, so it must travel as 64 bits. With 2 bytes
  // left, the read of 4 below returns 2.
  Seek(f, size - 2);
  EXPECT_EQ(FilePos(f), size - 2);
  char buf[4];
  uint32_t got = 0;
  BlockRead(f, buf, 4, &got);
  EXPECT_EQ(got, 2u);
  Close(f);
  SearchRec rec;
  FindFirst("BIG.IMG", faAnyFile, rec);
  ASSERT_EQ(DosError(), 0);
  // The DOS size field is capped at the largest signed 32-bit value; hostSize carries the true
  // one.
  EXPECT_EQ(rec.size, 0x7FFFFFFF);
  EXPECT_EQ(rec.hostSize, size);
}

TEST_F(DosFiles, FindFirstFollowsDosWildcardsAndAttributeMasks) {
  MakeHostDir("w");
  for (const char* n : {"A.TXT", "AB.TXT", "ABC", "README", "X.C", "ABCDEFGH.TXT"}) WriteHost(std::string("w/") + n, "x");
  WriteHost("w/HID.TXT", "x");
  WriteHost("w/SYS.TXT", "x");
  MakeHostDir("w/SUB");
  DosFile f;
  Assign(f, "C:\\W\\HID.TXT");
  SetFAttr(f, faHidden);
  const bool xattrs = IoResult() == 0;
  Assign(f, "C:\\W\\SYS.TXT");
  SetFAttr(f, faSysFile);
  struct Case {
    const char* pattern;
    // The mask adds hidden, system or directory entries to the ordinary files; it does not
    // restrict the search to them.
    uint8_t attr;
    std::set<std::string> names;
  };
  // Names match in two parts, base and extension. "*" has no extension and so finds only ABC and
  // README, while "*.*" finds names without one too. A "?" may also match nothing at the end of a
  // part, so "A?.TXT" finds A.TXT. Overlong parts are cut to 8 and 3 characters: "abcdefghij.txtx"
  // becomes ABCDEFGH.TXT.
  const std::vector<Case> cases = {
      {"*.*", 0, {"A.TXT", "AB.TXT", "ABC", "README", "X.C", "ABCDEFGH.TXT"}},
      {"*", 0, {"ABC", "README"}},
      {"*.TXT", 0, {"A.TXT", "AB.TXT", "ABCDEFGH.TXT"}},
      {"A?.TXT", 0, {"A.TXT", "AB.TXT"}},
      {"?.*", 0, {"A.TXT", "X.C"}},
      {"A*.T?T", 0, {"A.TXT", "AB.TXT", "ABCDEFGH.TXT"}},
      {"ABC*", 0, {"ABC"}},
      {"abcdefghij.txtx", 0, {"ABCDEFGH.TXT"}},
      {"*.", 0, {"ABC", "README"}},
      {"readme", 0, {"README"}},
      {"*.*", faDirectory, {".", "..", "SUB", "A.TXT", "AB.TXT", "ABC", "README", "X.C", "ABCDEFGH.TXT"}},
      {"S*.*", faHidden | faSysFile, {"SYS.TXT"}},
      {"*.TXT", faHidden, {"A.TXT", "AB.TXT", "ABCDEFGH.TXT", "HID.TXT"}},
  };
  for (const Case& c : cases) {
    if (!xattrs && c.attr != 0 && c.attr != faDirectory) continue;
    const std::vector<std::string> found = Find(std::string("C:\\W\\") + c.pattern, c.attr);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), c.names) << c.pattern;
    // The set comparison hides duplicates, so the count is checked separately to catch an entry
    // returned twice.
    EXPECT_EQ(found.size(), c.names.size()) << c.pattern;
    EXPECT_EQ(DosError(), kDosNoMoreFiles);
  }
  EXPECT_TRUE(Find("C:\\W\\*.XYZ", faAnyFile).empty());
  EXPECT_EQ(DosError(), kDosNoMoreFiles);
  EXPECT_TRUE(Find("C:\\NODIR\\*.*", faAnyFile).empty());
  EXPECT_EQ(DosError(), kDosPathNotFound);
  EXPECT_TRUE(Find("C:\\W\\*.*", faVolumeID).empty());
  EXPECT_EQ(DosError(), kDosNoMoreFiles);
  const std::vector<std::string> root = Find("C:\\*.*", faDirectory);
  EXPECT_EQ(std::count(root.begin(), root.end(), ".."), 0);  // no dot entries in a drive root
  SearchRec rec;
  FindFirst("C:\\W\\SUB", faDirectory, rec);
  ASSERT_EQ(DosError(), 0);
  EXPECT_EQ(rec.attr, faDirectory);
  EXPECT_EQ(rec.size, 0);
  FindFirst("C:\\W\\ABC", 0, rec);
  struct stat st {};
  stat(Host("w/ABC").c_str(), &st);
  EXPECT_EQ(rec.time, HostTimeToDos(st.st_mtim.tv_sec));
  EXPECT_EQ(rec.size, 1);
  EXPECT_EQ(rec.attr, faArchive);
}

TEST_F(DosFiles, EachDriveKeepsItsCurrentDirectory) {
  MakeHostDir("work");
  MakeHostDir("work/Deep Dir");
  MakeHostDir("d/x");
  WriteHost("d/x/f.txt", "in d");
  std::string dir;
  // Drive 0 means the current drive; 1 is A:, 3 is C: and 4 is D:.
  GetDir(0, dir);
  EXPECT_EQ(dir, "C:\\");
  ChDir("WORK");
  ASSERT_EQ(IoResult(), 0);
  ChDir("D:\\X");  // also selects D:
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(CurrentDrive(), 'D');
  GetDir(4, dir);
  EXPECT_EQ(dir, "D:\\X");
  GetDir(1, dir);  // A: is not mapped
  EXPECT_EQ(IoResult(), kDosInvalidDrive);
  EXPECT_EQ(ReadDos("F.TXT"), "in d");
  // A bare drive letter only selects the drive. Its remembered directory, C:\WORK, becomes current
  // again.
  ChDir("C:");
  EXPECT_EQ(CurrentDrive(), 'C');
  GetDir(0, dir);
  EXPECT_EQ(dir, "C:\\WORK");
  EXPECT_EQ(ReadDos("D:F.TXT"), "in d");
  // Expansion works on the text alone: from C:\WORK the ".." leads to the root, and A need not
  // exist. Surplus ".." at a root are dropped, as the third case shows.
  EXPECT_EQ(ExpandPath("..\\A\\.\\b.txt"), "C:\\A\\B.TXT");
  EXPECT_EQ(ExpandPath("D:Y"), "D:\\X\\Y");
  EXPECT_EQ(ExpandPath("\\..\\..\\Z"), "C:\\Z");
  // "Deep Dir" does not fit a DOS name, so its DOS form is taken from a search. Using back()
  // relies on it being the only entry in WORK besides the dot entries.
  ChDir("C:\\WORK\\" + Find("C:\\WORK\\*.*", faDirectory).back());
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(internal::CurrentHostDirectory(), Host("work/Deep Dir"));
  EXPECT_EQ(DosPathOfHost(Host("work/Deep Dir")), "C:\\WORK\\" + Find("C:\\WORK\\*.*", faDirectory).back());
  // The directory is also reachable as C:\D\X; the drive with the longest matching host root wins.
  EXPECT_EQ(DosPathOfHost(Host("d/x")), "D:\\X");
  EXPECT_EQ(HostPath("D:\\X\\F.TXT"), Host("d/x/f.txt"));
  // Components that exist take their host spelling, and the missing rest is kept as given.
  EXPECT_EQ(HostPath("D:\\X\\NEW\\FILE"), Host("d/x/NEW/FILE"));
  EXPECT_EQ(HostPath("Q:\\X"), "");
  ChDir("Q:\\");
  EXPECT_EQ(IoResult(), kDosInvalidDrive);
  ChDir("C:\\NOPE");
  EXPECT_EQ(IoResult(), kDosPathNotFound);
  SetCurrentDrive('Q');
  EXPECT_EQ(IoResult(), kDosInvalidDrive);
  EXPECT_TRUE(DriveMapped('D'));
  EXPECT_FALSE(DriveMapped('A'));
  EXPECT_FALSE(DriveChangeable('C'));
  EXPECT_GT(DiskFree(3), 0);
  EXPECT_GE(DiskSize(0), DiskFree(0));
  EXPECT_EQ(DiskFree(1), -1);
  // The current directory of any drive cannot be removed.
  RmDir("D:\\X");
  EXPECT_EQ(IoResult(), kDosRemoveCurrentDir);
  // D: must leave X before it can be removed, even though C: has been the current drive all along.
  ChDir("D:\\");
  ChDir("C:\\");
  RmDir("D:\\X\\");
  EXPECT_EQ(IoResult(), kDosAccessDenied);  // not empty
  DosFile f;
  Assign(f, "D:\\X\\F.TXT");
  Erase(f);
  RmDir("D:\\X");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_FALSE(HostExists("d/x"));
}

TEST_F(DosFiles, DateAndTimeOfOpenFiles) {
  DosFile f;
  Assign(f, "T.TXT");
  Rewrite(f, 1);
  BlockWrite(f, "abc", 3);
  // DOS file times store seconds in steps of two, so an even value is needed to read back
  // unchanged.
  const uint32_t when = PackTime({1995, 7, 4, 10, 20, 30});
  SetFTime(f, when);
  EXPECT_EQ(IoResult(), 0);
  BlockWrite(f, "d", 1);  // DOS keeps the set time through later writes
  Close(f);
  Reset(f, 1);
  uint32_t got = 0;
  GetFTime(f, got);
  EXPECT_EQ(got, when);
  Close(f);
  GetFTime(f, got);
  EXPECT_EQ(IoResult(), kFileNotOpen);
}

class DriveTable : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kordrv.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    mkdir((root_ + "/home").c_str(), 0755);
    mkdir((root_ + "/home/sub").c_str(), 0755);
    mkdir((root_ + "/cfg").c_str(), 0755);
    mkdir((root_ + "/cfg/kor").c_str(), 0755);
    const char* home = std::getenv("HOME");
    home_ = home == nullptr ? "" : home;
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    if (!home_.empty()) setenv("HOME", home_.c_str(), 1);
    if (chdir("/") != 0) ADD_FAILURE();
    kortest::RemoveTree(root_);
  }
  std::string root_;
  std::string home_;
};

TEST_F(DriveTable, KorDrivesStartsInTheLongestPrefixDrive) {
  // The table accepts a lower-case letter, a trailing slash and an empty last entry. The start
  // directory lies under both roots, and H: wins with the longer one.
  setenv("KOR_DRIVES", ("C=" + root_ + ";h=" + root_ + "/home/;").c_str(), 1);
  ASSERT_EQ(chdir((root_ + "/home/sub").c_str()), 0);
  std::string error;
  ASSERT_TRUE(internal::DosStartup(error)) << error;
  std::string dir;
  GetDir(0, dir);
  EXPECT_EQ(dir, "H:\\SUB");
  GetDir(3, dir);
  EXPECT_EQ(dir, "C:\\");
  ASSERT_EQ(chdir("/"), 0);  // on no mapped drive: the first mapped drive's root
  setenv("KOR_DRIVES", ("A=" + root_ + "/home;D=" + root_).c_str(), 1);
  ASSERT_TRUE(internal::DosStartup(error)) << error;
  GetDir(0, dir);
  // A: comes first in the setting, yet the start lands on D:; A: is the drive reported as
  // changeable below.
  EXPECT_EQ(dir, "D:\\");
  EXPECT_TRUE(DriveChangeable('A'));
  // Each DosStartup replaces the whole table, so C: from the first one is gone.
  EXPECT_FALSE(DriveMapped('C'));
}

TEST_F(DriveTable, MalformedTablesNameTheBadEntry) {
  struct Case {
    const char* value;
    const char* named;  // the entry the message must quote
  };
  // In turn: no "=", a digit as letter, a relative root after a good entry, a letter repeated in
  // the other case, two letters, and a table without entries. One bad entry rejects the whole
  // table.
  for (const Case& c : {Case{"C:/tmp", "\"C:/tmp\""}, Case{"1=/tmp", "\"1=/tmp\""},
                        Case{"C=/tmp;D=relative/dir", "\"D=relative/dir\""}, Case{"C=/tmp;c=/usr", "\"c=/usr\""},
                        Case{"CD=/tmp", "\"CD=/tmp\""}, Case{";", "no drive"}}) {
    setenv("KOR_DRIVES", c.value, 1);
    std::string error;
    EXPECT_FALSE(internal::DosStartup(error)) << c.value;
    EXPECT_NE(error.find("KOR_DRIVES"), std::string::npos) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST_F(DriveTable, TheDrivesFileWhenKorDrivesIsUnset) {
  unsetenv("KOR_DRIVES");
  setenv("XDG_CONFIG_HOME", (root_ + "/cfg").c_str(), 1);
  {
    // The inner block closes the stream, so the text is on disk before DosStartup reads it.
    std::ofstream out(root_ + "/cfg/kor/drives");
    out << "# drives\n\nE: " << root_ << "/home\n  F:  " << root_ << "  \n";
  }
  ASSERT_EQ(chdir((root_ + "/home").c_str()), 0);
  std::string error;
  ASSERT_TRUE(internal::DosStartup(error)) << error;
  EXPECT_EQ(CurrentDrive(), 'E');
  EXPECT_TRUE(DriveMapped('F'));
  EXPECT_FALSE(DriveMapped('C'));
  {
    std::ofstream out(root_ + "/cfg/kor/drives");
    out << "E: " << root_ << "\nthis is wrong\n";
  }
  EXPECT_FALSE(internal::DosStartup(error));
  EXPECT_NE(error.find("drives:2"), std::string::npos) << error;
  EXPECT_NE(error.find("this is wrong"), std::string::npos) << error;
  std::remove((root_ + "/cfg/kor/drives").c_str());
  setenv("HOME", (root_ + "/home").c_str(), 1);  // defaults: C: the host root, H: $HOME
  ASSERT_TRUE(internal::DosStartup(error)) << error;
  // The process is still in the directory that HOME now names, so H: beats C:, whose root "/" is a
  // shorter prefix.
  EXPECT_EQ(CurrentDrive(), 'H');
  EXPECT_EQ(internal::Dos().drives['C' - 'A'].hostRoot, "/");
}

TEST_F(DosFiles, FaultPointsFailWithoutTouchingTheHost) {
  Fault("create@1=5");
  EXPECT_EQ(WriteDos("F1.TXT", "x"), kDosAccessDenied);
  EXPECT_FALSE(HostExists("F1.TXT"));
  EXPECT_EQ(WriteDos("F1.TXT", "x"), 0);  // only the first call fails

  Fault("write@2=39");
  DosFile f;
  Assign(f, "F2.TXT");
  Rewrite(f, 1);
  uint32_t done = 9;
  BlockWrite(f, "ab", 2, &done);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(done, 2u);
  BlockWrite(f, "cd", 2, &done);  // disk full: a short write of nothing, no error
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(done, 0u);
  Close(f);
  EXPECT_EQ(ReadHost("F2.TXT"), "ab");
  Fault("write@1=39");
  EXPECT_EQ(WriteDos("F3.TXT", "x"), kDiskWriteError);  // without a result pointer: 101

  Fault("read@1=100");
  Reset(f, 1);
  char buf[4];
  BlockRead(f, buf, 2, &done);
  EXPECT_EQ(IoResult(), kDiskReadError);
  EXPECT_EQ(done, 0u);
  // The full 2 bytes arrive, which shows that the failed read did not move the position.
  BlockRead(f, buf, 2, &done);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(done, 2u);
  Close(f);

  Fault("rename@1+=5,delete@1=5");
  Rename(f, "G.TXT");
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  Rename(f, "H.TXT");
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  Erase(f);
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  EXPECT_TRUE(HostExists("F2.TXT"));
  // Calls that a fault made fail are counted as well.
  EXPECT_EQ(FaultCallCount(FaultOp::Rename), 2u);

  Fault("mkdir@1=5,findfirst@1=3,chdir@1=3,open@1=4,close@1=6");
  MkDir("NEWDIR");
  EXPECT_EQ(IoResult(), kDosAccessDenied);
  EXPECT_FALSE(HostExists("NEWDIR"));
  EXPECT_TRUE(Find("*.*", faAnyFile).empty());
  EXPECT_EQ(DosError(), kDosPathNotFound);
  // A failed ChDir must not select the other drive either, so C: stays current.
  ChDir("D:\\");
  EXPECT_EQ(IoResult(), kDosPathNotFound);
  EXPECT_EQ(CurrentDrive(), 'C');
  Reset(f, 1);
  EXPECT_EQ(IoResult(), kDosTooManyOpenFiles);
  Reset(f, 1);
  Close(f);
  EXPECT_EQ(IoResult(), kDosInvalidHandle);
  // A failed Close leaves the file open, and a second Close is needed to release it.
  EXPECT_EQ(f.state, FileState::InOut);
  Close(f);
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
