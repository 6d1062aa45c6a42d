/*
 * Draws menu items in the current window and turns keystrokes into selections. AddMenuItem records
 * each item's hot key, row and pointer column in parallel arrays of MenuState; items are numbered
 * from 1, so the arrays are indexed by item - 1. The pointer functions and ReadMenuSelection work
 * from these arrays, so items must be added first. AddOptionItem also stores screen positions,
 * which ShowOptionStates uses to recolour lines directly in video memory.
 */
#include "kit/menus.h"

#include <cctype>

#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace kit {

namespace con = platform::console;

namespace {

uint8_t UpCase(uint8_t ch) { return static_cast<uint8_t>(std::toupper(ch)); }

void ErasePointer(const MenuState& menu) {
  // Item 0 means no pointer yet, and it would index before the arrays.
  if (menu.currentItem == 0 || menu.currentItem > menu.itemCount) return;
  const int i = menu.currentItem - 1;
  FastWrite(menu.pointerColumns[i], menu.rows[i], " ", BackgroundAttr);
}

void ShowPointerAt(MenuState& menu, int item) {
  ErasePointer(menu);
  menu.currentItem = static_cast<uint8_t>(item);
  const int i = item - 1;
  // The high attribute bit makes the pointer blink.
  FastWrite(menu.pointerColumns[i], menu.rows[i], ">", static_cast<uint8_t>(EmphasisAttr | 0x80));
}

// When two items share a hot key, the first one added wins.
int FindItem(const MenuState& menu, uint8_t key) {
  for (int i = 0; i < menu.itemCount; ++i) {
    if (menu.hotKeys[i] == key) return i + 1;
  }
  return 0;
}

}  // namespace

void AddMenuItem(int column, int row, int hotPosition, MenuState& menu, std::string_view text) {
  FastWrite(column, row, text, MessageAttr);
  if (hotPosition < 1 || hotPosition > static_cast<int>(text.size())) return;
  const uint8_t hot = static_cast<uint8_t>(text[static_cast<size_t>(hotPosition - 1)]);
  FastFill(column + hotPosition - 1, row, 1, hot, KeyAttr);
  // Items past the limit stay visible but cannot be selected.
  if (menu.itemCount >= kMaxMenuItems) return;
  const int i = menu.itemCount;
  menu.hotKeys[i] = UpCase(hot);
  menu.pointerColumns[i] = menu.pointerColumn;
  menu.rows[i] = static_cast<uint8_t>(row);
  // The newest item becomes current without a pointer being drawn, so a first move down wraps to
  // item 1.
  menu.currentItem = static_cast<uint8_t>(i + 1);
  menu.itemCount = menu.currentItem;
}

void MoveMenuPointer(bool up, MenuState& menu) {
  const int count = menu.itemCount;
  if (count == 0) return;
  int item = menu.currentItem;
  // At most one full round is made, so a menu whose rows are all 0 ends the search. With three
  // items and the second skipped, Down from item 1 lands on 3.
  for (int step = 0; step < count; ++step) {
    item = up ? (item <= 1 ? count : item - 1) : (item >= count ? 1 : item + 1);
    if (menu.rows[item - 1] != 0) {
      ShowPointerAt(menu, item);
      return;
    }
  }
}

void PointMenuAt(uint8_t key, MenuState& menu) {
  if (key == 0) return;
  const int item = FindItem(menu, key);
  if (item != 0) ShowPointerAt(menu, item);
}

void AddOptionItem(int column, int row, int hotPosition, int checkPosition, uint8_t option, MenuState& menu,
                   OptionMenuState& options, std::string_view text) {
  if (checkPosition != 0 && options.lineCount < kMaxMenuItems) {
    const uint16_t windMin = con::WindMin();
    OptionLine& line = options.lines[options.lineCount++];
    // WindMin counts from 0 and window coordinates from 1. With a window starting at column 4 and
    // row 9, column 3, row 2 and checkPosition 1 give screen column 6 and row 10.
    line.row = static_cast<uint8_t>(row - 1 + (windMin >> 8));
    line.option = option;
    line.checkColumn = static_cast<uint8_t>(column - 1 + (windMin & 0xFF) + checkPosition - 1);
    options.lineCountCopy = options.lineCount;
    options.startColumn = menu.pointerColumn;
  }
  AddMenuItem(column, row, hotPosition, menu, text);
}

void ShowOptionStates(const OptionMenuState& options, std::span<const uint8_t> flags) {
  uint8_t* video = platform::VideoMemory();
  const int stride = platform::Bios().columns;
  // Starts one cell to the right of the pointer, which therefore keeps its own colour.
  const int firstColumn = options.startColumn - 1 + (con::WindMin() & 0xFF) + 1;
  const int lastColumn = con::WindMax() & 0xFF;
  for (int n = 0; n < options.lineCount; ++n) {
    const OptionLine& line = options.lines[n];
    if (line.option >= flags.size() || line.row >= platform::kMaxScreenRows || line.checkColumn >= stride) continue;
    const uint8_t wanted = flags[line.option] == 1 ? AltItemAttr : MessageAttr;
    uint8_t* row = video + line.row * stride * 2;
    // Each cell is a character byte followed by its attribute. The check cell stands for the whole
    // line: if it already has the wanted colour, the line is skipped.
    if (row[line.checkColumn * 2 + 1] == wanted) continue;
    for (int c = firstColumn; c <= lastColumn && c < stride; ++c) {
      if (row[c * 2 + 1] != KeyAttr) row[c * 2 + 1] = wanted;
    }
  }
}

MenuKey ReadMenuSelection(MenuState& menu, std::string_view alsoAccepted) {
  for (;;) {
    const char ch = ReadMenuKey();
    if (ch == 0) {
      const uint8_t scan = static_cast<uint8_t>(con::ReadKey());
      if (scan == (platform::kKeyUp >> 8) || scan == (platform::kKeyDown >> 8)) {
        MoveMenuPointer(scan == (platform::kKeyUp >> 8), menu);
        continue;
      }
      return {0, scan};
    }
    if (ch == 27) return {27, 0};
    uint8_t key = UpCase(static_cast<uint8_t>(ch));
    // With no current item, Enter remains 13 and is accepted only if a hot key or alsoAccepted
    // contains it.
    if (key == 13 && menu.currentItem >= 1 && menu.currentItem <= menu.itemCount) {
      key = menu.hotKeys[menu.currentItem - 1];
    }
    // Hot keys are tried before alsoAccepted, so a character in both selects the item.
    if (FindItem(menu, key) != 0) {
      PointMenuAt(key, menu);
      FastFill(con::WhereX(), con::WhereY(), 1, key, con::TextAttr());
      return {key, 0};
    }
    if (key != 0 && alsoAccepted.find(static_cast<char>(key)) != std::string_view::npos) return {key, 0};
    Beep();
  }
}

}  // namespace kit
