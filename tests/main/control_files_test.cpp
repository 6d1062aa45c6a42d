/*
 * Writes control files with the installer's code, loads them with the main program's code and
 * checks the error numbers, the stored bytes and the resulting start-up state. Loading reads the
 * configuration first and the flow file second, compares the check numbers they share, and
 * rewrites the flow file when its month or version is out of date. The fixture tests do this
 * inside the test process in a directory seen as C:\W; the later run tests start a separate
 * program and look at its exit code and screens. Startup and the colour set are global, so they
 * are reset between tests.
 */
#include "main/control_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "install/control_writer.h"
#include "install/default_password.h"
#include "kit/colours.h"
#include "main/always_menu_marker.h"
#include "main/control_run.h"
#include "main/startup_state.h"
#include "platform/dos_fixture.h"
#include "platform/fault.h"

namespace {

using mainprog::ControlFiles;
using mainprog::Startup;

// The program's clock is fixed at a moment of March 2024 for the whole run.
class DateEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { setenv("KOR_DATE", controltest::kDate, 1); }
};
const auto* const g_dateEnvironment = ::testing::AddGlobalTestEnvironment(new DateEnvironment);

// Year times 100 plus month, so it must match the month of controltest::kDate.
constexpr uint32_t kNow = 202403;

// Control files written by the installer's writers into C:\W.
class ControlFilesTest : public kortest::DosTree {
 protected:
  // The base class goes first, because it provides the tree that W is made in. Startup and the
  // colour set outlive a test, so values loaded by an earlier one are cleared here.
  void SetUp() override {
    DosTree::SetUp();
    MakeHostDir("W");
    Startup = {};
    Startup.workDirectory = "C:\\W\\";
    kit::SelectMonochromeSet();
  }

  // Both records carry the two check words. The loader takes files with different words for parts
  // of two installations, so other values here give a foreign pair.
  install::ControlRecords Records(uint32_t month, uint16_t first = 0x1234, uint16_t second = 0xABCD) const {
    return install::StartingRecords(3, month, first, second, "KOR");
  }
  void Install(const install::ControlRecords& r, const std::string& dir = "C:\\W") const {
    install::WriteConfigurationFile(dir, r.configuration);
    install::WriteFlowFileAtInstall(dir, r.flow);
  }
  void SetOldMtime(const std::string& rel) const {
    utimbuf times{946684800, 946684800};  // 2000-01-01
    ASSERT_EQ(utime(Host(rel).c_str(), &times), 0);
  }
  time_t Mtime(const std::string& rel) const {
    struct stat st {};
    stat(Host(rel).c_str(), &st);
    return st.st_mtime;
  }
};

TEST_F(ControlFilesTest, InstalledFilesReadBack) {
  Install(Records(kNow));
  EXPECT_EQ(ReadHost("W/__KORCon.fig").size(), 29u);
  EXPECT_EQ(ReadHost("W/_KORFlow").size(), 40u);
  ASSERT_EQ(mainprog::LoadControlFiles(), 0);
  const mainprog::FlowRecord& f = ControlFiles.flow;
  EXPECT_EQ(f.version, " 1.00");
  EXPECT_EQ(f.month, kNow);
  EXPECT_EQ(f.userPassword, "KOR");
  EXPECT_EQ(f.masterPassword, "KOR");
  EXPECT_EQ(f.check, (std::array<uint8_t, 4>{0x34, 0x12, 0xCD, 0xAB}));
  EXPECT_EQ(ControlFiles.configuration.check, f.check);
  EXPECT_EQ(Startup.linesPerScreen, 25);
  EXPECT_FALSE(Startup.goToApplicationMenu);
}

TEST_F(ControlFilesTest, RecordLayouts) {
  const install::ControlRecords r = install::StartingRecords(7, 202312, 0x1234, 0xABCD, "PASS");
  const mainprog::ConfigurationBytes c = mainprog::EncodeConfiguration(r.configuration);
  // The cursor shapes are 16-bit words, low byte first, so 0x0C0D is stored as 0D 0C and 0x000D as
  // 0D 00.
  const mainprog::ConfigurationBytes cWant = {0x34, 0x12, 0xCD, 0xAB, 25, 0, 0x00, 0x20, 0x0D, 0x0C, 0x0D, 0x00, 0};
  EXPECT_EQ(c, cWant);
  const mainprog::FlowBytes f = mainprog::EncodeFlow(r.flow);
  // The record takes 40 bytes. The version and both passwords are preceded by their length, and a
  // password field is eight bytes, filled up with 85, which limits a password to seven characters.
  // The month 202312 is 0x00031648 and stands low byte first at 12 and again at 17. The four check
  // bytes are scattered at 39, 30, 21 and 16.
  const mainprog::FlowBytes fWant = {40, 0, 0, 0, 0, 0, 5, ' ', '1', '.', '0', '0',
                                     0x48, 0x16, 0x03, 0x00,  // 202312 at 12
                                     0xAB, 0x48, 0x16, 0x03, 0x00, 0xCD, 4, 'P', 'A', 'S', 'S', 85, 85, 85, 0x12,
                                     4, 'P', 'A', 'S', 'S', 85, 85, 85, 0x34};
  EXPECT_EQ(f, fWant);
  const mainprog::FlowRecord back = mainprog::DecodeFlow(f);
  // Encoding the decoded record again shows that no field is lost or moved on the way.
  EXPECT_EQ(mainprog::EncodeFlow(back), f);
  EXPECT_EQ(mainprog::EncodeConfiguration(mainprog::DecodeConfiguration(c)), c);
  EXPECT_EQ(install::StartingRecords(3, 1, 0, 0, "X").configuration.normalCursorShape, 0x0607);
  EXPECT_EQ(install::StartingRecords(3, 1, 0, 0, "X").configuration.blockCursorShape, 0x0007);
}

// A bit of the stored flow file whose flip the checksum detects.
size_t DetectedBit(const std::string& stored) {
  for (size_t bit = 32; bit < 320; ++bit) {
    mainprog::FlowBytes b{}, out{}, temp{};
    std::copy(stored.begin(), stored.end(), b.begin());
    b[bit / 8] ^= uint8_t(1u << (bit % 8));
    if (editor::UnscrambleBlock(b, out, temp)) return bit;
  }
  return 0;
}

TEST_F(ControlFilesTest, ErrorNumbersFromFilesOnDisk) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    int expected;
  };
  // Flow file errors are 1 to 4 here, configuration errors 10 and 11, and 21 means that two
  // readable files don't belong together. The short files miss just one byte: 39 of 40 and 28 of
  // 29.
  const std::vector<Case> cases = {
      {"flow missing", [this] { unlink(Host("W/_KORFlow").c_str()); }, 1},
      {"flow empty", [this] { WriteHost("W/_KORFlow", ""); }, 2},
      {"flow short", [this] { WriteHost("W/_KORFlow", ReadHost("W/_KORFlow").substr(0, 39)); }, 2},
      {"bit flipped",
       [this] {
         std::string s = ReadHost("W/_KORFlow");
         const size_t bit = DetectedBit(s);
         ASSERT_NE(bit, 0u);
         s[bit / 8] = char(s[bit / 8] ^ (1 << (bit % 8)));
         WriteHost("W/_KORFlow", s);
       },
       4},
      {"configuration missing", [this] { unlink(Host("W/__KORCon.fig").c_str()); }, 10},
      {"configuration short",
       [this] { WriteHost("W/__KORCon.fig", ReadHost("W/__KORCon.fig").substr(0, 28)); }, 11},
      {"configuration of another installation",
       [this] {
         MakeHostDir("OTHER");
         // Complete and valid on their own; only the check words differ from those in W.
         Install(Records(kNow, 0x5678, 0x9999), "C:\\OTHER");
         WriteHost("W/__KORCon.fig", ReadHost("OTHER/__KORCon.fig"));
       },
       21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install(Records(kNow));
    c.damage();
    EXPECT_EQ(mainprog::LoadControlFiles(), c.expected);
  }
}

TEST_F(ControlFilesTest, ErrorNumbersOfFailingCalls) {
  struct Case {
    const char* fault;
    uint32_t month;  // an earlier month makes the start rewrite the flow file
    int expected;
  };
  // The first open, read and close belong to the configuration and the second to the flow file.
  // The third close belongs to the flow file being rewritten.
  const std::vector<Case> cases = {
      {"open@1=5", kNow, 10},      {"read@1=100", kNow, 11},     {"close@1=5", kNow, 12},
      {"open@2=5", kNow, 1},       {"read@2=100", kNow, 2},      {"close@2=5", kNow, 3},
      {"create@1=5", 202402, 6},   {"write@1=101", 202402, 7},   {"close@3=5", 202402, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Install(Records(c.month));
    std::string error;
    // Reset after Install, whose own file calls would otherwise shift the count.
    platform::ResetFaults();
    ASSERT_TRUE(platform::ConfigureFaults(c.fault, error)) << error;
    EXPECT_EQ(mainprog::LoadControlFiles(), c.expected);
    platform::ResetFaults();
  }
}

TEST_F(ControlFilesTest, FailedRewriteLeavesTheOldFlowFileWhole) {
  // A full disk (a short write), a write fault and a failed close while the
  // new month is written: the old flow file still reads, no work file stays.
  for (const char* fault : {"write@1=39", "write@1=101", "close@3=5"}) {
    SCOPED_TRACE(fault);
    Install(Records(202402));
    const std::string before = ReadHost("W/_KORFlow");
    std::string error;
    platform::ResetFaults();
    ASSERT_TRUE(platform::ConfigureFaults(fault, error)) << error;
    EXPECT_NE(mainprog::LoadControlFiles(), 0);
    platform::ResetFaults();
    // The bytes must match exactly: the new contents go to the work file first and replace the old
    // file only once they're complete.
    EXPECT_EQ(ReadHost("W/_KORFlow"), before);
    EXPECT_NE(access(Host("W/_KORFlow.$$$").c_str(), F_OK), 0);
  }
}

TEST_F(ControlFilesTest, FailedRewriteIgnoredOnChangeableDevice) {
  Install(Records(202402));
  // With this flag a failed rewrite isn't an error; the same fault gives 6 in
  // ErrorNumbersOfFailingCalls.
  Startup.dataOnChangeableDevice = true;
  std::string error;
  ASSERT_TRUE(platform::ConfigureFaults("create@1=5", error));
  EXPECT_EQ(mainprog::LoadControlFiles(), 0);
}

TEST_F(ControlFilesTest, NewMonthRewritesFlowFileSameMonthDoesNot) {
  Install(Records(202401));
  const std::string before = ReadHost("W/_KORFlow");
  ASSERT_EQ(mainprog::LoadControlFiles(), 0);
  const std::string after = ReadHost("W/_KORFlow");
  EXPECT_NE(after, before);
  // Starts as true so that a helper that doesn't set it fails the assertion.
  bool corrupt = true;
  const mainprog::FlowRecord f = controltest::ReadFlowRecord(Host("W"), corrupt);
  ASSERT_FALSE(corrupt);
  EXPECT_EQ(f.month, kNow);
  // Only month moves on; monthCopy still holds the value from before the rewrite.
  EXPECT_EQ(f.monthCopy, 202401u);
  EXPECT_EQ(f.userPassword, "KOR");

  // From here nothing may be written: the month is current, so both the bytes and the time stamp
  // have to stay.
  SetOldMtime("W/_KORFlow");
  ASSERT_EQ(mainprog::LoadControlFiles(), 0);
  EXPECT_EQ(ReadHost("W/_KORFlow"), after);
  EXPECT_EQ(Mtime("W/_KORFlow"), 946684800);
}

TEST_F(ControlFilesTest, SuccessiveWritesUseDifferentShifts) {
  Install(Records(kNow));
  ASSERT_EQ(mainprog::LoadControlFiles(), 0);
  // The fourth byte modulo kShiftModulus gives the shift of a write. The cast keeps a char above
  // 127 from turning negative.
  unsigned previous = uint8_t(ReadHost("W/_KORFlow")[3]) % editor::kShiftModulus;
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(mainprog::WriteFlowFile(), 0);
    const unsigned shift = uint8_t(ReadHost("W/_KORFlow")[3]) % editor::kShiftModulus;
    EXPECT_NE(shift, previous);
    previous = shift;
  }
  bool corrupt = true;
  EXPECT_EQ(controltest::ReadFlowRecord(Host("W"), corrupt).userPassword, "KOR");
  EXPECT_FALSE(corrupt);
}

TEST_F(ControlFilesTest, OtherVersionIsRewrittenWithThisMonth) {
  install::ControlRecords r = Records(202412);
  r.flow.version = " 0.90";
  Install(r);
  ASSERT_EQ(mainprog::LoadControlFiles(), 0);
  bool corrupt = true;
  const mainprog::FlowRecord f = controltest::ReadFlowRecord(Host("W"), corrupt);
  ASSERT_FALSE(corrupt);
  EXPECT_EQ(f.version, " 1.00");
  EXPECT_EQ(f.month, kNow);
}

TEST_F(ControlFilesTest, ReadOnlyFlowFileIsReadAndRewritten) {
  Install(Records(202401));
  ASSERT_EQ(chmod(Host("W/_KORFlow").c_str(), 0444), 0);
  ASSERT_EQ(mainprog::LoadControlFiles(), 0);
  bool corrupt = true;
  EXPECT_EQ(controltest::ReadFlowRecord(Host("W"), corrupt).month, kNow);
}

TEST_F(ControlFilesTest, ConfigurationSetsStartUpStateAndColours) {
  struct Case {
    uint8_t lines, colour, startInMenu;
    bool menu;
    uint8_t selectedRow, message;
  };
  // The line count matters to colours too: without colour, 50 lines turn the selected row from
  // 0x70 to 0x30, while 43 leave it. With colour set, 50 lines give 0x61.
  const std::vector<Case> cases = {
      {25, 0, 1, true, 0x70, 0x07},
      {43, 0, 0, false, 0x70, 0x07},
      {50, 0, 0, false, 0x30, 0x07},
      {50, 1, 0, false, 0x61, 0x1E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.lines) * 10 + c.colour);
    Startup = {};
    Startup.workDirectory = "C:\\W\\";
    kit::SelectMonochromeSet();
    install::ControlRecords r = Records(kNow);
    r.configuration.linesPerScreen = c.lines;
    r.configuration.colour = c.colour;
    r.configuration.startInMenu = c.startInMenu;
    Install(r);
    ASSERT_EQ(mainprog::LoadControlFiles(), 0);
    EXPECT_EQ(Startup.linesPerScreen, c.lines);
    EXPECT_EQ(Startup.goToApplicationMenu, c.menu);
    // Starting in the menu also leaves an entry command pending and suppresses notes, so the three
    // flags move together.
    EXPECT_EQ(Startup.entryCommandPending, c.menu);
    EXPECT_EQ(Startup.notesSuppressed, c.menu);
    EXPECT_EQ(kit::SelectedRowAttr, c.selectedRow);
    EXPECT_EQ(kit::MessageAttr, c.message);
  }
}

TEST_F(ControlFilesTest, ConfigurationColourOnly) {
  install::ControlRecords r = Records(kNow);
  r.configuration.colour = 1;
  r.configuration.linesPerScreen = 50;
  install::WriteConfigurationFile("C:\\W", r.configuration);
  std::string cwd;
  platform::GetDir(0, cwd);
  struct Case {
    const char* directory;
    uint8_t message;
  };
  // A directory without the file leaves the monochrome set as it was. A closing backslash makes no
  // difference.
  for (const Case& c : {Case{"", 0x07}, Case{"C:\\MISSING", 0x07}, Case{"C:\\", 0x07}, Case{"C:\\W", 0x1E},
                        Case{"C:\\W\\", 0x1E}}) {
    SCOPED_TRACE(c.directory);
    kit::SelectMonochromeSet();
    mainprog::ReadConfigurationColour(c.directory);
    EXPECT_EQ(kit::MessageAttr, c.message);
    EXPECT_EQ(kit::SelectedRowAttr, c.message == 0x1E ? 0x61 : 0x70);
    std::string now;
    platform::GetDir(0, now);
    EXPECT_EQ(now, cwd);
  }
}

// Searches the file of the running test program itself, so a second copy of the marker among its
// constants would make this fail.
TEST(AlwaysMenuMarker, FoundOnceInTheProgramFileAndNotSet) {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int64_t at = mainprog::FindAlwaysMenuMarker(file);
  ASSERT_GE(at, 0);
  EXPECT_EQ(file[size_t(at)], mainprog::kAlwaysMenuNormal);
  EXPECT_FALSE(mainprog::AlwaysMenuMarkerSet());
}

TEST(AlwaysMenuMarker, SearchAcceptsEitherFlagAndRefusesTwoMarkers) {
  const std::vector<uint8_t> marker = {0x1F, 'k', 0xB3, 0xFE, 0x9D, 'M', 0x02};
  std::vector<uint8_t> bytes(100, 0);
  std::copy(marker.begin(), marker.end(), bytes.begin() + 50);
  // The marker starts at 50 and the result is the position of its flag byte, three further on.
  EXPECT_EQ(mainprog::FindAlwaysMenuMarker(bytes), 53);
  bytes[53] = 'n';
  EXPECT_EQ(mainprog::FindAlwaysMenuMarker(bytes), 53);
  bytes[53] = 'x';
  EXPECT_EQ(mainprog::FindAlwaysMenuMarker(bytes), -1);
  bytes[53] = 'n';
  std::copy(marker.begin(), marker.end(), bytes.begin() + 10);
  EXPECT_EQ(mainprog::FindAlwaysMenuMarker(bytes), -1);
}

TEST(DefaultPassword, SettingOrBuiltInDefault) {
  struct Case {
    const char* value;  // nullptr: unset
    const char* expected;
  };
  // The cases show the limits: seven characters pass and eight don't, a space is refused and 0x7F
  // is still accepted. A refused value falls back to the built-in default.
  for (const Case& c : {Case{nullptr, "KOR"}, Case{"Secret7", "Secret7"}, Case{"a b", "KOR"}, Case{"12345678", "KOR"},
                        Case{"\x7f!", "\x7f!"}}) {
    if (c.value == nullptr) {
      unsetenv(install::kDefaultPasswordVariable);
    } else {
      setenv(install::kDefaultPasswordVariable, c.value, 1);
    }
    EXPECT_EQ(install::DefaultPassword(), c.expected) << (c.value ? c.value : "(unset)");
  }
  // Later tests in this process would otherwise see the last value.
  unsetenv(install::kDefaultPasswordVariable);
  EXPECT_TRUE(install::ValidPassword("!"));
  EXPECT_FALSE(install::ValidPassword(""));
  EXPECT_FALSE(install::ValidPassword("a\x80"));
}

// Whole runs of the test program: the error window and the end of the program.
struct ErrorRun {
  const char* name;
  std::function<void(const kortest::TempDir&)> damage;
  int number;
};

TEST(ControlFilesRun, ErrorWindowThenProgramEnds) {
  const std::vector<ErrorRun> cases = {
      {"flow missing", [](const kortest::TempDir& d) { unlink(d.Sub("_KORFlow").c_str()); }, 1},
      {"flow empty", [](const kortest::TempDir& d) { kortest::WriteFile(d.Sub("_KORFlow"), ""); }, 2},
      {"bit flipped",
       [](const kortest::TempDir& d) {
         std::string s = kortest::ReadFile(d.Sub("_KORFlow"));
         const size_t bit = DetectedBit(s);
         s[bit / 8] = char(s[bit / 8] ^ (1 << (bit % 8)));
         kortest::WriteFile(d.Sub("_KORFlow"), s);
       },
       4},
      {"configuration missing", [](const kortest::TempDir& d) { unlink(d.Sub("__KORCon.fig").c_str()); }, 10},
      {"configuration short",
       [](const kortest::TempDir& d) {
         kortest::WriteFile(d.Sub("__KORCon.fig"), kortest::ReadFile(d.Sub("__KORCon.fig")).substr(0, 11));
       },
       11},
      {"configuration of another installation",
       [](const kortest::TempDir& d) {
         kortest::TempDir other;
         // Installing under a different clock setting gives this configuration check words of its
         // own.
         ASSERT_EQ(controltest::RunControl(other, "install", "", {{"KOR_DATE", "2024-03-16 11:11:11"}}).exitCode, 10);
         kortest::WriteFile(d.Sub("__KORCon.fig"), kortest::ReadFile(other.Sub("__KORCon.fig")));
       },
       21},
  };
  for (const ErrorRun& c : cases) {
    SCOPED_TRACE(c.name);
    kortest::TempDir dir;
    // Exit code 10 stands for a run that went through; after the error window the program ends
    // with 0.
    ASSERT_EQ(controltest::RunControl(dir, "install", "").exitCode, 10);
    c.damage(dir);
    const kortest::RunResult run = controltest::RunControl(dir, "read", "<dump><Enter>");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_GE(run.screens.size(), 2u);
    // Dumped while the window waits for a key; the final screen, after Enter, must no longer show
    // it.
    const kortest::Screen& s = run.screens[0];
    EXPECT_EQ(s.Text(15, 2, 1), "╔");
    EXPECT_EQ(s.Text(20, 68, 1), "╝");
    EXPECT_TRUE(s.Text(15, 2, 67).find(" CONTROL FILES ERROR ") != std::string::npos) << s.Joined();
    EXPECT_EQ(s.Text(16, 3, 32), "Unable to read control files, or");
    EXPECT_EQ(s.Text(17, 3, 40), "      control files have been corrupted.");
    const std::string number = std::to_string(c.number);
    // The number is padded to three columns, so 1 is followed by two blanks and 10 by one.
    EXPECT_EQ(s.Text(18, 3, 16), "Err number = " + number + std::string(3 - number.size(), ' '));
    EXPECT_EQ(s.Text(19, 3, 63), "Reinstate the files or re-install the system - press any key : ");
    EXPECT_EQ(s.Attribute(16, 3), 0x07);
    EXPECT_EQ(s.Attribute(18, 3), 0x0F);
    EXPECT_FALSE(run.Final().Contains("CONTROL FILES ERROR"));
  }
}

TEST(ControlFilesRun, InstalledFilesStartTheProgram) {
  kortest::TempDir dir;
  ASSERT_EQ(controltest::RunControl(dir, "install", "").exitCode, 10);
  const kortest::RunResult run = controltest::RunControl(dir, "read", "");
  EXPECT_EQ(run.exitCode, 10);
  EXPECT_EQ(run.Final().Text(1, 1, 12), "lines=25 pen");
  EXPECT_TRUE(run.Final().Contains("menu=0")) << run.Final().Joined();
}

TEST(ControlFilesRun, MarkedProgramFileStartsInTheApplicationMenu) {
  kortest::TempDir dir;
  ASSERT_EQ(controltest::RunControl(dir, "install", "").exitCode, 10);
  std::string program = kortest::ReadFile(std::string(KOR_TESTBIN_DIR) + "/controlfiles");
  const std::vector<uint8_t> bytes(program.begin(), program.end());
  const int64_t at = mainprog::FindAlwaysMenuMarker(bytes);
  ASSERT_GE(at, 0);
  // The flag is changed in a copy of the program file. The installed configuration doesn't ask for
  // the menu, as the run before shows, so menu=1 can come only from this byte.
  program[size_t(at)] = char(mainprog::kAlwaysMenuForced);
  const std::string marked = dir.Sub("marked");
  kortest::WriteFile(marked, program);
  ASSERT_EQ(chmod(marked.c_str(), 0755), 0);

  kortest::RunOptions options;
  options.program = marked;
  options.args = {"read", "C:\\"};
  options.env = {{"KOR_DRIVES", "C=" + dir.path}, {"KOR_DATE", controltest::kDate}};
  const kortest::RunResult run = kortest::RunProgram(options);
  EXPECT_EQ(run.exitCode, 10);
  EXPECT_TRUE(run.Final().Contains("pending=1 notes=1 menu=1")) << run.Final().Joined();
}

TEST(ControlFilesRun, InstallerEndsWhenAFileCannotBeWritten) {
  kortest::TempDir dir;
  // The first file created is the configuration and the second the flow file, so each fault stops
  // the installer at a different one.
  const kortest::RunResult config = controltest::RunControl(dir, "install", "x", {{"KOR_FAULT", "create@1=5"}});
  EXPECT_EQ(config.exitCode, 1);
  EXPECT_TRUE(config.Final().Contains("Unable to write configuration file")) << config.Final().Joined();
  const kortest::RunResult flow = controltest::RunControl(dir, "install", "", {{"KOR_FAULT", "create@2=5"}});
  EXPECT_EQ(flow.exitCode, 1);
}

}  // namespace
