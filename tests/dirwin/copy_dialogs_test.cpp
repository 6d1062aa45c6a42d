// The windows of a copy or move run, each checked whole: the unconditional
// run window and its summary line, the name on the options menu's double
// line, the windows for nothing to do, too little memory, too little disk
// space, and the source and destination error windows.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "dialog_screens.h"
#include "dirwin/copy_engine.h"
#include "dirwin/work_copy.h"
#include "dirwin_test_support.h"
#include "kit/windows.h"
#include "platform/heap.h"
#include "platform/internal/drives.h"
#include "platform/internal/script.h"

namespace {

using namespace dirwin;
using dialogtest::Box;
using dialogtest::DialogTest;
using dialogtest::ExpectWindow;
using kortest::FileExists;
using kortest::ReadFile;
using kortest::WriteFile;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

// Dumps the screen in the middle of a copy, after its first chunk.
void DumpDuringCopy(const std::string&, int64_t) { platform::internal::DumpScreen(""); }

using CopyDialogs = DialogTest;

TEST_F(CopyDialogs, UnconditionalRunWindowAndItsSummary) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    std::filesystem::remove_all(dst);
    mkdir(dst.c_str(), 0755);
    ClearDumps();
    WriteFile(src + "/A.TXT", "a");
    WriteFile(src + "/B.TXT", "b");
    WriteFile(dst + "/B.TXT", "system");
    fileopstest::SetDosAttributes(dosDst + "\\B.TXT", platform::faSysFile);
    ReadWindows();
    Select();
    SetCopyChunkHook(DumpDuringCopy);
    kortest::UseKeys("<dump><Enter><dump><Esc>");  // the system destination B.TXT: refused
    EXPECT_TRUE(CopySelected(move ? 'M' : 'O', move));
    SetCopyChunkHook(nullptr);
    const auto screens = Dumped();
    ASSERT_EQ(3u, screens.size());
    const std::string word = move ? "Move " : "Copy ";
    const Box run{4, 5, 76, 12};
    const std::string title = move ? " UNCONDITIONAL MOVE " : " UNCONDITIONAL COPY ";
    ExpectWindow(screens[0], run, title,
                 {"S: " + dosSrc, "", "D: " + dosDst + "\\", "", "Running unconditional " + word + " ...  A.TXT", ""});
    EXPECT_EQ(kit::MessageAttr, screens[0].Attribute(6, 5));
    EXPECT_EQ(kit::EmphasisAttr, screens[0].Attribute(6, 8));
    EXPECT_EQ(kit::InputAttr, screens[0].Attribute(10, 38));
    EXPECT_TRUE(screens[1].Contains(" CONFIRM SYSTEM FILE DELETE/OVERWRITE "));
    ExpectWindow(screens[2], run, title,
                 {"S: " + dosSrc, "", "D: " + dosDst + "\\", "", word + "of 1 out of 2 selected files have being actioned",
                  " - press any key : "});
    EXPECT_EQ("a", ReadFile(dst + "/A.TXT"));
    EXPECT_EQ("system", ReadFile(dst + "/B.TXT"));
    EXPECT_EQ(move, !FileExists(src + "/A.TXT"));
    if (move) WriteFile(src + "/A.TXT", "a");
  }
  // Every file actioned: no summary, so no key is waited for.
  std::filesystem::remove_all(dst);
  mkdir(dst.c_str(), 0755);
  ClearDumps();
  ReadWindows();
  Select();
  kortest::UseKeys("<dump>x");
  EXPECT_TRUE(CopySelected('O', false));
  EXPECT_TRUE(Dumped().empty());
  EXPECT_EQ("b", ReadFile(dst + "/B.TXT"));
}

TEST_F(CopyDialogs, TheOptionsMenuShowsTheFileOnItsDoubleLine) {
  WriteFile(src + "/LONGNAME.TXT", "x");
  ReadWindows();
  Select();
  SetCopyChunkHook(DumpDuringCopy);
  kortest::UseKeys("R");
  EXPECT_TRUE(CopySelected('o', false));
  SetCopyChunkHook(nullptr);
  const auto screens = Dumped();
  ASSERT_EQ(1u, screens.size());
  std::string line;
  for (int i = 0; i < 25; ++i) line += "═";
  line += "LONGNAME.TXT";
  for (int i = 0; i < 29; ++i) line += "═";
  EXPECT_EQ(line, screens[0].Text(5, 8, 66));
  EXPECT_EQ(kit::InputAttr, screens[0].Attribute(5, 33));
  EXPECT_EQ(" CONDITIONAL COPY - OPTIONS MENU ", screens[0].Text(2, 24, 33));
  EXPECT_EQ(0, kit::OpenWindowCount());
}

TEST_F(CopyDialogs, NothingToDoAndTooLittleMemory) {
  struct Case {
    const char* title;
    Box box;
    std::vector<std::string> inside;
  };
  const Case cases[] = {
      {" NO DESTINATION DIRECTORY ", {12, 15, 68, 18},
       {" The destination directory window has not been opened", " - press any key : "}},
      {" SAME DIRECTORY ", {21, 15, 61, 18}, {"Same source and destination directory", " - press any key : "}},
      {" FILES NOT SPECIFIED ", {21, 15, 61, 18}, {"No files have been selected", " - press any key : "}},
      {" INSUFFICIENT MEMORY ", {21, 15, 69, 19},
       {"Insufficient memory available to do copy.", "Try entry to directory windows from Main Menu.",
        " - press any key : "}},
  };
  WriteFile(src + "/A.TXT", "a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ClearDumps();
    ReadWindows();
    const std::string title = c.title;
    if (title != " FILES NOT SPECIFIED ") Select();
    if (title == " SAME DIRECTORY ") Read(kRightWindow, dosSrc);
    if (title == " NO DESTINATION DIRECTORY ") Windows().windows[kRightWindow].path.clear();
    const int64_t budget = platform::HeapBudget();
    if (title == " INSUFFICIENT MEMORY ") {
      // 200 bytes left once the run window is open (closing a window
      // renews the heap reserve of the windows, as the program holds it).
      const int64_t before = platform::MaxAvail();
      kit::OpenWindow(4, 5, 76, 12, " UNCONDITIONAL COPY ", kit::TitleAttr, kit::FrameAttr);
      const int64_t windowCost = before - platform::MaxAvail();
      kit::CloseWindow();
      ASSERT_TRUE(kit::HeapReserveComplete());
      platform::SetHeapBudget(budget - platform::MemAvail() + windowCost + 200);
    }
    kortest::UseKeys("<dump> <dump> ");
    EXPECT_FALSE(CopySelected('O', false));
    platform::SetHeapBudget(budget);
    const auto screens = Dumped();
    ASSERT_EQ(1u, screens.size());
    ExpectWindow(screens[0], c.box, c.title, c.inside);
    EXPECT_EQ(0, kit::OpenWindowCount());
    EXPECT_FALSE(FileExists(dst + "/A.TXT"));
  }
}

struct SmallDrive : DialogTest {
  std::string mnt = root.Sub("SMALL");
  bool mounted = false;
  void SetUp() override {
    DialogTest::SetUp();
    mkdir(mnt.c_str(), 0755);
    mounted = mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") == 0;
    if (!mounted) GTEST_SKIP() << "cannot mount a tmpfs";
    // The small disk is drive D:, so that its free space is the drive's.
    platform::internal::Dos().drives[3] = platform::internal::Drive{true, mnt, {}, {}};
    dosDst = "D:\\";
  }
  void TearDown() override {
    platform::internal::Dos().drives[3] = platform::internal::Drive{};
    if (mounted) umount(mnt.c_str());
    DialogTest::TearDown();
  }
};

TEST_F(SmallDrive, InsufficientDiskSpaceInBothForms) {
  // A file that cannot fit at all.
  WriteFile(src + "/BIG.DAT", std::string(1200000, 'b'));
  ReadWindows();
  Select();
  kortest::UseKeys("<dump> <dump> ");
  EXPECT_FALSE(CopySelected('O', false));
  auto screens = Dumped();
  ASSERT_GE(screens.size(), 1u);
  ExpectWindow(screens[0], {13, 9, 67, 14}, " INSUFFICIENT DISK SPACE ",
               {"Dest drive : D", "File name  : BIG.DAT", "There is insufficient space on the destination drive",
                "to write the above file - press any key : "});
  EXPECT_FALSE(FileExists(mnt + "/BIG.DAT"));
  // Files that fit once their destinations are erased: asked once, then
  // allowed for the rest of the run.
  unlink((src + "/BIG.DAT").c_str());
  WriteFile(src + "/ONE.DAT", std::string(450000, '1'));
  WriteFile(src + "/TWO.DAT", std::string(450000, '2'));
  WriteFile(mnt + "/ONE.DAT", std::string(450000, 'o'));
  WriteFile(mnt + "/TWO.DAT", std::string(450000, 't'));
  ClearDumps();
  ReadWindows();
  Select();
  kortest::UseKeys("<dump>Y<dump>Y<dump> ");
  EXPECT_TRUE(CopySelected('O', false));
  screens = Dumped();
  ASSERT_EQ(2u, screens.size());
  const Box ask{13, 7, 67, 13};
  ExpectWindow(screens[0], ask, " INSUFFICIENT DISK SPACE ",
               {"Dest drive : D", "File name  : ONE.DAT", "There is insufficient space on the destination drive",
                "to write the above file unless the destination file", "is erased first. Is this Ok? (Y or N) : "});
  ExpectWindow(screens[1], ask, " INSUFFICIENT DISK SPACE ",
               {"Dest drive : D", "File name  : ONE.DAT", "For the duration of this copy/move action can the",
                "program erase all destination files when the need", "arises? (Y or N) : "});
  EXPECT_EQ(std::string(450000, '1'), ReadFile(mnt + "/ONE.DAT"));
  EXPECT_EQ(std::string(450000, '2'), ReadFile(mnt + "/TWO.DAT"));
  EXPECT_TRUE(LeftoverWorkFiles(mnt).empty());
}

TEST_F(CopyDialogs, SourceAndDestinationErrorWindows) {
  struct Case {
    const char* what;
    const char* fault;    // KOR_FAULT form; empty: the source is deleted after the listing
    bool source;          // the source error window (else the destination one)
    const char* message;
  };
  const Case cases[] = {
      {"source gone", "", true, "Error encountered on reading file."},
      {"source access denied", "open@1=5", true, "Access error on file open or read."},
      {"work file access denied", "create@1+=5", false, "Access error on file creation or write."},
      {"work file path not found", "create@1=3", false, "Error encountered on writing file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDumps();
    WriteFile(src + "/A.TXT", "a");
    ReadWindows();
    Select();
    const std::string fault = c.fault;
    if (fault.empty()) unlink((src + "/A.TXT").c_str());
    std::string error;
    if (!fault.empty()) {
      ASSERT_TRUE(platform::ConfigureFaults(fault, error)) << error;
    }
    kortest::UseKeys("<dump> <dump> <dump> ");
    EXPECT_FALSE(CopySelected('O', false));
    platform::ResetFaults();
    const auto screens = Dumped();
    ASSERT_EQ(2u, screens.size());
    const kortest::Screen& s = screens[0];
    if (c.source) {
      ExpectWindow(s, {19, 10, 55, 15}, " SOURCE FILE ERROR ",
                   {"File name : A.TXT", "", c.message, " - press any key : "});
      EXPECT_EQ(kit::EmphasisAttr, s.Attribute(13, 20));
    } else {
      ExpectWindow(s, {19, 10, 60, 17}, " DESTINATION FILE ERROR ",
                   {"Work name : _____KOR.TMP", "   for", "File name : A.TXT", "", c.message, " - press any key : "});
      EXPECT_EQ(kit::InputAttr, s.Attribute(11, 32));
      EXPECT_EQ(kit::EmphasisAttr, s.Attribute(15, 20));
    }
    EXPECT_EQ(kit::MessageAttr, s.Attribute(11, 20));
    EXPECT_EQ(kit::InputAttr, s.Attribute(c.source ? 11 : 13, 32));
    EXPECT_TRUE(screens[1].Contains("Copy of 0 out of 1 selected files have being actioned"));
    EXPECT_FALSE(FileExists(dst + "/A.TXT"));
    EXPECT_TRUE(LeftoverWorkFiles(dst).empty());
  }
}

// The whole program: the keys o and M of the windows run the engine; the
// other window is re-read and shows the new files, the active one shows the
// copied file unselected and the moved one gone.
TEST(CopyKeys, TheWindowsShowWhatACopyAndAMoveDid) {
  kortest::TempDir root;
  mkdir(root.Sub("SRC").c_str(), 0755);
  mkdir(root.Sub("DST").c_str(), 0755);
  WriteFile(root.Sub("SRC/A.TXT"), "a");
  WriteFile(root.Sub("SRC/B.TXT"), "b");
  kortest::RunOptions o;
  o.program = KOR_TESTBIN_DIR "/dirwin";
  o.args = {"C:\\DST"};
  o.keys = "<Right><C-c>C:\\SRC<Enter><dump><Down>s<dump>o<dump>R<dump><Enter>M<dump><Esc>";
  o.env["KOR_DRIVES"] = "C=" + root.path;
  o.attributes = true;
  const kortest::RunResult r = kortest::RunProgram(o);
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_EQ(6u, r.screens.size());
  const kortest::Screen &before = r.screens[0], &selected = r.screens[1], &afterCopy = r.screens[3],
                        &afterMove = r.screens[4];
  EXPECT_EQ("A.TXT", selected.Text(6, 41, 5));
  EXPECT_NE(before.Attribute(6, 45), selected.Attribute(6, 45)) << "A.TXT is selected";
  EXPECT_EQ(" CONDITIONAL COPY - OPTIONS MENU ", r.screens[2].Text(2, 24, 33));
  // The left window (C:\DST) now lists A.TXT; A.TXT is unselected on the right.
  EXPECT_EQ("A.TXT", afterCopy.Text(6, 2, 5));
  EXPECT_EQ(before.Attribute(6, 45), afterCopy.Attribute(6, 45));
  EXPECT_EQ("a", ReadFile(root.Sub("DST/A.TXT")));
  // After the move B.TXT is listed on the left and gone on the right.
  EXPECT_TRUE(afterMove.Text(8, 2, 38).find("B.TXT") == 0) << afterMove.Joined();
  const std::string right = afterMove.Text(6, 41, 38) + afterMove.Text(8, 41, 38);
  EXPECT_EQ(std::string::npos, right.find("B.TXT")) << afterMove.Joined();
  EXPECT_FALSE(FileExists(root.Sub("SRC/B.TXT")));
  EXPECT_EQ("b", ReadFile(root.Sub("DST/B.TXT")));
}

}  // namespace
