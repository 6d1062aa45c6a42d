// Whole runs of KorProg on a default installation in a temporary Data/Work
// directory, headless, with key scripts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/program_run.h"

namespace {

using kortest::RunOptions;
using kortest::RunProgram;
using kortest::RunResult;
using kortest::Screen;
using kortest::TempDir;

// One test's private world. Runs made on the same instance share home, so whatever one run leaves
// on disk is there for the next; tests that need existing control files or a damaged set rely on
// this.
struct Installation {
  TempDir home;
  // Builds fresh options for each call and starts korstart. Nothing is asserted here, so the
  // caller must check exitCode before trusting the screens.
  RunResult Run(const std::vector<std::string>& switches, const std::string& keys, bool attributes = false) {
    RunOptions options;
    options.program = "korstart";
    options.args = {"--colour=1"};
    // The switches follow the colour option in the order given. That order matters to the test
    // which passes /D with a path and then a bare /D.
    options.args.insert(options.args.end(), switches.begin(), switches.end());
    options.keys = keys;
    options.attributes = attributes;
    options.env["XDG_DATA_HOME"] = home.path;
    options.env["KOR_DATE"] = "2026-12-22 10:00:00";
    options.env["KOR_SPEAKER_LOG"] = home.Sub("speaker.log");
    // D: is mapped onto home, so a host directory home/SUB is D:\SUB in the key scripts and on the
    // screens. As the working directory is home too, the program starts in D:\.
    options.env["KOR_DRIVES"] = "C=/;D=" + home.path;
    options.workingDirectory = home.path;
    return RunProgram(options);
  }
  std::string Beeps() const { return kortest::ReadFile(home.Sub("speaker.log")); }

  // A stand-alone installation: the program, its help file and the control
  // files in one directory, started without switches (so the notes show).
  RunResult RunStandAlone(const std::vector<std::string>& args, const std::string& keys) {
    Run({"/U"}, "Q");  // writes the control files into home/kor
    const std::string dir = home.Sub("kor");
    kortest::WriteFile(dir + "/korprog", kortest::ReadFile(std::string(KOR_BIN_DIR) + "/korprog"));
    // The copy was written as plain data, so it needs execute permission before it can be started
    // by its path.
    chmod((dir + "/korprog").c_str(), 0755);
    kortest::WriteFile(dir + "/Help.Dta", kortest::ReadFile(std::string(KOR_BIN_DIR) + "/Help.Dta"));
    RunOptions options;
    // Starts korprog directly, not through korstart. No drive map and no speaker log are set for
    // this run, so do not use D: paths in its scripts or judge it by Beeps().
    options.program = dir + "/korprog";
    options.args = args;
    options.keys = keys;
    options.env["KOR_DATE"] = "2026-12-22 10:00:00";
    options.workingDirectory = home.path;
    return RunProgram(options);
  }
};

// Text and Attribute take row, then column, both counted from 1; Text's third argument is a length
// in screen columns. The rows vector of a screen counts from 0, so rows[2] is row 3.
TEST(KorProgMainMenu, ShowsHeadingPanelAndMenuAtTheirPlaces) {
  Installation inst;
  const RunResult r = inst.Run({"/U"}, "<dump>Q", true);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // One screen comes from the dump and one from the program's end. The ASSERT leaves the test
  // before an index could run past the vector.
  ASSERT_GE(r.screens.size(), 2u);
  const Screen& s = r.screens[0];
  EXPECT_EQ(s.Text(1, 1, 7), " k o r ");
  EXPECT_EQ(s.Attribute(1, 1), 0x71);
  EXPECT_EQ(s.Text(3, 1, 1), "┌");
  EXPECT_EQ(s.Text(3, 27, 28), " START DIRECTORIES SELECTED ");
  EXPECT_EQ(s.Text(11, 76, 3), "kor");
  EXPECT_EQ(s.Text(13, 2, 1), "╔");
  EXPECT_EQ(s.Text(13, 30, 18), " MAIN (BASE) MENU ");
  EXPECT_EQ(s.Text(14, 5, 24), "Notes about this program");
  EXPECT_EQ(s.Text(15, 5, 21), "Run Applications menu");
  EXPECT_EQ(s.Text(21, 5, 4), "Quit");
  EXPECT_EQ(s.Text(23, 6, 9), "Select : ");
  EXPECT_EQ(s.Text(15, 3, 1), ">");  // the pointer starts on A
  // The item starts in column 5 and "Run " takes four columns, which puts the A in column 9.
  EXPECT_EQ(s.Attribute(15, 9), 0x1B);  // hot letter A of "Applications"
  EXPECT_EQ(s.Text(25, 72, 3), "kor");
  // The header gives the column first, unlike Text. "Select : " starts in column 6 of row 23 and
  // is nine long, so the cursor waits in column 15.
  EXPECT_NE(s.header.find("cursor 15,23"), std::string::npos) << s.header;
  // The exit procedure's good-bye screen.
  const Screen& last = r.Final();
  EXPECT_NE(last.header.find("final exit 0"), std::string::npos);
  EXPECT_EQ(last.Text(1, 1, 5), "kor. ");
  EXPECT_EQ(last.Text(13, 1, 15), "Version  1.00D.");
}

TEST(KorProgMainMenu, UnknownKeysBeepEnterOnQuitEnds) {
  Installation inst;
  // X and Esc beep and leave the pointer; Up twice goes from A over N round to Quit.
  const RunResult r = inst.Run({"/U"}, "X<Esc><dump><Up><Up><dump><Enter>");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // The log holds one line for each beep. Comparing the whole text also proves that the two Ups
  // and the Enter added none.
  EXPECT_EQ(inst.Beeps(), "220 100\n220 100\n");
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(r.screens[0].Text(15, 3, 1), ">");
  // The old place is checked as well as the new one, so a pointer that is drawn again without
  // being erased fails.
  EXPECT_EQ(r.screens[1].Text(15, 3, 1), " ");
  EXPECT_EQ(r.screens[1].Text(21, 3, 1), ">");
  EXPECT_NE(r.Final().header.find("final exit 0"), std::string::npos);
}

TEST(KorProgNotes, PagesInOrderThenMainMenu) {
  Installation inst;
  // Five Enters turn five pages of notes, so screens 0 to 4 are the notes and screen 5 is the main
  // menu. The empty argument list is essential, as a switch would suppress the notes.
  const RunResult r = inst.RunStandAlone({}, "<dump><Enter><dump><Enter><dump><Enter><dump><Enter><dump><Enter><dump>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_GE(r.screens.size(), 6u);
  EXPECT_EQ(r.screens[0].Text(1, 1, 5), "kor. ");
  EXPECT_EQ(r.screens[0].Text(2, 1, 15), "Version  1.00D.");
  EXPECT_EQ(r.screens[0].Text(4, 1, 17), "The kor program:-");
  EXPECT_TRUE(r.screens[0].Contains(" - press any key : "));
  // Ten characters centred in 80 columns leave 35 blanks on the left, hence column 36.
  EXPECT_EQ(r.screens[1].Text(4, 36, 10), "DISCLAIMER");  // centred, underlined
  EXPECT_EQ(r.screens[1].Text(5, 36, 10), "----------");
  const Screen& general = r.screens[2];
  EXPECT_EQ(general.Text(1, 1, 19), "GENERAL INFORMATION");
  EXPECT_EQ(general.Text(2, 1, 50), "Use the Esc key to escape/back-off/exit/terminate.");
  EXPECT_EQ(general.Text(3, 1, 56), "To exit the editor use the Alt-F and Q sequence of keys.");
  EXPECT_EQ(general.Text(4, 1, 74), "To exit the application menu to DOS press the End and then the Enter keys.");
  const Screen& dirs = r.screens[3];
  EXPECT_EQ(dirs.Text(1, 1, 33), "GENERAL INFORMATION Continued ...");
  EXPECT_EQ(dirs.Text(2, 1, 32), "Program files are in directory:-");
  EXPECT_EQ(dirs.Text(3, 1, 6), "   C:\\");
  // The middle of the path depends on the temporary directory, so only its end is searched for.
  // The blank after the last backslash shows that the path stops there.
  EXPECT_NE(dirs.rows[2].find("\\KOR\\ "), std::string::npos) << dirs.rows[2];
  EXPECT_EQ(dirs.Text(4, 1, 53), "Data and Work files are/will be placed in directory:-");
  EXPECT_EQ(dirs.rows[4], dirs.rows[2]);  // stand-alone: the same directory
  EXPECT_EQ(dirs.Text(6, 1, 80), std::string(80, ' '));
  EXPECT_EQ(dirs.Text(7, 1, 20), "For Lan users the Pr");
  EXPECT_EQ(r.screens[4].Text(1, 1, 16), "WINDOWS AND LANS");
  EXPECT_EQ(r.screens[4].Text(21, 1, 19), " - press any key : ");
  EXPECT_EQ(r.screens[5].Text(13, 30, 18), " MAIN (BASE) MENU ");
}

TEST(KorProgNotes, EscEndsTheNotesAndAnySwitchSuppressesThem) {
  Installation inst;
  RunResult r = inst.RunStandAlone({}, "<Esc><dump>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.screens[0].Text(13, 30, 18), " MAIN (BASE) MENU ");
  r = inst.RunStandAlone({"/Z"}, "<dump>Q");
  EXPECT_EQ(r.screens[0].Text(13, 30, 18), " MAIN (BASE) MENU ");
}

TEST(KorProgInformationMenu, OpensHelpTopicsByLetter) {
  Installation inst;
  // N shows the notes and Esc cuts them short, which lands in the information menu. After W, the
  // first Esc closes the help page and the second returns to the main menu.
  const RunResult r = inst.Run({"/U"}, "N<Esc><dump>W<dump><Esc><Esc><dump>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_GE(r.screens.size(), 3u);
  const Screen& menu = r.screens[0];
  EXPECT_EQ(menu.Text(3, 31, 18), " INFORMATION MENU ");
  EXPECT_EQ(menu.Text(6, 24, 18), "HELP DOCUMENTATION");
  EXPECT_EQ(menu.Text(4, 25, 27), "Program use and conventions");
  EXPECT_EQ(menu.Text(4, 23, 1), ">");
  EXPECT_EQ(menu.Text(21, 26, 9), "Select : ");
  const Screen& help = r.screens[1];
  EXPECT_TRUE(help.Contains(" DIRECTORY'S WINDOW ")) << help.Joined();
  EXPECT_FALSE(help.Contains("HELP ")) << "the information menu opens help without the help word";
  EXPECT_EQ(r.screens[2].Text(13, 30, 18), " MAIN (BASE) MENU ");
}

TEST(KorProgInformationMenu, EchoesEveryKeyAndF1ActsAsC) {
  Installation inst;
  // z belongs to no item: echoed at Select, beeped; F1 opens the conventions.
  const RunResult r = inst.Run({"/U"}, "N<Esc>z<dump><F1><dump><Esc><Down><dump><Esc>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_GE(r.screens.size(), 3u);
  // The prompt starts in column 26 and is nine long, so the echo stands in column 35. The key sent
  // was a small z; it is echoed as a capital.
  EXPECT_EQ(r.screens[0].Text(21, 35, 1), "Z");
  EXPECT_EQ(inst.Beeps(), "220 100\n");
  EXPECT_TRUE(r.screens[1].Contains(" PROGRAM CONVENTIONS ")) << r.screens[1].Joined();
  EXPECT_EQ(r.screens[2].Text(21, 35, 1), " ");  // an extended key echoes as a blank
  EXPECT_EQ(r.screens[2].Text(7, 23, 1), ">");   // Down moved the pointer from C to A
}

TEST(KorProgMainMenu, F1ShowsTheMainMenuHelpWithItsPagingKeys) {
  Installation inst;
  // Two pages: PgDn to the second, PgDn there does nothing, Home, End, Up.
  const RunResult r =
      inst.Run({"/U"}, "<F1><dump><PgDn><dump><PgDn><dump><Home><dump><End><dump><Up><dump><Esc><dump>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_GE(r.screens.size(), 7u);
  const std::string first = "MAIN (BASE) MENU", second = "STARTING THE PROGRAM";
  EXPECT_EQ(r.screens[0].Text(1, 33, 16), " MAIN MENU HELP ") << r.screens[0].Joined();
  // The length counts columns, not bytes: each arrow is one column but three bytes in UTF-8, so
  // the text has 32 columns and 36 bytes.
  EXPECT_EQ(r.screens[0].Text(24, 2, 32), " Press ▼; ▲; Home; End or Esc : ");
  // Screens in key order: F1, PgDn, PgDn again, Home, End, Up. The repeated second entry is the
  // PgDn that has nowhere to go.
  const std::string expected[] = {first, second, second, first, second, first};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(r.screens[i].Text(2, 2, expected[i].size()), expected[i]) << i;
  EXPECT_EQ(r.screens[6].Text(13, 30, 18), " MAIN (BASE) MENU ");
}

TEST(KorProgSwitches, SlashDOpensTheLeftWindowOnTheStartDirectory) {
  Installation inst;
  // Made before the run so that the window finds it when it reads the directory.
  mkdir(inst.home.Sub("SUB").c_str(), 0755);
  const RunResult r = inst.Run({"/D"}, "<dump><Esc><dump>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(r.screens[0].Text(1, 31, 19), " DIRECTORY DETAILS ");
  EXPECT_EQ(r.screens[0].Text(2, 2, 6), "L: D:\\");
  EXPECT_EQ(r.screens[0].Text(5, 2, 3), "KOR");  // the Data/Work directory
  EXPECT_EQ(r.screens[0].Text(6, 2, 3), "SUB");
  // Esc back in the main menu, the pointer on "left directory window".
  EXPECT_EQ(r.screens[1].Text(19, 3, 1), ">");
}

TEST(KorProgSwitches, SlashDWithAPathAndALaterSlashDKeepsIt) {
  Installation inst;
  mkdir(inst.home.Sub("SUB").c_str(), 0755);
  const RunResult r = inst.Run({"/DD:\\SUB\\", "/D"}, "<dump><Esc>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // The ten characters include a blank after SUB, so the check also shows that the trailing
  // backslash of the switch is not displayed.
  EXPECT_EQ(r.screens[0].Text(2, 2, 10), "L: D:\\SUB ");
}

TEST(KorProgSwitches, SlashMOpensTheWindowOnceThenTheMenuWaits) {
  Installation inst;
  // The map is not there to take the request: after Esc the menu waits for a
  // key instead of opening the windows again.
  const RunResult r = inst.Run({"/M"}, "<dump><Esc><dump>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(r.screens[0].Text(1, 31, 19), " DIRECTORY DETAILS ");
  EXPECT_EQ(r.screens[1].Text(13, 30, 18), " MAIN (BASE) MENU ");
  EXPECT_EQ(r.screens[1].Text(19, 3, 1), ">");
}

TEST(KorProgSwitches, MissingDirectoryAfterSlashDIsIgnoredSilently) {
  Installation inst;
  const RunResult r = inst.Run({"/DD:\\NOWHERE"}, "<dump><Esc>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.screens[0].Text(2, 2, 6), "L: D:\\");
  // "L: D:\" fills columns 2 to 7. A blank in column 8 proves that no part of the missing name was
  // kept.
  EXPECT_EQ(r.screens[0].Text(2, 8, 1), " ");
}

TEST(KorProgMainMenu, CapitalLAsksForAPathFirst) {
  Installation inst;
  mkdir(inst.home.Sub("SUB").c_str(), 0755);
  // "dos" has no drive or root, so it is refused and the dialogue stays open for a second try. The
  // small letters of d:\sub still find the host directory SUB.
  const RunResult r = inst.Run({"/U"}, "L<dump>dos<Enter><dump>d:\\sub<Enter><dump><Esc>rQ");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_GE(r.screens.size(), 4u);
  const Screen& ask = r.screens[0];
  EXPECT_EQ(ask.Text(21, 29, 23), " SUBMIT DIRECTORY PATH ");
  EXPECT_EQ(ask.Text(22, 2, 13), " Enter path :");
  EXPECT_EQ(r.screens[1].Text(24, 2, 48), "Full pathname must be submitted. eg. D:\\dname\\..");
  EXPECT_EQ(r.screens[2].Text(2, 2, 10), "L: D:\\SUB ");
}

TEST(KorProgMainMenu, LettersOfUnbuiltSubsystemsBeep) {
  Installation inst;
  const RunResult r = inst.Run({"/U"}, "ADFG<dump>Q");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(inst.Beeps(), "220 100\n220 100\n220 100\n220 100\n");
  EXPECT_EQ(r.screens[0].Text(13, 30, 18), " MAIN (BASE) MENU ");
}

TEST(KorProgControlFiles, AMissingFlowFileIsReportedAndTheProgramEnds) {
  Installation inst;
  // This run only creates the control files, so that there is one to remove.
  inst.Run({"/U"}, "Q");
  // Asserting the result also proves that the first run had put the file at this place.
  ASSERT_EQ(unlink(inst.home.Sub("kor/_KORFlow").c_str()), 0);
  const RunResult r = inst.Run({"/U"}, "<dump><Enter>");
  // The reported error still counts as an orderly end, so the exit code is 0, not an error code.
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const Screen& s = r.screens[0];
  EXPECT_TRUE(s.Contains(" CONTROL FILES ERROR ")) << s.Joined();
  EXPECT_TRUE(s.Contains("Err number = 1"));
  EXPECT_TRUE(s.Contains("Reinstate the files or re-install the system"));
  EXPECT_NE(r.Final().header.find("final exit 0"), std::string::npos);
}

TEST(KorProgQuickQuit, RequestedDirectoryReachesTheShell) {
  Installation inst;
  // The scripts reach SUB by position: KOR is listed first and one Down moves to SUB. Another
  // directory sorting before SUB would send them elsewhere.
  mkdir(inst.home.Sub("SUB").c_str(), 0755);
  // In the windows on D:\, the cursor to SUB, into it, then q and R: the
  // program ends in D:\SUB and hands its host path over.
  const RunResult r = inst.Run({"/D"}, "<Down><Space>qR");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // The path handed over is the host's, not D:\SUB, since a shell has to use it.
  EXPECT_EQ(r.cwdHandOver, inst.home.Sub("SUB"));
  // Q leaves to the original directory (where the program was started).
  const RunResult q = inst.Run({"/D"}, "<Down><Space>Q");
  ASSERT_EQ(q.exitCode, 0) << q.stderrText;
  EXPECT_EQ(q.cwdHandOver, inst.home.path);
}

}  // namespace
