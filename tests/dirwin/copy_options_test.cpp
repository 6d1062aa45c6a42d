// The conditional copy and move options menu and the " FILE DATE "
// dialogue, screen by screen: every line at its row with its hot letter,
// the option states as colours, the key echo, the defaults loaded by U and
// the given date.
#include <sys/stat.h>

#include <array>

#include "dialog_screens.h"
#include "dirwin/copy_engine.h"
#include "dirwin_test_support.h"
#include "kit/windows.h"

namespace {

using namespace dirwin;
using dialogtest::Box;
using dialogtest::DialogTest;
using dialogtest::ExpectWindow;
using kortest::Screen;

// Runs CopySelected on scripted keys and compares the dumped screens with windows built here. The
// fixture prepares one selected file under a long source path and a reset given date; UseKeys must
// queue the keys before CopySelected runs, and Dumped afterwards returns one screen for each dump
// reached. MenuRows and DateRows build the expected text for ExpectWindow, while
// ExpectOptionStates checks colours against an array indexed by option number. kOptionRows feeds
// both the text and the colour check, so a changed menu line has to be changed there.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

constexpr Box kMenu{7, 2, 74, 25};
constexpr Box kDate{5, 11, 31, 16};

// An option line of the menu: window row, hot letter position in its text,
// the option it shows (-1: the second row of option 8), the text after the
// action word.
struct OptionRow {
  int row;
  // Counted from 1 over the whole line, action word included; 0 means no hot letter on this row.
  // In "Copy selected files unconditionally" the u is character 21, which gives screen column 10 +
  // 21 = 31.
  int hot;
  int option;
  // The line starts with "Copy " or "Move "; both have five characters, so the hot position holds
  // for either.
  bool actionWord;
  const char* text;
};
constexpr OptionRow kOptionRows[] = {
    {5, 21, 2, true, "selected files unconditionally"},
    {6, 3, 12, false, "Remove archive attribute of source file after "},
    {7, 10, 13, false, "Set archive attribute of destination file"},
    {9, 10, 3, false, "there is NO destination file with same name"},
    {10, 18, 4, false, "source date/time later than that of destination"},
    {11, 1, 5, false, "date later than:- "},
    {12, 17, 6, false, "source file has archive attribute set"},
    {14, 33, 7, false, "destination file with same name exists"},
    {15, 0, 8, false, "destination file with same name has"},
    {16, 27, 8, false, "Read-only/Hidden/SysFile attribute set"},
    {18, 1, 9, false, "Overwrite of files with the Read-only attribute set"},
    {19, 29, 10, false, "Overwrite of files with the Hidden attribute set"},
    {20, 29, 11, false, "Overwrite of files with the SysFile attribute set"},
};

std::string ShortPath(const std::string& path) {
  // 17 + 4 + 42 = 63 characters, which fill the 66 columns together with the three of "S: " or "D:
  // ". A 66-character path loses its characters 18 to 24 to the dots.
  return path.size() <= 63 ? path : path.substr(0, 17) + " .. " + path.substr(path.size() - 42);
}

// The inside of the menu window.
std::vector<std::string> MenuRows(bool move, const std::string& source, const std::string& destination,
                                  int pointerRow, char echo, const std::string& date) {
  const std::string title = move ? "Move " : "Copy ";
  std::vector<std::string> rows(22);
  rows[0] = "S: " + ShortPath(source);
  rows[1] = "D: " + ShortPath(destination);
  rows[2].clear();
  for (int i = 0; i < 66; ++i) rows[2] += "═";
  rows[3] = "   Run " + title;
  for (const OptionRow& r : kOptionRows) {
    rows[size_t(r.row - 1)] = std::string("   ") + (r.actionWord ? title : "") + r.text;
    // ExpectOptionStates adds the same five characters to the length of this line.
    if (r.option == 12) rows[size_t(r.row - 1)] += move ? "move " : "copy ";
  }
  rows[7] = " " + title + "only if -";
  rows[12] = " Prompt if -";
  rows[16] = " Allow -";
  // Padding to 35 puts the date at inside column 36, which is screen column 7 + 36 = 43.
  if (!date.empty()) rows[10] = dialogtest::Padded(rows[10], 35) + date;
  rows[20] = "        Select : " + (echo != 0 ? std::string(1, echo) : std::string());
  // Done last, over a blank of a row already filled. The byte index equals the column because
  // pointer rows start with plain blanks; row 3 consists of multi-byte characters and must not be
  // given.
  rows[size_t(pointerRow - 1)][1] = '>';
  return rows;
}

// Each option line in AltItemAttr (whole row) when its option is on, its
// text in MessageAttr when off; the hot letters in KeyAttr either way; the
// given date (columns 36 to 44 of row 11) in InputAttr.
void ExpectOptionStates(const Screen& s, const std::array<int, 14>& on, bool move) {
  const int screenRow0 = kMenu.top;
  for (const OptionRow& r : kOptionRows) {
    const int row = screenRow0 + r.row;
    const int length = int((r.actionWord ? 5 : 0) + std::string(r.text).size() + (r.option == 12 ? 5 : 0));
    // Line text starts at screen column 11, after the frame at 7 and three blanks. A row without a
    // hot letter gets 0, a column the loop does not reach.
    const int hotColumn = r.hot == 0 ? 0 : 10 + r.hot;
    // Column 73 is the last one inside the frame; the pointer column 9 has its own attribute and
    // is left out.
    for (int c = 10; c <= 73; ++c) {
      const int a = s.Attribute(row, c);
      // Date and hot letter are tested ahead of the option state because they keep their own
      // colours on a highlighted row. Columns 43 to 51 hold nine characters, as in 2019/0229.
      if (r.option == 5 && on[5] && c >= 43 && c < 52) {
        EXPECT_EQ(kit::InputAttr, a) << "the date is a value shown after its label";
      } else if (c == hotColumn) {
        EXPECT_EQ(kit::KeyAttr, a) << "hot letter of row " << r.row << (move ? " (move)" : "");
      } else if (on[size_t(r.option)]) {
        EXPECT_EQ(kit::AltItemAttr, a) << "row " << r.row << " column " << c;
      } else if (c >= 11 && c < 11 + length) {
        EXPECT_EQ(kit::MessageAttr, a) << "row " << r.row << " column " << c;
      } else {
        // Blank cells of an off line only have to differ from the highlight; their exact attribute
        // is left open.
        EXPECT_NE(kit::AltItemAttr, a) << "row " << r.row << " column " << c;
      }
    }
  }
  // The Run line is a plain item; the pointer blinks.
  EXPECT_EQ(kit::KeyAttr, s.Attribute(screenRow0 + 4, 11));
  EXPECT_EQ(kit::MessageAttr, s.Attribute(screenRow0 + 4, 12));
}

//                                    0  1  2  3  4  5  6  7  8  9 10 11 12 13
constexpr std::array<int, 14> kCond = {1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1};
// Against kCond, options 2 and 11 go on and 7 and 8 go off. Entries 0 and 1 have no line in
// kOptionRows, so no colour check reads them.
constexpr std::array<int, 14> kUncond = {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1};

struct CopyOptionsMenu : DialogTest {
  std::string deep;  // a source directory whose DOS path is 66 characters long
  void SetUp() override {
    DialogTest::SetUp();
    // The given date outlasts a CopySelected call, so a date kept by one test would otherwise
    // appear in the next.
    CopyGivenDate() = GivenDate{};
    deep = src;
    while (platform::DosPathOfHost(deep).size() < 66) {
      // The 1 is for the separator: at 60 characters a name of 66 - 60 - 1 = 5 letters ends
      // exactly at 66.
      const size_t want = std::min<size_t>(8, 66 - platform::DosPathOfHost(deep).size() - 1);
      // At 65 characters only a separator would fit, so the loop gives up; the length assertion in
      // the first test then reports it.
      if (want == 0) break;
      deep += "/" + std::string(want, 'D');
      mkdir(deep.c_str(), 0755);
    }
    dosSrc = platform::DosPathOfHost(deep);
    kortest::WriteFile(deep + "/A.TXT", "a");
    ReadWindows();
    Select();
  }
};

TEST_F(CopyOptionsMenu, LinesStatesEchoAndTheTwoSetsOfDefaults) {
  ASSERT_EQ(66u, dosSrc.size());
  // N puts option 3 on and E takes 7 off. The first U loads the unconditional set, the second
  // returns to the conditional one and drops the N and E changes. Down goes from row 5 to row 6,
  // where Enter switches option 12 and echoes that line's hot letter, M.
  kortest::UseKeys("<dump>N<dump>E<dump>U<dump>U<dump><Down><Enter><dump><Esc>");
  EXPECT_FALSE(CopySelected('o', false));
  EXPECT_EQ(0, kit::OpenWindowCount());
  EXPECT_FALSE(kortest::FileExists(dst + "/A.TXT"));
  const auto screens = Dumped();
  ASSERT_EQ(6u, screens.size());
  struct Step {
    int pointerRow;
    char echo;
    std::array<int, 14> on;
  };
  std::array<int, 14> withN = kCond, withNE = kCond, withM = kCond;
  withN[3] = 1;
  withNE[3] = 1;
  withNE[7] = 0;
  withM[12] = 1;
  const Step steps[] = {{4, 0, kCond}, {9, 'N', withN}, {14, 'E', withNE}, {5, 'U', kUncond}, {5, 'U', kCond},
                        {6, 'M', withM}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("screen " + std::to_string(i));
    const Screen& s = screens[i];
    ExpectWindow(s, kMenu, " CONDITIONAL COPY - OPTIONS MENU ",
                 MenuRows(false, dosSrc, dosDst + "\\", steps[i].pointerRow, steps[i].echo, ""));
    ExpectOptionStates(s, steps[i].on, false);
    // 0x80 is the blink bit of a text-mode attribute.
    EXPECT_EQ(kit::EmphasisAttr | 0x80, s.Attribute(kMenu.top + steps[i].pointerRow, 9));
    // The Select prompt is 17 characters long on window row 21, so its input cell is column 7 + 18
    // = 25, row 2 + 21 = 23. The cursor stays there whether or not a letter is echoed.
    EXPECT_NE(std::string::npos, s.header.find("cursor 25,23")) << s.header;
  }
}

TEST_F(CopyOptionsMenu, MoveWordsAndEscEndsTheRun) {
  kortest::UseKeys("<dump><Esc>");
  EXPECT_FALSE(CopySelected('m', true));
  const auto screens = Dumped();
  ASSERT_EQ(1u, screens.size());
  ExpectWindow(screens[0], kMenu, " CONDITIONAL MOVE - OPTIONS MENU ",
               MenuRows(true, dosSrc, dosDst + "\\", 4, 0, ""));
  ExpectOptionStates(screens[0], kCond, true);
  EXPECT_TRUE(kortest::FileExists(deep + "/A.TXT"));
  // Esc leaves the selection alone; a completed move would set kMarkRemoved.
  EXPECT_EQ(kMarkSelected, Entry(kLeftWindow, "A.TXT").mark);
}

// The four lines fill the four inside rows of kDate.
std::vector<std::string> DateRows(const std::string& year, const std::string& month, const std::string& day,
                                  const std::string& message) {
  return {" Year  : " + year, " Month : " + month, " Day   : " + day, message};
}

TEST_F(CopyOptionsMenu, FileDateChecksEachFieldAndShowsTheKeptDate) {
  // A refused entry stays visible and the next typed value replaces it, so 19x9, 2021 and 1979
  // give way in turn to 2019.
  kortest::UseKeys(
      "D<dump>19x9<Enter><dump>2021<Enter><dump>1979<Enter><dump>2019<Enter>13<Enter><dump>"
      "4<Enter>31<Enter><dump><Up>2<Enter>30<Enter><dump>29<Enter><dump>D<dump>D<dump><Esc><dump><Esc>");
  EXPECT_FALSE(CopySelected('o', false));
  const auto screens = Dumped();
  // Screens 0 to 6 and 9 show the dialogue; 7, 8 and 10 show the menu behind it.
  ASSERT_EQ(11u, screens.size());
  const std::vector<std::vector<std::string>> dialogue = {
      DateRows("1997", "1", "1", ""),
      DateRows("19x9", "1", "1", "Not numeric or too large"),
      DateRows("2021", "1", "1", "Out of range"),
      DateRows("1979", "1", "1", "Out of range"),
      DateRows("2019", "13", "1", "Out of range"),
      DateRows("2019", "4", "31", "Out of range"),   // April has 30 days
      DateRows("2019", "2", "30", "Out of range"),   // February at most 29 (any year), after Up went back to the month
  };
  for (size_t i = 0; i < dialogue.size(); ++i) {
    SCOPED_TRACE("date screen " + std::to_string(i));
    ExpectWindow(screens[i], kDate, " FILE DATE ", dialogue[i]);
    EXPECT_EQ(kit::MessageAttr, screens[i].Attribute(kDate.top + 1, kDate.left + 1));
  }
  // Kept: shown at column 36 of row 11 while option 5 is on.
  std::array<int, 14> withDate = kCond;
  withDate[5] = 1;
  ExpectWindow(screens[7], kMenu, " CONDITIONAL COPY - OPTIONS MENU ",
               MenuRows(false, dosSrc, dosDst + "\\", 11, 'D', "2019/0229"));
  ExpectOptionStates(screens[7], withDate, false);
  // D on a lit option 5 switches it off and hides the date without opening the dialogue.
  ExpectWindow(screens[8], kMenu, " CONDITIONAL COPY - OPTIONS MENU ",
               MenuRows(false, dosSrc, dosDst + "\\", 11, 'D', ""));
  ExpectOptionStates(screens[8], kCond, false);
  // On again: the dialogue starts from the kept date, and Esc keeps it.
  ExpectWindow(screens[9], kDate, " FILE DATE ", DateRows("2019", "2", "29", ""));
  ExpectWindow(screens[10], kMenu, " CONDITIONAL COPY - OPTIONS MENU ",
               MenuRows(false, dosSrc, dosDst + "\\", 11, 'D', "2019/0229"));
  ExpectOptionStates(screens[10], withDate, false);
  EXPECT_EQ(2019, CopyGivenDate().year);
  EXPECT_EQ(2, CopyGivenDate().month);
  EXPECT_EQ(29, CopyGivenDate().day);
  // The packed word counts years from 1980 in steps of 512 and months in steps of 32: 39 * 512 +
  // 64 + 29 = 20061.
  EXPECT_EQ((2019 - 1980) * 512 + 2 * 32 + 29, CopyGivenDate().Word());
}

TEST_F(CopyOptionsMenu, EscInTheFileDateKeepsThePreviousDate) {
  // Enter takes 2003 into the dialogue only; Esc before the day is entered drops it, yet option 5
  // stays on with the earlier date.
  kortest::UseKeys("D2003<Enter><dump><Esc><dump><Esc>");
  EXPECT_FALSE(CopySelected('o', false));
  const auto screens = Dumped();
  ASSERT_EQ(2u, screens.size());
  ExpectWindow(screens[0], kDate, " FILE DATE ", DateRows("2003", "1", "1", ""));
  std::array<int, 14> withDate = kCond;
  withDate[5] = 1;
  ExpectWindow(screens[1], kMenu, " CONDITIONAL COPY - OPTIONS MENU ",
               MenuRows(false, dosSrc, dosDst + "\\", 11, 'D', "1997/0101"));
  ExpectOptionStates(screens[1], withDate, false);
  EXPECT_EQ(1997, CopyGivenDate().year);
}

}  // namespace
