/*
 * Draws and fills text through the kit's screen routines and then reads the character and
 * attribute cells back to see what changed. Each test starts from a reset kit. The drawing tests
 * open a console window and pass positions relative to it, while the cell checks use screen
 * positions counted from 1. Window bounds read back from the console count from 0 and hold the row
 * in the high byte and the column in the low byte. The last tests check how setup picks the video
 * mode and the cursor shapes.
 */
#include "kit/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/video.h"
#include "support/kit_screen.h"

namespace con = platform::console;
using kortest::CellAttr;
using kortest::CellChar;
using kortest::RowText;

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { kortest::ResetKit(); }
  // ShortNamesOfThePrograms changes the name that frames carry, and the tests that expect kor in a
  // bottom border would depend on test order without this.
  void TearDown() override { kit::SetShortName(kit::ShortName::Kor); }
};

// Window (11, 6)-(20, 8) on the screen: 10 columns, 3 rows.
struct ClipCase {
  int column, row;
  std::string text;
  int firstScreenColumn;  // 0: nothing written
  std::string written;
};

TEST_F(ScreenTest, FastWriteClipsToTheWindow) {
  const std::vector<ClipCase> cases = {
      {1, 1, "abc", 11, "abc"},
      {0, 1, "abc", 0, ""},
      {1, 0, "abc", 0, ""},
      {11, 1, "abc", 0, ""},       // one column right of the window
      {1, 4, "abc", 0, ""},        // one row below it
      {8, 2, "abcdef", 18, "abc"},  // cut at the right edge, no wrap
      {10, 3, "xy", 20, "x"},
      {1, 1, "", 0, ""},
      {300, 1, "abc", 0, ""},
  };
  for (const ClipCase& c : cases) {
    kortest::ResetKit();
    con::Window(11, 6, 20, 8);
    kit::FastWrite(c.column, c.row, c.text, 0x4E);
    // The whole screen is compared, not just the target row, so text that wraps or spills past the
    // window fails the test.
    for (int r = 1; r <= 25; ++r) {
      for (int col = 1; col <= 80; ++col) {
        const int screenRow = 5 + c.row;
        const bool inRun = c.firstScreenColumn != 0 && r == screenRow && col >= c.firstScreenColumn &&
                           col < c.firstScreenColumn + static_cast<int>(c.written.size());
        const char want = inRun ? c.written[static_cast<size_t>(col - c.firstScreenColumn)] : ' ';
        ASSERT_EQ(CellChar(col, r), static_cast<uint8_t>(want)) << c.column << "," << c.row << " at " << col << "," << r;
        ASSERT_EQ(CellAttr(col, r), inRun ? 0x4E : 0x07) << c.column << "," << c.row << " at " << col << "," << r;
      }
    }
  }
}

TEST_F(ScreenTest, FastFillUsesTheSameClipping) {
  con::Window(11, 6, 20, 8);
  kit::FastFill(5, 2, 0, '#', 0x70);
  kit::FastFill(0, 2, 3, '#', 0x70);
  // A count of 0 and a start left of the window both leave screen row 7 blank; window row 2 is 5 +
  // 2 = 7.
  EXPECT_EQ(RowText(7, 1, 80), std::string(80, ' '));
  kit::FastFill(5, 2, 200, '#', 0x70);
  // The fill starts at screen column 10 + 5 = 15 and stops at the right edge, so 200 shrinks to
  // the six columns 15 to 20.
  EXPECT_EQ(RowText(7, 11, 10), "    ######");
  EXPECT_EQ(CellChar(21, 7), ' ');
  EXPECT_EQ(CellAttr(20, 7), 0x70);
}

TEST_F(ScreenTest, WritesNeitherMoveTheCursorNorChangeTheAttribute) {
  con::Window(11, 6, 20, 8);
  con::GotoXY(3, 2);
  con::TextAttr() = 0x1F;
  kit::FastWrite(1, 1, "abc", 0x70);
  kit::FastFill(1, 3, 4, 'x', 0x70);
  EXPECT_EQ(con::WhereX(), 3);
  EXPECT_EQ(con::WhereY(), 2);
  EXPECT_EQ(con::TextAttr(), 0x1F);
}

TEST_F(ScreenTest, WindowImageRoundTrip) {
  kortest::FillPattern();
  const std::string before = kortest::ScreenBytes();
  con::Window(5, 3, 14, 7);
  ASSERT_EQ(kit::WindowImageSize(), 10 * 5 * 2);
  std::vector<uint8_t> image(kit::WindowImageSize());
  kit::SaveWindowImage(image.data());
  EXPECT_EQ(image[0], CellChar(5, 3));
  EXPECT_EQ(image[1], CellAttr(5, 3));
  EXPECT_EQ(image[20], CellChar(5, 4));  // second row follows the first
  con::ClrScr();
  // Shows that clearing did change the screen; otherwise the comparison after the restore would
  // pass with nothing restored.
  EXPECT_NE(kortest::ScreenBytes(), before);
  kit::RestoreWindowImage(image.data());
  EXPECT_EQ(kortest::ScreenBytes(), before);
}

TEST_F(ScreenTest, DrawFrameDrawsEdgesTitleAndShrinks) {
  con::Window(1, 1, 20, 5);
  kit::DrawFrame(" AB ", kit::DoubleFrame, 0x70, 0x0F);
  // Four characters in a width of 20 start at column (20 - 4) div 2 + 1 = 9, which leaves seven
  // bars on either side.
  EXPECT_EQ(RowText(1, 1, 20), "\xC9" + std::string(7, 0xCD) + " AB " + std::string(7, 0xCD) + "\xBB");
  EXPECT_EQ(CellAttr(9, 1), 0x70);
  EXPECT_EQ(CellAttr(8, 1), 0x0F);
  EXPECT_EQ(RowText(3, 1, 1), "\xBA");
  EXPECT_EQ(RowText(3, 20, 1), "\xBA");
  EXPECT_EQ(RowText(5, 1, 20), "\xC8" + std::string(14, 0xCD) + "kor\xCD\xBC");
  // Drawing leaves the active window on the interior, columns 2 to 19 and rows 2 to 4, so later
  // output can't overwrite the border. GrowWindow is the inverse step.
  EXPECT_EQ(con::WindMin(), 0x0101);
  EXPECT_EQ(con::WindMax(), 0x0312);
  kit::GrowWindow();
  EXPECT_EQ(con::WindMin(), 0x0000);
  EXPECT_EQ(con::WindMax(), 0x0413);
}

TEST_F(ScreenTest, LongTitlesAreCut) {
  con::Window(1, 1, 10, 3);
  kit::DrawFrame("ABCDEFGHIJKL", kit::SingleFrame, 0x70, 0x07);
  // The literal is split because a hex escape takes in every hex digit after it, and the A of the
  // title is one.
  EXPECT_EQ(RowText(1, 1, 10), "\xDA" "ABCDEFGH" "\xBF");  // W - 2 characters from column 2
  kortest::ResetKit();
  con::Window(1, 1, 80, 3);
  const std::string title70(70, 'T');
  kit::DrawFrame(title70 + "", kit::SingleFrame, 0x70, 0x07);
  EXPECT_EQ(RowText(1, 9, 63), std::string(63, 'T'));  // cut to 63, at (80 - 63) div 2 + 1
  EXPECT_EQ(CellChar(8, 1), 0xC4);
  EXPECT_EQ(CellChar(72, 1), 0xC4);
}

TEST_F(ScreenTest, ShortNameNeedsWidthAboveTheThreshold) {
  con::Window(1, 1, 6, 3);
  kit::DrawFrame("", kit::SingleFrame, 0x70, 0x07);
  EXPECT_EQ(RowText(3, 1, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
  kortest::ResetKit();
  con::Window(1, 1, 7, 3);
  kit::DrawFrame("", kit::SingleFrame, 0x70, 0x07);
  EXPECT_EQ(RowText(3, 1, 7), "\xC0\xC4kor\xC4\xD9");
}

TEST_F(ScreenTest, ShortNamesOfThePrograms) {
  struct Case {
    kit::ShortName name;
    int width;
    std::string bottom;  // columns 1 to width
  };
  // The width a name needs isn't a fixed addition to its length: korPrn needs 10 and keeps a bar
  // before the corner, while korHold fits in 10 and korFocus in 11 by giving that bar up.
  const std::vector<Case> cases = {
      {kit::ShortName::KorPrn, 9, "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
      {kit::ShortName::KorPrn, 10, "\xC0\xC4korPrn\xC4\xD9"},
      {kit::ShortName::KorED, 9, "\xC0\xC4korED\xC4\xD9"},
      {kit::ShortName::KorHold, 10, "\xC0\xC4korHold\xD9"},  // ends next to the corner
      {kit::ShortName::KorFocus, 11, "\xC0\xC4korFocus\xD9"},
      {kit::ShortName::KorFocus, 10, "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
  };
  for (const Case& c : cases) {
    kortest::ResetKit();
    kit::SetShortName(c.name);
    con::Window(1, 1, c.width, 3);
    kit::DrawFrame("", kit::SingleFrame, 0x70, 0x07);
    EXPECT_EQ(RowText(3, 1, c.width), c.bottom) << c.width;
  }
}

TEST_F(ScreenTest, WindowOfHeightTwoHasNoSideRows) {
  con::Window(1, 1, 8, 2);
  kit::DrawFrame("", kit::SingleFrame, 0x70, 0x07);
  EXPECT_EQ(RowText(1, 1, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(RowText(2, 1, 8), "\xC0\xC4\xC4kor\xC4\xD9");
  EXPECT_EQ(RowText(3, 1, 8), "        ");
}

TEST_F(ScreenTest, WindowStateRoundTrip) {
  con::Window(5, 5, 30, 10);
  con::GotoXY(4, 3);
  con::TextAttr() = 0x1E;
  kit::WindowState state;
  kit::SaveWindowState(state);
  EXPECT_EQ(state.topLeft, 0x0404);
  EXPECT_EQ(state.bottomRight, 0x091D);
  EXPECT_EQ(state.cursorColumn, 4);
  EXPECT_EQ(state.cursorRow, 3);
  con::Window(1, 1, 80, 25);
  con::TextAttr() = 0x07;
  kit::RestoreWindowState(state);
  EXPECT_EQ(con::WindMin(), 0x0404);
  EXPECT_EQ(con::WhereX(), 4);
  EXPECT_EQ(con::WhereY(), 3);
  // The BIOS column counts from 0 on the whole screen: column 4 of a window starting at 5 is
  // screen column 8, stored as 7.
  EXPECT_EQ(platform::Bios().cursorColumn, 7);
  EXPECT_EQ(con::TextAttr(), 0x1E);
}

TEST_F(ScreenTest, SetupOnMonochromeKeepsModeAndUsesMonochromeShapes) {
  platform::SetVideoMode(7);
  // A starting shape unlike the normal one shows that setup records it before it sets its own.
  platform::SetCursorShape(0x0B0C);
  kit::SetupScreen();
  EXPECT_EQ(platform::GetVideoMode(), 7);
  EXPECT_EQ(kit::StartCursorShape(), 0x0B0C);
  EXPECT_EQ(kit::NormalCursorShape(), 0x0C0D);
  EXPECT_EQ(kit::AlternativeCursorShape(), 0x000D);
  EXPECT_EQ(platform::GetCursorShape(), 0x0C0D);
  EXPECT_FALSE(con::CheckBreak());
}

TEST_F(ScreenTest, SetupSwitchesFortyColumnModesToColour) {
  platform::Bios().videoMode = 1;
  platform::SetCursorShape(0x2000);
  kit::SetupScreen();
  EXPECT_EQ(platform::GetVideoMode(), 3);
  EXPECT_EQ(kit::StartCursorShape(), 0x2000);
  EXPECT_EQ(kit::NormalCursorShape(), 0x0607);
  EXPECT_EQ(kit::AlternativeCursorShape(), 0x0007);
  EXPECT_EQ(platform::GetCursorShape(), 0x0607);
}

}  // namespace
