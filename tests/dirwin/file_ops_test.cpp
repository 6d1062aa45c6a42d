// File operations of the directory windows on real files: statistics,
// attributes, rename, deletion, local copy and the data-file picker.
#include <unistd.h>

#include "dirwin/attributes_ops.h"
#include "dirwin/delete_ops.h"
#include "dirwin/local_copy.h"
#include "dirwin/paging.h"
#include "dirwin/picker.h"
#include "dirwin/rename.h"
#include "dirwin/statistics.h"
#include "dirwin/work_directory.h"
#include "dirwin_test_support.h"
#include "fileops_fixture.h"
#include "kit/sort_engine.h"

namespace {

using namespace dirwin;
using fileopstest::Cut;
using fileopstest::FileOpsTest;
using kortest::FileExists;
using kortest::ReadFile;
using kortest::WriteFile;

// Runs the file operations of the directory windows against real files in a temporary directory
// and checks the screen, the disk and the listing held in memory. A test writes its files first,
// then ReadWindows loads them, and Select or CursorOn chooses among the loaded entries. UseKeys
// must queue the keys before the operation is called, because the dialogue takes its answers from
// that queue and <dump> records the screen at that point. In the parsed dumps s[n] is screen row n
// + 1, while Cut counts columns from 1. The picker tests load no window and set the work
// directories instead.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

using FileOps = FileOpsTest;

// The two files hold 5 and 3 bytes, so the directory total is 8 and the selected total 3. SUB is
// listed but adds nothing to the file count.
TEST_F(FileOps, StatisticsCountFilesAndSelectedBytesOnly) {
  WriteFile(src + "/A.TXT", "12345");
  WriteFile(src + "/B.TXT", "123");
  mkdir((src + "/SUB").c_str(), 0755);
  ReadWindows();
  Select({"B.TXT"});
  kortest::UseKeys("<dump> ");
  ShowDirectoryStatistics();
  const auto s = Screens().at(0);
  EXPECT_NE(std::string::npos, s[3].find(" DIRECTORY STATISTICS (Left Directory) "));
  EXPECT_EQ("DIRECTORY : " + dosSrc, Cut(s[4], 3, 12 + int(dosSrc.size())));
  EXPECT_EQ("CONTAINS :-", Cut(s[5], 3, 11));
  EXPECT_EQ("      2  files,", Cut(s[7], 3, 15));
  EXPECT_EQ("      1  of which are selected.", Cut(s[8], 3, 31));
  EXPECT_EQ("Bytes in dir", Cut(s[16], 3, 12));
  EXPECT_EQ("         8", Cut(s[16], 18, 10));
  EXPECT_EQ("         3", Cut(s[18], 18, 10));
  // This counts the files of the listing, not the marked ones: 2, although only B.TXT is selected.
  EXPECT_EQ(2, Selection().files);
}

// From 0x20, R adds 0x01, H adds 0x02 and a removes 0x20, which leaves 0x03. From 0x03, r leaves
// 0x02 and S adds 0x04, giving 0x06. An unknown letter makes the call return false even after a
// valid one.
TEST_F(FileOps, AttributeLettersSetAndClearFromLeftToRight) {
  uint16_t r = 0;
  EXPECT_TRUE(ApplyAttributeLetters(0x20, "RHa", r));
  EXPECT_EQ(0x03, r);
  EXPECT_TRUE(ApplyAttributeLetters(0x03, "rS", r));
  EXPECT_EQ(0x06, r);
  EXPECT_FALSE(ApplyAttributeLetters(0, "RX", r));
}

TEST_F(FileOps, AttributesOfTheFileAtTheCursorReachTheDiskAndTheListing) {
  WriteFile(src + "/A.TXT", "a");
  ReadWindows();
  CursorOn("A.TXT");
  kortest::UseKeys("X<Enter><dump>RH<Enter>");
  EXPECT_TRUE(ChangeFileAttributes());
  EXPECT_FALSE(fileopstest::Writable(src + "/A.TXT"));
  EXPECT_EQ("0x23", fileopstest::DosAttrib(src + "/A.TXT"));
  // The mask 0x27 keeps the read-only, hidden, system and archive bits. The new file starts with
  // archive, 0x20, and RH adds 0x03.
  EXPECT_EQ(0x23, Entry(kLeftWindow, "A.TXT").attributes & 0x27);
  const auto s = Screens().at(0);
  EXPECT_NE(std::string::npos, s[6].find(" CHANGE FILE ATTRIBUTES "));
  EXPECT_EQ(" Enter changes :", Cut(s[18], 11, 16));
}

TEST_F(FileOps, SelectedFilesAttributesAndTheInvalidLetter) {
  WriteFile(src + "/A.TXT", "a");
  WriteFile(src + "/B.TXT", "b");
  ReadWindows();
  Select();
  // Q is refused and the dialogue asks again. Then ha clears hidden and archive, so files that had
  // only 0x20 end at 0.
  kortest::UseKeys("Q<Enter><dump>ha<Enter>");
  EXPECT_TRUE(ChangeSelectedAttributes());
  EXPECT_EQ(" Invalid attribute", Cut(Screens().at(0)[16], 11, 18));
  EXPECT_EQ("0x0", fileopstest::DosAttrib(src + "/B.TXT"));
  EXPECT_EQ(0, Entry(kLeftWindow, "A.TXT").attributes & 0x27);
}

TEST_F(FileOps, RenameRefusesBadNamesAndExistingOnes) {
  WriteFile(src + "/A.TXT", "a");
  WriteFile(src + "/B.TXT", "b");
  ReadWindows();
  CursorOn("A.TXT");
  // A refused name stays in the field, so <C-y> empties it before the next one is typed. SUB\X is
  // refused because the answer must be a bare name, not a path.
  kortest::UseKeys("A*B<Enter><dump>SUB\\X<Enter><dump><C-y>B.TXT<Enter><dump><C-y>new.txt<Enter>");
  EXPECT_TRUE(RenameFileAtCursor());
  const auto screens = Screens();
  EXPECT_EQ("Invalid file name", Cut(screens.at(0)[15], 11, 17));
  EXPECT_EQ("Invalid file name", Cut(screens.at(1)[15], 11, 17));
  EXPECT_EQ("Rename failed - file with same name?", Cut(screens.at(2)[15], 11, 36));
  EXPECT_EQ("a", ReadFile(src + "/NEW.TXT"));
  EXPECT_FALSE(FileExists(src + "/A.TXT"));
  // A successful rename leaves the window marked as not loaded, since its entries no longer match
  // the disk.
  EXPECT_FALSE(ActiveWindow().loaded);
}

// Turning U off brings S back by the toggle alone, without the normalising call. Turning off the
// last option that is on gives U after normalising, so the options never end up all off here.
TEST_F(FileOps, DeletionOptionRules) {
  DeletionOptions o = {0, 1, 0};
  ToggleDeletionOption(o, 'U');
  NormaliseDeletionOptions(o);
  EXPECT_EQ((DeletionOptions{1, 0, 0}), o);
  ToggleDeletionOption(o, 'U');
  EXPECT_EQ((DeletionOptions{0, 1, 0}), o);
  ToggleDeletionOption(o, 'S');
  NormaliseDeletionOptions(o);
  EXPECT_EQ((DeletionOptions{1, 0, 0}), o);
}

TEST_F(FileOps, DeletingEverySelectedFileAsksFirstAndCountsVanishedFiles) {
  WriteFile(src + "/A.TXT", "a");
  WriteFile(src + "/GONE.TXT", "g");
  WriteFile(src + "/SYS.DAT", "s");
  fileopstest::SetDosAttributes(dosSrc + "\\SYS.DAT", platform::faSysFile);
  ReadWindows();
  Select();
  // Removed after the listing was read, so the entry remains without a file. The run treats it as
  // deleted: with A.TXT it makes the 2 of "2 out of 3".
  unlink((src + "/GONE.TXT").c_str());
  // Unconditional, execute; all files: yes; the system file still asks (N).
  kortest::UseKeys("<dump>U<dump>E<dump>Y<dump>N<Enter><dump> ");
  EXPECT_TRUE(DeleteSelectedFiles());
  const auto screens = Screens();
  EXPECT_EQ("DELETIONS OPTIONS/ACTION MENU", Cut(screens.at(0)[16], 3, 29));
  EXPECT_NE(std::string::npos, screens.at(2)[23].find(" ALL files to be deleted! Are you sure"));
  EXPECT_NE(std::string::npos, screens.at(3)[1].find(" CONFIRM SYSTEM FILE DELETE/OVERWRITE "));
  EXPECT_NE(std::string::npos, screens.at(4)[17].find("2 out of 3 tagged files have being deleted"));
  EXPECT_FALSE(FileExists(src + "/A.TXT"));
  EXPECT_TRUE(FileExists(src + "/SYS.DAT"));
  EXPECT_EQ(kMarkRemoved, Entry(kLeftWindow, "GONE.TXT").mark);
  EXPECT_EQ(kMarkSelected, Entry(kLeftWindow, "SYS.DAT").mark);
}

TEST_F(FileOps, LocalCopyRefusesTheSourceNameAndKeepsTheDate) {
  // The length exceeds 65535, so a copy that kept its size in 16 bits would come out short. The
  // old date set next tells a kept time from the time of copying.
  WriteFile(src + "/A.TXT", std::string(100000, 'a'));
  fileopstest::SetHostTime(src + "/A.TXT", 1999, 3, 4);
  ReadWindows();
  CursorOn("A.TXT");
  kortest::UseKeys("A.TXT<Enter><dump><C-y>B.TXT<Enter>");
  EXPECT_TRUE(LocalCopy(true));
  EXPECT_EQ("Source and Destination cannot be the same", Cut(Screens().at(0)[12], 7, 41));
  EXPECT_EQ(ReadFile(src + "/A.TXT"), ReadFile(src + "/B.TXT"));
  EXPECT_EQ(fileopstest::HostMTime(src + "/A.TXT"), fileopstest::HostMTime(src + "/B.TXT"));
  EXPECT_TRUE(LeftoverWorkFiles(src).empty());
}

TEST_F(FileOps, PickerListsGroupsInOrderAndReportsNoFiles) {
  SetDirwinWorkDirectory(dosSrc);
  kit::SetSortWorkDirectory(DirwinWorkDirectory());
  kortest::UseKeys(" ");
  EXPECT_TRUE(SelectDataFile("*.TRE", "   TREE FILE  ", "").name.empty());
  for (const char* n : {"ZED.TRE", "_UND.TRE", "1NUM.TRE", "ALPHA.TRE"}) WriteFile(src + "/" + n, "t");
  // Two steps down from _UND pass 1NUM and reach ALPHA. Del returns that name with deleteRequested
  // set, leaving the deletion to the caller.
  kortest::UseKeys("<dump><Down><Down><Del>");
  const PickedFile picked = SelectDataFile("*.TRE", "   TREE FILE  ", "");
  EXPECT_EQ("ALPHA", picked.name);
  EXPECT_TRUE(picked.deleteRequested);
  const auto s = Screens().at(0);
  EXPECT_NE(std::string::npos, s[0].find("SELECT"));
  EXPECT_EQ("   TREE FILE  ", Cut(s[1], 39, 14));
  EXPECT_EQ("  _UND", Cut(s[3], 39, 6));
  EXPECT_EQ("  1NUM", Cut(s[4], 39, 6));
  EXPECT_EQ("  ALPHA", Cut(s[5], 39, 7));
  EXPECT_EQ("  ZED", Cut(s[6], 39, 5));
  // Both spellings are checked because the host's file names can be case-sensitive.
  EXPECT_FALSE(FileExists(src + "/__KorSel.$$$"));
  EXPECT_FALSE(FileExists(src + "/__KORSEL.$$$"));
}

TEST_F(FileOps, PickerPagesThroughMoreThanItHolds) {
  SetDirwinWorkDirectory(dosSrc);
  kit::SetSortWorkDirectory(DirwinWorkDirectory());
  for (int i = 0; i < 130; ++i) WriteFile(src + "/N" + std::to_string(1000 + i) + ".PRM", "p");
  kortest::UseKeys("<End><Enter>");
  EXPECT_EQ("N1129", SelectDataFile("*.PRM", "   PRINTER    ", "  PARAMETERS  ").name);
  // The picker shows 21 entries at a time. Home returns to N1000, PgDn moves on by 21 to N1021 and
  // Down gives N1022.
  kortest::UseKeys("<End><PgUp><PgUp><Home><PgDn><Down><Enter>");
  EXPECT_EQ("N1022", SelectDataFile("*.PRM", "   PRINTER    ", "  PARAMETERS  ").name);
}

}  // namespace
