// The file-action confirmations on the headless screen, the deletion driver
// on real files, and the quick quit menu in a child program.
#include "kit/confirm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/internal/script.h"
#include "platform/program.h"
#include "support/program_run.h"

namespace {

using kortest::Screen;

// The platform started headless on a temporary tree mapped as C: (current
// directory C:\), with screen dumps and the speaker log in that tree.
class KitEnvironment : public ::testing::Environment {
 public:
  // KOR_KEYS and KOR_FAULT are removed so that values inherited from the calling shell cannot feed
  // keys or faults into the run. FAIL returns from SetUp, so after a failed chdir the platform is
  // not started at all.
  void SetUp() override {
    root = tree.path;
    if (chdir(root.c_str()) != 0) FAIL() << "chdir " << root;
    setenv("KOR_DISPLAY", "headless", 1);
    setenv("KOR_DRIVES", ("C=" + root).c_str(), 1);
    setenv("KOR_SCREEN_ATTRS", "1", 1);
    unsetenv("KOR_KEYS");
    unsetenv("KOR_FAULT");
    platform::Startup(0, nullptr, "KORPROG.EXE");
    kit::SetupScreen();
    kit::TakeHeapReserve();
  }
  void TearDown() override {
    // Leaves the tree, so that the process is not standing in it when the member is destroyed.
    if (chdir("/") != 0) ADD_FAILURE() << "chdir /";
  }
  kortest::TempDir tree;
  // Static, so that the fixtures and their static helpers can build paths without the environment
  // object. It is empty until SetUp has run.
  static inline std::string root;
};

// The variable exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new KitEnvironment);

using kortest::ParseDumps;

// Each test feeds a key script and reads back the screens it dumped and the
// tones it sounded.
class ScreenTest : public ::testing::Test {
 protected:
  // The tests share the same two file names, so both files are removed first; otherwise screens
  // and tones of an earlier test would be counted in this one. The termination flags are cleared
  // for the same reason, as Esc tests leave them set.
  void SetUp() override {
    dumpFile_ = KitEnvironment::root + "/screens.txt";
    speakerFile_ = KitEnvironment::root + "/speaker.txt";
    setenv("KOR_SCREEN_DUMP", dumpFile_.c_str(), 1);
    setenv("KOR_SPEAKER_LOG", speakerFile_.c_str(), 1);
    unlink(dumpFile_.c_str());
    unlink(speakerFile_.c_str());
    platform::ResetFaults();
    platform::console::TextMode(platform::console::kCO80);
    kit::TerminateRequested = false;
    kit::EndReason = 0;
  }
  // BeginDeletions leaves its window open on return, and a failed assertion can leave others.
  // Closing them all lets the next test count windows from 0.
  void TearDown() override {
    while (kit::OpenWindowCount() > 0) kit::CloseWindow();
    platform::ResetFaults();
    kit::SetDeletedFileObserver(nullptr);
  }

  // Must come before the kit call that reads the keys. A <dump> in the script records the screen
  // as it stands when the key after it is asked for. The ASSERT leaves only this helper, not the
  // test that called it.
  void Keys(const std::string& script) {
    const std::string file = KitEnvironment::root + "/keys.txt";
    kortest::WriteFile(file, script);
    std::string error;
    ASSERT_TRUE(platform::internal::LoadKeyScript(file, error)) << error;
  }
  // Parses the whole dump file anew on each call, so the index of a screen is the order of its
  // <dump> in the script.
  std::vector<Screen> Screens() const { return ParseDumps(kortest::ReadFile(dumpFile_)); }
  std::string Tones() const { return kortest::ReadFile(speakerFile_); }

  // Row (screen, from 1) on which a text starts, or 0.
  static int RowOf(const Screen& s, const std::string& text) {
    for (size_t r = 0; r < s.rows.size(); ++r) {
      // The rows vector counts from 0 and the screen from 1, so rows[3] is screen row 4. That
      // leaves 0 free to mean that the text was not found.
      if (s.rows[r].find(text) != std::string::npos) return static_cast<int>(r + 1);
    }
    return 0;
  }

  std::string dumpFile_, speakerFile_;
};

// Each result begins with a blank, even with no attribute set, and names are joined by a slash.
// The order is fixed by the function, not by the caller: Archive or'ed with Hidden still gives
// Hidden/Archive.
TEST(AttributeNames, JoinsTheSetAttributesInTheirOrder) {
  EXPECT_EQ(kit::AttributeNames(0), " ");
  EXPECT_EQ(kit::AttributeNames(platform::faReadOnly), " Read-Only");
  EXPECT_EQ(kit::AttributeNames(platform::faArchive | platform::faHidden), " Hidden/Archive");
  // 0x3F covers the six DOS attribute bits; without the directory bit 0x10 it is 0x2F, which
  // leaves the five names expected here.
  EXPECT_EQ(kit::AttributeNames(0x3F & ~platform::faDirectory),
            " System-File/Read-Only/Hidden/Archive/Volume-ID");
}

using ConfirmFileAction = ScreenTest;

// ConfirmFileAction returns true when the action is refused, so y gives false and n gives true.
// The row of its last lines is remembered from one call to the next, even though the window is
// closed in between.
TEST_F(ConfirmFileAction, SuccessiveCallsMoveTheLastLinesByOneRow) {
  Keys("<dump>y<dump>n");
  EXPECT_FALSE(kit::ConfirmFileAction(kit::kActionDeletion, 2, 4, "C:\\WORK", "PLAIN.TXT", platform::faArchive));
  EXPECT_TRUE(kit::ConfirmFileAction(kit::kActionDeletion, 2, 4, "C:\\WORK", "PLAIN.TXT", platform::faArchive));
  const std::vector<Screen> s = Screens();
  ASSERT_EQ(s.size(), 2u);
  for (const Screen& screen : s) {
    // ConfirmFileAction takes column then row, Text takes row then column: the frame corner asked
    // for at 2, 4 is read at row 4, column 2.
    EXPECT_EQ(screen.Text(4, 2, 1), "╔");
    EXPECT_TRUE(screen.Text(4, 2, 68).find(" DELETION CONFIRMATION REQUIRED ") != std::string::npos);
    EXPECT_EQ(screen.Text(14, 69, 1), "╝");
    EXPECT_EQ(screen.Text(5, 3, 20), "Directory  : C:\\WORK");
    EXPECT_EQ(screen.Text(7, 3, 22), "File name  : PLAIN.TXT");
    EXPECT_EQ(screen.Text(8, 3, 21), "Attributes :  Archive");
    // The labels start in column 3. The A of Archive is the 15th character of its line and so
    // stands in column 17; the directory is the 14th character of its own and stands in column 16.
    EXPECT_EQ(screen.Attribute(8, 17), kit::EmphasisAttr);
    EXPECT_EQ(screen.Attribute(5, 16), kit::InputAttr);
  }
  const int first = RowOf(s[0], "Ok to delete file? (Y or N) : ");
  const int second = RowOf(s[1], "Ok to delete file? (Y or N) : ");
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  // Only the distance is checked, not which row comes first, because that depends on how many
  // calls earlier tests have made.
  EXPECT_EQ(std::abs(first - second), 1);
  for (int i = 0; i < 2; ++i) {
    const int row = i == 0 ? first : second;
    EXPECT_TRUE(row == 12 || row == 13) << row;  // second-last or last inside row
    EXPECT_EQ(s[i].Text(row - 1, 3, 19), "File to be deleted.");
    EXPECT_EQ(s[i].Text(5, 3, 9), "Directory");  // nothing scrolled away
  }
  EXPECT_EQ(kit::OpenWindowCount(), 0);
}

// The call asks for row 4, but for a read-only file the frame appears at row 6, which is rows[5].
TEST_F(ConfirmFileAction, SpecialFileWindowStandsTwoRowsLower) {
  Keys("<dump>y");
  EXPECT_FALSE(kit::ConfirmFileAction(kit::kActionOverwrite, 2, 4, "C:\\", "RO.TXT", platform::faReadOnly));
  const Screen s = Screens().at(0);
  EXPECT_EQ(s.Text(6, 2, 1), "╔");
  EXPECT_TRUE(s.rows[5].find(" OVERWRITE CONFIRMATION REQUIRED ") != std::string::npos);
  const int row = RowOf(s, "File to be overwritten has special attributes.");
  ASSERT_NE(row, 0);
  // "File to be overwritten" is 22 characters long, so the special text starts at column 3 + 22 =
  // 25. Bit 0x80 of a text attribute is the blink bit.
  EXPECT_EQ(s.Attribute(row, 3 + 22), kit::EmphasisAttr | 0x80);  // " has special attributes." blinks
  EXPECT_EQ(s.Attribute(row, 3), kit::MessageAttr);
  EXPECT_EQ(s.Text(row + 1, 3, 34), "Ok to overwrite file? (Y or N) :  ");
  EXPECT_EQ(s.Text(10, 3, 23), "Attributes :  Read-Only");
}

// Esc counts as a refusal, like n, but also sets TerminateRequested and reason 13, so the caller
// can tell one declined file from the wish to stop altogether.
TEST_F(ConfirmFileAction, EscRefusesAndRequestsTermination) {
  Keys("<dump><Esc>");
  EXPECT_TRUE(kit::ConfirmFileAction(kit::kActionSourceDeletion, 2, 4, "C:\\", "A.TXT", 0));
  EXPECT_TRUE(kit::TerminateRequested);
  EXPECT_EQ(kit::EndReason, 13);
  const Screen s = Screens().at(0);
  EXPECT_TRUE(s.rows[3].find(" SOURCE DELETION CONFIRMATION REQUIRED ") != std::string::npos);
  EXPECT_NE(RowOf(s, "Source file to be deleted."), 0);
  EXPECT_NE(RowOf(s, "Ok to delete file? (Y or N) : "), 0);
  EXPECT_EQ(s.Text(8, 3, 13), "Attributes : ");
  // The label ends in column 15; AttributeNames(0) adds a single blank, so columns 16 and 17 stay
  // empty.
  EXPECT_EQ(s.Text(8, 16, 2), "  ");  // no attribute names without attributes
}

// A system file is handed on to the stricter warning, which wants C and Enter instead of a single
// y. Its window has a fixed place, so the title is in row 2 although the call asked for row 4.
TEST_F(ConfirmFileAction, SystemFileGoesToTheSystemFileWarning) {
  Keys("<dump>c<Enter>");
  EXPECT_FALSE(kit::ConfirmFileAction(kit::kActionDeletion, 2, 4, "C:\\", "IO.SYS", platform::faSysFile));
  EXPECT_TRUE(Screens().at(0).rows[1].find(" CONFIRM SYSTEM FILE DELETE/OVERWRITE ") != std::string::npos);
}

using ConfirmSystemFile = ScreenTest;

TEST_F(ConfirmSystemFile, ShowsTheWarningAndEnterRefuses) {
  // Preset to the opposite answer, so that the N found afterwards must have been stored by the
  // call.
  kit::LastKey = 'Y';
  // Enter alone accepts the N already shown in the answer field, so the default is to refuse.
  Keys("<dump><Enter>");
  EXPECT_TRUE(kit::ConfirmSystemFile("C:\\DOS", "IO.SYS", platform::faSysFile | platform::faHidden,
                                     kit::kActionSourceDeletion));
  EXPECT_EQ(kit::LastKey, 'N');
  const Screen s = Screens().at(0);
  // Window (7, 2, 74, 25): inside from column 8, row 3.
  EXPECT_EQ(s.Text(2, 7, 1), "╔");
  EXPECT_EQ(s.Text(25, 74, 1), "╝");
  EXPECT_EQ(s.Text(3, 26, 28), "****************************");
  EXPECT_EQ(s.Text(4, 26, 28), "*     MOST IMPORTANT,      *");
  EXPECT_EQ(s.Text(6, 26, 28), "*     DELETING SOURCE OF   *");
  EXPECT_EQ(s.Text(7, 26, 28), "*  S Y S T E M    F I L E  *");
  // 0x8F is the blink bit 0x80 with bright white on black, 0x0F.
  EXPECT_EQ(s.Attribute(3, 26), 0x8F);
  EXPECT_EQ(s.Attribute(4, 32), kit::MessageAttr);
  EXPECT_EQ(s.Text(10, 8, 19), "Directory  : C:\\DOS");
  EXPECT_EQ(s.Text(12, 8, 19), "File name  : IO.SYS");
  EXPECT_EQ(s.Text(13, 8, 32), "Attributes :  System-File/Hidden");
  EXPECT_EQ(s.Text(15, 8, 61), " Great care must be exercised when DELETING (source) a system");
  // " Great care must be exercised when " takes 35 characters from column 8, so column 43 is the D
  // of DELETING, where the blinking part begins.
  EXPECT_EQ(s.Attribute(15, 8 + 35), kit::MessageAttr | 0x80);
  EXPECT_EQ(s.Text(16, 8, 61), " file as it usually contains vital data and if not present or");
  EXPECT_EQ(s.Text(17, 8, 61), " valid, may make the operating/application system inoperable.");
  EXPECT_EQ(s.Text(21, 9, 50), "Key in:-  C and Enter-Key to continue with action;");
  EXPECT_EQ(s.Text(22, 8, 56), "          N and Enter-Key to DO NOT carry out action : N");
  EXPECT_EQ(s.Attribute(22, 63), kit::InputAttr);
  // The answer line is 56 characters long from column 8, so its N stands in column 63. The dump
  // header names the column first and then the row.
  EXPECT_NE(s.header.find("cursor 63,22"), std::string::npos) << s.header;
  EXPECT_EQ(Tones(), "");
}

// Each wrong answer is judged only after its Enter: x and 7 give one tone line each, and the third
// answer, a lower-case c, goes through. LastKey then holds Y, not the c that was typed.
TEST_F(ConfirmSystemFile, OtherAnswersBeepUntilCContinues) {
  Keys("x<Enter>7<Enter>c<Enter>");
  EXPECT_FALSE(kit::ConfirmSystemFile("C:\\", "IO.SYS", platform::faSysFile, kit::kActionOverwrite));
  EXPECT_EQ(kit::LastKey, 'Y');
  EXPECT_EQ(Tones(), "220 100\n220 100\n");
  EXPECT_FALSE(kit::TerminateRequested);
}

TEST_F(ConfirmSystemFile, EscRefusesAndRequestsTermination) {
  Keys("<Esc>");
  EXPECT_TRUE(kit::ConfirmSystemFile("C:\\", "IO.SYS", platform::faSysFile, kit::kActionDeletion));
  EXPECT_TRUE(kit::TerminateRequested);
  EXPECT_EQ(kit::EndReason, 13);
}

using ReportDeleteFailure = ScreenTest;

// Returns true only when the message is left with Esc, so the blank that ends the first call gives
// false. The row of the last line carries over between calls, as in ConfirmFileAction.
TEST_F(ReportDeleteFailure, ShowsTheErrorAndAlternatesItsLastLine) {
  Keys("<dump> <dump><Esc>");
  EXPECT_FALSE(kit::ReportDeleteFailure(7, 5, 5, "C:\\", "A.TXT", platform::faArchive));
  EXPECT_FALSE(kit::TerminateRequested);
  EXPECT_TRUE(kit::ReportDeleteFailure(7, 5, 32, "C:\\", "A.TXT", platform::faArchive));
  EXPECT_TRUE(kit::TerminateRequested);
  const std::vector<Screen> s = Screens();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(s[0].rows[4].find(" FILE DELETION FAILED ") != std::string::npos);
  EXPECT_EQ(s[0].Text(17, 74, 1), "╝");
  EXPECT_EQ(s[0].Text(6, 8, 16), "Directory  : C:\\");
  EXPECT_EQ(s[0].Text(9, 8, 21), "Attributes :  Archive");
  EXPECT_EQ(s[0].Text(10, 8, 26), "Error code : Access denied");
  EXPECT_EQ(s[0].Attribute(10, 21), kit::EmphasisAttr);
  // Code 5 is shown as words, 32 as its number; the 16th character is a blank, which shows that no
  // text follows the number.
  EXPECT_EQ(s[1].Text(10, 8, 16), "Error code : 32 ");
  const std::string last = "Unable to delete file.   - press any key : ";
  const int first = RowOf(s[0], last);
  const int second = RowOf(s[1], last);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_EQ(std::abs(first - second), 1);
}

TEST_F(ReportDeleteFailure, SpecialFileTextNeverScrollsTheWindow) {
  // Two calls are made so that both positions of the last line are covered. If either scrolled the
  // window, the directory line would have left row 8.
  Keys("<dump> <dump> ");
  kit::ReportDeleteFailure(7, 5, 5, "C:\\", "RO.TXT", platform::faReadOnly);
  kit::ReportDeleteFailure(7, 5, 5, "C:\\", "RO.TXT", platform::faReadOnly);
  for (const Screen& s : Screens()) {
    EXPECT_TRUE(s.rows[6].find(" FILE DELETION FAILED ") != std::string::npos);  // two rows lower
    EXPECT_EQ(s.Text(8, 8, 16), "Directory  : C:\\");
    EXPECT_NE(RowOf(s, "Unable to delete file with special attributes.   - press any key :"), 0);
  }
}

// A run of deletions on files in the tree's root (C:\).
class Deletions : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    observed_.clear();
    // The lambda captures nothing and reaches observed_ because that is static. The directory
    // arrives as a view, and emplace_back stores its characters in a string that outlasts the
    // call.
    kit::SetDeletedFileObserver([](std::string_view directory) { observed_.emplace_back(directory); });
  }
  static std::string Host(const std::string& name) { return KitEnvironment::root + "/" + name; }
  static void MakeFile(const std::string& name, bool readOnly) {
    kortest::WriteFile(Host(name), "data");
    // A DOS read-only file is represented on the host by a missing owner write bit. The mode is
    // set after writing, since the file must be writable to receive its contents.
    chmod(Host(name).c_str(), readOnly ? 0444 : 0644);
  }
  // Looks at the mode bit instead of trying to write, so the answer is the same for a privileged
  // user. It is false for a file that is not there too, so tests that expect false also check that
  // the file exists.
  static bool Writable(const std::string& name) {
    struct stat st {};
    return stat(Host(name).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
  }
  static inline std::vector<std::string> observed_;
};

// BeginDeletions returns false when the run may go ahead and leaves its window open, because
// DeleteFileChecked shows directory and file name in it.
TEST_F(Deletions, BeginDeletionsFramesTheScreenAndAsks) {
  Keys("<dump>y");
  EXPECT_FALSE(kit::BeginDeletions());
  EXPECT_EQ(kit::OpenWindowCount(), 1);
  // Taken directly, not by <dump>, because no further key is asked for once the question has been
  // answered.
  const std::string dump = platform::internal::ScreenDumpText(1, "", true);
  const Screen asked = Screens().at(0);
  EXPECT_TRUE(asked.rows[0].find(" FILE DELETION IN PROGRESS ") != std::string::npos);
  EXPECT_EQ(asked.Text(5, 3, 36), " Proceed with deletions? (Y or N) : ");
  EXPECT_EQ(asked.Attribute(5, 3), kit::EmphasisAttr);
  EXPECT_EQ(asked.Text(7, 1, 1), "│");   // the single frame round the screen
  EXPECT_EQ(asked.Text(25, 80, 1), "┘");
  const Screen after = ParseDumps(dump).at(0);
  EXPECT_EQ(after.Text(2, 2, 11), "Directory :");
  EXPECT_EQ(after.Text(4, 2, 11), "File name :");
  EXPECT_EQ(after.Text(5, 2, 30), std::string(30, ' '));
}

// One script serves both calls. A declined run also leaves its window open, so it is closed before
// the second call. Only Esc requests termination; n merely declines.
TEST_F(Deletions, NoOrEscDeclines) {
  Keys("n<Esc>");
  EXPECT_TRUE(kit::BeginDeletions());
  EXPECT_FALSE(kit::TerminateRequested);
  kit::CloseWindow();
  EXPECT_TRUE(kit::BeginDeletions());
  EXPECT_TRUE(kit::TerminateRequested);
}

TEST_F(Deletions, SuppressionStopsFurtherSpecialFileQuestions) {
  MakeFile("RO1.TXT", true);
  MakeFile("RO2.TXT", true);
  MakeFile("PLAIN.TXT", false);
  // The three answers are: proceed, delete RO1.TXT, suppress further questions. RO2.TXT and
  // PLAIN.TXT are then deleted without using a key, so just two screens are dumped.
  Keys("y<dump>y<dump>y");
  ASSERT_FALSE(kit::BeginDeletions());
  EXPECT_TRUE(kit::DeleteFileChecked("RO1.TXT", "C:\\", "RO1.TXT"));
  EXPECT_TRUE(kit::DeleteFileChecked("RO2.TXT", "C:\\", "RO2.TXT"));
  EXPECT_TRUE(kit::DeleteFileChecked("PLAIN.TXT", "C:\\", "PLAIN.TXT"));
  EXPECT_FALSE(kortest::FileExists(Host("RO1.TXT")));
  EXPECT_FALSE(kortest::FileExists(Host("RO2.TXT")));
  EXPECT_FALSE(kortest::FileExists(Host("PLAIN.TXT")));
  // The observer is told the directory once for each deleted file, even when it is the same
  // directory again.
  EXPECT_EQ(observed_, (std::vector<std::string>{"C:\\", "C:\\", "C:\\"}));
  const std::vector<Screen> s = Screens();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].Text(2, 14, 3), "C:\\");
  EXPECT_EQ(s[0].Text(4, 14, 7), "RO1.TXT");
  EXPECT_TRUE(s[0].rows[5].find(" DELETION CONFIRMATION REQUIRED ") != std::string::npos);  // row 4 + 2
  EXPECT_EQ(s[1].Text(5, 3, 64), "Suppress output of further 'Special File' messages? (Y or N) :  ");
  // The question's line is cleared afterwards.
  const Screen now = ParseDumps(platform::internal::ScreenDumpText(1, "", false)).at(0);
  EXPECT_EQ(now.Text(5, 2, 60), std::string(60, ' '));
}

TEST_F(Deletions, WithoutSuppressionEverySpecialFileIsAskedAndTheQuestionComesOnce) {
  MakeFile("RO1.TXT", true);
  MakeFile("RO2.TXT", true);
  MakeFile("RO3.TXT", true);
  // The literals join into one script, split by step: proceed; delete RO1.TXT but do not suppress;
  // refuse RO2.TXT; delete RO3.TXT. RO3.TXT takes only one answer, which shows that the
  // suppression question is not repeated.
  Keys("y" "y<dump>n" "<dump>n" "<dump>y");
  ASSERT_FALSE(kit::BeginDeletions());
  EXPECT_TRUE(kit::DeleteFileChecked("RO1.TXT", "C:\\", "RO1.TXT"));
  EXPECT_FALSE(kit::DeleteFileChecked("RO2.TXT", "C:\\", "RO2.TXT"));  // refused
  EXPECT_TRUE(kit::DeleteFileChecked("RO3.TXT", "C:\\", "RO3.TXT"));
  EXPECT_FALSE(kortest::FileExists(Host("RO1.TXT")));
  EXPECT_TRUE(kortest::FileExists(Host("RO2.TXT")));
  EXPECT_FALSE(Writable("RO2.TXT"));
  EXPECT_FALSE(kortest::FileExists(Host("RO3.TXT")));
  // The refused RO2.TXT is not reported to the observer, so two entries remain.
  EXPECT_EQ(observed_.size(), 2u);
  const std::vector<Screen> s = Screens();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NE(s[0].Text(5, 3, 20).find("Suppress"), std::string::npos);
  EXPECT_NE(RowOf(s[1], " DELETION CONFIRMATION REQUIRED "), 0);
  EXPECT_EQ(s[1].Text(4, 14, 7), "RO2.TXT");
  EXPECT_NE(RowOf(s[2], " DELETION CONFIRMATION REQUIRED "), 0);
  EXPECT_EQ(s[2].Text(4, 14, 7), "RO3.TXT");
}

TEST_F(Deletions, ReadOnlyIsPutBackWhenTheEraseFails) {
  MakeFile("RO.TXT", true);
  std::string error;
  // The first delete fails with code 5, after the user has agreed and the read-only attribute has
  // been taken off.
  ASSERT_TRUE(platform::ConfigureFaults("delete@1=5", error)) << error;
  Keys("y" "y" "n" "<dump> ");
  ASSERT_FALSE(kit::BeginDeletions());
  EXPECT_FALSE(kit::DeleteFileChecked("RO.TXT", "C:\\", "RO.TXT"));
  EXPECT_TRUE(kortest::FileExists(Host("RO.TXT")));
  // MakeFile sets the mode with chmod and not through the platform, so the two SetAttr calls
  // counted below both come from DeleteFileChecked.
  EXPECT_FALSE(Writable("RO.TXT"));
  EXPECT_EQ(platform::FaultCallCount(platform::FaultOp::SetAttr), 2u);  // removed, then put back
  EXPECT_TRUE(observed_.empty());
  const Screen s = Screens().at(0);
  // ReportDeleteFailure at column 7, row 5, two rows lower for a special file.
  EXPECT_EQ(s.Text(7, 7, 1), "╔");
  EXPECT_TRUE(s.rows[6].find(" FILE DELETION FAILED ") != std::string::npos);
  EXPECT_EQ(s.Text(12, 8, 26), "Error code : Access denied");
  EXPECT_NE(RowOf(s, "Unable to delete file with special attributes."), 0);
}

TEST_F(Deletions, FailureOfAPlainFileIsReported) {
  MakeFile("PLAIN.TXT", false);
  std::string error;
  ASSERT_TRUE(platform::ConfigureFaults("delete@1=32", error)) << error;
  // A plain file is not asked about: the y answers BeginDeletions, and the blank closes the
  // failure message.
  Keys("y<dump> ");
  ASSERT_FALSE(kit::BeginDeletions());
  EXPECT_FALSE(kit::DeleteFileChecked("PLAIN.TXT", "C:\\", "PLAIN.TXT"));
  EXPECT_TRUE(kortest::FileExists(Host("PLAIN.TXT")));
  EXPECT_TRUE(Writable("PLAIN.TXT"));
  const Screen s = Screens().at(0);
  EXPECT_TRUE(s.rows[4].find(" FILE DELETION FAILED ") != std::string::npos);
  EXPECT_EQ(s.Text(10, 8, 15), "Error code : 32");
  EXPECT_NE(RowOf(s, "Unable to delete file.   - press any key : "), 0);
}

// A file that is already gone, or whose directory is gone, gives true, and the observer is still
// told. The one open window is that of BeginDeletions.
TEST_F(Deletions, VanishedFilesCountAsDeletedAndShowNothing) {
  Keys("y");
  ASSERT_FALSE(kit::BeginDeletions());
  EXPECT_TRUE(kit::DeleteFileChecked("GONE.TXT", "C:\\", "GONE.TXT"));
  EXPECT_TRUE(kit::DeleteFileChecked("NODIR\\GONE.TXT", "C:\\NODIR", "GONE.TXT"));
  EXPECT_EQ(kit::OpenWindowCount(), 1);
  EXPECT_TRUE(Screens().empty());
  EXPECT_EQ(observed_, (std::vector<std::string>{"C:\\", "C:\\NODIR"}));
}

// The quick quit menu runs in the test program quickquit, which ends through
// it (exit code 0) or reports a return from it with exit code 3.
class QuickQuit : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"ORIG", "WORK", "d"}) mkdir(tree_.Sub(dir).c_str(), 0755);
  }
  // A separate process is needed because a successful quit ends the program. The directory it ends
  // in is read from cwdHandOver, and the fixed third argument is the original directory for the
  // menu.
  kortest::RunResult Run(const std::string& key, const std::string& requested, const std::string& keys,
                         const std::string& fault = "") {
    kortest::RunOptions options;
    options.program = std::string(KOR_TESTBIN_DIR) + "/quickquit";
    options.args = {key, requested, "C:\\ORIG"};
    options.keys = keys;
    options.env["KOR_DRIVES"] = "C=" + tree_.path + ";D=" + tree_.Sub("d");
    // Set only on request, so that the other runs have no fault rule.
    if (!fault.empty()) options.env["KOR_FAULT"] = fault;
    options.workingDirectory = tree_.path;
    return kortest::RunProgram(options);
  }
  kortest::TempDir tree_;
};

// Q goes to the original directory even though C:\WORK was requested, and it needs no keys, as the
// menu is not shown.
TEST_F(QuickQuit, CapitalQEndsInTheOriginalDirectoryAtOnce) {
  const kortest::RunResult r = Run("Q", "C:\\WORK", "");
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.cwdHandOver, tree_.Sub("ORIG"));
  EXPECT_EQ(r.Final().Text(1, 1, 7), "return:");  // no directory chosen
}

TEST_F(QuickQuit, CtrlQEndsInTheRequestedDirectoryAtOnce) {
  struct Case {
    const char* requested;
    std::string host;
  } cases[] = {{"C:\\WORK\\", tree_.Sub("WORK")}, {"D:\\", tree_.Sub("d")}};
  for (const Case& c : cases) {
    const kortest::RunResult r = Run("ctrl-q", c.requested, "");
    EXPECT_EQ(r.exitCode, 0) << c.requested;
    EXPECT_EQ(r.cwdHandOver, c.host) << c.requested;
    const std::string chosen = std::string(c.requested).size() > 3 ? "C:\\WORK" : c.requested;
    EXPECT_EQ(r.Final().Text(1, 1, 8 + chosen.size()), "return: " + chosen);
  }
}

TEST_F(QuickQuit, CtrlQWithAnInaccessibleDirectoryShowsTheMenu) {
  // Two ways to fail: a directory that does not exist, and an existing one whose first chdir is
  // made to fail with 5. Both must lead to the same menu and message, and leaving it with Esc must
  // keep the starting directory.
  for (const std::string fault : {"", "chdir@1=5"}) {
    const kortest::RunResult r = Run("ctrl-q", fault.empty() ? "C:\\NOPE" : "C:\\WORK", "<dump><Esc>", fault);
    EXPECT_EQ(r.exitCode, 3) << fault;
    EXPECT_EQ(r.cwdHandOver, tree_.path) << fault;
    // At least the dumped menu and the screen at the end, which Final() looks at below.
    ASSERT_GE(r.screens.size(), 2u);
    const Screen& s = r.screens[0];
    EXPECT_TRUE(s.rows[16].find(" QUICK PROGRAM QUIT MENU ") != std::string::npos) << fault;
    EXPECT_EQ(s.Text(24, 2, 36), "Access to requested directory denied") << fault;
    EXPECT_FALSE(r.Final().Contains("QUICK PROGRAM QUIT MENU"));  // closed on Esc
  }
}

TEST_F(QuickQuit, LowerCaseQShowsTheMenu) {
  const kortest::RunResult r = Run("q", "C:\\WORK\\", "<dump><Esc>");
  EXPECT_EQ(r.exitCode, 3);
  const Screen& s = r.screens.at(0);
  EXPECT_EQ(s.Text(17, 1, 1), "╔");
  EXPECT_EQ(s.Text(25, 80, 1), "╝");
  EXPECT_EQ(s.Text(18, 3, 36), "Quit program to original directory:-");
  EXPECT_EQ(s.Text(19, 5, 7), "C:\\ORIG");
  EXPECT_EQ(s.Text(20, 3, 36), "Quit program to requested dirctory:-");
  EXPECT_EQ(s.Text(21, 5, 8), "C:\\WORK ");
  EXPECT_EQ(s.Text(23, 5, 9), "Select : ");
  EXPECT_EQ(s.Text(20, 2, 1), ">");  // the pointer starts on R
  EXPECT_EQ(s.Text(18, 2, 1), " ");
  // "Quit program to " is 16 characters from column 3, so both hot letters stand in column 19.
  EXPECT_EQ(s.Attribute(20, 19), kit::KeyAttr);  // hot letter r of "requested"
  EXPECT_EQ(s.Attribute(18, 19), kit::KeyAttr);  // hot letter o of "original"
  // "Select : " fills columns 5 to 13, so the cursor waits in column 14.
  EXPECT_NE(s.header.find("cursor 14,23"), std::string::npos) << s.header;
}

// The pointer starts on the requested directory, which Enter alone takes. That is the lower of the
// two choices, so Down wraps round to the original directory. An unknown key such as x chooses
// nothing.
TEST_F(QuickQuit, MenuChoices) {
  struct Case {
    const char* keys;
    int exitCode;
    std::string cwd;
  } cases[] = {
      {"r", 0, tree_.Sub("WORK")},
      {"<Enter>", 0, tree_.Sub("WORK")},
      {"o", 0, tree_.Sub("ORIG")},
      {"<Down><Enter>", 0, tree_.Sub("ORIG")},
      {"x<Esc>", 3, tree_.path},
  };
  for (const Case& c : cases) {
    const kortest::RunResult r = Run("q", "C:\\WORK", c.keys);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.keys;
    EXPECT_EQ(r.cwdHandOver, c.cwd) << c.keys;
  }
}

TEST_F(QuickQuit, FailedRequestKeepsTheMenuGoing) {
  // The r fails on a directory that does not exist, and the menu stays open with the message, so
  // that o can still end the program.
  const kortest::RunResult r = Run("q", "C:\\NOPE", "r<dump>o");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.cwdHandOver, tree_.Sub("ORIG"));
  EXPECT_EQ(r.screens.at(0).Text(24, 2, 36), "Access to requested directory denied");
}

}  // namespace
