/*
 * Runs a paged, full-screen menu whose entries are chosen with the pointer and Enter or by their
 * own key. After OpenActionMenu, each page needs BeginActionPage, then AddActionItem for its
 * items, then ChooseAction. When ChooseAction returns true the page number has changed, and the
 * caller has to build that page and call it again; false delivers a key. ActionMenuState carries
 * the page, the entries and the pointer between these calls, with entries numbered from 1 and 0
 * meaning no pointer.
 */
#include "kit/action_menu.h"

#include <string>

#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/help.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace kit {

namespace con = platform::console;

namespace {

// Writes into the top border of the (full-screen) action menu window.
void WriteTopBorder(int column, std::string_view text) {
  // Growing the window makes row 1 the border itself; the shrink afterwards restores the inner
  // coordinates that all other writes rely on.
  GrowWindow();
  FastWrite(column, 1, text, TitleAttr);
  ShrinkWindow();
}

// Erases the old mark only when currentEntry names an entry of this page. The new entry must lie
// from 1 to entryCount, as it is not checked.
void MovePointer(ActionMenuState& menu, int entry) {
  if (menu.currentEntry >= 1 && menu.currentEntry <= menu.entryCount) {
    const ActionEntry& old = menu.entries[menu.currentEntry - 1];
    FastWrite(old.pointerColumn, old.row, " ", BackgroundAttr);
  }
  menu.currentEntry = static_cast<uint8_t>(entry);
  const ActionEntry& e = menu.entries[entry - 1];
  // Bit 80h of a text attribute makes the pointer blink.
  FastWrite(e.pointerColumn, e.row, ">", static_cast<uint8_t>(EmphasisAttr | 0x80));
}

void StepPointer(ActionMenuState& menu, bool up) {
  const int count = menu.entryCount;
  if (count == 0) return;
  const int current = menu.currentEntry;
  // Wraps at both ends: with 5 entries, down from 5 goes to 1 and up from 1 goes to 5.
  MovePointer(menu, up ? (current <= 1 ? count : current - 1) : (current >= count ? 1 : current + 1));
}

// The entry a directly typed key chooses, from 1; 0 when none.
int DirectEntry(const ActionMenuState& menu, uint8_t ch, uint8_t scan) {
  for (int i = 0; i < menu.entryCount; ++i) {
    const ActionEntry& e = menu.entries[i];
    // Scan codes are compared only for entries with keyChar 0, so an entry with an ordinary
    // character never answers to an extended key.
    if (ch != 0 ? e.keyChar == ch : (e.keyChar == 0 && e.scanCode == scan)) return i + 1;
  }
  return 0;
}

void ActionHelp() {
  const uint8_t saved = HelpContext;
  HelpContext = 2;
  ShowHelp(true, "ACTION MENU");
  HelpContext = saved;
}

// A page step: true when the page changed, else a beep.
bool TurnPage(ActionMenuState& menu, bool back) {
  if (back ? menu.currentPage > 1 : menu.currentPage < menu.pageCount) {
    menu.currentPage = static_cast<uint8_t>(menu.currentPage + (back ? -1 : 1));
    return true;
  }
  Beep();
  return false;
}

}  // namespace

bool OpenActionMenu(std::string_view title) {
  if (!OpenWindow(1, 1, 80, 25, std::string(title) + " ACTION MENU ", TitleAttr, FrameAttr)) return false;
  WriteTopBorder(70, " Page    ");
  return true;
}

void BeginActionPage(ActionMenuState& menu) {
  ClearWindow();
  const int page = menu.currentPage;
  // Two places, right-aligned: page 7 gives " 7" and page 12 gives "12". They land in the blanks
  // that OpenActionMenu left after "Page".
  const char digits[3] = {page >= 10 ? static_cast<char>('0' + page / 10 % 10) : ' ',
                          static_cast<char>('0' + page % 10), 0};
  WriteTopBorder(76, digits);
  std::string help = " Use Keys:- Action-Key/s;Enter;F1;Dwn-Arr;Up-Arr";
  if (menu.currentPage >= 2) help += ";Pge-Up";
  if (menu.currentPage < menu.pageCount) help += ";Pge-Dwn";
  help += " ";
  SetBottomText(help);
  menu.currentEntry = 0;
  // Drops the previous page's entries, whose keys would otherwise still be matched.
  menu.entryCount = 0;
  con::TextAttr() = InputAttr;
}

void AddActionItem(int column, int row, int hotPosition, uint8_t keyChar, uint8_t scanCode, ActionMenuState& menu,
                   std::string_view label, std::string_view description) {
  FastWrite(column, row, label, KeyAttr);
  FastWrite(column + 7, row, description, MessageAttr);
  // An item without a valid hot position is shown but not registered, so neither the pointer nor a
  // key can reach it.
  if (hotPosition < 1 || hotPosition > static_cast<int>(description.size())) return;
  // The description starts at column + 7 and hotPosition counts from 1: with column 5 and position
  // 3 the letter is at 14.
  FastFill(column + hotPosition + 6, row, 1, static_cast<uint8_t>(description[static_cast<size_t>(hotPosition - 1)]),
           EmphasisAttr);
  if (menu.entryCount >= kMaxActionEntries) return;
  menu.entries[menu.entryCount] = {static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row), keyChar, scanCode};
  menu.currentEntry = ++menu.entryCount;
}

bool ChooseAction(ActionMenuState& menu, uint8_t& keyChar, uint8_t& scanCode) {
  con::TextAttr() = InputAttr;
  // AddActionItem left the last entry's number here; 0 keeps MovePointer from blanking a pointer
  // that was never drawn.
  menu.currentEntry = 0;
  if (menu.entryCount > 0) MovePointer(menu, 1);
  for (;;) {
    const uint8_t ch = static_cast<uint8_t>(ReadMenuKey());
    const uint8_t scan = ch == 0 ? static_cast<uint8_t>(con::ReadKey()) : 0;
    if (ch == 13 && menu.currentEntry >= 1) {
      keyChar = menu.entries[menu.currentEntry - 1].keyChar;
      scanCode = menu.entries[menu.currentEntry - 1].scanCode;
      return false;
    }
    if (ch == 27) {
      keyChar = 27;
      scanCode = 0;
      return false;
    }
    if (ch == 0 && scan == platform::kScanF1) {
      ActionHelp();
    } else if (ch == 0 && (scan == (platform::kKeyUp >> 8) || scan == (platform::kKeyDown >> 8))) {
      StepPointer(menu, scan == (platform::kKeyUp >> 8));
    } else if (ch == 0 && (scan == (platform::kKeyPgUp >> 8) || scan == (platform::kKeyPgDn >> 8))) {
      // keyChar and scanCode are not set on this path, so the caller must test the result before
      // using them.
      if (TurnPage(menu, scan == (platform::kKeyPgUp >> 8))) return true;
    } else if (menu.directKeys != 0) {
      // Reached only by keys not handled above, so Esc, F1, the arrows and the page keys cannot
      // serve as direct keys. With directKeys 0, other keys are ignored without a beep.
      const int entry = DirectEntry(menu, ch, scan);
      if (entry == 0) {
        Beep();
        continue;
      }
      keyChar = menu.entries[entry - 1].keyChar;
      scanCode = menu.entries[entry - 1].scanCode;
      return false;
    }
  }
}

}  // namespace kit
