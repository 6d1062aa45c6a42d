/*
 * Runs the base menu: each pass of MainMenu takes a letter from NextLetter, echoes it and hands it
 * to Dispatch, until Quit sets the flag in g_main. Letters come from a pending command-line
 * request before the keyboard is asked. The case of a letter matters for the directory windows, so
 * the typed form travels beside its upper-case form. Handlers that take over the screen redraw the
 * menu through DrawMainScreen before they return to the loop.
 */
#include "main/main_menu.h"

#include <cctype>
#include <string>

#include "dirwin/enter.h"
#include "dirwin/model.h"
#include "find/start_dirs.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/field.h"
#include "kit/help.h"
#include "kit/menus.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "main/info_menu.h"
#include "main/startup_state.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace mainprog {

namespace {

namespace con = platform::console;

constexpr uint8_t kHelpTopic = 18;
// The menu's frame on the screen (columns 2-76, rows 13-25).
constexpr int kLeft = 2, kTop = 13, kRight = 76, kBottom = 25;
// "Select : " fills columns 4 to 12, which puts the echoed letter at column 13. The inner window
// has 11 rows (14 to 24), so row 10 survives when the loop clears the last row.
constexpr int kSelectRow = 10, kSelectColumn = 4, kEchoColumn = 13;

struct MenuItem {
  int row;
  int hotPosition;
  const char* text;
};

constexpr MenuItem kItems[] = {
    {1, 1, "Notes about this program"},
    {2, 5, "Run Applications menu"},
    {3, 1, "Duplicates Find - Find File Duplicates by comparing contents"},
    {4, 6, "Name Find - Find files using file names"},
    {5, 6, "String Find - Find files containing string"},
    {6, 1, "left directory window"},
    {7, 1, "right directory window"},
    {8, 1, "Quit"},
};

// The menu's selection state and whether the user chose Quit.
struct MainMenuState {
  kit::MenuState menu;
  bool quit = false;
} g_main;

void SelectMenuWindow() {
  con::Window(kLeft + 1, kTop + 1, kRight - 1, kBottom - 1);
}

// The frame lies on the edge of the full rectangle, so that window is selected first and narrowed
// by one cell per side afterwards; item rows and columns count from the inner window. A single
// line marks the menu as inactive while the directory windows are in use.
void DrawMenuFrame(bool active) {
  con::Window(kLeft, kTop, kRight, kBottom);
  if (active) {
    kit::DrawFrame(" MAIN (BASE) MENU ", kit::DoubleFrame, kit::TitleAttr, kit::FrameAttr);
  } else {
    kit::DrawFrame(" MAIN (BASE) MENU ", kit::SingleFrame, kit::FrameAttr, kit::FrameAttr);
  }
  SelectMenuWindow();
}

void DrawItems(char letter) {
  SelectMenuWindow();
  // The colour is set before ClrScr because clearing fills the cells with the current attribute.
  con::TextAttr() = kit::BackgroundAttr;
  con::ClrScr();
  g_main.menu = kit::MenuState{};
  g_main.menu.pointerColumn = 1;
  for (const MenuItem& item : kItems) {
    kit::AddMenuItem(3, item.row, item.hotPosition, g_main.menu, item.text);
  }
  kit::AddMenuItem(kSelectColumn, kSelectRow, 0, g_main.menu, "Select : ");
  kit::PointMenuAt(static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(letter))), g_main.menu);
  con::TextAttr() = kit::InputAttr;
}

// The letter of the next choice: a pending entry command or a key.
char NextLetter(uint16_t& extendedScan) {
  extendedScan = 0;
  StartupState& s = Startup;
  if (s.entryCommandPending) {
    s.notesSuppressed = false;
    if (s.goToApplicationMenu) {
      s.goToApplicationMenu = false;
      s.entryCommandPending = false;
      return 'A';
    }
    // "/D" is used up here, so it acts once. "/M" keeps both of its flags, since the directory
    // windows still have to see the request; DropUntakenMapRequest clears what is left after they
    // close.
    if (s.goToMap || s.goToDirectoryWindow) {
      if (!s.goToMap) {
        s.goToDirectoryWindow = false;
        s.entryCommandPending = false;
      }
      // Lower case opens the window without asking the user for a path.
      return dirwin::Windows().active == dirwin::kLeftWindow ? 'l' : 'r';
    }
  }
  con::GotoXY(kEchoColumn, kSelectRow);
  const char key = kit::ReadMenuKey();
  if (key == 0) extendedScan = static_cast<uint8_t>(con::ReadKey());
  return key;
}

// "/M" leaves its request pending for the directory windows, which open the
// map and clear it. A request they did not take is dropped here, so that the
// menu does not reopen the windows after every Esc.
void DropUntakenMapRequest() {
  if (!Startup.goToMap) return;
  Startup.goToMap = false;
  Startup.entryCommandPending = false;
}

// An upper-case letter asks for a path, and a true result from the prompt abandons the choice
// before anything is redrawn. A lower-case letter passes an empty path if that window already has
// a directory, and the default directory otherwise. So 'L' prompts, while 'l' or Enter on the left
// item does not.
void OpenDirectoryWindows(char letter) {
  const int side = std::toupper(static_cast<unsigned char>(letter)) == 'L' ? 0 : 1;
  std::string path;
  if (std::isupper(static_cast<unsigned char>(letter))) {
    if (find::EnterDirectoryPath(path)) return;
  } else if (dirwin::Windows().windows[static_cast<size_t>(side)].path.empty()) {
    path = Startup.defaultWindowDirectory;
  }
  DrawMenuFrame(false);
  dirwin::EnterDirectoryWindows(side, path, "");
  DropUntakenMapRequest();
  DrawMainScreen(letter);
}

void HandleExtendedKey(uint16_t scan) {
  switch (scan) {
    case platform::kScanF1:
      kit::ShowHelp(true, "MAIN MENU");
      break;
    case platform::kKeyUp >> 8:
      kit::MoveMenuPointer(true, g_main.menu);
      break;
    case platform::kKeyDown >> 8:
      kit::MoveMenuPointer(false, g_main.menu);
      break;
    default:
      kit::Beep();
      break;
  }
}

void Dispatch(char typed, uint16_t scan) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
  switch (letter) {
    case 'N':
      InformationMenu();
      DrawMainScreen('N');
      break;
    case 'L':
    case 'R':
      OpenDirectoryWindows(typed);
      break;
    case 'Q':
      g_main.quit = true;
      break;
    case 0:
      HandleExtendedKey(scan);
      break;
    default:
      kit::Beep();
      break;
  }
}

}  // namespace

// Clears rows 1 and 2, then everything from row 4 down; row 3 is left as it was. The window from
// row 4 stays selected on return, so later coordinates count from there until another window is
// chosen.
void DrawMainScreenHeading() {
  con::Window(1, 1, 80, con::ScreenRows());
  con::TextAttr() = kit::BackgroundAttr;
  for (int row = 1; row <= 2; ++row) {
    con::GotoXY(1, row);
    con::ClrEol();
  }
  kit::FastWrite(1, 1, " k o r ", kit::TitleAttr);
  con::Window(1, 4, 80, con::ScreenRows());
  con::ClrScr();
}

// The heading must come first, because it clears the area in which the panel and the menu are then
// drawn.
void DrawMainScreen(char letter) {
  DrawMainScreenHeading();
  find::ShowStartDirectories();
  DrawMenuFrame(true);
  DrawItems(letter);
}

void MainMenu() {
  const uint8_t savedHelp = kit::HelpContext;
  kit::HelpContext = kHelpTopic;
  DrawMenuFrame(true);
  DrawItems('A');
  g_main.quit = false;
  while (!g_main.quit) {
    uint16_t scan = 0;
    char typed = NextLetter(scan);
    kit::ClearLastRows(1);
    if (typed != 0) {
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
      if (typed == 13) {
        // Enter chooses the pointed item as its lower-case letter would.
        letter = static_cast<char>(g_main.menu.hotKeys[g_main.menu.currentItem - 1]);
        typed = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
      } else {
        kit::PointMenuAt(static_cast<uint8_t>(letter), g_main.menu);
      }
      kit::FastWrite(kEchoColumn, kSelectRow, std::string(1, letter), kit::InputAttr);
      Dispatch(typed, 0);
    } else {
      Dispatch(0, scan);
    }
    // A handler may leave another window selected, so the menu's own is chosen again before the
    // echo cell is blanked.
    SelectMenuWindow();
    kit::FastWrite(kEchoColumn, kSelectRow, " ", kit::InputAttr);
    kit::TerminateRequested = false;
  }
  kit::HelpContext = savedHelp;
}

}  // namespace mainprog
