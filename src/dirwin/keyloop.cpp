// Key dispatch of the directory windows.
#include "dirwin/keyloop.h"

#include <string>
#include <vector>

#include "dirwin/attributes_ops.h"
#include "dirwin/copy_engine.h"
#include "dirwin/delete_ops.h"
#include "dirwin/dir_ops.h"
#include "dirwin/draw.h"
#include "dirwin/local_copy.h"
#include "dirwin/mask.h"
#include "dirwin/menu_pages.h"
#include "dirwin/model.h"
#include "dirwin/paging.h"
#include "dirwin/paths.h"
#include "dirwin/rename.h"
#include "dirwin/selection.h"
#include "dirwin/show.h"
#include "dirwin/statistics.h"
#include "kit/checks.h"
#include "kit/confirm.h"
#include "kit/help.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace dirwin {

namespace {

// What a key did, for the loop to redraw or end.
enum class KeyResult : uint8_t {
  CursorOnly,  // only the cursor moved on the same page
  Redraw,      // the active window's entries (and the screen's look) are redrawn
  Reshow,      // the active window changed or must be re-read
  Leave,
};

DirectoryWindow& Active() { return ActiveWindow(); }
LineTable& Table() { return Windows().lineTable; }

KeyResult AfterMove(const PageMove& m) {
  // The beep and the redraw are independent: a move that hits the end may or may not have changed
  // the page.
  if (m.hitEnd) kit::Beep();
  return m.newPage ? KeyResult::Redraw : KeyResult::CursorOnly;
}

// --- selection and locating --------------------------------------------------

KeyResult ToggleKey() {
  ToggleAtCursor(Active(), Table());
  return KeyResult::Redraw;
}

KeyResult SelectKey() {
  SelectAtCursor(Active(), Table());
  // Called for the move and its beep. The result is dropped, because the selection has changed and
  // the entries need a redraw even when the page stays the same.
  AfterMove(CursorDown(Active(), Table()));
  return KeyResult::Redraw;
}

KeyResult SelectByMaskKey() {
  // Puts the mask back to "*.*" before asking, so the mask of an earlier search is not carried
  // over.
  SetMask("*.*");
  // AskNameMask returns true when there is no answer to act on, hence the negation. The redraw
  // follows in both cases, as the question has disturbed the screen.
  if (!AskNameMask()) SelectMatching(Active());
  return KeyResult::Redraw;
}

KeyResult ToggleAllKey() {
  SetMask("*.*");
  ToggleAll(Active());
  return KeyResult::Redraw;
}

KeyResult ClearAllKey() {
  // As a side effect the last search mask is forgotten, so RepeatMaskSearchKey asks for a new one
  // the next time.
  SetMask("*.*");
  ClearAll(Active());
  return KeyResult::Redraw;
}

int32_t AfterCursor() {
  const LineTable& t = Table();
  const int line = Active().cursorLine;
  // Without a valid cursor line the result lies one past the last entry. Otherwise it is the index
  // after the cursor's: cursorLine 3 reads rows[2], and an index of 12 there gives 13.
  if (t.count == 0 || line < 1 || line > t.count) return Active().lastIndex + 1;
  return t.rows[line - 1].index + 1;
}

KeyResult Search(SearchKind kind) {
  // The search starts behind the cursor, so pressing the key again goes on to the next match and
  // does not find the same entry twice in a row. A negative index means that nothing was found,
  // and the cursor stays.
  const int32_t found = FindEntry(Active(), AfterCursor(), kind);
  if (found < 0) {
    kit::Beep();
    return KeyResult::CursorOnly;
  }
  return AfterMove(GoToEntry(Active(), Table(), found));
}

KeyResult NextUnselectedKey() { return Search(SearchKind::Unselected); }

KeyResult NewMaskSearchKey() {
  if (AskNameMask()) return KeyResult::Redraw;
  // The result is dropped on purpose: the mask question has been on the screen, so a full redraw
  // is needed even if the search moved just the cursor or found nothing.
  Search(SearchKind::ByMask);
  return KeyResult::Redraw;
}

KeyResult RepeatMaskSearchKey() {
  // "*.*" counts as having no mask to repeat. With a real mask no question appears, so the result
  // of the search can be passed on and a move within the page costs no redraw.
  if (CurrentMask().text != "*.*") return Search(SearchKind::ByMask);
  if (AskNameMask()) return KeyResult::Redraw;
  Search(SearchKind::ByMask);
  return KeyResult::Redraw;
}

KeyResult NextSelectedPageKey() {
  // Starts behind the last entry of the page, not behind the cursor, so selected entries further
  // down the same page are passed over. BeginPageAt then makes the entry found the start of the
  // new page.
  const int32_t found = FindEntry(Active(), Active().lastOnPage + 1, SearchKind::Selected);
  if (found < 0) {
    kit::Beep();
    return KeyResult::CursorOnly;
  }
  return AfterMove(BeginPageAt(Active(), Table(), found));
}

// --- paging -----------------------------------------------------------------

KeyResult HomeKey() { return AfterMove(PageHome(Active(), Table())); }
KeyResult EndKey() { return AfterMove(PageEnd(Active(), Table())); }
KeyResult PgUpKey() { return AfterMove(PageBackward(Active(), Table())); }
KeyResult PgDnKey() { return AfterMove(PageForward(Active(), Table())); }
KeyResult UpKey() { return AfterMove(CursorUp(Active(), Table())); }
KeyResult DownKey() { return AfterMove(CursorDown(Active(), Table())); }

// --- directories ------------------------------------------------------------

// Makes the window of the side active when its directory can be entered;
// otherwise empties it and re-reads both windows.
KeyResult SwitchTo(int side) {
  // The key for the side that is already active does nothing, so its listing is not shown afresh.
  if (Windows().active == side) return KeyResult::CursorOnly;
  DirectoryWindow& target = Windows().windows[side];
  // A window without a directory starts out in the one of the active window.
  if (target.path.empty()) target.path = Active().path;
  // CheckAccess returns true on failure. The active side is switched after the directory has been
  // entered, so a failure leaves the user in the window they came from.
  if (!CheckAccess(target.path)) {
    Windows().active = side;
    return KeyResult::Reshow;
  }
  target.path.clear();
  target.loaded = false;
  // After a failed switch both windows are brought up to date. Here and in the other key functions
  // a false from ReReadBoth ends the directory windows.
  return ReReadBoth() ? KeyResult::Redraw : KeyResult::Leave;
}

KeyResult LeftKey() { return SwitchTo(kLeftWindow); }
KeyResult RightKey() { return SwitchTo(kRightWindow); }

// A path the window moves to. When it cannot be entered the window's path is
// cleared, so the window is empty and the windows are left; otherwise the
// window takes the directory entered as DOS names it.
KeyResult MoveTo(const std::string& path) {
  if (CheckAccess(path)) {
    Active().path.clear();
    Active().loaded = false;
    return KeyResult::Reshow;
  }
  // Works because CheckAccess has just changed into the path, so the current directory is the new
  // one.
  std::string dir;
  platform::GetDir(0, dir);
  Active().path = dir;
  Active().loaded = false;
  return KeyResult::Reshow;
}

KeyResult SpaceKey() {
  DirEntry e;
  int32_t index = 0;
  // Sizes of 0 and above belong to files, on which the space bar does nothing; the negative ones
  // are directories and the parent entry.
  if (!CursorEntry(e, index) || e.size >= 0) return KeyResult::CursorOnly;
  // The parent's path is worked out from the window's own path; the other directories are reached
  // by joining their name to it.
  if (e.size == kSizeParent) return MoveTo(ParentPath(Active().path));
  return MoveTo(JoinPath(Active().path, e.name));
}

KeyResult ChangeDirectoryKey() {
  // Redraw even without a change, because the dialogue has altered the look of the screen and
  // DrawNormalLook has to bring it back.
  if (!ChangeDirectoryByPath(Active())) return KeyResult::Redraw;
  // The path is new but the listing is still the old directory's. Without this the kept entries
  // would pass for those of the new path.
  Active().loaded = false;
  return KeyResult::Reshow;
}

KeyResult ChangeDriveKey() {
  if (!ChangeDrive(Active())) return KeyResult::Redraw;
  Active().loaded = false;
  return KeyResult::Reshow;
}

KeyResult MakeRemoveKey() {
  DirEntry e;
  int32_t index = 0;
  // On an empty page nothing is opened, not even for making a directory.
  if (Table().count == 0) return KeyResult::CursorOnly;
  const bool onEntry = CursorEntry(e, index);
  // The pointer refers to the local copy of the entry, so it is good for the length of the call
  // and must not be kept.
  if (!MakeRemoveDirectory(Active(), onEntry ? &e : nullptr)) return KeyResult::Redraw;
  // MakeRemoveDirectory has already cleared this window's loaded flag. The other window is dealt
  // with before ReReadBoth, the order used by the other operations that change files.
  RefreshOtherIfSamePath();
  return ReReadBoth() ? KeyResult::Redraw : KeyResult::Leave;
}

KeyResult CompareKey() {
  CompareSelectedFiles();
  return KeyResult::Redraw;
}

KeyResult RereadActiveKey() {
  // Clearing the flag is what forces a fresh read; a listing still marked as loaded may be kept.
  Active().loaded = false;
  RefreshOtherIfSamePath();
  return ReReadBoth() ? KeyResult::Redraw : KeyResult::Leave;
}

KeyResult RereadBothKey() {
  for (DirectoryWindow& w : Windows().windows) w.loaded = false;
  return ReReadBoth() ? KeyResult::Redraw : KeyResult::Leave;
}

// --- file operations --------------------------------------------------------

// Runs an operation with the operation look; when it changed the active
// directory, the other window is refreshed if it shows the same one.
KeyResult FileOperation(bool (*operation)(), bool onCursorFile) {
  DirEntry e;
  int32_t index = 0;
  // Operations on the file at the cursor stop here, before opening a dialogue, when the cursor is
  // on a directory or on no entry. Those that work on the selection pass false and skip the test.
  if (onCursorFile && (!CursorEntry(e, index) || !IsFileEntry(e))) return KeyResult::CursorOnly;
  // False from the operation means nothing changed on the disk: the listings stay valid and only
  // the look of the screen has to be restored.
  if (!operation()) return KeyResult::Redraw;
  RefreshOtherIfSamePath();
  return ReReadBoth() ? KeyResult::Redraw : KeyResult::Leave;
}

KeyResult StatisticsKey() {
  ShowDirectoryStatistics();
  return KeyResult::Redraw;
}

KeyResult AttributesKey() { return FileOperation(ChangeFileAttributes, true); }
KeyResult SelectedAttributesKey() { return FileOperation(ChangeSelectedAttributes, false); }
KeyResult RenameKey() { return FileOperation(RenameFileAtCursor, true); }
// FileOperation takes a plain function pointer, so the argument is fixed in a lambda. It must
// capture nothing, or it would not convert.
KeyResult LocalCopyAskKey() { return FileOperation([] { return LocalCopy(true); }, true); }
KeyResult LocalCopyKey() { return FileOperation([] { return LocalCopy(false); }, true); }

KeyResult DeleteKey() {
  // The other window is refreshed just after a deletion that did something, while the return to
  // the first page and the re-read take place in either case.
  if (DeleteSelectedFiles()) RefreshOtherIfSamePath();
  PageHome(Active(), Table());
  return ReReadBoth() ? KeyResult::Redraw : KeyResult::Leave;
}

// o, O, m, M: the other window is re-read after a run that did something,
// and after a move the active window shows its first page.
KeyResult CopyMove(char key, bool move) {
  const bool done = CopySelected(key, move);
  // Placed before the test of done, so the first page is taken after a move even when the run
  // reports nothing done.
  if (move) PageHome(Active(), Table());
  if (!done) return KeyResult::Redraw;
  return ReReadBoth() ? KeyResult::Redraw : KeyResult::Leave;
}
KeyResult CopyAskKey() { return CopyMove('o', false); }
KeyResult CopyKey() { return CopyMove('O', false); }
KeyResult MoveAskKey() { return CopyMove('m', true); }
KeyResult MoveKey() { return CopyMove('M', true); }

// --- leaving and help -------------------------------------------------------

KeyResult QuitMenu(uint8_t key) {
  // If the quit menu returns, the user has stayed and the screen is put back. The active path is
  // handed over for the exit to the highlighted directory.
  kit::QuickQuitMenu(key, Active().path);
  return KeyResult::Redraw;
}
KeyResult QuitMenuKey() { return QuitMenu('q'); }
KeyResult QuitToStartKey() { return QuitMenu('Q'); }
// 17 is the character of Ctrl-Q, the same value that kCtrl('q') gives in the key table.
KeyResult QuitHereKey() { return QuitMenu(17); }

KeyResult EscKey() { return KeyResult::Leave; }

KeyResult HelpKey() {
  kit::ShowHelp(true, "DIRECTORY WINDOWS");
  return KeyResult::Redraw;
}

// Declared ahead because the table below refers to it, while its body walks the table and so has
// to come after it.
KeyResult ActionMenuKey();

// --- the key table ----------------------------------------------------------

using KeyAction = KeyResult (*)();

// One key of the windows; a row with a label is also a line of the action menu.
struct KeyBinding {
  uint8_t ch;               // character of the key; 0: an extended key, matched by scan
  uint8_t scan;             // scan code (also given to the action menu)
  KeyAction action;
  MenuSection section;      // action-menu section of the line (label set)
  const char* label;        // key label in the action menu; nullptr: not listed
  const char* description;
};

// Control characters number the letters from 1: 's' is 115 and 'a' 97, so Ctrl-S is 19. The sum
// holds for lower-case letters only.
constexpr uint8_t kCtrl(char letter) { return uint8_t(letter - 'a' + 1); }

// A key is added with one row; the loop and the action menu both read this table. FindBinding
// takes the first match, so a duplicate further down has no effect, and the labelled rows reach
// the menu in this order. Some control letters share a character with another key: kCtrl('i')
// equals Tab (9) and kCtrl('m') equals Enter (13), so they cannot have rows of their own.
const KeyBinding kKeys[] = {
    {13, 0x1C, ToggleKey, MenuSection::Selection, "Enter", "Toggle selection of item at cursor position"},
    {'s', 0x1F, SelectKey, MenuSection::Selection, "s", "Select item at cursor position and advance to next item"},
    {'S', 0x1F, SelectByMaskKey, MenuSection::Selection, "S", "Select items using file name string"},
    {kCtrl('s'), 0x1F, ToggleAllKey, MenuSection::Selection, "Ctrl-s", "Toggle selection of all directory items"},
    {0, 0x1F, ClearAllKey, MenuSection::Selection, "Alt-s", "Clear all selected directory items"},
    {9, 0x0F, NextUnselectedKey, MenuSection::Selection, "Tab", "Skip to next unselected item"},
    {0, 0x0F, NewMaskSearchKey, MenuSection::Selection, "Sh-Tab",
     "Search for specified file using name with wild cards (also Ctrl-F)"},
    {kCtrl('f'), 0x21, NewMaskSearchKey, MenuSection::None, nullptr, nullptr},
    {kCtrl('l'), 0x26, RepeatMaskSearchKey, MenuSection::Selection, "Ctrl-L",
     "Repeat last search for specified file using name with wild cards"},
    {0, 0x76, NextSelectedPageKey, MenuSection::Selection, "CtrlPD", "Skip to next page containing selected items"},
    {0, 0x4B, LeftKey, MenuSection::Directory, "L-Arr", "Make the left directory the active directory"},
    {0, 0x4D, RightKey, MenuSection::Directory, "R-Arr", "Make the right directory the active directory"},
    {' ', 0x39, SpaceKey, MenuSection::Directory, " ", "Change to directory at cursor position by pressing space"},
    {kCtrl('c'), 0x2E, ChangeDirectoryKey, MenuSection::Directory, "Ctrl-c",
     "Change directory (including drive) by submitting path"},
    {0, 0x2E, ChangeDriveKey, MenuSection::Directory, "Alt-c", "Change drive"},
    {'d', 0x20, MakeRemoveKey, MenuSection::Directory, "d", "Make directory or remove directory at cursor position"},
    {'D', 0x20, MakeRemoveKey, MenuSection::None, nullptr, nullptr},
    {'a', 0x1E, AttributesKey, MenuSection::Other, "a", "Change attributes of file at cursor position"},
    {'A', 0x1E, SelectedAttributesKey, MenuSection::Other, "A", "Change attributes of all selected files"},
    {'f', 0x21, CompareKey, MenuSection::Other, "f",
     "Compare first 2 selected files (search current then other directory)"},
    {'F', 0x21, CompareKey, MenuSection::None, nullptr, nullptr},
    {'r', 0x13, RenameKey, MenuSection::Other, "r", "Rename file at cursor position"},
    {'R', 0x13, RenameKey, MenuSection::None, nullptr, nullptr},
    {'l', 0x26, LocalCopyAskKey, MenuSection::Other, "l", "Make a local copy (same dir) of file at cursor position"},
    {'L', 0x26, LocalCopyKey, MenuSection::None, nullptr, nullptr},
    {'o', 0x18, CopyAskKey, MenuSection::Other, "o", "Copy conditionally selected files to directory in other window"},
    {'O', 0x18, CopyKey, MenuSection::Other, "O", "Copy unconditionally selected files to directory in other window"},
    {'m', 0x32, MoveAskKey, MenuSection::Other, "m", "Move conditionally selected files to directory in other window"},
    {'M', 0x32, MoveKey, MenuSection::Other, "M", "Move unconditionally selected files to directory in other window"},
    {0, 0x53, DeleteKey, MenuSection::Other, "Delete", "Delete all selected files from disk"},
    {'?', 0x35, StatisticsKey, MenuSection::Other, "?", "Display directory statistics"},
    {'b', 0x30, RereadActiveKey, MenuSection::Other, "b", "Rebuild screen - refresh current directories details"},
    {'B', 0x30, RereadBothKey, MenuSection::Other, "B", "Rebuild screen - refresh both directories details"},
    {'q', 0x10, QuitMenuKey, MenuSection::OtherContinued, "q", "Display the quick program quit menu"},
    {'Q', 0x10, QuitToStartKey, MenuSection::OtherContinued, "Q", "Exit program to start directory"},
    {kCtrl('q'), 0x10, QuitHereKey, MenuSection::OtherContinued, "Ctrl-Q", "Exit program to highlighted directory"},
    {27, 0x01, EscKey, MenuSection::None, nullptr, nullptr},
    {0, 0x3B, HelpKey, MenuSection::None, nullptr, nullptr},
    {0, 0x3C, ActionMenuKey, MenuSection::None, nullptr, nullptr},  // F2
    {0, 0x55, ActionMenuKey, MenuSection::None, nullptr, nullptr},  // Shift-F2
    {0, 0x5F, ActionMenuKey, MenuSection::None, nullptr, nullptr},  // Ctrl-F2
    {0, 0x47, HomeKey, MenuSection::None, nullptr, nullptr},
    {0, 0x4F, EndKey, MenuSection::None, nullptr, nullptr},
    {0, 0x49, PgUpKey, MenuSection::None, nullptr, nullptr},
    {0, 0x51, PgDnKey, MenuSection::None, nullptr, nullptr},
    {0, 0x48, UpKey, MenuSection::None, nullptr, nullptr},
    {0, 0x50, DownKey, MenuSection::None, nullptr, nullptr},
};

const KeyBinding* FindBinding(const TypedKey& k) {
  for (const KeyBinding& b : kKeys) {
    // A key with a character is matched by that alone, because ReadTypedKey fetches no scan code
    // for it. For an extended key the row must have ch 0 as well: scan 0x1F is shared by four
    // rows, and just the one with ch 0, Alt-s, may answer.
    if (k.ch != 0 ? b.ch == k.ch : (b.ch == 0 && b.scan == k.scan)) return &b;
  }
  return nullptr;
}

KeyResult Dispatch(const TypedKey& k) {
  const KeyBinding* b = FindBinding(k);
  // An unknown key beeps and leaves the screen as it is.
  if (b == nullptr) {
    kit::Beep();
    return KeyResult::CursorOnly;
  }
  return b->action();
}

KeyResult ActionMenuKey() {
  std::vector<ActionLine> lines;
  // Rows without a label are left out. The keys that open this menu have none, so the menu cannot
  // be chosen from within itself.
  for (const KeyBinding& b : kKeys)
    if (b.label != nullptr) lines.push_back({b.section, b.ch, b.scan, b.label, b.description});
  TypedKey chosen;
  if (!RunActionMenu(lines, chosen)) return KeyResult::Redraw;
  // The chosen line goes through the same lookup as a typed key, so both ways lead to the same
  // action.
  const KeyResult r = Dispatch(chosen);
  // CursorOnly would leave the screen without a redraw after the menu pages have been over it, so
  // it is raised to Redraw. Reshow and Leave pass through for the loop to act on.
  return r == KeyResult::CursorOnly ? KeyResult::Redraw : r;
}

}  // namespace

TypedKey ReadTypedKey() {
  TypedKey k;
  k.ch = uint8_t(kit::ReadMenuKey());
  // An extended key arrives as two reads, a 0 and then its scan code. The second read must happen
  // here, or the scan code would be taken for the next key typed. For ordinary keys scan keeps its
  // initial value. ChangeDrive and MakeRemoveDirectory read their answers through this function
  // too.
  if (k.ch == 0) k.scan = uint8_t(platform::console::ReadKey());
  return k;
}

LoopEnd RunKeyLoop() {
  for (;;) {
    // Placed again before each key, because redraws and dialogues may have left the cursor
    // elsewhere.
    PlaceCursor(Windows().active, Table());
    switch (Dispatch(ReadTypedKey())) {
      case KeyResult::CursorOnly: break;
      case KeyResult::Redraw:
        // The frame and dividers come first and the entries after them; the listing itself is not
        // read from the disk by this loop.
        DrawNormalLook();
        DrawWindow(Windows().active);
        break;
      // Showing another directory or side is the caller's work: it shows the active window again
      // and then starts a new key loop.
      case KeyResult::Reshow: return LoopEnd::Reshow;
      case KeyResult::Leave: return LoopEnd::Leave;
    }
  }
}

}  // namespace dirwin
