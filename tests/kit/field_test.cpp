/*
 * Exercises the one-line field editor, the integer parser, the blank trimmer and the helpers for a
 * window's last rows. For the editor, a test places the cursor, loads a key script and calls
 * ReadField, which changes the caller's string in place and reports Esc by its return value and Up
 * or Down through two flags. Results are then read from the string, the flags, the screen cells
 * and the beep count. ResetKit runs before each fixture test, and again for each row in the larger
 * tables, because window, cursor and one-shot options are shared state.
 */
#include "kit/field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/kit_screen.h"

namespace con = platform::console;
using kortest::CellAttr;
using kortest::RowText;

namespace {

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override { kortest::ResetKit(); }
};

struct EditCase {
  std::string given;
  int maxLength;
  std::string keys;
  std::string result;
  bool esc;
  std::string shown;  // screen row 5 from column 10, 8 characters
  int beeps;
};

TEST_F(FieldTest, EditingTable) {
  // The first key decides what happens to the given text: a character replaces it, while a cursor
  // or delete key starts editing it. So x turns ABC into x, but Home and x give xABC. Esc as the
  // first key empties the field; after an edit it keeps the edited text. With a limit of 3, each
  // of d, e and f is refused with a beep. Tab beeps too, yet z still replaces the text after it.
  const std::vector<EditCase> cases = {
      {"ABC", 10, "x<Enter>", "x", false, "x       ", 0},
      {"ABC", 10, "<End><BS><Enter>", "AB", false, "AB      ", 0},
      {"ABC", 10, "<Home><BS><Enter>", "ABC", false, "ABC     ", 0},
      {"ABC", 10, "<Enter>", "ABC", false, "ABC     ", 0},
      {"ABC", 10, "<Esc>", "", true, "        ", 0},
      {"ABC", 3, "<End>def<Enter>", "ABC", false, "ABC     ", 3},
      {"ABC", 10, "<Home>x<Enter>", "xABC", false, "xABC    ", 0},
      {"ABC", 10, "<Left><Del><Enter>", "AB", false, "AB      ", 0},
      {"ABCDE", 10, "<Home><Right><Right><BS><Enter>", "ACDE", false, "ACDE    ", 0},
      {"AB", 10, "<End><Right><Right>c<Enter>", "ABc", false, "ABc     ", 0},
      {"ABC", 10, "<F1><End><BS><Enter>", "AB", false, "AB      ", 0},  // F1 keeps the first-key state
      {"ABC", 10, "<Tab>z<Enter>", "z", false, "z       ", 1},
      {"ABC", 10, "<End><BS><Esc>", "AB", true, "AB      ", 0},
      {"", 10, "ab<Left><Left><Left>c<Enter>", "cab", false, "cab     ", 0},
  };
  for (const EditCase& c : cases) {
    kortest::ResetKit();
    kortest::SpeakerLog speaker;
    // The pattern makes cells that ReadField has to blank differ from cells it did not touch.
    kortest::FillPattern();
    con::TextAttr() = 0x0F;
    con::GotoXY(10, 5);
    std::string text = c.given;
    // Both start as true, so finding them false proves that ReadField clears them.
    bool up = true, down = true;
    kortest::UseKeys(c.keys);
    EXPECT_EQ(kit::ReadField(text, c.maxLength, 0, 1, up, down), c.esc) << c.keys;
    EXPECT_EQ(text, c.result) << c.keys;
    EXPECT_FALSE(up);
    EXPECT_FALSE(down);
    EXPECT_EQ(RowText(5, 10, 8), c.shown) << c.keys;
    EXPECT_EQ(CellAttr(10, 5), 0x0F);
    EXPECT_EQ(speaker.Beeps(), c.beeps) << c.keys;
  }
}

// Leaving by these keys returns false, unlike Esc, and keeps the edits made so far. The flags
// start as false here, so the true one must have been set by the call.
TEST_F(FieldTest, UpAndDownLeaveTheField) {
  struct Case {
    std::string keys;
    std::string result;
    bool up, down;
  };
  const std::vector<Case> cases = {
      {"<Up>", "ABC", true, false},       {"<PgUp>", "ABC", true, false},
      {"<C-PgUp>", "ABC", true, false},   {"<Down>", "ABC", false, true},
      {"<PgDn>", "ABC", false, true},     {"<C-PgDn>", "ABC", false, true},
      {"<End><BS><Down>", "AB", false, true}, {"q<Up>", "q", true, false},
  };
  for (const Case& c : cases) {
    con::GotoXY(1, 1);
    std::string text = "ABC";
    bool up = false, down = false;
    kortest::UseKeys(c.keys);
    EXPECT_FALSE(kit::ReadField(text, 10, 0, 1, up, down));
    EXPECT_EQ(text, c.result) << c.keys;
    EXPECT_EQ(up, c.up) << c.keys;
    EXPECT_EQ(down, c.down) << c.keys;
  }
}

// Each option holds for one call of ReadField, which switches it off again. The script holds two
// entries for this reason: the first comes back as AB1, the second, typed with the option gone, as
// ab.
TEST_F(FieldTest, OneShotOptions) {
  bool up = false, down = false;
  std::string text;
  kit::FieldSingleKey = true;
  kortest::UseKeys("y");  // no Enter: the input must end on y
  EXPECT_FALSE(kit::ReadField(text, 1, 0, 1, up, down));
  EXPECT_EQ(text, "y");
  EXPECT_FALSE(kit::FieldSingleKey);

  kit::FieldUpperCase = true;
  text.clear();
  kortest::UseKeys("ab1<Enter>ab<Enter>");
  kit::ReadField(text, 5, 0, 1, up, down);
  EXPECT_EQ(text, "AB1");
  EXPECT_FALSE(kit::FieldUpperCase);
  text.clear();
  kit::ReadField(text, 5, 0, 1, up, down);
  EXPECT_EQ(text, "ab");
}

TEST_F(FieldTest, HiddenInputShowsBlanksAndNeverRedraws) {
  kortest::ScreenDumps dumps;
  kortest::FillPattern();
  con::GotoXY(10, 5);
  std::string text = "PW";
  bool up = false, down = false;
  kortest::UseKeys("<End><dump>abc<Home>d<BS><dump><Enter>");
  kit::ReadField(text, 7, kit::kHiddenInputColumn, kit::kHiddenInputRow, up, down);
  EXPECT_EQ(text, "PWabc");
  // From column 10 to the right edge there are 71 cells, and all are blank, so not even the length
  // of the input can be read from the screen.
  EXPECT_EQ(RowText(5, 10, 71), std::string(71, ' '));
  const std::string dumped = dumps.Text();
  // After End the cursor is two places on, 10 + 2 = 12, so it follows the hidden text although
  // nothing is shown.
  EXPECT_NE(dumped.find("=== screen 1 80x25 cursor 12,5 "), std::string::npos) << dumped.substr(0, 60);
  // Home, d, BS: the cursor is back at the start and nothing was redrawn.
  EXPECT_NE(dumped.find("=== screen 2 80x25 cursor 10,5 "), std::string::npos);
}

// The column argument selects what is cleared: 0 nothing, 5 the given row from that column on, 98
// the last two rows, and 99 or 120 the last row alone.
TEST_F(FieldTest, MessageAreaIsClearedOnTheFirstKey) {
  struct Case {
    int column, row;
    std::vector<int> clearedRows;   // cleared from column 1
    int partialRow, partialColumn;  // row cleared from a column (0: none)
  };
  const std::vector<Case> cases = {
      {0, 7, {}, 0, 0},
      {5, 7, {}, 7, 5},
      {98, 0, {24, 25}, 0, 0},
      {99, 0, {25}, 0, 0},
      {120, 0, {25}, 0, 0},
  };
  for (const Case& c : cases) {
    kortest::ResetKit();
    kortest::FillPattern();
    const std::string before = kortest::ScreenBytes();
    con::GotoXY(10, 3);
    std::string text = "OLD";
    bool up = false, down = false;
    // Right is enough to trigger the clearing, so it does not depend on text being typed.
    kortest::UseKeys("<Right><Enter>");
    kit::ReadField(text, 10, c.column, c.row, up, down);
    for (int r = 4; r <= 25; ++r) {
      const bool full = std::find(c.clearedRows.begin(), c.clearedRows.end(), r) != c.clearedRows.end();
      // Column 81 lies beyond the screen, so such a row is expected unchanged throughout.
      const int from = full ? 1 : (r == c.partialRow ? c.partialColumn : 81);
      const std::string row = RowText(r);
      // A row takes 160 bytes, a character and an attribute for each of 80 cells: row 7 starts at
      // offset 960, and the character of column 5 is 8 bytes further on.
      const std::string old = before.substr(static_cast<size_t>((r - 1) * 160), 160);
      for (int col = 1; col <= 80; ++col) {
        const char want = col >= from ? ' ' : old[static_cast<size_t>((col - 1) * 2)];
        ASSERT_EQ(row[static_cast<size_t>(col - 1)], want) << c.column << " row " << r << " col " << col;
      }
    }
    EXPECT_EQ(con::WhereY(), 3);  // the cursor is put back into the field
  }
}

// The window is 20 columns wide and the field starts in column 18, so three characters fit and the
// fourth continues in column 1 of the next row.
TEST_F(FieldTest, PositionsBeyondTheRightEdgeWrap) {
  con::Window(1, 1, 20, 10);
  con::GotoXY(18, 2);
  std::string text;
  bool up = false, down = false;
  kortest::UseKeys("abcde<Home>X<Enter>");
  kit::ReadField(text, 30, 0, 1, up, down);
  EXPECT_EQ(text, "Xabcde");
  EXPECT_EQ(RowText(2, 18, 3), "Xab");
  EXPECT_EQ(RowText(3, 1, 4), "cde ");
  EXPECT_EQ(con::WhereX(), 19);  // cursor after X, position 2
  EXPECT_EQ(con::WhereY(), 2);
}

struct ParseCase {
  std::string text;
  bool error;
  int32_t value;
};

TEST(ParseLongIntTest, Table) {
  // The minus may stand before or after the digits, but not between them. An empty text and a lone
  // minus count as 0, not as errors. Values above 2147483647 are refused, while leading zeros do
  // no harm.
  const std::vector<ParseCase> cases = {
      {"", false, 0},
      {"0", false, 0},
      {"123", false, 123},
      {"123-", false, -123},
      {"-123", false, -123},
      {"-", false, 0},
      {"2147483647", false, 2147483647},
      {"-2147483647", false, -2147483647},
      {"3000000000", true, 0},
      {"2999999999", true, 0},
      {"2147483648", true, 0},
      {"12345678901", true, 0},
      {"12a", true, 0},
      {" 12", true, 0},
      {"1-2", true, 0},
      {"0000000012", false, 12},
  };
  for (const ParseCase& c : cases) {
    // Starts at 99, so that a result of 0 must have been written by the call. After an error the
    // value is not checked.
    int32_t value = 99;
    EXPECT_EQ(kit::ParseLongInt(c.text, value), c.error) << c.text;
    if (!c.error) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(TrimBlanksTest, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"   ", ""}, {" a b ", "a b"}, {"abc", "abc"}, {"  x", "x"}, {"x  ", "x"},
  };
  for (const auto& [in, out] : cases) {
    std::string text = in;
    // Trims in place and only at the ends: " a b " keeps its inner blank.
    kit::TrimBlanks(text);
    EXPECT_EQ(text, out) << "'" << in << "'";
  }
}

TEST_F(FieldTest, LastRowsOfTheWindow) {
  kortest::FillPattern();
  con::Window(5, 5, 20, 10);
  // Screen rows 5 to 10 make 10 - 5 + 1 = 6 rows. Cursor positions count from the window's corner,
  // so 1, 6 is screen column 5, row 10.
  EXPECT_EQ(kit::WindowHeight(), 6);
  kit::GotoLastRow();
  EXPECT_EQ(con::WhereX(), 1);
  EXPECT_EQ(con::WhereY(), 6);
  kit::ClearLastRows(2);
  EXPECT_EQ(RowText(9, 5, 16), std::string(16, ' '));
  EXPECT_EQ(RowText(10, 5, 16), std::string(16, ' '));
  // The row above and the cells on either side of the window must keep the pattern, which shows
  // that the clearing stops at its edges.
  EXPECT_NE(RowText(8, 5, 16), std::string(16, ' '));
  EXPECT_NE(RowText(10, 4, 1), " ");
  EXPECT_NE(RowText(10, 21, 1), " ");
}

}  // namespace
