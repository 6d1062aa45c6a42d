// Shared helpers of the dialogue screen tests: the file-operation fixture in
// the colour set with attribute dumps, the dumped screens as kortest::Screen,
// and a check of a whole framed window (frame, title, every inside row).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fileops_fixture.h"
#include "kit/colours.h"
#include "support/program_run.h"

namespace dialogtest {

// The screens of a dump file written with KOR_SCREEN_ATTRS=1.

// A rectangle of the screen (columns and rows from 1, frame included).
struct Box {
  int left, top, right, bottom;
  int Width() const { return right - left - 1; }  // inside width
};

// The text (UTF-8) padded with blanks, or cut, to `width` columns.
inline std::string Padded(std::string text, int width) {
  int columns = 0;
  size_t at = 0;
  for (; at < text.size() && columns < width; ++at) {
    if ((uint8_t(text[at]) & 0xC0) != 0x80) ++columns;
  }
  while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80) ++at;
  if (columns == width) return text.substr(0, at);
  return text + std::string(size_t(width - columns), ' ');
}

// The window is the active one (double frame), its title stands centred in
// the top border, and the inside rows hold exactly the lines given (each
// padded with blanks; rows beyond the lines are blank).
inline void ExpectWindow(const kortest::Screen& s, const Box& b, const std::string& title,
                         const std::vector<std::string>& inside) {
  ASSERT_GE(s.rows.size(), size_t(b.bottom)) << s.header;
  const int width = b.right - b.left + 1;
  EXPECT_EQ("╔", s.Text(b.top, b.left, 1)) << title;
  EXPECT_EQ("╗", s.Text(b.top, b.right, 1)) << title;
  EXPECT_EQ("╚", s.Text(b.bottom, b.left, 1)) << title;
  EXPECT_EQ("╝", s.Text(b.bottom, b.right, 1)) << title;
  EXPECT_EQ(title, s.Text(b.top, b.left + (width - int(title.size())) / 2, int(title.size())));
  for (int r = b.top + 1; r < b.bottom; ++r) {
    const size_t n = size_t(r - b.top - 1);
    const std::string want = Padded(n < inside.size() ? inside[n] : std::string(), b.Width());
    EXPECT_EQ(want, s.Text(r, b.left + 1, b.Width())) << title << " inside row " << n + 1;
  }
}

// The file-operation fixture with the colour set (its attributes all differ
// where the tests look) and attribute dumps.
struct DialogTest : fileopstest::FileOpsTest {
  void SetUp() override {
    FileOpsTest::SetUp();
    kit::SelectColourSet();
    setenv("KOR_SCREEN_ATTRS", "1", 1);
  }
  void TearDown() override {
    unsetenv("KOR_SCREEN_ATTRS");
    FileOpsTest::TearDown();
  }
  std::vector<kortest::Screen> Dumped() { return kortest::ParseDumps(dumps.Text()); }
  // Starts a new dump file for the next step of a test.
  void ClearDumps() { std::remove(dumps.dir.Sub("dump.txt").c_str()); }
};

}  // namespace dialogtest
