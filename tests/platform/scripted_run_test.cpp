// Whole scripted runs of the keyecho test program: key delivery, the keyboard
// flag byte, screen dumps, the end of a run and the start-up settings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

using kortest::RunOptions;
using kortest::RunResult;
using kortest::Screen;
using kortest::TempDir;

// Runs keyecho once with the step letters as its only argument. The program repeats these steps in
// rounds, one key read per round in the cases below, until <Esc> or the end of the script. env is
// taken by value so that it can be moved into the options.
RunResult Echo(const std::string& steps, const std::string& keys, std::map<std::string, std::string> env = {},
               const std::string& workingDirectory = {}) {
  RunOptions options;
  options.program = std::string(KOR_TESTBIN_DIR) + "/keyecho";
  options.args = {steps};
  options.keys = keys;
  options.env = std::move(env);
  options.workingDirectory = workingDirectory;
  return kortest::RunProgram(options);
}

// The rounds the program wrote (rows 2 onwards of a screen, trailing blanks
// dropped, up to the first empty row).
std::vector<std::string> Rounds(const Screen& screen) {
  std::vector<std::string> out;
  // Index 0 is the heading row, which belongs to no round.
  for (size_t row = 1; row < screen.rows.size(); ++row) {
    std::string text = screen.rows[row];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Stopping at the first empty row keeps the exit procedures' line and the glyph row, both near
    // the bottom of the screen, out of the result.
    if (text.empty()) break;
    out.push_back(text);
  }
  return out;
}

// Fills a row up to 80 columns. The caller passes the number of characters because size() counts
// bytes, and a glyph such as "☺" takes three. The count must not exceed 80: a negative difference
// would turn into a huge size_t.
std::string Padded(const std::string& text, int utf8Characters) {
  return text + std::string(static_cast<size_t>(80 - utf8Characters), ' ');
}

struct DeliveryCase {
  const char* name;
  const char* steps;
  const char* keys;
  // One string per round. A round with a p step starts with + when a key was waiting or - when
  // none was; then come the key word and, after the slash, the keyboard flag byte in hex.
  // "-1E61/00" is: nothing waiting, then "a" read with no flags set.
  std::vector<std::string> rounds;
  int exitCode;
};

class KeyDelivery : public ::testing::TestWithParam<DeliveryCase> {};

// Compares the rounds left on the final screen, so the keys, their order and the flag byte at each
// read are checked together.
TEST_P(KeyDelivery, FollowsTheTypingRule) {
  const DeliveryCase& c = GetParam();
  const RunResult r = Echo(c.steps, c.keys);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.stderrText;
  EXPECT_EQ(Rounds(r.Final()), c.rounds) << r.Final().Joined();
}

// DropAfterDelay, steps dxr: the delay makes "a" available, x drops it and r reads "b"; in the
// next round "c" is dropped and <Esc> read. Locks adds up bits: after <CapsLock> the flags are 40;
// <NumLock> and a shifted "A" give 40 + 20 + 02 = 62; Caps Lock off and Scroll Lock on leave 20 +
// 10 = 30; the last two tokens clear both. A run that reads <Esc> ends with exit code 3.
INSTANTIATE_TEST_SUITE_P(
    Rule, KeyDelivery,
    ::testing::Values(
        // A script key is never typed ahead: polling before a read sees nothing.
        DeliveryCase{"PollBeforeRead", "pr", "ab<Esc>", {"-1E61/00", "-3062/00", "-011B/00"}, 3},
        // A delay is a wait: the next key becomes available during it.
        DeliveryCase{"DelayThenPoll", "dpr", "ab<Esc>", {"+1E61/00", "+3062/00", "+011B/00"}, 3},
        // <busy> makes the key available as soon as the one before it was read.
        DeliveryCase{"Busy", "pr", "a<busy>b<Esc>", {"-1E61/00", "+3062/00", "-011B/00"}, 3},
        // Dropping waiting keys leaves the keys not yet typed alone ...
        DeliveryCase{"DropNothing", "xr", "abc<Esc>", {"1E61/00", "3062/00", "2E63/00", "011B/00"}, 3},
        // ... and drops a key made available by <busy> or by a delay.
        DeliveryCase{"DropBusyKey", "xr", "a<busy>bc<Esc>", {"1E61/00", "2E63/00", "011B/00"}, 3},
        DeliveryCase{"DropAfterDelay", "dxr", "abc<Esc>", {"3062/00", "011B/00"}, 3},
        // Keyboard flags: Shift/Ctrl/Alt follow the key delivered, Insert
        // toggles on each Ins key, the lock tokens toggle their bits and enter
        // no key.
        DeliveryCase{"Modifiers", "r", "aA<C-a><A-x><S-F1><C-Left><S-Tab>b<Esc>",
                     {"1E61/00", "1E41/02", "1E01/04", "2D00/08", "5400/02", "7300/04", "0F00/02", "3062/00",
                      "011B/00"},
                     3},
        DeliveryCase{"Insert", "r", "<Ins>a<Ins>b<Esc>", {"5200/80", "1E61/80", "5200/00", "3062/00", "011B/00"}, 3},
        DeliveryCase{"Locks", "r", "<CapsLock>a<NumLock>A<CapsLock><ScrollLock>b<NumLock><ScrollLock><Esc>",
                     {"1E61/40", "1E41/62", "3062/30", "011B/00"}, 3}),
    [](const ::testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.name); });

// The glyph row the program puts into row 25: codes 0..31, 127, 130, 219.
const std::string kGlyphs = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂é█";
// 32 control codes plus three more. It is kept by hand because kGlyphs.size() would give the
// longer UTF-8 byte count; change both together.
constexpr int kGlyphCount = 35;

// Full-width empty rows, since a dump keeps trailing blanks and writes each of its 25 rows with 80
// characters.
std::string BlankRows(int count) {
  std::string out;
  for (int r = 0; r < count; ++r) out += std::string(80, ' ') + "\n";
  return out;
}

TEST(ScreenDump, HasTheExactFormat) {
  TempDir dir;
  const std::string dumpFile = dir.Sub("dump");
  // A <dump> is taken when the script reaches it, between two keys. The first one therefore shows
  // the "-" of the poll already written but no key yet, and the second shows the finished round
  // for "a" and the next poll.
  const RunResult r = Echo("gpr", "<dump>a<dump><Esc>", {{"KOR_SCREEN_DUMP", dumpFile}, {"KOR_SCREEN_ATTRS", "1"}});
  ASSERT_EQ(r.exitCode, 3) << r.stderrText;

  // "KEYECHO" in 1F, everything else in 07.
  std::string attributes = "--- attributes ---\n";
  // Attributes are written as two hex digits per cell without spaces, so a row is 160 digits and
  // ends after column 79. Only the seven cells of the heading differ, which lets one block serve
  // all three screens.
  for (int cell = 0; cell < 80 * 25; ++cell) {
    attributes += cell < 7 ? "1F" : "07";
    if (cell % 80 == 79) attributes += "\n";
  }
  const std::string heading = Padded("KEYECHO", 7) + "\n";
  const std::string glyphs = Padded(kGlyphs, kGlyphCount) + "\n";
  // The rows of each screen must add up to 25: for the first, heading 1 + round 1 + blank 22 +
  // glyphs 1. Each further line the program writes takes one from BlankRows. Cursor positions
  // count from 1 as column,row, so the 19 characters of the last line leave the cursor at 20,24.
  const std::string expected =
      "=== screen 1 80x25 cursor 2,2 shape 0607 ===\n" + heading + Padded("-", 1) + "\n" + BlankRows(22) +
      glyphs + attributes +
      "=== screen 2 80x25 cursor 2,3 shape 0607 ===\n" + heading + Padded("-1E61/00 ", 9) + "\n" +
      Padded("-", 1) + "\n" + BlankRows(21) + glyphs + attributes +
      // The final screen: the exit procedures ran (B first, then A) before it.
      "=== screen 3 80x25 cursor 20,24 shape 0607 final exit 3 ===\n" + heading + Padded("-1E61/00 ", 9) + "\n" +
      Padded("-011B/00 ", 9) + "\n" + BlankRows(20) + Padded("exit procedures: BA", 19) +
      "\n" + glyphs + attributes;
  EXPECT_EQ(kortest::ReadFile(dumpFile), expected);
}

TEST(ScreenDump, ShowsAHiddenCursorAsOff) {
  // The script's own dump and the final one are both checked: the hidden cursor replaces the
  // position by "off" and lasts until the program ends.
  const RunResult r = Echo("hr", "<dump><Esc>");
  ASSERT_EQ(r.exitCode, 3) << r.stderrText;
  // Fatal, because the two lines below index the list.
  ASSERT_EQ(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0].header, "=== screen 1 80x25 cursor off shape 2000 ===");
  EXPECT_EQ(r.screens[1].header, "=== screen 2 80x25 cursor off shape 2000 final exit 3 ===");
}

struct ExhaustCase {
  const char* name;
  const char* steps;
  const char* keys;
  // The complete header lines in order, so an extra or missing dump fails the case as well.
  std::vector<std::string> headers;
};

class Exhaustion : public ::testing::TestWithParam<ExhaustCase> {};

// Running out of keys is not an immediate stop: the screen is dumped as "exhausted", the exit
// procedures still run and write to the screen, and the final dump follows with exit code 99.
TEST_P(Exhaustion, DumpsThenEndsWith99) {
  const ExhaustCase& c = GetParam();
  const RunResult r = Echo(c.steps, c.keys);
  EXPECT_EQ(r.exitCode, 99) << r.stderrText;
  std::vector<std::string> headers;
  for (const Screen& s : r.screens) headers.push_back(s.header);
  EXPECT_EQ(headers, c.headers);
  // The exit procedures run after the exhausted dump, before the final one.
  ASSERT_GE(r.screens.size(), 2u);
  // The size check above has to be fatal: with fewer than two screens this unsigned subtraction
  // would wrap round.
  EXPECT_FALSE(r.screens[r.screens.size() - 2].Contains("exit procedures"));
  EXPECT_EQ(r.Final().Text(24, 1, 19), "exit procedures: BA");
}

// The cursor tells where the script ran dry. In OnARead "a" fills row 2, and the second read finds
// nothing with the cursor at 1,3. With an empty script it is still at 1,2. In AfterATrailingDump
// the poll has already written "-", hence column 2, and the trailing <dump> gives its own screen
// before the exhausted one.
INSTANTIATE_TEST_SUITE_P(
    End, Exhaustion,
    ::testing::Values(
        ExhaustCase{"OnARead", "r", "a",
                    {"=== screen 1 80x25 cursor 1,3 shape 0607 exhausted ===",
                     "=== screen 2 80x25 cursor 20,24 shape 0607 final exit 99 ==="}},
        ExhaustCase{"OnADelay", "dr", "a",
                    {"=== screen 1 80x25 cursor 1,3 shape 0607 exhausted ===",
                     "=== screen 2 80x25 cursor 20,24 shape 0607 final exit 99 ==="}},
        ExhaustCase{"AfterATrailingDump", "pr", "a<dump>",
                    {"=== screen 1 80x25 cursor 2,3 shape 0607 ===",
                     "=== screen 2 80x25 cursor 2,3 shape 0607 exhausted ===",
                     "=== screen 3 80x25 cursor 20,24 shape 0607 final exit 99 ==="}},
        ExhaustCase{"EmptyScript", "r", "",
                    {"=== screen 1 80x25 cursor 1,2 shape 0607 exhausted ===",
                     "=== screen 2 80x25 cursor 20,24 shape 0607 final exit 99 ==="}}),
    [](const ::testing::TestParamInfo<ExhaustCase>& info) { return std::string(info.param.name); });

TEST(StartupErrors, UnknownTokenNamesItAndItsPosition) {
  // The token stands at position 4 because the line break counts: a, b, line break, "<".
  const RunResult r = Echo("r", "ab\n<Foo>c");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.stderrText.find("<Foo>"), std::string::npos) << r.stderrText;
  EXPECT_NE(r.stderrText.find("position 4"), std::string::npos) << r.stderrText;
  // An empty header means that no screen was written: the script is checked before the program
  // draws or ends through the usual exit path.
  EXPECT_TRUE(r.Final().header.empty()) << "no screen is dumped: " << r.Final().header;
}

TEST(StartupErrors, UnreadableKeyScriptIsNamed) {
  // The env entry points the program at a file that does not exist; the message has to carry the
  // path so that the user can see which setting is wrong.
  const RunResult r = Echo("r", "", {{"KOR_KEYS", "/nonexistent/keys.txt"}});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.stderrText.find("/nonexistent/keys.txt"), std::string::npos) << r.stderrText;
}

struct SettingCase {
  const char* variable;
  const char* value;
  const char* quoted;  // what the message quotes
};

class StartupSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(StartupSetting, MalformedEndsWithCode2AndAMessage) {
  // The script is valid, so a setting that was wrongly accepted would let the run end with code 3
  // instead of 2.
  const RunResult r = Echo("r", "<Esc>", {{GetParam().variable, GetParam().value}});
  EXPECT_EQ(r.exitCode, 2) << r.stderrText;
  // One line naming the setting and quoting the value.
  EXPECT_EQ(r.stderrText.rfind(std::string(GetParam().variable) + ": ", 0), 0u) << r.stderrText;
  EXPECT_NE(r.stderrText.find(GetParam().quoted), std::string::npos) << r.stderrText;
  // The first line break must also be the last character, which proves a single line. Empty output
  // would pass this comparison, as both sides become npos, but it fails the two checks before it.
  EXPECT_EQ(r.stderrText.find('\n'), r.stderrText.size() - 1) << r.stderrText;
  EXPECT_TRUE(r.Final().header.empty());
}

// A list setting quotes just the faulty entry: "C=/;C=/tmp" names the second C, and the empty rule
// between two commas is quoted as "". The twenty nines do not fit into 64 bits, so the heap size
// must be refused rather than wrapped. The last date has the right form but a month 13.
INSTANTIATE_TEST_SUITE_P(Values, StartupSetting,
                         ::testing::Values(SettingCase{"KOR_FAULT", "open@x=5", "\"open@x=5\""},
                                           SettingCase{"KOR_FAULT", "bogus@1=5", "\"bogus@1=5\""},
                                           SettingCase{"KOR_FAULT", "open@1=5,,read@1=5", "\"\""},
                                           SettingCase{"KOR_HEAP", "12k", "12k"}, SettingCase{"KOR_HEAP", "-1", "-1"},
                                           SettingCase{"KOR_HEAP", "99999999999999999999", "99999999999999999999"},
                                           SettingCase{"KOR_DRIVES", "C", "\"C\""},
                                           SettingCase{"KOR_DRIVES", "C=relative", "\"C=relative\""},
                                           SettingCase{"KOR_DRIVES", "C=/;C=/tmp", "\"C=/tmp\""},
                                           SettingCase{"KOR_DISPLAY", "vt52", "\"vt52\""},
                                           SettingCase{"KOR_DATE", "next tuesday", "\"next tuesday\""},
                                           SettingCase{"KOR_DATE", "2026-13-01 10:00:00", "\"2026-13-01 10:00:00\""}));

TEST(ProgramEnd, HandsOverTheFinalHostDirectory) {
  TempDir dir;
  const std::string sub = dir.Sub("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  // Mapping C to the host's root keeps both the start directory and its parent reachable for the
  // program.
  const std::map<std::string, std::string> drives = {{"KOR_DRIVES", "C=/"}};
  EXPECT_EQ(Echo("r", "<Esc>", drives, sub).cwdHandOver, sub);
  // The directory at the end counts, on the exhausted path too.
  const RunResult up = Echo("ur", "", drives, sub);
  EXPECT_EQ(up.exitCode, 99);
  EXPECT_EQ(up.cwdHandOver, dir.path);
}

struct HeapCase {
  const char* name;
  std::map<std::string, std::string> env;
  const char* rounds;  // the M+/M- of the three rounds
};

class HeapRun : public ::testing::TestWithParam<HeapCase> {};

TEST_P(HeapRun, AllocationsFollowTheBudgetAndTheFaults) {
  TempDir dir;
  std::map<std::string, std::string> env = GetParam().env;
  // Added to every case's own settings, so that the counts can be checked whatever the budget or
  // fault rule is.
  env["KOR_FAULT_COUNT"] = dir.Sub("counts");
  const RunResult r = Echo("mor", "ab<Esc>", env);
  ASSERT_EQ(r.exitCode, 3) << r.stderrText;
  std::string rounds;
  // Each round starts with the two characters of the m step, followed by two of the o step.
  for (const std::string& line : Rounds(r.Final())) rounds += line.substr(0, 2);
  EXPECT_EQ(rounds, GetParam().rounds);
  // Every round opened the missing file (DOS error 2) once; the counts say so.
  const std::string counts = kortest::ReadFile(dir.Sub("counts"));
  // Refused allocations count too: the total is 3 in every case, including those where the budget
  // or a rule makes some of them fail.
  EXPECT_NE(counts.find("alloc 3\n"), std::string::npos) << counts;
  EXPECT_NE(counts.find("open 3\n"), std::string::npos) << counts;
  EXPECT_EQ(Rounds(r.Final())[0].substr(2, 2), "O2");
}

// A budget of 2500 has room for two of the three allocations. "alloc@2=8" fails the second call
// alone, while "alloc@2+=8" fails the second and all later ones. In TwoRules each operation has
// its own counter: the ninth open is never reached, so only the first allocation fails.
INSTANTIATE_TEST_SUITE_P(Settings, HeapRun,
                         ::testing::Values(HeapCase{"Default", {}, "M+M+M+"},
                                           HeapCase{"Budget", {{"KOR_HEAP", "2500"}}, "M+M+M-"},
                                           HeapCase{"OneFault", {{"KOR_FAULT", "alloc@2=8"}}, "M+M-M+"},
                                           HeapCase{"FaultOnwards", {{"KOR_FAULT", "alloc@2+=8"}}, "M+M-M-"},
                                           HeapCase{"TwoRules", {{"KOR_FAULT", "open@9=5,alloc@1=8"}}, "M-M+M+"}),
                         [](const ::testing::TestParamInfo<HeapCase>& info) { return std::string(info.param.name); });

TEST(Identity, ProgramPathDosVersionAndAdapter) {
  // Both drives cover the program's directory, C through the root and D directly. The expected
  // path shows that the closer match, D, is chosen.
  const std::string drives = std::string("C=/;D=") + KOR_TESTBIN_DIR;
  const RunResult plain = Echo("vr", "<Esc>", {{"KOR_DRIVES", drives}});
  ASSERT_EQ(plain.exitCode, 3) << plain.stderrText;
  // The v step writes no line break, so the key follows directly: "mode 3" and then "011B/00".
  EXPECT_EQ(Rounds(plain.Final())[0], "D:\\KEYECHO.EXE DOS 6.22 adapter 6 mode 3011B/00");
  EXPECT_NE(plain.Final().header.find("shape 0607"), std::string::npos);

  const RunResult set = Echo("vr", "<Esc>",
                             {{"KOR_DRIVES", drives}, {"KOR_DOS_VERSION", "5.0"}, {"KOR_ADAPTER", "hercules"}});
  ASSERT_EQ(set.exitCode, 3) << set.stderrText;
  EXPECT_EQ(Rounds(set.Final())[0], "D:\\KEYECHO.EXE DOS 5.0 adapter 1 mode 7011B/00");
  // The adapter setting also changes the video mode, from 3 to 7, and the cursor shape the program
  // starts with.
  EXPECT_NE(set.Final().header.find("shape 0C0D"), std::string::npos) << set.Final().header;

  // The minor version is two digits: 7.1 is 7.10.
  const RunResult seven = Echo("vr", "<Esc>", {{"KOR_DRIVES", drives}, {"KOR_DOS_VERSION", "7.1"}});
  EXPECT_EQ(Rounds(seven.Final())[0], "D:\\KEYECHO.EXE DOS 7.10 adapter 6 mode 3011B/00");
}

}  // namespace
