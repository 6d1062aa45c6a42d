// The platform core in process: heap budget, fault specs, the virtual clock,
// the speaker log and the console text layer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/heap.h"
#include "platform/internal/script.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "support/program_run.h"

namespace platform {
namespace {

// ---- heap ----

std::vector<size_t> g_failedSizes;
void RecordFailure(size_t size) { g_failedSizes.push_back(size); }

// Budget, failure hook and fault table belong to the process, so every test sets them up and puts
// them back for the tests after it.
struct HeapTest : ::testing::Test {
  void SetUp() override {
    ResetFaults();
    g_failedSizes.clear();
    SetHeapFailureHook(RecordFailure);
  }
  void TearDown() override {
    SetHeapFailureHook(nullptr);
    SetHeapBudget(64 * 1024 * 1024);
    ResetFaults();
  }
};

TEST_F(HeapTest, BudgetLimitsAllocationsAndFreeingGivesBack) {
  SetHeapBudget(10000);
  void* a = GetMem(6000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(MaxAvail(), 4000);
  EXPECT_EQ(MemAvail(), 4000);
  // One byte more than the 4000 left is refused, while exactly 4000 succeeds below. No bookkeeping
  // bytes are charged to the budget.
  EXPECT_EQ(GetMem(4001), nullptr);
  void* b = GetMem(4000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(MaxAvail(), 0);
  EXPECT_EQ(GetMem(1), nullptr);
  // The hook gets the refused sizes only, in the order of the calls.
  EXPECT_EQ(g_failedSizes, (std::vector<size_t>{4001, 1}));
  // The size given back must be the size requested, since it is what the budget regains: 0 + 6000,
  // then + 4000 makes the full 10000.
  FreeMem(a, 6000);
  EXPECT_EQ(MaxAvail(), 6000);
  FreeMem(b, 4000);
  EXPECT_EQ(MemAvail(), 10000);
}

TEST_F(HeapTest, InjectedAllocationFaultFailsOnlyThatCall) {
  std::string error;
  ASSERT_TRUE(ConfigureFaults("alloc@2=8", error)) << error;
  void* first = GetMem(10);
  void* second = GetMem(20);
  void* third = GetMem(30);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(g_failedSizes, (std::vector<size_t>{20}));
  // Only the calls that succeeded are charged: 10 + 30. The failed call still reaches the hook and
  // still counts as one of the three below.
  EXPECT_EQ(MemAvail(), HeapBudget() - 40);
  EXPECT_EQ(FaultCallCount(FaultOp::Alloc), 3u);
  FreeMem(first, 10);
  FreeMem(third, 30);
}

// ---- fault specs ----

struct FaultCase {
  const char* setting;
  // The operation whose calls are checked; the setting may name others as well.
  FaultOp op;
  std::vector<int> results;  // FaultCheck of calls 1, 2, ...
};

class FaultSpec : public ::testing::TestWithParam<FaultCase> {
 protected:
  void TearDown() override { ResetFaults(); }
};

TEST_P(FaultSpec, FailsTheChosenCalls) {
  ResetFaults();
  std::string error;
  ASSERT_TRUE(ConfigureFaults(GetParam().setting, error)) << error;
  std::vector<int> results;
  // Each check counts as one call of the operation, so the length of the expected list decides how
  // many calls are made.
  for (size_t i = 0; i < GetParam().results.size(); ++i) results.push_back(FaultCheck(GetParam().op));
  EXPECT_EQ(results, GetParam().results) << GetParam().setting;
}

// "@2" hits the second call alone, "@3+" the third and all later ones. Operations are counted
// separately, one operation may have several rules, and their order in the text does not matter:
// seek gives 6, 25, 25 with the later rule written first.
INSTANTIATE_TEST_SUITE_P(
    Specs, FaultSpec,
    ::testing::Values(FaultCase{"open@2=5", FaultOp::Open, {0, 5, 0, 0}},
                      FaultCase{"read@3+=30", FaultOp::Read, {0, 0, 30, 30, 30}},
                      FaultCase{"delete@1+=5", FaultOp::Delete, {5, 5, 5}},
                      FaultCase{"write@1=29,write@3=28", FaultOp::Write, {29, 0, 28, 0}},
                      FaultCase{"open@1=2,rename@2=17", FaultOp::Rename, {0, 17, 0}},
                      FaultCase{"rename@2=17,open@1=2", FaultOp::Open, {2, 0, 0}},
                      FaultCase{"seek@2+=25,seek@1=6", FaultOp::Seek, {6, 25, 25}},
                      FaultCase{"findfirst@4=18", FaultOp::FindFirst, {0, 0, 0, 18, 0}},
                      FaultCase{"alloc@1=65535", FaultOp::Alloc, {65535, 0}}));

TEST(FaultSpec, EveryOperationNameAndOnlyThatOperation) {
  // The names must stand in the order of the FaultOp values, because the index is cast to the enum
  // below.
  const char* names[] = {"create", "open",    "read",   "write", "close", "seek",  "rename",    "delete",
                         "getattr", "setattr", "settime", "mkdir", "rmdir", "chdir", "findfirst", "alloc"};
  for (size_t i = 0; i < std::size(names); ++i) {
    // Each round starts the counts anew; otherwise "@1" would already have passed for operations
    // checked in an earlier round. Each of the 16 rounds checks all 16 operations once.
    ResetFaults();
    std::string error;
    ASSERT_TRUE(ConfigureFaults(std::string(names[i]) + "@1=5", error)) << names[i] << ": " << error;
    for (size_t op = 0; op < std::size(names); ++op) {
      EXPECT_EQ(FaultCheck(static_cast<FaultOp>(op)), op == i ? 5 : 0) << names[i] << " / " << names[op];
    }
  }
  ResetFaults();
}

TEST(FaultSpec, ARefusedSpecChangesNothing) {
  ResetFaults();
  std::string error;
  ASSERT_TRUE(ConfigureFaults("open@1=5", error)) << error;
  // The first item is valid, but the second spoils the whole setting. Neither is installed, and
  // the earlier rule for open keeps both its code and its unused first call.
  EXPECT_FALSE(ConfigureFaults("read@1=6,bogus@1=5", error));
  EXPECT_EQ(FaultCheck(FaultOp::Read), 0);
  EXPECT_EQ(FaultCheck(FaultOp::Open), 5);
  ResetFaults();
}

class BadFaultSpec : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override { ResetFaults(); }
};

TEST_P(BadFaultSpec, IsRefusedWithAMessage) {
  std::string error;
  EXPECT_FALSE(ConfigureFaults(GetParam(), error));
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // the message.
  EXPECT_EQ(error.rfind("KOR_FAULT: ", 0), 0u) << error;
}

// Call numbers start at 1 and error codes run from 1 to 65535, so 0 and 65536 are refused. An
// empty item between commas or one incomplete item makes the whole setting invalid.
INSTANTIATE_TEST_SUITE_P(Specs, BadFaultSpec,
                         ::testing::Values("open", "open@1", "open=5", "=5@1", "open@=5", "open@+=5", "open@0=5",
                                           "open@0+=5", "open@1=0", "open@1=65536", "open@1=5x", "open@x=5",
                                           "open@1+=", "open@1++=5", "bogus@1=5", "open@1=5,,read@1=5",
                                           "open@1=5,read"));

// ---- clock, speaker and key reading: once per process ----

// Runs the checks in a fresh process: the clock reads KOR_DATE and the key
// source is chosen once per process. The checks return what went wrong.
void InFreshProcess(std::string (*checks)()) {
  // The threadsafe style starts the test program again for the child. A plain fork would inherit a
  // clock and key source that an earlier test may already have fixed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The checks run in the child, where a failed expectation would be lost. They return text
  // instead, which goes to stderr, and the exit code carries the verdict.
  EXPECT_EXIT(
      {
        const std::string failures = checks();
        std::fputs(failures.c_str(), stderr);
        std::_Exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// One string holds every field, so a single comparison covers date, time, hundredths and weekday,
// with Sunday as 0: w4 is a Thursday.
std::string Stamp(const DateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%02d w%d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.hundredths, t.dayOfWeek);
  return buf;
}

// Collects mismatches instead of stopping, so one run of the child reports them all.
void Check(std::string& failures, const std::string& got, const std::string& want) {
  if (got != want) failures += "got \"" + got + "\", want \"" + want + "\"\n";
}

std::string VirtualClockChecks() {
  // Must come before the first use of the clock, which reads the variable once.
  setenv("KOR_DATE", "2026-12-31 23:59:58", 1);
  std::string failures;
  Check(failures, Stamp(Now()), "2026-12-31 23:59:58.00 w4");
  Check(failures, ClockIsVirtual() ? "virtual" : "real", "virtual");
  const int64_t start = NowUnixSeconds();
  usleep(30000);  // real time does not move the clock
  Check(failures, Stamp(Now()), "2026-12-31 23:59:58.00 w4");
  Check(failures, std::to_string(MonotonicMilliseconds()), "0");
  // 58.00 plus 1.25 seconds is 59.25; the 750 ms that follow reach 60.00 and carry through minute,
  // hour, day, month and year.
  console::Delay(1250);
  Check(failures, Stamp(Now()), "2026-12-31 23:59:59.25 w4");
  Check(failures, std::to_string(MonotonicMilliseconds()), "1250");
  console::Delay(750);
  Check(failures, Stamp(Now()), "2027-01-01 00:00:00.00 w5");
  // 1250 and 750 ms add up to exactly 2 whole seconds.
  Check(failures, std::to_string(NowUnixSeconds() - start), "2");
  return failures;
}

TEST(Clock, KorDateStartsTheClockAndOnlyDelaysAdvanceIt) { InFreshProcess(VirtualClockChecks); }

std::string DateOnlyChecks() {
  // The date alone starts the clock at midnight; the leap day has to be accepted.
  setenv("KOR_DATE", "2024-02-29", 1);
  std::string failures;
  Check(failures, Stamp(Now()), "2024-02-29 00:00:00.00 w4");
  return failures;
}

TEST(Clock, KorDateMayOmitTheTime) { InFreshProcess(DateOnlyChecks); }

std::string SpeakerChecks() {
  setenv("KOR_DATE", "2026-12-22 10:00:00", 1);
  kortest::TempDir dir;
  const std::string log = dir.Sub("speaker.log");
  setenv("KOR_SPEAKER_LOG", log.c_str(), 1);
  Sound(220);
  console::Delay(100);
  NoSound();
  NoSound();  // no tone: nothing to log
  Sound(440);
  console::Delay(30);
  Sound(880);  // a new tone ends the one sounding
  console::Delay(20);
  NoSound();
  std::string failures;
  // A line is the frequency and the sum of the delays while the tone sounded. The second Sound
  // closes the 440 tone after 30 ms, so no NoSound is needed between the two.
  Check(failures, kortest::ReadFile(log), "220 100\n440 30\n880 20\n");
  return failures;
}

TEST(Speaker, LogsEachToneWithItsLength) { InFreshProcess(SpeakerChecks); }

// Runs in the test process itself, without setting KOR_DATE. The 5 ms of host time must not be
// added, so the length stays 100 and not 105.
TEST(Speaker, HeadlessToneLastsItsDelaysWhateverTheHostTakes) {
  kortest::TempDir dir;
  const std::string log = dir.Sub("speaker.log");
  setenv("KOR_SPEAKER_LOG", log.c_str(), 1);
  Sound(220);
  console::Delay(100);
  usleep(5000);  // slow work on the host
  NoSound();
  // The variable would otherwise stay set for later tests and point into this test's temporary
  // directory.
  unsetenv("KOR_SPEAKER_LOG");
  EXPECT_EQ(kortest::ReadFile(log), "220 100\n");
}

std::string ReadKeyChecks() {
  kortest::TempDir dir;
  kortest::WriteFile(dir.Sub("keys"), "<F1>a<C-Left>");
  std::string failures, error;
  if (!internal::LoadKeyScript(dir.Sub("keys"), error)) return error + "\n";
  // A scripted key does not show as waiting before it is read, but the second half of an extended
  // key does. The three keys take five reads: 0 and 0x3B for F1, then 'a', then 0 and 0x73 for
  // Ctrl-Left.
  Check(failures, console::KeyPressed() ? "pressed" : "none", "none");  // not typed ahead
  Check(failures, std::to_string(console::ReadKey()), "0");
  Check(failures, console::KeyPressed() ? "pressed" : "none", "pressed");  // the scan code waits
  Check(failures, std::to_string(console::ReadKey()), std::to_string(0x3B));
  Check(failures, std::to_string(console::ReadKey()), std::to_string('a'));
  Check(failures, std::to_string(console::ReadKey()), "0");
  Check(failures, std::to_string(console::ReadKey()), std::to_string(0x73));
  return failures;
}

TEST(Console, ReadKeyGivesZeroThenTheScanCodeOfAnExtendedKey) { InFreshProcess(ReadKeyChecks); }

// ---- console text layer ----

struct ConsoleTest : ::testing::Test {
  void SetUp() override {
    SetVideoMode(3);
    console::TextMode(console::kCO80);
    // Everything outside a test's window shows as '#' in 70.
    for (int i = 0; i < 80 * 25; ++i) {
      // A cell takes two bytes, the character and then its attribute. The filler makes a write
      // outside the window visible in either of them.
      VideoMemory()[i * 2] = '#';
      VideoMemory()[i * 2 + 1] = 0x70;
    }
  }
  void TearDown() override { console::TextMode(console::kCO80); }

  // Characters of a screen row (from 1), columns from..to (from 1).
  static std::string Cells(int row, int from, int to) {
    std::string out;
    // Rows and columns count from 1, memory from 0: row 5, column 10 is byte (4 * 80 + 9) * 2 =
    // 658, and its attribute is at 659.
    for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(VideoMemory()[((row - 1) * 80 + c - 1) * 2]));
    return out;
  }
  static int Attr(int row, int column) { return VideoMemory()[((row - 1) * 80 + column - 1) * 2 + 1]; }
  static std::string Where() { return std::to_string(console::WhereX()) + "," + std::to_string(console::WhereY()); }
};

TEST_F(ConsoleTest, WindowBoundsAndCursor) {
  console::Window(10, 5, 20, 8);
  // The row is in the high byte and the column in the low byte, both from 0: 10,5 becomes 0x0409
  // and 20,8 becomes 0x0713.
  EXPECT_EQ(console::WindMin(), 0x0409);
  EXPECT_EQ(console::WindMax(), 0x0713);
  EXPECT_EQ(Where(), "1,1");
  EXPECT_EQ(Bios().cursorColumn, 9);
  EXPECT_EQ(Bios().cursorRow, 4);
  // Positions are relative to the window: column 11 is screen column 20, or 19 from 0, and row 4
  // is screen row 8, or 7 from 0. This is the last cell of the 11 by 4 window.
  console::GotoXY(11, 4);
  EXPECT_EQ(Where(), "11,4");
  EXPECT_EQ(Bios().cursorColumn, 19);
  EXPECT_EQ(Bios().cursorRow, 7);
  // Positions outside the window are ignored.
  console::GotoXY(12, 1);
  console::GotoXY(1, 5);
  console::GotoXY(0, 1);
  EXPECT_EQ(Where(), "11,4");
  // So are windows off the screen or inside out.
  console::Window(0, 1, 10, 10);
  console::Window(1, 1, 81, 25);
  console::Window(1, 1, 80, 26);
  console::Window(20, 5, 10, 8);
  console::Window(1, 9, 80, 8);
  // A refused Window call leaves the previous window in force; it is not cut down to fit the
  // screen.
  EXPECT_EQ(console::WindMin(), 0x0409);
  EXPECT_EQ(console::WindMax(), 0x0713);
}

TEST_F(ConsoleTest, WriteWrapsAndScrollsInsideTheWindow) {
  console::Window(10, 5, 14, 7);  // 5 columns, 3 rows
  console::TextAttr() = 0x1E;
  // The 15 characters fill the 5 by 3 cells exactly. Writing the last one already scrolls, so
  // "abcde" is lost and the cursor waits at the start of an empty third row.
  console::Write("abcdefghijklmno");
  // The last cell of the window wraps and scrolls the window up.
  EXPECT_EQ(Cells(5, 9, 15), "#fghij#");
  EXPECT_EQ(Cells(6, 9, 15), "#klmno#");
  EXPECT_EQ(Cells(7, 9, 15), "#     #");
  // The row that scrolls in is blank and takes the current TextAttr, not the attribute of the
  // cells it replaces.
  EXPECT_EQ(Attr(7, 12), 0x1E);
  EXPECT_EQ(Where(), "1,3");
  console::Write("pq");
  EXPECT_EQ(Cells(7, 9, 15), "#pq   #");
  EXPECT_EQ(Where(), "3,3");
  // The rows above and below the window must be untouched, which shows that scrolling moves only
  // the window's own cells.
  EXPECT_EQ(Cells(4, 1, 80), std::string(80, '#'));
  EXPECT_EQ(Cells(8, 1, 80), std::string(80, '#'));
  EXPECT_EQ(Attr(4, 10), 0x70);
}

TEST_F(ConsoleTest, CarriageReturnLineFeedBackspaceAndBell) {
  console::Window(10, 5, 14, 7);
  console::ClrScr();
  console::Write("ab\ncd");  // a line feed keeps the column
  EXPECT_EQ(Cells(5, 10, 14), "ab   ");
  EXPECT_EQ(Cells(6, 10, 14), "  cd ");
  // X goes to column 1 and the cursor to 2. The three backspaces stop at column 1 without erasing,
  // Y replaces X, and the cursor ends at 2.
  console::Write("\rX\b\b\bY");  // a backspace stops at the window's left edge
  EXPECT_EQ(Cells(6, 10, 14), "Y cd ");
  EXPECT_EQ(Where(), "2,2");
  console::Write("\a");  // the bell writes nothing
  EXPECT_EQ(Cells(6, 10, 14), "Y cd ");
  EXPECT_EQ(Where(), "2,2");
  // From row 2 the first line feed reaches row 3, the last. The second moves "Y cd " up to the
  // window's first row, while the cursor keeps column 2.
  console::Write("\n\n");  // the second line feed scrolls
  EXPECT_EQ(Cells(5, 9, 15), "#Y cd #");
  EXPECT_EQ(Cells(6, 10, 14), "     ");
  EXPECT_EQ(Where(), "2,3");
}

TEST_F(ConsoleTest, ClrEolAndClrScrStayInTheWindow) {
  console::Window(10, 5, 14, 7);
  console::GotoXY(3, 2);
  console::TextAttr() = 0x4F;
  console::ClrEol();
  // Column 3 of the window is screen column 12, so 12 to 14 are cleared. Columns 10 and 11, left
  // of the cursor, keep their filler, and so does 15 beyond the window.
  EXPECT_EQ(Cells(6, 9, 15), "###   #");
  EXPECT_EQ(Attr(6, 14), 0x4F);
  EXPECT_EQ(Attr(6, 15), 0x70);
  EXPECT_EQ(Cells(5, 9, 15), "#######");
  // ClrEol leaves the cursor where it is, while ClrScr below moves it to the window's first cell.
  EXPECT_EQ(Where(), "3,2");
  console::ClrScr();
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(Cells(row, 9, 15), "#     #") << row;
  EXPECT_EQ(Attr(7, 10), 0x4F);
  EXPECT_EQ(Where(), "1,1");
  EXPECT_EQ(Bios().cursorColumn, 9);
  EXPECT_EQ(Bios().cursorRow, 4);
}

}  // namespace
}  // namespace platform
