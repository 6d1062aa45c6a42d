/*
 * Drives an action menu with scripted keys and checks the screen, the beeps and the returned
 * choice. ChooseAction takes keys from the queue set by UseKeys; it returns true when the page has
 * changed and the caller must draw it, and false when an entry was chosen or Esc pressed, with the
 * result in key and scan. RowText takes the row first, while CellAttr and CellChar take the column
 * first.
 */
#include "kit/action_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/colours.h"
#include "kit/help.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "support/kit_screen.h"

using kortest::CellAttr;
using kortest::CellChar;
using kortest::RowText;

namespace {

class ActionMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kortest::ResetKit();
    menu.pageCount = 3;
    ASSERT_TRUE(kit::OpenActionMenu(" DIRECTORY"));
    DrawPage();
  }
  void TearDown() override { kortest::ResetKit(); }

  void DrawPage() {
    kit::BeginActionPage(menu);
    kit::AddActionItem(2, 3, 1, 'c', 0, menu, "c", "Copy file");
    // This item has neither key nor scan code and does not count as an entry, so Delete file
    // becomes entries[1].
    kit::AddActionItem(2, 4, 0, 0, 0, menu, "", "  (second line)");
    kit::AddActionItem(2, 5, 1, 0, 83, menu, "Del", "Delete file");
  }
  kit::ActionMenuState menu;
};

TEST_F(ActionMenuTest, WindowPageNumberAndKeyHelp) {
  EXPECT_EQ(RowText(1, 29, 23), " DIRECTORY ACTION MENU ");
  EXPECT_EQ(RowText(1, 70, 9), " Page  1 ");
  EXPECT_EQ(CellAttr(77, 1), kit::TitleAttr);
  const std::string help = " Use Keys:- Action-Key/s;Enter;F1;Dwn-Arr;Up-Arr;Pge-Dwn ";
  // The hint is centred: 57 characters start at column (80 - 57 + 1) / 2 = 12.
  EXPECT_EQ(RowText(25, (80 - static_cast<int>(help.size()) + 1) / 2, static_cast<int>(help.size())), help);
  EXPECT_EQ(RowText(4, 3, 1), "c");
  EXPECT_EQ(CellAttr(3, 4), kit::KeyAttr);
  EXPECT_EQ(RowText(4, 10, 9), "Copy file");
  EXPECT_EQ(CellAttr(10, 4), kit::EmphasisAttr);  // the hot character
  EXPECT_EQ(CellAttr(11, 4), kit::MessageAttr);
  EXPECT_EQ(menu.entryCount, 2);
  EXPECT_EQ(menu.entries[1].pointerColumn, 1);
  EXPECT_EQ(menu.entries[1].scanCode, 83);
}

TEST_F(ActionMenuTest, EnterChoosesThePointedEntry) {
  kortest::UseKeys("<Down><Enter>");
  // Starting at 1 shows that ChooseAction really writes the 0 expected in key.
  uint8_t key = 1, scan = 1;
  EXPECT_FALSE(kit::ChooseAction(menu, key, scan));
  EXPECT_EQ(key, 0);
  EXPECT_EQ(scan, 83);
  // The pointer goes from screen row 4 to row 6, passing over the second text line in row 5.
  EXPECT_EQ(CellChar(2, 6), '>');
  EXPECT_EQ(CellChar(2, 4), ' ');
}

TEST_F(ActionMenuTest, PgUpOnTheFirstPageBeepsAndLettersDoNothingWithoutDirectKeys) {
  kortest::SpeakerLog speaker;
  kortest::UseKeys("<PgUp>c<Esc>");
  uint8_t key = 0, scan = 0;
  EXPECT_FALSE(kit::ChooseAction(menu, key, scan));
  EXPECT_EQ(key, 27);
  // The single beep belongs to PgUp; the letter c is ignored silently.
  EXPECT_EQ(speaker.Beeps(), 1);
  EXPECT_EQ(menu.currentPage, 1);
}

TEST_F(ActionMenuTest, PageChanges) {
  kortest::SpeakerLog speaker;
  kortest::UseKeys("<PgDn><PgDn><PgDn><Esc>");
  uint8_t key = 0, scan = 0;
  EXPECT_TRUE(kit::ChooseAction(menu, key, scan));
  EXPECT_EQ(menu.currentPage, 2);
  DrawPage();
  EXPECT_EQ(RowText(1, 76, 2), " 2");
  const std::string help = " Use Keys:- Action-Key/s;Enter;F1;Dwn-Arr;Up-Arr;Pge-Up;Pge-Dwn ";
  // The full hint has 64 characters; 63 of them start at column 9.
  EXPECT_EQ(RowText(25, 9, 63), help.substr(0, 63));  // cut to 63
  EXPECT_TRUE(kit::ChooseAction(menu, key, scan));
  EXPECT_EQ(menu.currentPage, 3);
  DrawPage();
  // The third PgDn does not end the call, so the same call goes on to read Esc.
  EXPECT_FALSE(kit::ChooseAction(menu, key, scan));  // PgDn on the last page beeps
  EXPECT_EQ(speaker.Beeps(), 1);
  EXPECT_EQ(key, 27);
}

TEST_F(ActionMenuTest, DirectKeysChooseTheirEntries) {
  kortest::SpeakerLog speaker;
  menu.directKeys = 1;
  // z matches no entry and beeps, then c is chosen; Del stays queued for the second call.
  kortest::UseKeys("zc<Del>");
  uint8_t key = 0, scan = 0;
  EXPECT_FALSE(kit::ChooseAction(menu, key, scan));
  EXPECT_EQ(key, 'c');
  EXPECT_EQ(scan, 0);
  EXPECT_EQ(speaker.Beeps(), 1);
  EXPECT_FALSE(kit::ChooseAction(menu, key, scan));
  EXPECT_EQ(key, 0);
  EXPECT_EQ(scan, 83);
}

TEST_F(ActionMenuTest, F1ShowsTheActionMenuHelp) {
  kortest::TempDir dir;
  kortest::WriteFile(dir.Sub("Help.Dta"), kortest::HelpFileBytes({{2, {"About action menus"}}}));
  kit::SetHelpDirectory(kortest::DosDirectoryOf(dir.path));
  kit::HelpContext = 6;
  kortest::ScreenDumps dumps;
  // The dump is taken while the help is open; the first Esc closes the help, the second leaves the
  // menu.
  kortest::UseKeys("<F1><dump><Esc><Esc>");
  uint8_t key = 0, scan = 0;
  EXPECT_FALSE(kit::ChooseAction(menu, key, scan));
  EXPECT_EQ(key, 27);
  // The menu shows its own help text, yet the caller's HelpContext must be unchanged afterwards.
  EXPECT_EQ(kit::HelpContext, 6);
  const std::string screen = dumps.Text();
  EXPECT_NE(screen.find(" ACTION MENU HELP "), std::string::npos);
  EXPECT_NE(screen.find("About action menus"), std::string::npos);
  EXPECT_EQ(kit::OpenWindowCount(), 1);
}

}  // namespace
