/*
 * Shows the notes pages and then a framed menu in which a letter opens a help topic.
 * InformationMenu sets the help context, writes two heading lines and, if the window opens, hands
 * one MenuState from BuildMenu, which fills it, to RunMenu, which reads keys until Esc. The kItems
 * table feeds both the drawing and the key lookup, so a new topic needs one more row there. The
 * caller's help context is put back at the end.
 */
#include "main/info_menu.h"

#include <cctype>
#include <string>

#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/field.h"
#include "kit/help.h"
#include "kit/menus.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "main/banner.h"
#include "main/notes_pages.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace mainprog {

namespace {

namespace con = platform::console;

constexpr uint8_t kConventionsTopic = 1;
constexpr int kSelectRow = 18, kSelectColumn = 4, kKeyColumn = 13;

// hotPosition counts from 1 into the text and marks the letter that key repeats in upper case:
// position 17 of "Program use and conventions" is the "c" for 'C'. The two must agree, because
// Enter takes its letter from the menu's hotKeys while ItemForKey compares key.
struct InfoItem {
  int row;
  int hotPosition;
  char key;
  uint8_t topic;
  const char* text;
  const char* title;
};

constexpr InfoItem kItems[] = {
    {1, 17, 'C', 1, "Program use and conventions", "PROGRAM CONVENTIONS"},
    {4, 1, 'A', 2, "Action menus", "ACTION MENU"},
    {5, 1, 'R', 13, "Run application menu", "RUN APPLICATIONS MENU"},
    {6, 19, 'D', 10, "Find files - file duplicates", "FILD FILE DUPLICATES"},
    {7, 1, 'F', 14, "Find files - by name", "FIND FILES BY NAME"},
    {8, 22, 'G', 15, "Find files - by string content", "FIND FILES CONTAINING STRING"},
    {9, 11, 'W', 6, "Directory windows", "DIRECTORY'S WINDOW"},
    {10, 11, 'M', 3, "Directory map", "DIRECTORY MAP"},
    {11, 1, 'T', 7, "Tree function", "TREE FUNCTIONS"},
    {12, 1, 'V', 4, "View file contents", "VIEW FILE CONTENTS"},
    {13, 1, 'P', 5, "Print file", "PRINT FILE"},
    {14, 3, 'I', 9, "Print parameters", "PRINT PARAMETERS"},
    {15, 2, 'X', 12, "Execute program/batch", "EXECUTE PROGRAM OR BATCH"},
    {16, 1, 'E', 0, "Editor", "EDITOR"},
};

const InfoItem* ItemForKey(char key) {
  for (const InfoItem& item : kItems) {
    if (item.key == key) return &item;
  }
  return nullptr;
}

// Leaves the help context at the conventions topic, not at its earlier value; InformationMenu
// restores the caller's own.
void ShowTopic(const InfoItem& item) {
  kit::HelpContext = item.topic;
  kit::ShowHelp(false, item.title);
  kit::HelpContext = kConventionsTopic;
}

bool BuildMenu(kit::MenuState& menu) {
  if (!kit::OpenWindow(22, 3, 57, 23, " INFORMATION MENU ", kit::TitleAttr, kit::FrameAttr)) return false;
  kit::FastWrite(2, 3, "HELP DOCUMENTATION", kit::InputAttr);
  menu = kit::MenuState{};
  menu.pointerColumn = 1;
  for (const InfoItem& item : kItems) kit::AddMenuItem(3, item.row, item.hotPosition, menu, item.text);
  // The nine characters of the prompt start at column 4 and end at column 12, so the typed key is
  // echoed at column 13, kKeyColumn.
  kit::AddMenuItem(kSelectColumn, kSelectRow, 0, menu, "Select : ");
  kit::PointMenuAt('C', menu);
  con::TextAttr() = kit::InputAttr;
  return true;
}

void HandleExtendedKey(uint8_t scan, kit::MenuState& menu) {
  if (scan == platform::kScanF1) {
    ShowTopic(kItems[0]);
  } else if (scan == (platform::kKeyUp >> 8)) {
    kit::MoveMenuPointer(true, menu);
  } else if (scan == (platform::kKeyDown >> 8)) {
    kit::MoveMenuPointer(false, menu);
  } else {
    kit::Beep();
  }
}

// The key loop until Esc: every other key is upper-cased and echoed (an
// extended key as a blank) after the last row was cleared; Enter stands for
// the pointed item's key.
void RunMenu(kit::MenuState& menu) {
  for (;;) {
    con::GotoXY(kKeyColumn, kSelectRow);
    const char typed = kit::ReadMenuKey();
    // A zero announces an extended key whose scan code is still waiting. It is fetched at once, or
    // the next pass would take it for a typed letter.
    const uint8_t scan = typed == 0 ? static_cast<uint8_t>(con::ReadKey()) : 0;
    if (typed == 27) return;
    kit::ClearLastRows(1);
    char key = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
    if (typed == 13) key = static_cast<char>(menu.hotKeys[menu.currentItem - 1]);
    kit::FastWrite(kKeyColumn, kSelectRow, std::string(1, key == 0 ? ' ' : key), kit::InputAttr);
    if (key == 0) {
      HandleExtendedKey(scan, menu);
      continue;
    }
    const InfoItem* item = ItemForKey(key);
    if (item == nullptr) {
      kit::Beep();
      continue;
    }
    kit::PointMenuAt(static_cast<uint8_t>(key), menu);
    ShowTopic(*item);
  }
}

}  // namespace

void InformationMenu() {
  const uint8_t savedHelp = kit::HelpContext;
  kit::HelpContext = kConventionsTopic;
  ShowNotesPages();
  con::TextAttr() = kit::EmphasisAttr;
  con::GotoXY(1, 1);
  con::Write(kProgramTitle);
  con::GotoXY(1, 2);
  con::Write(kVersionLine);
  kit::MenuState menu;
  // CloseWindow is paired with a successful BuildMenu; when the window cannot be opened, the state
  // below is still reset.
  if (BuildMenu(menu)) {
    RunMenu(menu);
    kit::CloseWindow();
  }
  kit::TerminateRequested = false;
  kit::HelpContext = savedHelp;
}

}  // namespace mainprog
