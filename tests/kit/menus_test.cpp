/*
 * Checks menus through their effect on the screen cells and on the MenuState that the kit
 * functions share. The fixtures build a menu inside a window that does not start at the screen
 * corner, so window positions passed to the kit differ from the screen positions read back. Adding
 * items fills the state, moving the pointer changes the current item and its mark, and the
 * selection loop turns scripted keys into results. The option menu tests cover the colouring of
 * lines by their flags.
 */
#include "kit/menus.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "kit/colours.h"
#include "kit/screen.h"
#include "platform/console.h"
#include "support/kit_screen.h"

namespace con = platform::console;
using kortest::CellAttr;
using kortest::CellChar;
using kortest::RowText;

namespace {

// The attribute expected on the cell that holds the '>' mark.
constexpr uint8_t kPointerAttr = 0x0F | 0x80;

// A menu in the window (11, 6)-(50, 20): items at window column 4 from row
// 1, the pointer in window column 2 (screen column 12).
class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kortest::ResetKit();
    // Window column 4 is screen column 14 and window row 1 is screen row 6; the expected positions
    // below follow from this offset.
    con::Window(11, 6, 50, 20);
    menu.pointerColumn = 2;
    kit::AddMenuItem(4, 1, 1, menu, "Copy files");
    kit::AddMenuItem(4, 2, 3, menu, "Remove files");
    kit::AddMenuItem(4, 3, 1, menu, "exit");
    // Hot letter position 0 marks plain text: it is shown but not counted, which is why three
    // items result from four calls.
    kit::AddMenuItem(4, 5, 0, menu, "Select : ");
  }
  kit::MenuState menu;
};

TEST_F(MenusTest, ItemsShowTheirHotLetterAndRegister) {
  EXPECT_EQ(RowText(6, 14, 10), "Copy files");
  EXPECT_EQ(CellAttr(14, 6), kit::KeyAttr);
  EXPECT_EQ(CellAttr(15, 6), kit::MessageAttr);
  EXPECT_EQ(CellAttr(16, 7), kit::KeyAttr);  // the "m" of Remove
  EXPECT_EQ(menu.itemCount, 3);
  // Items count from 1 while the arrays count from 0. The last item added is current, so the first
  // move down wraps to item 1.
  EXPECT_EQ(menu.currentItem, 3);
  EXPECT_EQ(menu.hotKeys[1], 'M');
  EXPECT_EQ(menu.hotKeys[2], 'E');
  EXPECT_EQ(menu.rows[2], 3);
  EXPECT_EQ(menu.pointerColumns[0], 2);
  EXPECT_EQ(RowText(10, 14, 9), "Select : ");
  EXPECT_EQ(CellChar(12, 6), ' ');  // no pointer yet
}

TEST_F(MenusTest, PointerMovesAndWraps) {
  con::GotoXY(13, 5);
  con::TextAttr() = 0x1F;
  kit::MoveMenuPointer(false, menu);  // from the last item round to the first
  EXPECT_EQ(menu.currentItem, 1);
  EXPECT_EQ(CellChar(12, 6), '>');
  EXPECT_EQ(CellAttr(12, 6), kPointerAttr);
  kit::MoveMenuPointer(true, menu);
  EXPECT_EQ(menu.currentItem, 3);
  EXPECT_EQ(CellChar(12, 6), ' ');
  EXPECT_EQ(CellAttr(12, 6), kit::BackgroundAttr);
  EXPECT_EQ(CellChar(12, 8), '>');
  EXPECT_EQ(con::WhereX(), 13);  // cursor and attribute are kept
  EXPECT_EQ(con::TextAttr(), 0x1F);
}

TEST_F(MenusTest, PointerSkipsItemsOnRowZero) {
  // This fourth item has no visible row. Moving up from item 1 would wrap onto it, so the pointer
  // has to go on to item 3.
  kit::AddMenuItem(4, 0, 1, menu, "Hidden");
  kit::MoveMenuPointer(false, menu);
  EXPECT_EQ(menu.currentItem, 1);
  kit::MoveMenuPointer(true, menu);
  EXPECT_EQ(menu.currentItem, 3);
}

TEST_F(MenusTest, PointMenuAtFindsTheHotKey) {
  kit::PointMenuAt('M', menu);
  EXPECT_EQ(menu.currentItem, 2);
  EXPECT_EQ(CellChar(12, 7), '>');
  // None of these three keys matches a hot key, so both the current item and its mark must stay at
  // item 2.
  kit::PointMenuAt(0, menu);
  kit::PointMenuAt('Z', menu);
  kit::PointMenuAt('m', menu);  // hot keys are upper case
  EXPECT_EQ(menu.currentItem, 2);
  EXPECT_EQ(CellChar(12, 7), '>');
}

TEST_F(MenusTest, AtMostSixteenItems) {
  kit::MenuState big;
  for (int i = 0; i < 17; ++i) kit::AddMenuItem(1, 1, 1, big, std::string(1, static_cast<char>('A' + i)));
  EXPECT_EQ(big.itemCount, kit::kMaxMenuItems);
}

TEST_F(MenusTest, SelectionLoop) {
  kortest::SpeakerLog speaker;
  // Window position (13, 5) is screen cell (23, 10), right behind the nine characters of the
  // prompt that starts in column 14. The echo appears at the cursor.
  con::GotoXY(13, 5);
  kit::MoveMenuPointer(false, menu);
  // The x matches nothing and beeps, then Down and Enter choose item 2. The c selects item 1
  // directly, Esc and F1 come back as they are, and q is accepted only because the caller lists Q
  // as an extra key.
  kortest::UseKeys("x<Down><Enter>c<Esc><F1>q");
  kit::MenuKey k = kit::ReadMenuSelection(menu, "Q");
  EXPECT_EQ(k.key, 'M');
  EXPECT_EQ(CellChar(23, 10), 'M');  // echoed behind "Select : "
  EXPECT_EQ(menu.currentItem, 2);
  EXPECT_EQ(speaker.Beeps(), 1);
  k = kit::ReadMenuSelection(menu, "Q");
  EXPECT_EQ(k.key, 'C');
  EXPECT_EQ(menu.currentItem, 1);
  EXPECT_EQ(kit::ReadMenuSelection(menu, "Q").key, 27);
  k = kit::ReadMenuSelection(menu, "Q");
  EXPECT_EQ(k.key, 0);
  EXPECT_EQ(k.scan, 0x3B);
  EXPECT_EQ(kit::ReadMenuSelection(menu, "Q").key, 'Q');
  EXPECT_EQ(con::WhereX(), 13);
}

class OptionMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kortest::ResetKit();
    con::Window(11, 6, 50, 20);
    menu.pointerColumn = 2;
    kit::AddOptionItem(4, 1, 1, 1, 0, menu, options, "Prompt before copy");
    kit::AddOptionItem(4, 2, 1, 2, 1, menu, options, "Verify");
    // With zeros for the hot letter and the option arguments, this line becomes neither a menu
    // item nor an option line, so both counts stay at 2.
    kit::AddOptionItem(4, 3, 0, 0, 0, menu, options, "Start");
  }
  kit::MenuState menu;
  kit::OptionMenuState options;
};

TEST_F(OptionMenuTest, OptionLinesAreRegistered) {
  EXPECT_EQ(options.lineCount, 2);
  EXPECT_EQ(options.lineCountCopy, 2);
  EXPECT_EQ(options.startColumn, 2);
  EXPECT_EQ(options.lines[1].row, 6);          // screen row 7, from 0
  EXPECT_EQ(options.lines[1].checkColumn, 14);  // screen column 15, from 0
  EXPECT_EQ(options.lines[1].option, 1);
  EXPECT_EQ(menu.itemCount, 2);
}

TEST_F(OptionMenuTest, ShowOptionStatesRecoloursChangedLines) {
  // The first flag is set, so only the first option line, on screen row 6, takes the alternative
  // colour.
  std::array<uint8_t, 2> flags = {1, 0};
  kit::ShowOptionStates(options, flags);
  EXPECT_EQ(CellAttr(14, 6), kit::KeyAttr);  // hot letter kept
  EXPECT_EQ(CellAttr(15, 6), kit::AltItemAttr);
  EXPECT_EQ(CellAttr(13, 6), kit::AltItemAttr);  // from right of the pointer column
  EXPECT_EQ(CellAttr(12, 6), 0x07);
  EXPECT_EQ(CellAttr(50, 6), kit::AltItemAttr);  // to the window's right edge
  EXPECT_EQ(CellAttr(51, 6), 0x07);
  EXPECT_EQ(CellAttr(15, 7), kit::MessageAttr);
  EXPECT_EQ(CellChar(15, 6), 'r');  // characters unchanged

  // Window column 20 of row 2 is screen cell (30, 7). Its odd colour survives only if the second
  // line, whose flag did not change, is not painted again.
  kit::FastFill(20, 2, 1, 'z', 0x4E);  // a line whose check cell is already right stays as it is
  flags = {0, 0};
  kit::ShowOptionStates(options, flags);
  EXPECT_EQ(CellAttr(15, 6), kit::MessageAttr);
  EXPECT_EQ(CellAttr(14, 6), kit::KeyAttr);
  EXPECT_EQ(CellAttr(30, 7), 0x4E);
}

}  // namespace
