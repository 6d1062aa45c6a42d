// A small program for the terminal tests: a double-line frame with a title in
// attribute 0x1F, written straight into video memory; any key ends it.
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/video.h"

namespace {

void Put(int column, int row, uint8_t ch, uint8_t attribute) {
  uint8_t* cell = platform::VideoMemory() + (row * platform::kScreenColumns + column) * 2;
  cell[0] = ch;
  cell[1] = attribute;
}

// Frame from (left, top) to (right, bottom), inclusive, filled with blanks.
void DrawFrame(int left, int top, int right, int bottom, uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const bool edgeRow = row == top || row == bottom;
      const bool edgeColumn = column == left || column == right;
      uint8_t ch = edgeRow ? 205 : edgeColumn ? 186 : ' ';
      if (edgeRow && edgeColumn) ch = row == top ? (column == left ? 201 : 187) : (column == left ? 200 : 188);
      Put(column, row, ch, attribute);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::Startup(argc, argv, "FRAMEDEMO.EXE");
  platform::console::ClrScr();
  DrawFrame(10, 5, 69, 15, 0x1F);
  const char title[] = " Frame demo ";
  for (int i = 0; title[i] != 0; ++i) Put(34 + i, 5, static_cast<uint8_t>(title[i]), 0x1F);
  platform::SetCursorPosition(12, 7);
  platform::ReadKeyWord();
  platform::Halt(0);
}
