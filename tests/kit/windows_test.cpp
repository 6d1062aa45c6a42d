/*
 * Opens, stacks and closes the kit's framed windows and runs its prompts, then reads back screen
 * cells, console window bounds and the kit's shared variables. Opening saves the covered cells
 * together with the console window, cursor and attribute, and closing brings them back, last
 * window first. Key scripts drive the prompts, and a reduced heap budget drives the memory tests.
 * The fixture resets the kit, then installs the heap hook and takes the reserve that the test with
 * short memory relies on.
 */
#include "kit/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/help.h"
#include "kit/state.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "support/kit_screen.h"

namespace con = platform::console;
using kortest::CellAttr;
using kortest::CellChar;
using kortest::RowText;

namespace {

// Tones are timed on the virtual clock, so a beep lasts exactly 100 ms.
const bool kVirtualClock = setenv("KOR_DATE", "2024-03-01 10:00:00", 1) == 0;

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kVirtualClock);
    kortest::ResetKit();
    kit::InstallHeapErrorHook();
    kit::TakeHeapReserve();
  }
  void TearDown() override { kortest::ResetKit(); }
};

TEST_F(WindowsTest, TwoWindowsRestoreTheScreenAndSwitchFrames) {
  kortest::FillPattern();
  con::Window(3, 2, 70, 20);
  con::GotoXY(5, 6);
  con::TextAttr() = 0x1E;
  const std::string before = kortest::ScreenBytes();

  ASSERT_TRUE(kit::OpenWindow(5, 3, 40, 12, " ONE ", kit::TitleAttr, kit::FrameAttr));
  EXPECT_EQ(CellChar(5, 3), 0xC9);
  // The width is 36, so five characters start at window column (36 - 5) div 2 + 1 = 16, which is
  // screen column 20.
  EXPECT_EQ(RowText(3, 20, 5), " ONE ");
  EXPECT_EQ(CellAttr(20, 3), kit::TitleAttr);
  EXPECT_EQ(RowText(4, 6, 34), std::string(34, ' '));
  EXPECT_EQ(CellAttr(6, 4), kit::BackgroundAttr);
  // The bounds count from 0 with the row in the high byte, so this is the interior from column 6,
  // row 4.
  EXPECT_EQ(con::WindMin(), (3 << 8) | 5);
  EXPECT_EQ(con::WindMax(), (10 << 8) | 38);
  EXPECT_EQ(con::WhereX(), 1);
  EXPECT_EQ(con::WhereY(), 1);
  EXPECT_EQ(con::TextAttr(), 0x1E);

  ASSERT_TRUE(kit::OpenWindow(20, 8, 60, 20, " TWO ", kit::TitleAttr, kit::FrameAttr));
  // Opening a second window redraws the first one's border in single lines; closing it has to
  // bring the double lines back.
  EXPECT_EQ(CellChar(5, 3), 0xDA);
  EXPECT_EQ(CellChar(5, 12), 0xC0);
  EXPECT_EQ(RowText(3, 20, 5), " ONE ");
  EXPECT_EQ(CellAttr(20, 3), kit::FrameAttr);  // an inactive title takes the frame attribute
  EXPECT_EQ(CellChar(20, 8), 0xC9);
  EXPECT_EQ(kit::OpenWindowCount(), 2);

  kit::CloseWindow();
  EXPECT_EQ(CellChar(5, 3), 0xC9);
  EXPECT_EQ(CellAttr(20, 3), kit::TitleAttr);
  // Cell (41, 12) lay under the second window but right of the first, so it must show the pattern
  // again.
  EXPECT_EQ(CellChar(41, 12), before[(11 * 80 + 40) * 2]);

  kit::CloseWindow();
  EXPECT_EQ(kortest::ScreenBytes(), before);
  EXPECT_EQ(con::WindMin(), (1 << 8) | 2);
  EXPECT_EQ(con::WhereX(), 5);
  EXPECT_EQ(con::WhereY(), 6);
  EXPECT_EQ(con::TextAttr(), 0x1E);
  EXPECT_EQ(kit::OpenWindowCount(), 0);
}

TEST_F(WindowsTest, CloseWindowWithNoneOpenDoesNothing) {
  kortest::FillPattern();
  const std::string before = kortest::ScreenBytes();
  kit::CloseWindow();
  EXPECT_EQ(kortest::ScreenBytes(), before);
  EXPECT_EQ(kit::OpenWindowCount(), 0);
}

TEST_F(WindowsTest, TitleOfSeventyCharactersShowsItsFirstSixtyThree) {
  ASSERT_TRUE(kit::OpenWindow(1, 1, 80, 5, std::string(60, 'a') + std::string(10, 'b'), 0x70, 0x07));
  EXPECT_EQ(RowText(1, 9, 63), std::string(60, 'a') + "bbb");
  EXPECT_EQ(CellChar(72, 1), 0xCD);
}

TEST_F(WindowsTest, OutOfMemoryShowsTheMessageAndEndsTheProgram) {
  platform::SetHeapBudget(0);
  kit::CloseWindow();  // nothing open: only gives the reserve a chance to go
  con::GotoXY(1, 1);
  EXPECT_FALSE(kit::OpenWindow(10, 5, 40, 10, " X ", 0x70, 0x07));
  EXPECT_TRUE(kit::TerminateRequested);
  EXPECT_EQ(kit::EndReason, 16);
  EXPECT_EQ(kit::OpenWindowCount(), 0);
  EXPECT_EQ(RowText(1, 1, 37), "*** No Memory for window - ending ***");
  EXPECT_EQ(con::WindMin(), 0);
  EXPECT_EQ(con::WindMax(), (24 << 8) | 79);
}

TEST_F(WindowsTest, TheReserveLetsAWindowOpenWhenMemoryIsShort) {
  ASSERT_TRUE(kit::HeapReserveComplete());
  // Ten bytes stay free, while the 21 by 4 cells of the window need 168 at two bytes each, so it
  // can open only by using up the reserve.
  platform::SetHeapBudget(platform::HeapBudget() - platform::MaxAvail() + 10);
  ASSERT_TRUE(kit::OpenWindow(10, 5, 30, 8, " LOW ", 0x70, 0x07));
  EXPECT_FALSE(kit::TerminateRequested);  // failures inside OpenWindow are handled there
  EXPECT_EQ(kit::OpenWindowCount(), 1);
  EXPECT_FALSE(kit::HeapReserveComplete());
  kit::CloseWindow();
  EXPECT_EQ(kit::OpenWindowCount(), 0);
}

TEST_F(WindowsTest, SetBottomTextCentresTheTextInTheBorder) {
  ASSERT_TRUE(kit::OpenWindow(1, 1, 30, 5, "", kit::TitleAttr, kit::FrameAttr));
  // The text lands on the border row although the active window is the interior; it fills columns
  // 7 to 23 and leaves the kit's name intact.
  kit::SetBottomText(std::string(17, 'x'));  // column (30 - 17 + 1) div 2 = 7
  EXPECT_EQ(RowText(5, 1, 30), "\xC8" + std::string(5, 0xCD) + std::string(17, 'x') + "\xCD\xCD" "kor\xCD\xBC");
  EXPECT_EQ(CellAttr(7, 5), kit::TitleAttr);
  EXPECT_EQ(CellAttr(6, 5), kit::FrameAttr);
}

TEST_F(WindowsTest, SetBottomTextTooLongWritesNothing) {
  ASSERT_TRUE(kit::OpenWindow(1, 1, 30, 5, "", kit::TitleAttr, kit::FrameAttr));
  const std::string before = kortest::ScreenBytes();
  // A start left of column 7 is refused, so the text is dropped whole and not cut as a title would
  // be.
  kit::SetBottomText(std::string(18, 'x'));  // column 6
  EXPECT_EQ(kortest::ScreenBytes(), before);
}

TEST_F(WindowsTest, ShowMessageWaitsForAKeyAndTellsEsc) {
  con::GotoXY(3, 2);
  kortest::UseKeys("a<Esc>");
  EXPECT_FALSE(kit::ShowMessage());
  EXPECT_EQ(RowText(2, 3, 19), " - press any key : ");
  EXPECT_TRUE(kit::ShowMessage());
}

TEST_F(WindowsTest, ShowMessageDropsKeysTypedAhead) {
  kortest::UseKeys("a<busy>bc");
  EXPECT_FALSE(kit::ShowMessage());
  // The a was waiting before the prompt and is thrown away, b answers it, and c is left for the
  // next reader.
  EXPECT_EQ(con::ReadKey(), 'c');
}

TEST_F(WindowsTest, ShowMessageOpensHelpOnF1AndStillWaits) {
  kortest::TempDir dir;
  kortest::WriteFile(dir.Sub("Help.Dta"), kortest::HelpFileBytes({{7, {"Page of topic seven"}}}));
  kit::SetHelpDirectory(kortest::DosDirectoryOf(dir.path));
  kit::HelpContext = 7;
  kortest::ScreenDumps dumps;
  // Each Esc closes the help page and doesn't reach the prompt, which would otherwise return true;
  // x then ends it. The first dump shows the page, the second the screen without it.
  kortest::UseKeys("<F1><dump><Esc><S-F1><Esc><dump>x");
  EXPECT_FALSE(kit::ShowMessage());
  const std::string text = dumps.Text();
  const size_t second = text.find("=== screen 2");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(text.substr(0, second).find("Page of topic seven"), std::string::npos);
  EXPECT_EQ(text.substr(second).find("Page of topic seven"), std::string::npos);
  EXPECT_EQ(kit::HelpContext, 7);
  EXPECT_EQ(kit::OpenWindowCount(), 0);
}

TEST_F(WindowsTest, AskYesNoIgnoresOtherKeysSilently) {
  kortest::SpeakerLog speaker;
  con::GotoXY(1, 3);
  kortest::UseKeys("x1y");
  EXPECT_TRUE(kit::AskYesNo());
  // The answer is stored in upper case.
  EXPECT_EQ(kit::LastKey, 'Y');
  EXPECT_EQ(RowText(3, 1, 14), "? (Y or N) :  ");  // nothing echoed
  EXPECT_EQ(speaker.Beeps(), 0);
}

TEST_F(WindowsTest, AskYesNoAnswers) {
  kortest::UseKeys("N<Esc><F1>n");
  EXPECT_FALSE(kit::AskYesNo());
  EXPECT_EQ(kit::LastKey, 'N');
  EXPECT_FALSE(kit::AskYesNo());
  EXPECT_EQ(kit::LastKey, 27);
  EXPECT_FALSE(kit::AskYesNo());  // F1 with no help context does nothing
  EXPECT_EQ(kit::LastKey, 'N');
}

TEST_F(WindowsTest, BeepIsA220HertzToneOf100Milliseconds) {
  kortest::SpeakerLog speaker;
  kortest::UseKeys("x");  // a delay waits like a key read: the script must not be empty
  kit::Beep();
  EXPECT_EQ(speaker.Text(), "220 100\n");
}

TEST_F(WindowsTest, ClearWindowUsesTheBackgroundAndKeepsTheAttribute) {
  kit::SelectColourSet();
  kortest::FillPattern();
  con::Window(2, 2, 5, 3);
  con::TextAttr() = 0x4F;
  kit::ClearWindow();
  EXPECT_EQ(RowText(2, 2, 4), "    ");
  // The cleared cells take the background attribute, not the 0x4F in force, which has to be
  // current again afterwards.
  EXPECT_EQ(CellAttr(5, 3), 0x17);
  EXPECT_NE(CellChar(6, 3), ' ');
  EXPECT_EQ(con::TextAttr(), 0x4F);
}

}  // namespace
