// The copy and move engine on real directories: what reaches the disk,
// what is left after every fault, and the run's windows.
#include "dirwin/copy_engine.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>

#include "dirwin/work_copy.h"
#include "dirwin_test_support.h"
#include "fileops_fixture.h"
#include "kit/checks.h"
#include "platform/internal/drives.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"

namespace {

using namespace dirwin;
using fileopstest::FileOpsTest;
using kortest::FileExists;
using kortest::ReadFile;
using kortest::WriteFile;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

// The same size and seed give the same bytes, so a test can rebuild the expected content instead
// of keeping it. The i / 977 term breaks the 256-byte period of i * 131, which makes swapped or
// repeated blocks visible.
std::string Pattern(size_t size, int seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = char((i * 131 + size_t(seed) * 7 + i / 977) & 0xFF);
  return s;
}

using CopyEngineTest = FileOpsTest;

TEST_F(CopyEngineTest, CopyKeepsContentDateAttributesAndHostNames) {
  WriteFile(src + "/Long Name Here.txt", Pattern(70000, 1));
  WriteFile(src + "/MiXed.Txt", "mixed");
  WriteFile(src + "/PLAIN.DAT", Pattern(500000, 2));
  WriteFile(src + "/EMPTY.DAT", "");
  // DOS keeps times in 2-second steps: every source gets an even time.
  fileopstest::SetHostTime(src + "/Long Name Here.txt", 2010, 1, 2, 3, 4);
  fileopstest::SetHostTime(src + "/EMPTY.DAT", 2011, 1, 2, 3, 4);
  fileopstest::SetHostTime(src + "/PLAIN.DAT", 1998, 7, 5, 9, 4);
  fileopstest::SetHostTime(src + "/MiXed.Txt", 2001, 2, 3, 4, 6);
  fileopstest::SetDosAttributes(dosSrc + "\\PLAIN.DAT", platform::faReadOnly | platform::faHidden);
  ReadWindows();
  Select();
  EXPECT_TRUE(CopySelected('O', false));
  for (const char* name : {"Long Name Here.txt", "MiXed.Txt", "PLAIN.DAT", "EMPTY.DAT"}) {
    const std::string from = src + "/" + name, to = dst + "/" + name;
    ASSERT_TRUE(FileExists(to)) << name;
    EXPECT_EQ(ReadFile(from), ReadFile(to)) << name;
    EXPECT_EQ(fileopstest::HostMTime(from), fileopstest::HostMTime(to)) << name;
    EXPECT_TRUE(FileExists(from)) << name;
  }
  EXPECT_FALSE(fileopstest::Writable(dst + "/PLAIN.DAT"));
  // 0x27 keeps the read-only, hidden, system and archive bits. The source was given 0x01 and 0x02;
  // the copy carries archive (0x20) as well, which makes the 0x23 expected below.
  EXPECT_EQ(platform::faReadOnly | platform::faHidden | platform::faArchive,
            fileopstest::DosAttributesOf(dosDst + "\\PLAIN.DAT") & 0x27);
  EXPECT_EQ("0x23", fileopstest::DosAttrib(dst + "/PLAIN.DAT"));
  EXPECT_TRUE(LeftoverWorkFiles(dst).empty());
  // A copied file loses its selection, and the other window is marked as not loaded so that its
  // listing is read again.
  EXPECT_EQ(kMarkNone, Entry(kLeftWindow, "PLAIN.DAT").mark);
  EXPECT_FALSE(OtherWindow().loaded);
  EXPECT_EQ(0, kit::OpenWindowCount());
}

TEST_F(CopyEngineTest, MoveDeletesTheSourceAfterTheDestinationIsInPlaceAlsoOnOneDrive) {
  WriteFile(src + "/Mixed Case Long.Name", Pattern(20000, 3));
  WriteFile(src + "/B.TXT", "b");
  WriteFile(dst + "/B.TXT", "old b");
  ReadWindows();
  Select();
  // The destination is complete and under its name whenever the source goes.
  static std::string* watched = nullptr;
  std::string target = dst + "/Mixed Case Long.Name";
  watched = &target;
  // The final name must not exist while data is still being copied, since the bytes go to a work
  // file first. The check runs for each chunk of the run, so a chunk of B.TXT reported after the
  // long-named file was in place would fail it. The lambda has no captures and therefore reaches
  // the path through a static pointer.
  SetCopyChunkHook([](const std::string&, int64_t) { EXPECT_FALSE(kortest::FileExists(*watched)); });
  EXPECT_TRUE(CopySelected('M', true));
  SetCopyChunkHook(nullptr);
  EXPECT_FALSE(FileExists(src + "/Mixed Case Long.Name"));
  EXPECT_FALSE(FileExists(src + "/B.TXT"));
  EXPECT_EQ(Pattern(20000, 3), ReadFile(target));
  EXPECT_EQ("b", ReadFile(dst + "/B.TXT"));
  // The moved file stays in the listing as an entry marked removed.
  EXPECT_EQ(kMarkRemoved, Entry(kLeftWindow, "B.TXT").mark);
  EXPECT_TRUE(LeftoverWorkFiles(dst).empty());
}

// One fault at every point of a copy and of a move: each run either
// completes or leaves the source intact, the destination old or complete,
// and no work file.
struct FaultCase {
  // The operation whose calls are counted, and its spelling in the fault string. Both must mean
  // the same operation: RunWithFault sets the fault by name but decides by op whether it was
  // reached.
  platform::FaultOp op;
  const char* name;
};
const FaultCase kFaultOps[] = {
    {platform::FaultOp::Open, "open"},       {platform::FaultOp::Create, "create"},
    {platform::FaultOp::Read, "read"},       {platform::FaultOp::Write, "write"},
    {platform::FaultOp::Close, "close"},     {platform::FaultOp::SetAttr, "setattr"},
    {platform::FaultOp::SetTime, "settime"}, {platform::FaultOp::Rename, "rename"},
    {platform::FaultOp::Delete, "delete"},   {platform::FaultOp::GetAttr, "getattr"},
};

// Repeats one run with a single failing call, each time from freshly built directories, and checks
// what is left on disk. One source file replaces a read-only destination and the other has no
// destination yet, so both ways of putting a file in place meet the fault.
struct FaultLoopTest : FileOpsTest {
  const std::string newContent = Pattern(900000, 4);
  const std::string oldContent = "old destination";
  // Starts from nothing because the previous run may have moved sources, replaced the destination
  // or left the old one aside.
  void Prepare() {
    std::filesystem::remove_all(src);
    std::filesystem::remove_all(dst);
    mkdir(src.c_str(), 0755);
    mkdir(dst.c_str(), 0755);
    WriteFile(src + "/Over Write.txt", newContent);
    WriteFile(src + "/FRESH.DAT", newContent.substr(0, 1000));
    WriteFile(dst + "/Over Write.txt", oldContent);
    fileopstest::SetDosAttributes(platform::DosPathOfHost(dst + "/Over Write.txt"), platform::faReadOnly);
  }
  // Runs one copy or move with the fault; false when the fault was not reached.
  bool RunWithFault(const FaultCase& c, int n, bool move) {
    Prepare();
    ReadWindows();
    Select();
    // More keys than the windows of a run should need, so a window opened by the fault does not
    // wait for input.
    kortest::UseKeys(std::string(40, 'x'));
    std::string error;
    // "read@3=5", for example, makes the third read fail with DOS error 5, access denied.
    EXPECT_TRUE(platform::ConfigureFaults(std::string(c.name) + "@" + std::to_string(n) + "=5", error)) << error;
    // The counter is compared with its value before the run, so calls made while preparing do not
    // count.
    const uint64_t before = platform::FaultCallCount(c.op);
    // 'O' + ('M' - 'O') is 'M' for a move. The result is ignored, as a run may succeed or fail
    // depending on where the fault falls.
    CopySelected('O' + (move ? 'M' - 'O' : 0), move);
    // With seven reads in a run, n = 7 is reached and n = 8 is not, which ends the caller's loop
    // for that operation.
    const bool reached = platform::FaultCallCount(c.op) - before >= uint64_t(n);
    platform::ResetFaults();
    CheckClean(c, n, move);
    return reached;
  }
  // Holds whatever the run returned. A source may be missing only after a move whose destination
  // has the full new content, and the overwritten file must be wholly old or wholly new.
  void CheckClean(const FaultCase& c, int n, bool move) {
    SCOPED_TRACE(std::string(move ? "move " : "copy ") + c.name + "@" + std::to_string(n));
    for (const char* name : {"Over Write.txt", "FRESH.DAT"}) {
      const std::string expected = std::string(name) == "FRESH.DAT" ? newContent.substr(0, 1000) : newContent;
      const bool sourceThere = FileExists(src + "/" + name);
      const bool destinationNew = FileExists(dst + "/" + name) && ReadFile(dst + "/" + name) == expected;
      if (sourceThere) {
        EXPECT_EQ(expected, ReadFile(src + "/" + name)) << name;
      }
      EXPECT_TRUE(sourceThere || (move && destinationNew)) << name;
      EXPECT_TRUE(move || sourceThere) << name;
    }
    const std::string over = dst + "/Over Write.txt";
    ASSERT_TRUE(FileExists(over)) << "the destination is gone";
    const std::string now = ReadFile(over);
    EXPECT_TRUE(now == oldContent || now == newContent);
    // The fresh file may be absent after a fault, but if its name exists the content must be
    // complete.
    if (FileExists(dst + "/FRESH.DAT")) {
      EXPECT_EQ(newContent.substr(0, 1000), ReadFile(dst + "/FRESH.DAT"));
    }
    EXPECT_FALSE(FileExists(dst + "/_____KOR.TMP"));
    // The old destination survives aside only when its own erase failed.
    if (FileExists(dst + "/_____KOR.OLD")) {
      EXPECT_EQ(platform::FaultOp::Delete, c.op);
      EXPECT_EQ(oldContent, ReadFile(dst + "/_____KOR.OLD"));
      // An old destination still lying aside means the new one already has its name, because the
      // old one is erased last.
      EXPECT_EQ(newContent, now);
    }
    EXPECT_EQ(0, kit::OpenWindowCount());
  }
};

TEST_F(FaultLoopTest, EveryFaultPointOfACopyAndOfAMoveLeavesNothingHalfDone) {
  for (const bool move : {false, true}) {
    int points = 0;
    for (const FaultCase& c : kFaultOps) {
      // n rises until a run ends without reaching the fault. That last run is not counted, though
      // it is checked like the others.
      for (int n = 1; n < 100 && RunWithFault(c, n, move); ++n) ++points;
    }
    // Guards against a loop that passes because hardly any fault fired.
    EXPECT_GT(points, 15);
    std::printf("%s: %d fault points tried\n", move ? "move" : "copy", points);
  }
}

TEST_F(CopyEngineTest, AFullDestinationDiskLeavesNoPartialFile) {
  const std::string mnt = root.Sub("SMALL");
  mkdir(mnt.c_str(), 0755);
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=2m") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
  // 1500000 bytes fit an empty disk of 2097152, so the copy can begin. With the filler added, the
  // two would need 3000000.
  WriteFile(src + "/BIG.DAT", Pattern(1500000, 5));
  dosDst = platform::DosPathOfHost(mnt);
  ReadWindows();
  Select();
  // Fills the small disk behind the copy's back after its first chunk.
  static std::string filler;
  filler = mnt + "/FILLER";
  SetCopyChunkHook([](const std::string&, int64_t) {
    if (!kortest::FileExists(filler)) kortest::WriteFile(filler, std::string(1500000, 'f'));
  });
  // Each "<dump> " saves the screen and then answers the waiting window with a space, so the first
  // dump shows the first window.
  kortest::UseKeys("<dump> <dump> <dump> ");
  EXPECT_FALSE(CopySelected('O', false));
  SetCopyChunkHook(nullptr);
  const auto screens = Screens();
  ASSERT_FALSE(screens.empty());
  bool shown = false;
  for (const std::string& row : screens[0]) shown = shown || row.find("Error encountered on writing file.") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_FALSE(FileExists(mnt + "/BIG.DAT"));
  EXPECT_FALSE(FileExists(mnt + "/_____KOR.TMP"));
  EXPECT_EQ(Pattern(1500000, 5), ReadFile(src + "/BIG.DAT"));
  umount(mnt.c_str());
}

TEST_F(CopyEngineTest, TooLittleSpaceAtTheStartAsksBeforeEachFile) {
  const std::string mnt = root.Sub("SMALL");
  mkdir(mnt.c_str(), 0755);
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
  // Larger than the whole disk of 1048576 bytes, so it cannot fit even when the disk is empty.
  // SMALL.DAT can, and shows that the run goes on after the refusal.
  WriteFile(src + "/BIG.DAT", Pattern(1200000, 6));
  WriteFile(src + "/SMALL.DAT", "small");
  // The small disk is drive D:, so that its free space is the drive's.
  platform::internal::Dos().drives[3] = platform::internal::Drive{true, mnt, {}, {}};
  // Slot 3 of the drive table is D:, with A: as 0.
  dosDst = "D:\\";
  ReadWindows();
  Select();
  kortest::UseKeys("<dump> <dump> <dump> ");
  // True although BIG.DAT was refused, since SMALL.DAT was copied.
  EXPECT_TRUE(CopySelected('O', false));
  const auto screens = Screens();
  ASSERT_GE(screens.size(), 1u);
  const auto& s = screens[0];
  // s[8] is screen row 9, and columns count from 1: a title of 25 characters centred in a frame
  // from column 13 to 67 starts at 28.
  EXPECT_EQ(" INSUFFICIENT DISK SPACE ", fileopstest::Cut(s[8], 28, 25));
  EXPECT_EQ("Dest drive :", fileopstest::Cut(s[9], 14, 12));
  EXPECT_EQ("BIG.DAT", fileopstest::Cut(s[10], 27, 7));
  EXPECT_EQ("There is insufficient space on the destination drive", fileopstest::Cut(s[11], 14, 52));
  EXPECT_EQ("to write the above file - press any key : ", fileopstest::Cut(s[12], 14, 42));
  EXPECT_FALSE(FileExists(mnt + "/BIG.DAT"));
  EXPECT_EQ("small", ReadFile(mnt + "/SMALL.DAT"));
  // The drive table outlives the test, so D: is taken out again before its disk is unmounted.
  platform::internal::Dos().drives[3] = platform::internal::Drive{};
  umount(mnt.c_str());
}

TEST_F(CopyEngineTest, AnUnwritableDestinationIsReportedAndLeavesNothing) {
  WriteFile(src + "/A.TXT", "a");
  ReadWindows();
  Select();
  const int fd = open(dst.c_str(), O_RDONLY | O_DIRECTORY);
  // An immutable directory refuses new entries even to root, whom permission bits would not stop.
  // Setting the flag needs privileges and file system support, hence the skip.
  int flags = FS_IMMUTABLE_FL;
  if (fd < 0 || ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
    if (fd >= 0) close(fd);
    GTEST_SKIP() << "cannot make the directory immutable";
  }
  kortest::UseKeys("<dump> <dump> <dump> ");
  EXPECT_FALSE(CopySelected('O', false));
  // Cleared before the first assertion can leave the test, because the temporary directory could
  // not be deleted with the flag set.
  flags = 0;
  ioctl(fd, FS_IOC_SETFLAGS, &flags);
  close(fd);
  const auto screens = Screens();
  ASSERT_FALSE(screens.empty());
  const auto& s = screens[0];
  EXPECT_EQ(" DESTINATION FILE ERROR ", fileopstest::Cut(s[9], 28, 24));
  EXPECT_EQ("Work name : _____KOR.TMP", fileopstest::Cut(s[10], 20, 24));
  EXPECT_EQ("   for", fileopstest::Cut(s[11], 20, 6));
  EXPECT_EQ("File name : A.TXT", fileopstest::Cut(s[12], 20, 17));
  EXPECT_EQ("Access error on file creation or write.", fileopstest::Cut(s[14], 20, 39));
  // The second dump is the run window with its summary, shown after the error window has been
  // answered.
  EXPECT_EQ("Copy of 0 out of 1 selected files have being actioned", fileopstest::Cut(screens.at(1)[9], 5, 53));
  EXPECT_FALSE(FileExists(dst + "/A.TXT"));
  EXPECT_FALSE(FileExists(dst + "/_____KOR.TMP"));
}

TEST_F(CopyEngineTest, ASourceThatShrinksDuringTheCopyIsASourceError) {
  WriteFile(src + "/GROWS.DAT", Pattern(20 << 20, 7));
  ReadWindows();
  Select();
  // Cuts the source from 20 MiB to 10 MiB when exactly one copy step is done. The file has to be
  // larger than a step, so that the copy still expects data it will no longer find.
  SetCopyChunkHook([](const std::string& path, int64_t copied) {
    if (copied == int64_t(kKernelCopyStep)) truncate(platform::HostPath(path).c_str(), 10 << 20);
  });
  kortest::UseKeys("<dump> <dump> <dump> ");
  EXPECT_FALSE(CopySelected('O', false));
  SetCopyChunkHook(nullptr);
  const auto s = Screens().at(0);
  EXPECT_EQ(" SOURCE FILE ERROR ", fileopstest::Cut(s[9], 28, 19));
  EXPECT_EQ("File name : GROWS.DAT", fileopstest::Cut(s[10], 20, 21));
  EXPECT_EQ("Error encountered on reading file.", fileopstest::Cut(s[12], 20, 34));
  EXPECT_FALSE(FileExists(dst + "/GROWS.DAT"));
  EXPECT_FALSE(FileExists(dst + "/_____KOR.TMP"));
}

TEST_F(CopyEngineTest, EscStopsTheRunBeforeAFileAndInTheMiddleOfOne) {
  WriteFile(src + "/HUGE.DAT", Pattern(30 << 20, 8));
  WriteFile(src + "/LATER.DAT", "later");
  ReadWindows();
  Select();
  // A key typed during the run is seen before the first file begins.
  kortest::UseKeys("O<busy><Esc><dump> <dump> ");
  // Takes the O, which leaves Esc as the next key when the run starts.
  platform::console::ReadKey();
  EXPECT_FALSE(CopySelected('O', false));
  EXPECT_FALSE(FileExists(dst + "/HUGE.DAT"));
  // Esc between two chunks of a large file.
  SetCopyChunkHook([](const std::string&, int64_t) { kit::TerminateRequested = true; });
  kortest::UseKeys("<dump> <dump> <dump> ");
  // The windows are not read or selected again: the first run copied nothing, so both files are
  // still selected, as the "0 out of 2" below confirms.
  EXPECT_FALSE(CopySelected('O', false));
  SetCopyChunkHook(nullptr);
  EXPECT_FALSE(FileExists(dst + "/HUGE.DAT"));
  EXPECT_FALSE(FileExists(dst + "/LATER.DAT"));
  EXPECT_FALSE(FileExists(dst + "/_____KOR.TMP"));
  EXPECT_EQ(Pattern(30 << 20, 8), ReadFile(src + "/HUGE.DAT"));
  const auto screens = Screens();
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ("Copy of 0 out of 2 selected files have being actioned", fileopstest::Cut(screens.back()[9], 5, 53));
}

TEST_F(CopyEngineTest, ADestinationGoneFromDiskIsStillTreatedAsExisting) {
  WriteFile(src + "/A.TXT", "new");
  WriteFile(dst + "/A.TXT", "old");
  ReadWindows();
  // Deleted after the listing was read, so the window still shows A.TXT. The engine goes by the
  // listing and reports a destination error instead of creating the file as new.
  unlink((dst + "/A.TXT").c_str());
  Select();
  kortest::UseKeys("<dump> <dump> <dump> ");
  EXPECT_FALSE(CopySelected('O', false));
  const auto s = Screens().at(0);
  EXPECT_EQ(" DESTINATION FILE ERROR ", fileopstest::Cut(s[9], 28, 24));
  EXPECT_EQ("Error encountered on writing file.", fileopstest::Cut(s[14], 20, 34));
  EXPECT_FALSE(FileExists(dst + "/A.TXT"));
  EXPECT_FALSE(FileExists(dst + "/_____KOR.TMP"));
}

TEST_F(CopyEngineTest, RunWindowsForNothingToDo) {
  struct Case {
    bool sameDir, noneSelected, noDestination;
    const char* title;
    int left, row;
    const char* text;
  };
  const Case cases[] = {
      {false, false, true, " NO DESTINATION DIRECTORY ", 27, 15, " The destination directory window has not been opened"},
      {true, false, false, " SAME DIRECTORY ", 33, 15, "Same source and destination directory"},
      {false, true, false, " FILES NOT SPECIFIED ", 31, 15, "No files have been selected"},
  };
  WriteFile(src + "/A.TXT", "a");
  for (const Case& c : cases) {
    // Reads both windows again because the previous case may have changed the selection or the
    // right window's directory.
    ReadWindows();
    if (!c.noneSelected) Select();
    if (c.sameDir) Read(kRightWindow, dosSrc);
    if (c.noDestination) Windows().windows[kRightWindow].path.clear();
    // Removes the dumps of the previous case, so that the first screen read below belongs to this
    // one.
    std::remove(dumps.dir.Sub("dump.txt").c_str());
    kortest::UseKeys("<dump> <dump> <dump> ");
    EXPECT_FALSE(CopySelected('o', false));
    const auto s = Screens().at(0);
    // Rows in the table count from 1: row 15 puts the title in s[14] and the message one line
    // below in s[15].
    EXPECT_EQ(c.title, fileopstest::Cut(s[size_t(c.row - 1)], c.left, int(std::string(c.title).size()))) << c.title;
    EXPECT_NE(std::string::npos, s[size_t(c.row)].find(c.text)) << c.title;
  }
}

}  // namespace
