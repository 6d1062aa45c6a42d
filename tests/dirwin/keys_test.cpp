// Keys of the directory windows in whole runs of build/testbin/dirwin:
// selection and searches, the action menu and help, the make/remove,
// drive and compare dialogues, entering on a named file and the
// processing failure, checked on the screen dumps, the speaker log and
// the files on disk.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

using kortest::RunOptions;
using kortest::RunResult;
using kortest::Screen;

constexpr int kPlain = 0x1E;     // MessageAttr of the colour set: an entry not selected
constexpr int kSelected = 0x61;  // SelectedRowAttr: a selected entry
constexpr int kFrame = 0x17;     // FrameAttr

int CursorRow(const Screen& s) {
  const size_t at = s.header.find(',', s.header.find("cursor "));
  return std::stoi(s.header.substr(at + 1));
}

// C: is a temporary directory; C:\KEYS holds the files F01.TXT to F12.TXT
// and X.DAT. Page 1: ".." (row 5) and F01 to F09 (F0k at row 4 + 2k);
// page 2: F10, F11, F12 and X.DAT at rows 5, 7, 9 and 11.
struct KeysTest : ::testing::Test {
  kortest::TempDir root;
  kortest::TempDir work;  // the speaker log
  void SetUp() override {
    mkdir(root.Sub("KEYS").c_str(), 0755);
    for (int i = 1; i <= 12; ++i) {
      const std::string name = (i < 10 ? "F0" : "F") + std::to_string(i) + ".TXT";
      kortest::WriteFile(root.Sub("KEYS/" + name), name);
    }
    kortest::WriteFile(root.Sub("KEYS/X.DAT"), "x");
  }
  RunResult Run(const std::string& keys, std::vector<std::string> args = {"C:\\KEYS"},
                std::map<std::string, std::string> env = {}) {
    std::filesystem::remove(work.Sub("speaker.log"));
    RunOptions o;
    o.program = KOR_TESTBIN_DIR "/dirwin";
    o.args = std::move(args);
    o.keys = keys;
    o.env = std::move(env);
    if (o.env.count("KOR_DRIVES") == 0) o.env["KOR_DRIVES"] = "C=" + root.path;
    o.env["KOR_SPEAKER_LOG"] = work.Sub("speaker.log");
    o.attributes = true;
    return RunProgram(o);
  }
  int Beeps() const {
    if (!kortest::FileExists(work.Sub("speaker.log"))) return 0;
    const std::string log = kortest::ReadFile(work.Sub("speaker.log"));
    int n = 0;
    for (size_t at = log.find("220 100\n"); at != std::string::npos; at = log.find("220 100\n", at + 1)) ++n;
    return n;
  }
};

TEST_F(KeysTest, SelectionKeysMarkFilesAndSResetsTheMaskFirst) {
  const RunResult r = Run(
      "<Down><Enter>ss<dump>"         // Enter selects F01, s keeps it and advances, s selects F02
      "<C-f>X.*<Enter>S<dump>"        // a search leaves the mask X.*; S asks preset with *.*
      "F1*.TXT<Enter><Home><dump>"    // F10 to F12 selected as well
      "<PgDn><dump><C-s><dump>"       // Ctrl-S toggles every file
      "<A-s><dump><C-l><dump><Esc>"   // Alt-S clears them and resets the mask: Ctrl-L asks
      "<Esc>");
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_EQ(8u, r.screens.size());
  const Screen& first = r.screens[0];
  EXPECT_EQ(kSelected, first.Attribute(6, 2));
  EXPECT_EQ(kSelected, first.Attribute(9, 30));
  EXPECT_EQ(kPlain, first.Attribute(10, 2));
  EXPECT_EQ(10, CursorRow(first));

  // The mask dialogue over the windows has the operation look.
  const Screen& ask = r.screens[1];
  EXPECT_EQ(" FILE NAME STRING ", ask.Text(10, 31, 18));
  EXPECT_EQ(" Search string : *.*", ask.Text(12, 24, 20));
  EXPECT_EQ("░", ask.Text(5, 1, 1));
  EXPECT_EQ(0x1F, ask.Attribute(5, 1));  // EmphasisAttr
  EXPECT_EQ("│", ask.Text(5, 80, 1));
  EXPECT_EQ(kFrame, ask.Attribute(5, 80));
  EXPECT_EQ(kFrame, ask.Attribute(1, 32));

  const Screen& page1 = r.screens[2];
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(k <= 2 ? kSelected : kPlain, page1.Attribute(4 + 2 * k, 2)) << k;
  const Screen& page2 = r.screens[3];
  EXPECT_EQ("F10.TXT", page2.Text(5, 2, 7));
  for (int row : {5, 7, 9}) EXPECT_EQ(kSelected, page2.Attribute(row, 2)) << row;
  EXPECT_EQ(kPlain, page2.Attribute(11, 2));
  const Screen& toggled = r.screens[4];
  for (int row : {5, 7, 9}) EXPECT_EQ(kPlain, toggled.Attribute(row, 2)) << row;
  EXPECT_EQ(kSelected, toggled.Attribute(11, 2));
  const Screen& cleared = r.screens[5];
  for (int row : {5, 7, 9, 11}) EXPECT_EQ(kPlain, cleared.Attribute(row, 2)) << row;
  EXPECT_EQ(" Search string : *.*", r.screens[6].Text(12, 24, 20));
  EXPECT_EQ(0, Beeps());
}

TEST_F(KeysTest, SearchesStartAfterTheCursorAndNeverWrap) {
  const RunResult r = Run(
      "<Tab><Enter><Home><Tab><dump>"       // Tab skips the selected F01
      "<C-f>F1?.TXT<Enter><dump>"           // F10 lies on the next page: a page begins at it
      "<C-l><dump>"                         // F11 is on this page: the cursor moves
      "<S-Tab>X*.D?T<Enter><Enter><dump>"   // X.DAT, then selected
      "<C-l><dump>"                         // nothing after X.DAT: beep, the cursor stays
      "<Home><C-PgDn><dump>"                // F01 is on the page: the page begins at X.DAT
      "<C-PgDn><Esc>");                     // no selected file after the page: beep
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_EQ(7u, r.screens.size());
  EXPECT_EQ(8, CursorRow(r.screens[0]));
  EXPECT_EQ("F10.TXT", r.screens[1].Text(5, 2, 7));
  EXPECT_EQ(5, CursorRow(r.screens[1]));
  EXPECT_EQ(7, CursorRow(r.screens[2]));
  EXPECT_EQ(11, CursorRow(r.screens[3]));
  EXPECT_EQ(kSelected, r.screens[3].Attribute(11, 2));
  EXPECT_EQ(11, CursorRow(r.screens[4]));
  EXPECT_EQ("X.DAT", r.screens[5].Text(5, 2, 5));
  EXPECT_EQ(5, CursorRow(r.screens[5]));
  EXPECT_EQ(2, Beeps());
}

TEST_F(KeysTest, TheActionMenuListsItsPagesAndCarriesOutTheChosenKey) {
  const RunResult r = Run("<F2><dump><PgDn><dump><PgDn><dump><Esc>"
                          "<Down><S-F2><Esc><C-F2>s<dump>"  // s chosen: F01 selected, cursor on F02
                          "<F2><Enter><dump><Esc>");        // the Enter line toggles F02
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_EQ(6u, r.screens.size());
  const Screen& one = r.screens[0];
  EXPECT_TRUE(one.Text(1, 1, 80).find(" DIRECTORY ACTION MENU ") != std::string::npos);
  EXPECT_EQ("FILE SELECTION & LOCATING FUNCTIONS", one.Text(2, 3, 35));
  EXPECT_EQ("Enter  Toggle selection of item at cursor position", one.Text(3, 3, 50));
  EXPECT_EQ("CtrlPD Skip to next page containing selected items", one.Text(11, 3, 50));
  EXPECT_EQ("DIRECTORY FUNCTIONS", one.Text(13, 3, 19));
  EXPECT_EQ("L-Arr  Make the left directory the active directory", one.Text(14, 3, 51));
  EXPECT_EQ("OTHER FUNCTIONS", r.screens[1].Text(2, 3, 15));
  EXPECT_EQ("Delete Delete all selected files from disk", r.screens[1].Text(12, 3, 42));
  EXPECT_EQ("OTHER FUNCTIONS CONTINUED", r.screens[2].Text(2, 3, 25));
  EXPECT_EQ("Ctrl-Q Exit program to highlighted directory", r.screens[2].Text(5, 3, 44));
  EXPECT_EQ(kSelected, r.screens[3].Attribute(6, 2));
  EXPECT_EQ(kPlain, r.screens[3].Attribute(8, 2));
  EXPECT_EQ(8, CursorRow(r.screens[3]));
  EXPECT_EQ(kSelected, r.screens[4].Attribute(8, 2));
}

TEST_F(KeysTest, F1ShowsTheDirectoryWindowsHelpPages) {
  // Without a help directory the help file is looked for in the current
  // directory, which is the active window's.
  const std::string help = KOR_BIN_DIR "/Help.Dta";
  kortest::WriteFile(root.Sub("KEYS/HELP.DTA"), kortest::ReadFile(help));
  const RunResult r = Run("<F1><dump><Esc><dump><Esc>");
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_EQ(3u, r.screens.size());
  EXPECT_EQ(" DIRECTORY WINDOWS HELP ", r.screens[0].Text(1, 29, 24));
  EXPECT_EQ("DIRECTORY WINDOWS ", r.screens[0].Text(2, 2, 18));
  EXPECT_EQ(" DIRECTORY DETAILS ", r.screens[1].Text(1, 31, 19));
}

TEST_F(KeysTest, MakeRemoveDirectoryShowsItsTextsAndChangesTheDisk) {
  mkdir(root.Sub("MD").c_str(), 0755);
  mkdir(root.Sub("MD/FULL").c_str(), 0755);
  kortest::WriteFile(root.Sub("MD/FULL/KEEP.TXT"), "k");
  kortest::WriteFile(root.Sub("MD/Z.TXT"), "z");
  const RunResult r = Run("d<dump>R<dump>xMA*B<Enter><dump>NEWDIR<Enter><dump>NEWDIR<Enter><dump><Esc><dump>"
                          "<Down>d<dump>R<dump><Esc>"
                          "<Down>dR<dump><Esc>",
                          {"C:\\MD"});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_EQ(10u, r.screens.size());
  // Window (1, 16, 80, 25): the inside from column 2, rows 17 to 24.
  const Screen& s = r.screens[0];
  EXPECT_EQ(" MAKE/REMOVE DIRECTORY ", s.Text(16, 29, 23));
  EXPECT_EQ("Current directory : C:\\MD ", s.Text(17, 2, 26));
  EXPECT_EQ("Directory under cursor :  ", s.Text(19, 2, 26));  // ".." is no subdirectory
  EXPECT_EQ("Enter new directory :", s.Text(21, 2, 21));
  EXPECT_EQ("Select (M = Make directory; R = Remove directory :", s.Text(23, 2, 50));
  EXPECT_EQ("Cursor not upon a directory on entry", r.screens[1].Text(24, 2, 36));
  EXPECT_EQ("Invalid directory name", r.screens[2].Text(24, 2, 22));
  EXPECT_EQ("Directory made. Enter another make directory", r.screens[3].Text(24, 2, 44));
  EXPECT_EQ(std::string(12, ' '), r.screens[3].Text(21, 24, 12));  // the field is cleared
  EXPECT_EQ("Unable to make new directory. Name already used?", r.screens[4].Text(24, 2, 48));
  EXPECT_EQ("NEWDIR       <DIR> ", r.screens[5].Text(7, 2, 19));  // re-read after the dialogue
  EXPECT_EQ("Directory under cursor : FULL", r.screens[6].Text(19, 2, 29));
  EXPECT_EQ("Unable to remove directory. Directory contains files?", r.screens[7].Text(24, 2, 53));
  EXPECT_EQ("Z.TXT", r.screens[8].Text(7, 2, 5));
  EXPECT_FALSE(std::filesystem::exists(root.Sub("MD/NEWDIR")));
  EXPECT_TRUE(std::filesystem::exists(root.Sub("MD/FULL/KEEP.TXT")));
  EXPECT_EQ(1, Beeps());  // the key x
}

TEST_F(KeysTest, ChangeDriveTakesEveryKeyAsTheLetter) {
  kortest::TempDir other;
  const RunResult r = Run("<A-c>1<dump><Up><dump>C<dump>D<dump><Esc>", {"C:\\KEYS"},
                          {{"KOR_DRIVES", "C=" + root.path + ";D=" + other.path},
                           {"KOR_FAULT", "chdir@3=5"}});  // the change to C: is denied
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_EQ(5u, r.screens.size());
  // Window (2, 15, 79, 20): the inside from column 3, rows 16 to 19.
  EXPECT_EQ(" CHANGE DRIVE ", r.screens[0].Text(15, 34, 14));
  EXPECT_EQ("Enter the drive letter : 1", r.screens[0].Text(16, 3, 26));
  EXPECT_EQ("Invalid drive letter", r.screens[0].Text(19, 3, 20));
  EXPECT_EQ("Enter the drive letter :  ", r.screens[1].Text(16, 3, 26));
  EXPECT_EQ("Invalid drive letter", r.screens[1].Text(19, 3, 20));
  EXPECT_EQ("Enter the drive letter : C", r.screens[2].Text(16, 3, 26));
  EXPECT_EQ("Access to drive is denied", r.screens[2].Text(19, 3, 25));
  EXPECT_EQ("L: D:\\ ", r.screens[3].Text(2, 2, 7));
  EXPECT_EQ(0, Beeps());
}

TEST_F(KeysTest, ChangeDirectoryAsksAgainUntilAPathCanBeEntered) {
  mkdir(root.Sub("KEYS/SUB").c_str(), 0755);
  const RunResult r = Run("<C-c>A*B<Enter><dump>NOPE<Enter><dump><Enter><dump>"  // refused, then not there
                          "C:\\KEYS\\SUB\\<Enter><dump>"                          // the trailing backslash is dropped
                          "<C-c>C:<Enter><dump><Esc>");                              // a drive and a colon: its root
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_EQ(6u, r.screens.size());
  // Window (2, 15, 79, 20): the inside from column 3, rows 16 to 19.
  EXPECT_EQ(" CHANGE DIRECTORY ", r.screens[0].Text(15, 32, 18));
  EXPECT_EQ(" Path : A*B", r.screens[0].Text(17, 3, 11));
  EXPECT_EQ("Invalid directory name", r.screens[0].Text(19, 3, 22));
  EXPECT_EQ("Unable to make  C:\\KEYS\\NOPE", r.screens[1].Text(20, 3, 28));
  EXPECT_EQ(" CHANGE DIRECTORY ", r.screens[2].Text(15, 32, 18));
  EXPECT_EQ("L: C:\\KEYS\\SUB ", r.screens[3].Text(2, 2, 15));
  EXPECT_EQ("..           <DIR> ", r.screens[3].Text(5, 2, 19));
  EXPECT_EQ("L: C:\\ ", r.screens[4].Text(2, 2, 7));
  EXPECT_EQ("KEYS         <DIR> ", r.screens[4].Text(5, 2, 19));
}

TEST_F(KeysTest, CompareReportsOnTheFirstTwoSelectedFiles) {
  mkdir(root.Sub("CMP").c_str(), 0755);
  struct Case {
    std::string one, two, message;
  };
  const Case cases[] = {
      {"abcdef", "abcxef", "Files differ at byte 4"},
      {"same", "same", "Files are identical"},
      {"", "", "Files are identical"},
      {"abc", "abcd", "Files not the same. Size differs"},
  };
  for (const Case& c : cases) {
    kortest::WriteFile(root.Sub("CMP/ONE.DAT"), c.one);
    kortest::WriteFile(root.Sub("CMP/TWO.DAT"), c.two);
    const RunResult r = Run("<Down><Enter><Down><Enter>f<dump><Esc><Esc>", {"C:\\CMP"});
    ASSERT_EQ(0, r.exitCode) << r.stderrText;
    // Window (2, 10, 79, 19): the inside from column 3, rows 11 to 18.
    const Screen& s = r.screens.at(0);
    EXPECT_EQ(" COMPARE FILES ", s.Text(10, 33, 15));
    EXPECT_EQ("1st name : ONE.DAT", s.Text(11, 3, 18));
    EXPECT_EQ("1st dir  : C:\\CMP", s.Text(12, 3, 17));
    EXPECT_EQ("2nd name : TWO.DAT", s.Text(13, 3, 18));
    EXPECT_EQ("2nd dir  : C:\\CMP", s.Text(14, 3, 17));
    EXPECT_EQ(c.message + " ", s.Text(17, 3, int(c.message.size()) + 1)) << c.one;
  }
  // The active window is searched first, then the other one.
  const RunResult each = Run("<Down><Enter><Right><Down><Down><Enter>f<dump><Esc><Esc>", {"C:\\CMP"});
  EXPECT_EQ("1st name : TWO.DAT", each.screens.at(0).Text(11, 3, 18));
  EXPECT_EQ("2nd name : ONE.DAT", each.screens.at(0).Text(13, 3, 18));
  const RunResult none = Run("f<dump><Esc><Esc>", {"C:\\CMP"});
  EXPECT_EQ("The 2 files to be compared must be selected. In same or different windows.",
            none.screens.at(0).Text(17, 3, 74));
}

TEST_F(KeysTest, EnteringWithAFileNameShowsThatFileAtTheTopOfAPage) {
  struct Case {
    const char* name;
    const char* top;
  };
  const Case cases[] = {{"F11.TXT", "F11.TXT"}, {"F05.TXT", "F05.TXT"}, {"GONE.TXT", "..     "}};
  for (const Case& c : cases) {
    const RunResult r = Run("<dump><Esc>", {"C:\\KEYS", "r", "", c.name});
    ASSERT_EQ(0, r.exitCode) << r.stderrText;
    EXPECT_EQ(c.top, r.screens.at(0).Text(5, 41, 7)) << c.name;
    EXPECT_EQ(5, CursorRow(r.screens.at(0)));
  }
}

TEST_F(KeysTest, TooLittleMemoryOnEntryShowsTheProcessingFailure) {
  const RunResult r = Run("<dump><Esc>", {"C:\\KEYS"}, {{"KOR_HEAP", "6000"}});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_EQ(2u, r.screens.size());
  const Screen& s = r.screens[0];
  // Window (12, 15, 69, 19).
  EXPECT_EQ(" DIRECTORY PROCESSING FAILURE ", s.Text(15, 26, 30));
  EXPECT_EQ("Insufficient memory for directory processing.", s.Text(16, 14, 45));
  EXPECT_EQ("Try entry to the directory windows from the Main Menu.", s.Text(17, 14, 54));
  EXPECT_FALSE(s.Contains("DIRECTORY DETAILS"));
}

}  // namespace
