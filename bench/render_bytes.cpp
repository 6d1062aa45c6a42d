// Bytes and time the terminal renderer spends per flush, for typical updates
// of an 80 x 25 screen, with the ANSI and the VGA palette.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/internal/render.h"

using platform::internal::Invalidate;
using platform::internal::Palette;
using platform::internal::RenderFrame;
using platform::internal::ScreenFrame;
using platform::internal::TerminalPicture;

namespace {

// Counts the bytes RenderFrame produces for a few kinds of screen change and times full redraws. A
// Screen holds the video cells, a frame that points at them and the picture of what the terminal
// shows; Put and Text change the cells, and Flush renders the difference into a string and returns
// its length. Measure makes its updates in a fixed order on one Screen, so each figure depends on
// the flushes before it. The output is only measured and not sent to a terminal.
constexpr int kCols = platform::kScreenColumns;

struct Screen {
  std::vector<uint8_t> cells = std::vector<uint8_t>(platform::kVideoBytes);
  ScreenFrame frame;
  TerminalPicture shown;
  Palette palette = Palette::Ansi16;
  // The frame points into this object's own vector. A copy of a Screen would still point at the
  // cells of the first one, so it is passed by reference.
  Screen() { frame.cells = cells.data(); }
  void Put(int column, int row, uint8_t ch, uint8_t attribute) {
    // A cell is two bytes, character then attribute, stored row by row: column 40 of row 12 is
    // cell 1000 and starts at byte 2000.
    cells[(row * kCols + column) * 2] = ch;
    cells[(row * kCols + column) * 2 + 1] = attribute;
  }
  void Text(int column, int row, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) Put(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attribute);
  }
  size_t Flush() {
    std::string out;
    RenderFrame(shown, frame, palette, out);
    return out.size();
  }
};

// A shaded desk, a menu bar, a framed dialogue with a title, a list with a
// highlighted line and a status line.
void DrawBusyScreen(Screen& s) {
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < kCols; ++c) s.Put(c, r, 0xB1, 0x17);
  }
  s.Text(0, 0, std::string(kCols, ' '), 0x70);
  s.Text(2, 0, "File  Disk  Options  Quit", 0x70);
  for (int r = 4; r <= 18; ++r) {
    for (int c = 10; c <= 69; ++c) {
      uint8_t ch = ' ';
      if (r == 4 || r == 18) ch = 205;
      // The edges are chosen first and the corners after them, because a corner also matches both
      // edge tests and the last assignment wins.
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
  // Drawn after the list, so the bar blanks the name in row 9. Measure writes that name back when
  // it moves the bar to row 10.
  s.Text(12, 9, std::string(56, ' '), 0x30);
  // The text has 30 characters, so the 50 blanks fill the 80 columns exactly; a longer text would
  // go past the last row.
  s.Text(0, 24, " F1 Help  F10 Menu  Esc Cancel" + std::string(50, ' '), 0x30);
  s.frame.cursorColumn = 12;
  s.frame.cursorRow = 9;
}

void Measure(Palette palette, const char* name) {
  Screen s;
  s.palette = palette;
  DrawBusyScreen(s);
  const size_t first = s.Flush();

  s.Put(40, 12, 'X', 0x4E);
  const size_t oneCell = s.Flush();

  s.Put(79, 24, 0xDB, 0xCE);
  s.frame.cursorColumn = 0;
  s.frame.cursorRow = 0;
  const size_t farCell = s.Flush();

  // The highlight bar moves one line down: two lines of 56 cells change.
  s.Text(12, 9, std::string(56, ' '), 0x1F);
  s.Text(12, 9, "C:\\DATA\\REPORT9.TXT", 0x1B);
  s.Text(12, 10, std::string(56, ' '), 0x30);
  s.Text(12, 10, "C:\\DATA\\REPORT10.TXT", 0x30);
  const size_t bar = s.Flush();

  // No cell has changed since the last flush, so it is this call that brings about the full
  // repaint. The timing loop repeats it in each round for the same reason.
  Invalidate(s.shown);
  const size_t full = s.Flush();

  constexpr int kRounds = 20000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    Invalidate(s.shown);
    s.Flush();
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;

  std::printf("%-8s first paint %5zu B  one cell %3zu B  far cell %3zu B  bar move %4zu B  full redraw %5zu B  "
              "(%.1f us per full redraw)\n",
              name, first, oneCell, farCell, bar, full, us);
}

}  // namespace

int main() {
  Measure(Palette::Ansi16, "ansi16");
  Measure(Palette::Vga, "vga");
  return 0;
}
