/*
 * Checks path-name validation, end-reason texts, I/O result handling, key polling and the heap
 * error hook on a simulated platform. The tests talk to the kit mostly through globals: a test
 * loads a key script or a fault rule, calls one kit function, then reads back flags such as
 * TerminateRequested and EndReason. Scripts and rules therefore have to be in place before the
 * call they are meant for. The fixture resets this shared state before and after its tests, so
 * that one test's faults or pending I/O result do not reach the next.
 */
#include "kit/checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/heap.h"
#include "platform/video.h"
#include "support/kit_screen.h"

namespace con = platform::console;

namespace {

class ChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kortest::ResetKit();
    platform::ResetFaults();
    // Reading the result discards one still pending, which CheckIo would otherwise pick up as its
    // own.
    platform::IoResult();
  }
  void TearDown() override {
    platform::ResetFaults();
    // The heap test switches this mode off; true is the value it expects to find at its start.
    kit::SetHeapFailureMode(true);
    kortest::ResetKit();
  }

  // Opens an existing file with the given fault rule ("" for none).
  void OpenWithFault(const std::string& rule) {
    std::string error;
    platform::ResetFaults();
    // ConfigureFaults is skipped for an empty rule, and the reset above has already removed the
    // previous one.
    if (!rule.empty()) {
      ASSERT_TRUE(platform::ConfigureFaults(rule, error)) << error;
    }
    kortest::WriteFile(dir.Sub("F.TXT"), "x");
    platform::DosFile f;
    platform::Assign(f, kortest::DosDirectoryOf(dir.path) + "F.TXT");
    platform::Reset(f, 1);
    // On a failed open the file stays Closed and nothing here may call IoResult, because that
    // would use up the error the test wants CheckIo to see.
    if (f.state != platform::FileState::Closed) {
      // Read before Close, so that the value asserted belongs to Reset; the second IoResult drops
      // whatever Close left.
      const uint16_t result = platform::IoResult();
      platform::Close(f);
      platform::IoResult();
      ASSERT_EQ(result, 0);  // a failed open leaves its error for CheckIo
    }
  }
  kortest::TempDir dir;
};

// The three flags stand in the argument order of CheckPathName, and refused is its expected return
// value: true means the name is rejected.
struct PathCase {
  std::string text;
  bool wildcardsForbidden, pathAllowed, fullPathRequired;
  bool refused;
};

TEST(CheckPathNameTest, Table) {
  // Several rows differ in one flag only, to pin that flag's effect: "C:KOR.EXE" is refused when a
  // full path is required and accepted when it is not, and "*.TXT" passes once wildcards are no
  // longer forbidden.
  const std::vector<PathCase> cases = {
      {"C:\\TOOLS\\KOR.EXE", true, true, true, false},
      {"C:KOR.EXE", true, true, true, true},
      {"C:KOR.EXE", true, true, false, false},
      {"C:ABCDEFGHI", true, true, false, true},  // the name after the colon is checked whole
      {"TOOLS\\\\KOR", true, true, false, true},
      {"TOOLS\\KOR", true, true, false, false},
      {"TOOLS\\KOR\\", true, true, false, false},
      {"\\TOOLS", true, true, false, false},
      {"\\\\TOOLS", true, true, false, true},
      {"C:\\\\TOOLS", true, true, false, true},
      {"C:\\", true, true, true, false},
      {"C:", true, true, true, true},  // full path: longer than 2
      {"1:\\X", true, true, false, true},
      {"c:\\x", true, true, true, false},
      {"NAME.TEXT", true, false, false, true},
      {"ABCDEFGHIJ", true, false, false, true},
      {"ABCDEFGH", true, false, false, false},
      {"ABCDEFGH.TXT", true, false, false, false},
      {"ABCDEFGHI.TX", true, false, false, true},
      {"A+B.TXT", true, false, false, true},
      {"*.TXT", true, false, false, true},
      {"*.TXT", false, false, false, false},
      {"KOR?.E*", false, false, false, false},
      {"", false, false, false, true},
      {"A.B.C", true, false, false, true},
      {".TXT", true, false, false, true},
      {"NAME.", true, false, false, true},
      {"A B", true, false, false, true},
      {"A\"B", true, false, false, true},
      {"A/B", true, true, false, true},
      {"A[1]", true, false, false, true},
      {"A|B", true, false, false, true},
      {"A<B", true, false, false, true},
      {"A;B", true, false, false, true},
      {"A,B", true, false, false, true},
      {"C:X", true, false, false, true},  // no colon without paths
      {"DIR\\X", true, false, false, true},
      {"AB:C", true, true, false, true},  // colon only as second character
      {"C:\\TOOLS\\VERYLONGNAME", true, true, true, true},
      {"C:\\TOOLS\\..\\X", true, true, true, true},
      {std::string("A") + static_cast<char>(128), true, false, false, true},
      {"A~1.TXT", true, false, false, false},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(kit::CheckPathName(c.text, c.wildcardsForbidden, c.pathAllowed, c.fullPathRequired), c.refused)
        << c.text << " wild-forbidden=" << c.wildcardsForbidden << " path=" << c.pathAllowed
        << " full=" << c.fullPathRequired;
  }
}

TEST(EndReasonTextTest, Table) {
  const std::vector<std::pair<uint16_t, std::string>> cases = {
      {3, "Not enough memory for sort"},
      {13, "User termination requested"},
      {16, "Insufficient memory to run function."},
      {40, "Insufficient memory for directory processing."},
      {0, ""},
      {41, ""},
  };
  for (const auto& [code, text] : cases) {
    // EndReasonText takes no argument and reads this global, so each row stores its code first.
    // Codes without a text, such as 0 and 41, give an empty string.
    kit::EndReason = code;
    EXPECT_EQ(kit::EndReasonText(), text) << code;
  }
}

// CheckIo returns true for an error, CheckIoOk returns true for success. The flag goes through
// three states here: result 5 sets it, result 0 leaves it set, and result 2 clears it.
TEST_F(ChecksTest, CheckIoKeepsTheResultAndTheAccessDeniedFlag) {
  // The rule makes the first open fail with result 5.
  OpenWithFault("open@1=5");
  EXPECT_TRUE(kit::CheckIo());
  EXPECT_EQ(kit::LastFileResult(), 5);
  EXPECT_TRUE(kit::AccessDenied());

  OpenWithFault("");
  EXPECT_TRUE(kit::CheckIoOk());  // success leaves the flag as it was
  EXPECT_EQ(kit::LastFileResult(), 0);
  EXPECT_TRUE(kit::AccessDenied());

  OpenWithFault("open@1=2");
  EXPECT_FALSE(kit::CheckIoOk());
  EXPECT_EQ(kit::LastFileResult(), 2);
  EXPECT_FALSE(kit::AccessDenied());
}

TEST_F(ChecksTest, TooManyOpenFilesShowsTheAdvice) {
  kortest::ScreenDumps dumps;
  OpenWithFault("open@1=4");
  kortest::UseKeys("<dump>x");
  // With a pattern on the screen, any cell the advice window fails to restore shows up in the
  // comparison of the bytes before and after.
  kortest::FillPattern();
  const std::string before = kortest::ScreenBytes();
  EXPECT_TRUE(kit::CheckIo());
  EXPECT_FALSE(kit::AccessDenied());
  EXPECT_EQ(kortest::ScreenBytes(), before);
  const std::string screen = dumps.Text();
  EXPECT_NE(screen.find("═ TOO MANY FILES OPEN ═"), std::string::npos);
  EXPECT_NE(screen.find("║ The program needs to have more open files than DOS is"), std::string::npos);
  EXPECT_NE(screen.find("║ setup to handle.  The FILES command in the Config.Sys file"), std::string::npos);
  EXPECT_NE(screen.find("║ needs to be changed to reflect more files.  Say FILES= 20"), std::string::npos);
  EXPECT_NE(screen.find("║   - press any key : "), std::string::npos);
}

TEST_F(ChecksTest, PollEscReadsAllWaitingKeys) {
  EXPECT_FALSE(kit::PollEsc());
  // A key behind <busy> counts as already waiting. The Esc stands between a and b, so PollEsc has
  // to notice it and still read on to b, which is why KeyPressed is false afterwards.
  kortest::UseKeys("z<busy>a<busy><Esc><busy>b");
  EXPECT_EQ(con::ReadKey(), 'z');
  EXPECT_TRUE(kit::PollEsc());
  EXPECT_TRUE(kit::TerminateRequested);
  EXPECT_EQ(kit::EndReason, 13);
  EXPECT_FALSE(con::KeyPressed());
  EXPECT_TRUE(kit::PollEsc());  // still set
}

// The Esc is still reported, but reason 16 is not overwritten by 13: the first cause of
// termination wins.
TEST_F(ChecksTest, PollEscKeepsAnEarlierReason) {
  kit::TerminateRequested = true;
  kit::EndReason = 16;
  kortest::UseKeys("z<busy><Esc>");
  con::ReadKey();
  EXPECT_TRUE(kit::PollEsc());
  EXPECT_EQ(kit::EndReason, 16);
}

TEST_F(ChecksTest, FlushKeyboardDropsKeysAndSwitchesCapsLockOff) {
  platform::Bios().keyboardFlags = platform::kFlagCapsLock | platform::kFlagNumLock;
  // F3 arrives as two codes, 0 and a scan code, and both must go, or the next ReadKey would return
  // the scan code. The q has no <busy> before it, so it is not yet waiting and survives the flush.
  kortest::UseKeys("z<busy><F3>q");
  con::ReadKey();
  kit::FlushKeyboard();
  EXPECT_EQ(platform::Bios().keyboardFlags, platform::kFlagNumLock);
  EXPECT_EQ(con::ReadKey(), 'q');
}

TEST_F(ChecksTest, ReadMenuKeyKeepsCapsLockOff) {
  kortest::SpeakerLog speaker;
  platform::Bios().keyboardFlags = platform::kFlagCapsLock;
  // Caps Lock comes on twice in mid-script, before b and before F5. Each time the key that follows
  // is lost with one beep, which makes two beeps in all.
  kortest::UseKeys("a<CapsLock>bc<CapsLock><F5><Down>");
  EXPECT_EQ(kit::ReadMenuKey(), 'a');  // switched off before reading: taken as usual
  EXPECT_EQ(speaker.Beeps(), 0);
  EXPECT_EQ(kit::ReadMenuKey(), 'c');  // b came with Caps Lock on: dropped with a beep
  EXPECT_EQ(speaker.Beeps(), 1);
  EXPECT_EQ(platform::Bios().keyboardFlags & platform::kFlagCapsLock, 0);
  EXPECT_EQ(kit::ReadMenuKey(), 0);  // the extended F5 is dropped whole
  // ReadMenuKey returned only the leading 0 of Down; the scan code is left for the caller to
  // fetch.
  EXPECT_EQ(con::ReadKey(), 0x50);
  EXPECT_EQ(speaker.Beeps(), 2);
}

TEST_F(ChecksTest, HeapErrorHookSetsTheEndReasonInHeapFailureMode) {
  kit::InstallHeapErrorHook();
  // With no budget, GetMem(100) fails in both modes and returns null. Only the mode decides
  // whether the failure also requests termination.
  platform::SetHeapBudget(0);
  EXPECT_TRUE(kit::HeapFailureMode());
  kit::SetHeapFailureMode(false);
  EXPECT_EQ(platform::GetMem(100), nullptr);
  EXPECT_FALSE(kit::TerminateRequested);
  kit::SetHeapFailureMode(true);
  EXPECT_EQ(platform::GetMem(100), nullptr);
  EXPECT_TRUE(kit::TerminateRequested);
  EXPECT_EQ(kit::EndReason, 16);
}

}  // namespace
