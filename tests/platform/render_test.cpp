// The terminal renderer, frame against frame: the exact bytes it sends.
#include "platform/internal/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace platform::internal {
namespace {

constexpr int kCols = 80;

// A screen of video memory and the renderer's knowledge of the terminal.
struct Screen {
  std::vector<uint8_t> cells = std::vector<uint8_t>(kVideoBytes);
  ScreenFrame frame;
  TerminalPicture shown;
  Palette palette = Palette::Ansi16;

  Screen() {
    Fill(' ', 0x07);
    frame.cells = cells.data();
  }
  void Fill(uint8_t ch, uint8_t attribute) {
    for (int i = 0; i < kVideoBytes / 2; ++i) Put(i % kCols, i / kCols, ch, attribute);
  }
  void Put(int column, int row, uint8_t ch, uint8_t attribute) {
    cells[(row * kCols + column) * 2] = ch;
    cells[(row * kCols + column) * 2 + 1] = attribute;
  }
  void Text(int column, int row, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) Put(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attribute);
  }
  std::string Flush() {
    std::string out;
    RenderFrame(shown, frame, palette, out);
    return out;
  }
};

// A screen as the suite draws one: a shaded desk, a menu bar, a framed
// dialogue with a title, a highlighted line and a status line.
void DrawBusyScreen(Screen& s) {
  s.Fill(0xB1, 0x17);
  s.Text(0, 0, std::string(kCols, ' '), 0x70);
  s.Text(2, 0, "File  Disk  Options  Quit", 0x70);
  s.Put(2, 0, 'F', 0x74);
  s.Put(8, 0, 'D', 0x74);
  for (int r = 4; r <= 18; ++r) {
    for (int c = 10; c <= 69; ++c) {
      uint8_t ch = ' ';
      if (r == 4 || r == 18) ch = 205;
      if (c == 10 || c == 69) ch = 186;
      if (r == 4 && c == 10) ch = 201;
      if (r == 4 && c == 69) ch = 187;
      if (r == 18 && c == 10) ch = 200;
      if (r == 18 && c == 69) ch = 188;
      s.Put(c, r, ch, 0x1F);
    }
  }
  s.Text(33, 4, " Copy files ", 0x1E);
  for (int r = 6; r <= 16; ++r) s.Text(12, r, "C:\\DATA\\REPORT" + std::to_string(r) + ".TXT", 0x1B);
  s.Text(12, 9, std::string(56, ' '), 0x30);
  s.Text(0, 24, " F1 Help  F10 Menu  Esc Cancel" + std::string(50, ' '), 0x30);
  s.frame.cursorColumn = 12;
  s.frame.cursorRow = 9;
}

TEST(Render, FirstPaintClearsAndDrawsEveryCellRowByRow) {
  Screen s;
  s.Text(0, 0, "Hi", 0x1F);
  const std::string out = s.Flush();
  std::string expected = "\x1b[0m\x1b[H\x1b[2J\x1b[97;44mHi\x1b[37;40m" + std::string(78, ' ');
  for (int r = 2; r <= 25; ++r) expected += "\x1b[" + std::to_string(r) + "H" + std::string(80, ' ');
  expected += "\x1b[H\x1b[?25h";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(s.Flush(), "");  // nothing changed, nothing sent
}

TEST(Render, OneChangedCellSendsMoveAttributeCharacterAndCursorBack) {
  Screen s;
  s.Flush();
  s.Put(10, 5, 'A', 0x1F);
  EXPECT_EQ(s.Flush(), "\x1b[6;11H\x1b[97;44mA\x1b[H");
  // The terminal keeps the last rendition: the same attribute needs no SGR.
  s.Put(11, 5, 'B', 0x1F);
  EXPECT_EQ(s.Flush(), "\x1b[6;12HB\x1b[H");
}

TEST(Render, CursorMovesOnlyWhereARunOfChangesBreaks) {
  Screen s;
  s.Flush();
  s.Text(3, 2, "abc", 0x07);
  s.Put(10, 2, 'x', 0x07);
  s.Put(0, 3, 'y', 0x07);
  s.frame.cursorColumn = 1;
  s.frame.cursorRow = 3;
  EXPECT_EQ(s.Flush(), "\x1b[3;4Habc\x1b[4Cx\x1b[4Hy");
}

TEST(Render, ColoursBrightForegroundsAndBlink) {
  struct Case {
    uint8_t attribute;
    const char* sgr;  // from the default 0x07 rendition
  };
  const Case cases[] = {
      {0x1F, "\x1b[97;44m"},    // bright white on blue
      {0x70, "\x1b[30;47m"},    // black on light grey
      {0x4E, "\x1b[93;41m"},    // yellow (bright brown) on red
      {0x06, "\x1b[33m"},       // brown is ANSI yellow; background unchanged
      {0x08, "\x1b[90m"},       // dark grey
      {0x9A, "\x1b[5;92;44m"},  // blink, bright green on blue
      {0xF0, "\x1b[5;30;47m"},  // bit 7 blinks; the background keeps bits 4-6
      {0x35, "\x1b[35;46m"},    // magenta on cyan (BGR to RGB)
  };
  for (const Case& c : cases) {
    Screen s;
    s.Flush();
    s.Put(0, 1, 'x', c.attribute);
    s.frame.cursorColumn = 1;
    s.frame.cursorRow = 1;
    EXPECT_EQ(s.Flush(), std::string("\x1b[2H") + c.sgr + "x") << std::hex << int(c.attribute);
  }
}

TEST(Render, LeavingBlinkUsesTheShorterOfChangeAndReset) {
  Screen s;
  s.Flush();
  s.Text(0, 1, "ab", 0x9F);
  s.Put(2, 1, 'c', 0x1F);
  s.frame.cursorColumn = 3;
  s.frame.cursorRow = 1;
  EXPECT_EQ(s.Flush(), "\x1b[2H\x1b[5;97;44mab\x1b[25mc");
}

TEST(Render, BottomRightCellIsWrittenInPlaceAndTheCursorMovedExplicitly) {
  Screen s;
  s.Flush();
  s.Put(79, 24, 0xDB, 0x07);
  s.Put(0, 24, 'z', 0x07);
  s.frame.cursorColumn = 79;
  s.frame.cursorRow = 24;
  // Cursor after the last column is unknown, so it is placed by CUP.
  EXPECT_EQ(s.Flush(), "\x1b[25Hz\x1b[78C\xe2\x96\x88\x1b[25;80H");
}

TEST(Render, CodePage437GlyphsIncludingControlCodes) {
  Screen s;
  s.Flush();
  const uint8_t codes[] = {0x00, 0x01, 0x7F, 0xC9, 0xFF};
  for (int i = 0; i < 5; ++i) s.Put(i, 1, codes[i], 0x07);
  s.frame.cursorColumn = 5;
  s.frame.cursorRow = 1;
  EXPECT_EQ(s.Flush(), "\x1b[2H \xe2\x98\xba\xe2\x8c\x82\xe2\x95\x94\xc2\xa0");
}

TEST(Render, HiddenCursorIsSwitchedOffAndBackOn) {
  Screen s;
  s.frame.cursorShape = 0x2000;
  const std::string first = s.Flush();
  EXPECT_EQ(first.substr(0, 6), "\x1b[?25l");
  EXPECT_EQ(first.find("\x1b[?25h"), std::string::npos);
  s.Put(5, 0, 'q', 0x07);
  EXPECT_EQ(s.Flush(), "\x1b[1;6Hq");  // hidden: no cursor placement at the end
  s.frame.cursorShape = 0x0607;
  s.frame.cursorColumn = 2;
  s.frame.cursorRow = 3;
  EXPECT_EQ(s.Flush(), "\x1b[4;3H\x1b[?25h");
  s.frame.cursorRow = 30;  // off the screen: hidden as well
  EXPECT_EQ(s.Flush(), "\x1b[?25l");
}

TEST(Render, VgaPaletteSendsTrueColour) {
  Screen s;
  s.palette = Palette::Vga;
  s.Flush();
  s.Put(0, 1, 'v', 0x1F);
  s.Put(1, 1, 'w', 0x6E);
  s.frame.cursorColumn = 2;
  s.frame.cursorRow = 1;
  EXPECT_EQ(s.Flush(),
            "\x1b[2H\x1b[38;2;255;255;255;48;2;0;0;170mv"
            "\x1b[38;2;255;255;85;48;2;170;85;0mw");
}

TEST(Render, MonochromeRenditions) {
  struct Case {
    uint8_t attribute;
    const char* bytes;
  };
  const Case cases[] = {
      {0x07, "m"},                 // normal: the default rendition
      {0x01, "\x1b[4mm"},          // underline
      {0x0F, "\x1b[1mm"},          // intense
      {0x09, "\x1b[1;4mm"},        // intense underline
      {0x70, "\x1b[7mm"},          // reverse
      {0xF0, "\x1b[5;7mm"},        // blinking reverse
      {0x00, " "},                 // blank: the character is not shown
  };
  for (const Case& c : cases) {
    Screen s;
    s.frame.monochrome = true;
    s.Flush();
    s.Put(0, 1, 'm', c.attribute);
    s.frame.cursorColumn = 1;
    s.frame.cursorRow = 1;
    EXPECT_EQ(s.Flush(), std::string("\x1b[2H") + c.bytes) << std::hex << int(c.attribute);
  }
}

TEST(Render, TooSmallTerminalGetsACentredNoticeAndARedrawWhenItGrows) {
  Screen s;
  s.Text(0, 0, "picture", 0x1F);
  s.frame.terminalColumns = 70;
  s.frame.terminalRows = 20;
  const std::string text = "Terminal too small: needs 80x25, has 70x20";
  EXPECT_EQ(s.Flush(), "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[11;15H" + text);
  EXPECT_EQ(s.Flush(), "");  // same size: nothing to send
  s.frame.terminalRows = 30;
  s.frame.terminalColumns = 60;
  EXPECT_NE(s.Flush().find("has 60x30"), std::string::npos);  // re-centred for the new size
  s.frame.terminalColumns = 100;
  const std::string back = s.Flush();
  EXPECT_EQ(back.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[97;44mpicture", 0), 0u);
  EXPECT_NE(back.find("\x1b[?25h"), std::string::npos);
}

TEST(Render, InvalidateForcesAFullRepaint) {
  Screen s;
  s.Flush();
  Invalidate(s.shown);
  const std::string out = s.Flush();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_GE(out.size(), 2000u);
}

TEST(Render, ByteBudgets) {
  Screen s;
  DrawBusyScreen(s);
  const std::string full = s.Flush();
  EXPECT_LE(full.size(), 8192u);
  // The costliest single cell: far corner, new attribute with blink, a
  // three-byte glyph, the cursor at the opposite corner.
  s.frame.cursorColumn = 0;
  s.frame.cursorRow = 0;
  s.Flush();
  s.Put(79, 24, 0xDB, 0xCE);
  const std::string one = s.Flush();
  EXPECT_LE(one.size(), 32u) << one.size();
  EXPECT_GT(one.size(), 0u);
}

}  // namespace
}  // namespace platform::internal
