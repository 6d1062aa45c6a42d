/*
 * Tests file name masks at three levels: matching a name against the parts and flags of a mask,
 * replacing the current mask, and asking the user for one. The matching tests work on masks built
 * by MakeMask, while SetMask and AskNameMask change one current mask shared by the whole process.
 * The dialogue fixture therefore sets it to "*.*" before each test. A dialogue test loads a key
 * script, calls AskNameMask and then compares the dumped screens and the current mask with what
 * the keys should have produced.
 */
#include "dirwin/mask.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/internal/script.h"
#include "platform/program.h"
#include "support/program_run.h"

namespace {

using kortest::Screen;

struct MatchCase {
  const char* mask;
  const char* name;
  bool matches;
};

// The masks go straight through MakeMask, without the checks of SetMask, so a form such as "*."
// can be listed here although SetMask refuses it.
const MatchCase kMatchCases[] = {
    // "*.*" matches everything, names without extension too.
    {"*.*", "ABC", true},
    {"*.*", "ABC.TXT", true},
    {"*.*", "A", true},
    // "*" and "*." match only names without extension.
    {"*", "ABC", true},
    {"*", "ABCDEFGH", true},
    {"*", "ABC.TXT", false},
    {"*", "ABC.T", false},
    {"*.", "ABC", true},
    {"*.", "ABC.T", false},
    // A plain name matches only itself, without extension.
    {"ABC", "ABC", true},
    {"ABC", "ABC.TXT", false},
    {"ABC", "ABCD", false},
    {"ABC", "AB", false},
    // "*" matches the rest of its part; what follows it is ignored.
    {"A*", "A", true},
    {"A*", "AB", true},
    {"A*", "ABCDEFGH", true},
    {"A*", "BA", false},
    {"A*", "A.TXT", false},
    {"A*C", "AXY", true},
    {"A*C", "ABC", true},
    {"A*.*", "AB.TXT", true},
    {"A*.*", "B.TXT", false},
    // "?" needs a character in its place.
    {"A?", "A", false},
    {"A?", "AB", true},
    {"A?", "ABC", false},
    {"?", "A", true},
    {"A?.TXT", "AB.TXT", true},
    {"A?.TXT", "A.TXT", false},
    {"A?.TXT", "AB.TX", false},
    {"*.T?T", "X.TXT", true},
    {"*.T?T", "X.TT", false},
    {"*.T?T", "X", false},
    {"*.?", "A.B", true},
    {"*.?", "A", false},
    {"*.T*", "X.TXT", true},
    {"*.T*", "X.T", true},
    {"*.T*", "X", false},
    {"*.TXT", "LONG~1A2.TXT", true},
    // Comparison is exact.
    {"*.TXT", "A.txt", false},
    {"abc", "ABC", false},
    {"ABCDEFGH.TXT", "ABCDEFGH.TXT", true},
    {"ABCDEFGH.TXT", "ABCDEFGI.TXT", false},
};

TEST(MaskMatching, TableOfCases) {
  for (const MatchCase& c : kMatchCases) {
    EXPECT_EQ(dirwin::MaskMatches(dirwin::MakeMask(c.mask), c.name), c.matches)
        << "mask " << c.mask << " name " << c.name;
  }
}

// A part that begins with "*" leaves nothing to compare, so its flag is off. "*.TXT" therefore
// checks only the extension, and "*.*" checks neither part and sets matchAll.
TEST(MaskMatching, FlagsFollowTheParts) {
  const dirwin::NameMask all = dirwin::MakeMask("*.*");
  EXPECT_TRUE(all.matchAll);
  EXPECT_FALSE(all.checkName);
  EXPECT_FALSE(all.checkExtension);

  const dirwin::NameMask ext = dirwin::MakeMask("*.TXT");
  EXPECT_FALSE(ext.matchAll);
  EXPECT_FALSE(ext.checkName);
  EXPECT_TRUE(ext.checkExtension);

  const dirwin::NameMask name = dirwin::MakeMask("A*");
  EXPECT_FALSE(name.matchAll);
  EXPECT_TRUE(name.checkName);
  EXPECT_TRUE(name.checkExtension);  // "A*" has the extension "." to check
}

TEST(MaskMatching, PartsArePrefilledWithSentinels) {
  const dirwin::NameMask mask = dirwin::MakeMask("A?.T");
  // The explicit length of 8 takes in the fill beyond nameLength: two characters of the mask and
  // six sentinels. The extension has four places, its dot included, so ".T" has length 2 and two
  // sentinels.
  EXPECT_EQ(std::string(mask.parts.name, 8), "A?]]]]]]");
  EXPECT_EQ(mask.parts.nameLength, 2);
  EXPECT_EQ(std::string(mask.parts.extension, 4), ".T]]");
  EXPECT_EQ(mask.parts.extensionLength, 2);

  // A name without an extension still gets the dot, so extensionLength is 1 and not 0. That lets
  // the masks "ABC" and "*." be compared with it like any other. The fill differs from that of a
  // mask.
  const dirwin::NameParts file = dirwin::SplitName("ABC", dirwin::kFileSentinel);
  EXPECT_EQ(std::string(file.name, 8), "ABC|||||");
  EXPECT_EQ(std::string(file.extension, 4), ".|||");
  EXPECT_EQ(file.extensionLength, 1);
}

TEST(SetMask, AcceptsValidMasksAndKeepsTheOldOneOtherwise) {
  ASSERT_TRUE(dirwin::SetMask("A*.TXT"));
  EXPECT_EQ(dirwin::CurrentMask().text, "A*.TXT");
  EXPECT_TRUE(dirwin::MatchesMask("AB.TXT"));
  EXPECT_FALSE(dirwin::MatchesMask("B.TXT"));

  // Refused are an empty text, a drive or path, a blank, the characters + and |, a name of nine
  // characters, a missing name or extension, a second dot and an extension of four letters. After
  // each refusal the earlier mask must still be complete.
  for (const char* bad : {"", "C:\\X.TXT", "DIR\\X", "A B", "A+B", "A|B", "ABCDEFGHI", "*.", ".TXT",
                          "A.B.C", "A.TEXT"}) {
    EXPECT_FALSE(dirwin::SetMask(bad)) << bad;
    EXPECT_EQ(dirwin::CurrentMask().text, "A*.TXT") << bad;
  }

  ASSERT_TRUE(dirwin::SetMask("*.*"));
  EXPECT_TRUE(dirwin::CurrentMask().matchAll);
  EXPECT_EQ(dirwin::CurrentMask().text, "*.*");
}

// The dialogue runs on the headless screen with a key script; its screens
// are dumped into a temporary directory.
class MaskDialogue : public ::testing::Test {
 protected:
  // Runs once for all tests of the fixture. The environment has to be in place before Startup, and
  // inherited key or fault settings are removed so that they cannot disturb the dialogues.
  static void SetUpTestSuite() {
    setenv("KOR_DISPLAY", "headless", 1);
    setenv("KOR_DRIVES", "C=/", 1);
    setenv("KOR_SCREEN_ATTRS", "1", 1);
    unsetenv("KOR_KEYS");
    unsetenv("KOR_FAULT");
    platform::Startup(0, nullptr, "KORPROG.EXE");
    kit::SetupScreen();
    kit::TakeHeapReserve();
  }
  void SetUp() override {
    // dir_ is new for each test, so Screens() finds only the dumps of the running test.
    setenv("KOR_SCREEN_DUMP", dir_.Sub("screens").c_str(), 1);
    platform::console::TextMode(platform::console::kCO80);
    ASSERT_TRUE(dirwin::SetMask("*.*"));
  }
  // Call this before AskNameMask, which takes its input from the loaded script.
  void Keys(const std::string& script) {
    kortest::WriteFile(dir_.Sub("keys"), script);
    std::string error;
    ASSERT_TRUE(platform::internal::LoadKeyScript(dir_.Sub("keys"), error)) << error;
  }
  std::vector<Screen> Screens() const { return kortest::ParseDumps(kortest::ReadFile(dir_.Sub("screens"))); }
  kortest::TempDir dir_;
};

TEST_F(MaskDialogue, ShowsTheCurrentMaskAndTakesTheAnswerInUpperCase) {
  // The first character typed replaces the preset "*.*"; otherwise the answer would contain both
  // texts.
  Keys("<dump>a*.t?t<Enter>");
  // False means that an answer was accepted, true that Esc was pressed.
  EXPECT_FALSE(dirwin::AskNameMask());
  EXPECT_EQ(dirwin::CurrentMask().text, "A*.T?T");
  EXPECT_TRUE(dirwin::MatchesMask("AB.TXT"));
  EXPECT_FALSE(dirwin::MatchesMask("AB.TT"));
  EXPECT_EQ(kit::OpenWindowCount(), 0);

  const Screen s = Screens().at(0);
  // Window (23, 10, 56, 14): inside from column 24, row 11.
  EXPECT_EQ(s.Text(10, 23, 1), "╔");
  EXPECT_EQ(s.Text(14, 56, 1), "╝");
  // rows counts from 0, so rows[9] is screen row 10, while Text and Attribute count rows and
  // columns from 1.
  EXPECT_TRUE(s.rows[9].find(" FILE NAME STRING ") != std::string::npos);
  EXPECT_EQ(s.Text(11, 24, 32), std::string(32, ' '));
  EXPECT_EQ(s.Text(12, 24, 20), " Search string : *.*");
  EXPECT_EQ(s.Attribute(12, 25), kit::MessageAttr);
  // The prompt is 17 characters long and starts in column 24, so the input field begins in column
  // 41.
  EXPECT_EQ(s.Attribute(12, 41), kit::InputAttr);
  EXPECT_NE(s.header.find("cursor 41,12"), std::string::npos) << s.header;
}

TEST_F(MaskDialogue, InvalidAnswersAreAskedAgain) {
  // An empty answer, a path, a drive, a blank, a refused character, then a
  // valid one.
  Keys("<End><BS><BS><BS><Enter><dump>"
       "x<dump><BS>dir\\a.txt<Enter><dump>"
       "c:a<Enter><dump>"
       "a b<Enter><dump>"
       "a+b<Enter><dump>"
       "abc*<Enter>");
  EXPECT_FALSE(dirwin::AskNameMask());
  EXPECT_EQ(dirwin::CurrentMask().text, "ABC*");
  const std::vector<Screen> s = Screens();
  ASSERT_EQ(s.size(), 6u);
  const char* shown[] = {"", "X", "DIR\\A.TXT", "C:A", "A B", "A+B"};
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == 1) {
      EXPECT_EQ(s[i].Text(13, 24, 14), std::string(14, ' '));  // the first key clears the message
    } else {
      EXPECT_EQ(s[i].Text(13, 24, 14), "Invalid string") << i;
    }
    // Padding to 12 characters also proves that nothing of a longer earlier answer is left, as
    // when "C:A" follows "DIR\A.TXT".
    EXPECT_EQ(s[i].Text(12, 41, 12), (std::string(shown[i]) + std::string(12, ' ')).substr(0, 12)) << i;
  }
}

TEST_F(MaskDialogue, EscKeepsTheMaskAndTheNextDialogueShowsTheLastAnswer) {
  ASSERT_TRUE(dirwin::SetMask("A*.TXT"));
  // One script serves three dialogues, each continuing where the one before stopped. The first
  // makes no dump, so s[0] belongs to the second and s[1] to the third.
  Keys("b*<Esc>" "<dump>*.*<Enter>" "<dump><Enter>");
  EXPECT_TRUE(dirwin::AskNameMask());
  EXPECT_EQ(dirwin::CurrentMask().text, "A*.TXT");
  EXPECT_FALSE(dirwin::CurrentMask().matchAll);
  EXPECT_EQ(kit::OpenWindowCount(), 0);

  EXPECT_FALSE(dirwin::AskNameMask());
  EXPECT_TRUE(dirwin::CurrentMask().matchAll);
  EXPECT_FALSE(dirwin::AskNameMask());
  EXPECT_EQ(dirwin::CurrentMask().text, "*.*");

  const std::vector<Screen> s = Screens();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].Text(12, 41, 7), "A*.TXT ");
  EXPECT_EQ(s[1].Text(12, 41, 4), "*.* ");
}

}  // namespace
