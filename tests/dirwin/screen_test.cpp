// The directory windows run headless on real directories (test program
// build/testbin/dirwin), checked on their screen dumps.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

using kortest::RunOptions;
using kortest::RunResult;
using kortest::Screen;

// Sets a host file's modification time (local time).
void SetTime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  const timeval tv[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  utimes(path.c_str(), tv);
}

// C: is the temporary directory; C:\TREE holds two directories and three files.
struct ScreenTest : ::testing::Test {
  kortest::TempDir root;
  std::string tree = root.Sub("TREE");
  void SetUp() override {
    mkdir(tree.c_str(), 0755);
    mkdir((tree + "/SUB").c_str(), 0755);
    mkdir((tree + "/Another.dir").c_str(), 0755);
    kortest::WriteFile(tree + "/README.TXT", "hello\n");
    kortest::WriteFile(tree + "/.hidden", "x\n");
    kortest::WriteFile(tree + "/Long File Name.txt", "abc\n");
    for (const char* f : {"/README.TXT", "/.hidden", "/Long File Name.txt"})
      SetTime(tree + f, 1998, 7, 5, 9, 5, 4);
    chmod((tree + "/README.TXT").c_str(), 0444);
  }
  RunResult Run(const std::string& keys, std::vector<std::string> args = {"C:\\TREE"},
                std::map<std::string, std::string> env = {}) {
    RunOptions o;
    o.program = KOR_TESTBIN_DIR "/dirwin";
    o.args = std::move(args);
    o.keys = keys;
    o.env = std::move(env);
    o.env["KOR_DRIVES"] = "C=" + root.path;
    o.attributes = true;
    return RunProgram(o);
  }
};

int CursorColumn(const Screen& s) {
  const size_t at = s.header.find("cursor ");
  return std::stoi(s.header.substr(at + 7));
}
int CursorRow(const Screen& s) {
  const size_t at = s.header.find(',', s.header.find("cursor "));
  return std::stoi(s.header.substr(at + 1));
}

TEST_F(ScreenTest, LayoutShowsFrameTitleHintPathsDividerAndEntriesToTheColumn) {
  const RunResult r = Run("<dump><Esc>");
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  ASSERT_GE(r.screens.size(), 2u);
  const Screen& s = r.screens[0];
  EXPECT_EQ("╔", s.Text(1, 1, 1));
  EXPECT_EQ(" DIRECTORY DETAILS ", s.Text(1, 31, 19));
  EXPECT_EQ(" Use:- s;Enter;Delete;m;o;v;c;l;r;Space;a;f;g;t ", s.Text(25, 16, 48));
  EXPECT_EQ("L: C:\\TREE", s.Text(2, 2, 10));
  EXPECT_EQ("R:", s.Text(3, 2, 2));
  EXPECT_EQ(std::string(78 - 40 - 1 + 0, ' '), s.Text(3, 42, 37));  // the right window has no path yet
  EXPECT_EQ("──────────────────────────────────────┬", s.Text(4, 2, 39));
  EXPECT_EQ("│", s.Text(5, 40, 1));
  EXPECT_EQ("│", s.Text(24, 40, 1));
  // ".." first, then directories, then files, by name.
  EXPECT_EQ("..           <DIR> ", s.Text(5, 2, 19));
  EXPECT_EQ("ANOTHER.DIR  <DIR> ", s.Text(6, 2, 19));
  EXPECT_EQ("SUB          <DIR> ", s.Text(7, 2, 19));
  // The dot-file and the long name appear under their aliases, the dot-file hidden.
  const std::string hidden = s.Text(8, 2, 12);
  EXPECT_EQ("HA   ", s.Text(8, 15, 5)) << hidden;
  EXPECT_NE(std::string::npos, hidden.find('~'));
  const std::string alias = s.Text(10, 2, 12);
  EXPECT_EQ("LONG", alias.substr(0, 4));
  EXPECT_EQ(".TXT", alias.substr(alias.find('.'), 4));
  EXPECT_EQ("README.TXT   RA   ", s.Text(12, 2, 18));
  EXPECT_EQ("                6 1998/07/05  9h05:04 ", s.Text(13, 2, 38));
  EXPECT_EQ("                4 1998/07/05  9h05:04 ", s.Text(11, 2, 38));
  // The hardware cursor stands at column 1 of the first entry.
  EXPECT_EQ(2, CursorColumn(s));
  EXPECT_EQ(5, CursorRow(s));
  // The same aliases in another run.
  EXPECT_EQ(alias, Run("<dump><Esc>").screens[0].Text(10, 2, 12));
}

TEST_F(ScreenTest, ActiveSideIsShadedAndEntriesTakeTheBrowseRowColours) {
  const RunResult r = Run("<Down><Down><Down><Enter><dump><Right><dump><Esc>");
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  const Screen& left = r.screens[0];
  for (int row : {2, 12, 24}) {
    EXPECT_EQ("▓", left.Text(row, 1, 1));
    EXPECT_EQ(0x1F, left.Attribute(row, 1));  // EmphasisAttr of the colour set
    EXPECT_EQ("║", left.Text(row, 80, 1));
    EXPECT_EQ(0x17, left.Attribute(row, 80));  // FrameAttr
  }
  EXPECT_EQ(0x71, left.Attribute(1, 32));  // title in TitleAttr
  // The selected hidden file (rows 8-9) in SelectedRowAttr, the others in MessageAttr.
  EXPECT_EQ(0x61, left.Attribute(8, 2));
  EXPECT_EQ(0x61, left.Attribute(9, 30));
  EXPECT_EQ(0x1E, left.Attribute(10, 2));
  EXPECT_EQ(0x1E, left.Attribute(5, 2));
  EXPECT_EQ(0x1F, left.Attribute(2, 5));  // path in EmphasisAttr
  EXPECT_EQ(0x1E, left.Attribute(2, 2));  // label in MessageAttr
  EXPECT_EQ(2, CursorColumn(left));
  EXPECT_EQ(8, CursorRow(left));
  // Right: the right window takes the left one's path and becomes active.
  const Screen& right = r.screens[1];
  EXPECT_EQ("▓", right.Text(12, 80, 1));
  EXPECT_EQ("║", right.Text(12, 1, 1));
  EXPECT_EQ("C:\\TREE", right.Text(3, 41, 7));  // a short path begins at column 41
  EXPECT_EQ("..           <DIR> ", right.Text(5, 41, 19));
  EXPECT_EQ(41, CursorColumn(right));
  EXPECT_EQ(5, CursorRow(right));
  EXPECT_EQ(0x61, right.Attribute(8, 2));  // the left window keeps its marks
}

TEST_F(ScreenTest, ALongRightPathEndsAtColumn79) {
  std::string host = tree, dos = "C:\\TREE";
  for (const char* part : {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD", "EEEEEEEE"}) {
    host += std::string("/") + part;
    dos += std::string("\\") + part;
    mkdir(host.c_str(), 0755);
  }
  ASSERT_GT(dos.size(), 39u);
  const RunResult r = Run("<dump><Esc>", {dos, "r"});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  const Screen& s = r.screens[0];
  EXPECT_EQ(dos, s.Text(3, 80 - int(dos.size()), int(dos.size())));
  EXPECT_EQ(" ", s.Text(3, 79 - int(dos.size()), 1));
  EXPECT_EQ("▓", s.Text(3, 80, 1));
}

TEST_F(ScreenTest, PathsTooLongForTheirRowAreCutAtColumn79) {
  std::string host = tree, dos = "C:\\TREE";
  for (int i = 0; i < 7; ++i) {
    const std::string part = std::string(8, char('A' + i));
    host += "/" + part;
    dos += "\\" + part;
    mkdir(host.c_str(), 0755);
  }
  host += "/ABCDEFG";
  dos += "\\ABCDEFG";
  mkdir(host.c_str(), 0755);
  ASSERT_EQ(78u, dos.size());
  const RunResult r = Run("<dump><Right><dump><Esc>", {dos});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  const Screen& left = r.screens[0];
  EXPECT_EQ(dos.substr(0, 75), left.Text(2, 5, 75));
  EXPECT_EQ("▓", left.Text(2, 1, 1));
  EXPECT_EQ("║", left.Text(2, 80, 1));
  // The right window takes the path: from column 4 (after "R:") to column 79.
  const Screen& right = r.screens[1];
  EXPECT_EQ("R:" + dos.substr(0, 76), right.Text(3, 2, 78));
  EXPECT_EQ("▓", right.Text(3, 80, 1));
}

TEST_F(ScreenTest, SpaceEntersDirectoriesAndTheParent) {
  const RunResult r = Run("<Down><Down><Space><dump><Space><dump><Esc>");
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  EXPECT_EQ("L: C:\\TREE\\SUB ", r.screens[0].Text(2, 2, 15));
  EXPECT_EQ("..           <DIR> ", r.screens[0].Text(5, 2, 19));
  EXPECT_EQ("                                      ", r.screens[0].Text(6, 2, 38));
  EXPECT_EQ("L: C:\\TREE ", r.screens[1].Text(2, 2, 11));
}

TEST_F(ScreenTest, ADirectoryThatCannotBeEnteredIsReportedAndTheWindowsAreLeft) {
  // The third change of directory is the one into SUB.
  const RunResult r = Run("<Down><Down><Space><dump><Enter>", {"C:\\TREE"}, {{"KOR_FAULT", "chdir@3=5"}});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  const Screen& s = r.screens[0];
  EXPECT_EQ(" UNABLE TO ACCESS ", s.Text(19, 32, 18));
  EXPECT_EQ("Unable to make  C:\\TREE\\SUB", s.Text(20, 3, 27));
  EXPECT_EQ("  the current directory. Access is denied - press any key : ", s.Text(21, 3, 60));
  EXPECT_EQ("░", s.Text(5, 1, 1));  // the operation look: light shade on the active side
  EXPECT_EQ("│", s.Text(5, 80, 1));
  EXPECT_EQ(0x17, s.Attribute(1, 32));  // title in FrameAttr
  // The window's path was cleared: with no listing left the windows close.
  EXPECT_NE(r.Final().header.find("final exit 0"), std::string::npos);
  EXPECT_EQ(std::string(38, ' '), r.Final().Text(2, 2, 38));
}

// A real permission refusal: root without the capabilities that override
// file permissions is refused a directory of mode 0 like any user.
TEST_F(ScreenTest, ADirectoryWithoutPermissionIsDenied) {
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv";
  chmod((tree + "/SUB").c_str(), 0);
  RunOptions o;
  o.program = "/usr/bin/setpriv";
  o.args = {"--bounding-set=-dac_override,-dac_read_search", KOR_TESTBIN_DIR "/dirwin", "C:\\TREE"};
  o.keys = "<Down><Down><Space><dump><Enter><Esc>";
  o.env["KOR_DRIVES"] = "C=" + root.path;
  const RunResult r = RunProgram(o);
  chmod((tree + "/SUB").c_str(), 0755);
  if (r.exitCode != 0 || r.screens.empty()) GTEST_SKIP() << "setpriv refused: " << r.stderrText;
  EXPECT_TRUE(r.screens[0].Contains(" UNABLE TO ACCESS ")) << r.screens[0].Joined();
  EXPECT_TRUE(r.screens[0].Contains("the current directory. Access is denied"));
}

TEST_F(ScreenTest, AltCRefusesAnUnmappedDriveAndChangesToAMappedOne) {
  const RunResult r = Run("<A-c>Q<dump>C<dump><Esc>", {"C:\\TREE\\SUB"});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  EXPECT_EQ(" CHANGE DRIVE ", r.screens[0].Text(15, 34, 14));
  EXPECT_TRUE(r.screens[0].Contains("Enter the drive letter : Q"));
  EXPECT_TRUE(r.screens[0].Contains("Invalid drive letter"));
  // C: keeps its current directory C:\TREE\SUB.
  EXPECT_EQ("L: C:\\TREE\\SUB ", r.screens[1].Text(2, 2, 15));
  EXPECT_FALSE(r.screens[1].Contains("CHANGE DRIVE"));
}

TEST_F(ScreenTest, CtrlCCompletesAndChecksThePath) {
  const RunResult r = Run("<C-c>..X<dump><End><BS><Enter><dump><Esc>", {"C:\\TREE\\SUB"});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  EXPECT_TRUE(r.screens[0].Contains(" CHANGE DIRECTORY "));
  EXPECT_EQ("L: C:\\TREE ", r.screens[1].Text(2, 2, 11));  // ".." leads to the parent
}

TEST_F(ScreenTest, SwitchingToAWindowWhoseDirectoryVanishedEmptiesItAndKeepsTheActiveOne) {
  // Right takes C:\TREE, Left comes back, then the right window's directory
  // can no longer be entered (the 8th change of directory finds it gone).
  const RunResult r = Run("<Right><Left><Right><dump><Esc><dump><Esc>", {"C:\\TREE"}, {{"KOR_FAULT", "chdir@8=3"}});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  EXPECT_TRUE(r.screens[0].Contains(" UNABLE TO ACCESS "));
  EXPECT_FALSE(r.screens[0].Contains("Access is denied"));
  const Screen& after = r.screens[1];
  EXPECT_EQ("▓", after.Text(12, 1, 1));  // the left window stays active
  EXPECT_EQ("L: C:\\TREE ", after.Text(2, 2, 11));
  EXPECT_EQ(std::string(76, ' '), after.Text(3, 4, 76));
  EXPECT_EQ(std::string(39, ' '), after.Text(5, 41, 39));
}

TEST_F(ScreenTest, ReReadingAVanishedActiveDirectoryLeavesTheWindows) {
  const RunResult r = Run("b<dump><Esc><dump>", {"C:\\TREE"}, {{"KOR_FAULT", "chdir@3=3"}});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  EXPECT_TRUE(r.screens[0].Contains(" UNABLE TO ACCESS "));
  // After the message the windows are left: the program ends (exit 0) without another key.
  EXPECT_NE(std::string::npos, r.screens[1].header.find("final exit 0"));
}

TEST_F(ScreenTest, ASpillingDirectoryComesOutSortedAndComplete) {
  const std::string big = root.Sub("BIG");
  mkdir(big.c_str(), 0755);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.DAT", (i * 7919) % 3000);
    names.push_back(name);
    kortest::WriteFile(big + "/" + name, "");
  }
  std::sort(names.begin(), names.end());
  const RunResult r = Run("<dump><End><dump><Esc>", {"C:\\BIG"});
  ASSERT_EQ(0, r.exitCode) << r.stderrText;
  EXPECT_EQ("..           <DIR> ", r.screens[0].Text(5, 2, 19));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(names[size_t(i)], r.screens[0].Text(6 + 2 * i, 2, 9));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(names[size_t(2990 + i)], r.screens[1].Text(5 + 2 * i, 2, 9));
}

}  // namespace
