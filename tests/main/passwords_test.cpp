// The password windows of the Application Menu exit, run headless through
// the control-file test program on control files written by the installer.
#include <gtest/gtest.h>

#include "main/control_run.h"

namespace {

using controltest::RunControl;
using controltest::ScreenWith;
using kortest::RunResult;
using kortest::Screen;
using kortest::TempDir;

// The numbers must match what the leave command passes to Halt. Its other exits are 3 for control
// files that fail to load and 2 for wrong usage, so neither can be mistaken for an answer.
constexpr int kAllowed = 10;
constexpr int kRefused = 11;

// Each call to Leave starts a new process, so one run sees the effect of an earlier run only
// through the control files in dir_.
class Passwords : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user and the master password both start as Kor1; the tests that change one of them find
    // that value still in the other. A fatal failure here keeps the test body from running.
    ASSERT_EQ(RunControl(dir_, "install", "", {{"KOR_DEFAULT_PASSWORD", "Kor1"}}).exitCode, 10);
  }
  RunResult Leave(const std::string& keys, std::map<std::string, std::string> env = {}) {
    return RunControl(dir_, "leave", keys, std::move(env));
  }
  // A corrupt file is a non-fatal failure, so the caller still goes on with the returned record. A
  // file of the wrong size gives an empty one.
  mainprog::FlowRecord Flow() {
    bool corrupt = true;
    const mainprog::FlowRecord f = controltest::ReadFlowRecord(dir_.path, corrupt);
    EXPECT_FALSE(corrupt);
    return f;
  }
  TempDir dir_;
};

// A framed window with its title in the top border and "Enter : " inside.
void ExpectPasswordWindow(const Screen& s, int left, int top, const std::string& title) {
  // Two opposite corners fix the size at 39 columns by 5 rows: a window at 21,11 must end at
  // column 59, row 15.
  EXPECT_EQ(s.Text(top, left, 1), "╔") << s.Joined();
  EXPECT_EQ(s.Text(top + 4, left + 38, 1), "╝") << s.Joined();
  EXPECT_NE(s.Text(top, left, 39).find(title), std::string::npos) << s.Joined();
  EXPECT_EQ(s.Text(top + 1, left + 1, 8), "Enter : ");
  EXPECT_EQ(s.Attribute(top + 1, left + 1), 0x07);
}

TEST_F(Passwords, UserWindowAcceptsTheUserPassword) {
  // The prompt starts in column 22 and is 8 wide, so typing starts in column 30. After "Ko" the
  // cursor stands at 32 although the cells still look empty.
  const RunResult run = Leave("<dump>Ko<dump>r1<Enter>");
  EXPECT_EQ(run.exitCode, kAllowed);
  ASSERT_GE(run.screens.size(), 2u);
  ExpectPasswordWindow(run.screens[0], 21, 11, " USER PASSWORD ");
  EXPECT_EQ(run.screens[1].Text(12, 30, 4), "    ");  // typed characters show as blanks
  EXPECT_NE(run.screens[1].header.find("cursor 32,12"), std::string::npos) << run.screens[1].header;
  EXPECT_FALSE(run.Final().Contains("PASSWORD"));
}

TEST_F(Passwords, EscAndFiveWrongEntriesRefuse) {
  EXPECT_EQ(Leave("Ko<Esc>").exitCode, kRefused);
  // Five wrong entries: the comparison heeds case, an empty entry uses up a try, and a mere
  // beginning of the password does not match.
  const RunResult wrong = Leave("a<Enter>kor1<Enter>KOR1<Enter><Enter>Kor<Enter>");
  EXPECT_EQ(wrong.exitCode, kRefused);
  // Four wrong entries leave one try, and the fifth entry is still compared before the exit is
  // refused.
  EXPECT_EQ(Leave("a<Enter>b<Enter>c<Enter>d<Enter>Kor1<Enter>").exitCode, kAllowed);
}

TEST_F(Passwords, UpOpensMasterWindowThenUserWindowTakesEnter) {
  const RunResult run = Leave("<Up><dump>Kor1<Enter><dump><Enter>");
  EXPECT_EQ(run.exitCode, kAllowed);
  ASSERT_GE(run.screens.size(), 3u);
  ExpectPasswordWindow(run.screens[0], 23, 13, " MASTER PASSWORD ");
  // The master window starts at 23,13 and does not cover this corner cell, so a blank here can
  // only mean that the user window is gone.
  EXPECT_EQ(run.screens[0].Text(11, 21, 1), " ");  // the user window has closed
  ExpectPasswordWindow(run.screens[1], 21, 11, " USER PASSWORD ");
  EXPECT_FALSE(run.screens[1].Contains("MASTER"));
}

TEST_F(Passwords, WrongMasterPasswordRefuses) {
  EXPECT_EQ(Leave("<Up>x<Enter>x<Enter>x<Enter>x<Enter>x<Enter>").exitCode, kRefused);
  EXPECT_EQ(Leave("<Up><Esc>").exitCode, kRefused);
}

TEST_F(Passwords, DownChangesTheUserPasswordTypedTwice) {
  // Down in place of Enter asks for a new password once the current one has been typed. New2
  // differs from New1 but becomes the entry to repeat, so the third entry completes the pair.
  const RunResult run = Leave("Kor1<Down><dump>New1<Enter>New2<Enter>New2<Enter><dump>x");
  EXPECT_EQ(run.exitCode, kAllowed);
  ASSERT_GE(run.screens.size(), 2u);
  const Screen& ask = run.screens[0];
  EXPECT_EQ(ask.Text(12, 22, 15), "New Password : ");
  EXPECT_NE(ask.header.find("cursor 37,12"), std::string::npos) << ask.header;
  EXPECT_EQ(run.screens[1].Text(14, 22, 22), "New password installed");
  const mainprog::FlowRecord f = Flow();
  EXPECT_EQ(f.userPassword, "New2");
  EXPECT_EQ(f.masterPassword, "Kor1");
  // The new password survives a new start; the old one no longer opens.
  EXPECT_EQ(Leave("New2<Enter>").exitCode, kAllowed);
  EXPECT_EQ(Leave("Kor1<Enter><Esc>").exitCode, kRefused);
}

TEST_F(Passwords, InvalidCharacterClearsTheEntry) {
  // The space makes "A B" invalid. The first dump shows the message, the second that the next
  // valid entry has removed it.
  const RunResult run = Leave("Kor1<Down>A B<Enter><dump>New1<Enter><dump>New1<Enter>x");
  EXPECT_EQ(run.exitCode, kAllowed);
  ASSERT_GE(run.screens.size(), 2u);
  EXPECT_EQ(run.screens[0].Text(13, 22, 21), "  Invalid character/s");
  EXPECT_EQ(run.screens[0].Text(14, 22, 35), "  Password cleared, please resubmit");
  EXPECT_FALSE(run.screens[1].Contains("Invalid"));
  EXPECT_EQ(Flow().userPassword, "New1");
}

TEST_F(Passwords, EscKeepsTheOldPassword) {
  // Esc at the repetition drops the change only; the correct old password still allows leaving.
  EXPECT_EQ(Leave("Kor1<Down>New1<Enter><Esc>").exitCode, kAllowed);
  EXPECT_EQ(Flow().userPassword, "Kor1");
}

TEST_F(Passwords, MasterWindowChangesTheMasterPassword) {
  EXPECT_EQ(Leave("<Up>Kor1<Down>Boss<Enter>Boss<Enter><Enter>").exitCode, kAllowed);
  EXPECT_EQ(Flow().masterPassword, "Boss");
  EXPECT_EQ(Flow().userPassword, "Kor1");
  EXPECT_EQ(Leave("<Up>Boss<Enter><Enter>").exitCode, kAllowed);
}

TEST_F(Passwords, FailedSaveShowsControlFilesError) {
  // The fault makes the first file creation fail with code 5. Leaving is still allowed, and the
  // stored password stays as it was.
  const RunResult run = Leave("Kor1<Down>New1<Enter>New1<Enter><dump><Enter>x", {{"KOR_FAULT", "create@1=5"}});
  EXPECT_EQ(run.exitCode, kAllowed);
  const int at = ScreenWith(run, "Err number = 36");
  ASSERT_GE(at, 0) << run.Final().Joined();
  EXPECT_TRUE(run.screens[size_t(at)].Contains(" CONTROL FILES ERROR "));
  EXPECT_EQ(Flow().userPassword, "Kor1");
}

TEST_F(Passwords, FailedSaveOnChangeableDeviceIsReported) {
  // Drive A sets dataOnChangeableDevice, which selects a message inside the password window
  // instead of the error window. RunControl adds its own KOR_DRIVES with emplace, so the value
  // given here wins.
  const RunResult run = RunControl(dir_, "leave", "Kor1<Down>New1<Enter>New1<Enter><dump>x",
                                   {{"KOR_FAULT", "create@1=5"}, {"KOR_DRIVES", "A=" + dir_.path}}, "A:\\");
  EXPECT_EQ(run.exitCode, kAllowed);
  const int at = ScreenWith(run, "Unable to save new password");
  ASSERT_GE(at, 0) << run.Final().Joined();
  EXPECT_EQ(run.screens[size_t(at)].Text(14, 22, 27), "Unable to save new password");
}

}  // namespace
