// Copy options, their defaults and the conditional options menu.
//
// Menu window (screen columns 7-74, rows 2-25), rows inside it:
//   1 "S:" and the source path     2 "D: " and the destination path
//   3 a double line (205) that shows the file being copied from column 26
//   4-20 the option lines          21 "Select : " (the key echoed at column 18)
#include "dirwin/copy_options.h"

#include <string_view>

#include "dirwin/file_date.h"
#include "dirwin/draw.h"
#include "kit/colours.h"
#include "kit/menus.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"

namespace dirwin {

namespace {

namespace con = platform::console;

// The kept date of the date test.
GivenDate g_givenDate;

// Switches on options 7 to 10 and 13. Byte 0 starts at 1 although options 5 and 6 are off;
// DeriveConditionFlags recomputes it, so an unchanged menu ends with byte 0 at 0 and byte 1 at 1.
constexpr CopyOptions kConditional = {{1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1}};
// Options 2, 9, 10, 11 and 13 are on, while both derived bytes stay 0 even though 9 to 11 would
// otherwise set byte 1.
constexpr CopyOptions kUnconditional = {{0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1}};

constexpr int kItemColumn = 4;
constexpr int kPointerColumn = 2;
constexpr int kSelectRow = 21;
constexpr int kDateRow = 11;
constexpr int kDateColumn = 36;

// One option line of the menu: row, text, hot letter position, option.
struct MenuLine {
  int row;
  bool actionWord;       // the text begins with "Copy "/"Move "
  const char* text;
  int hotPosition;       // of the letter within the whole text (action word included)
  int option;            // -1: the Run line (no state shown)
};
// Hot positions count from 1: in "Copy selected files unconditionally" the "u" is character 21,
// and "Move " is just as long, so one number serves both words. Position 0 marks a line without a
// hot letter: rows 15 and 16 are one sentence over two lines, share one option, and only row 16
// carries its letter T. The letters must agree with OptionOfKey and Toggle.
constexpr MenuLine kLines[] = {
    {5, true, "selected files unconditionally", 21, kOptUnconditional},
    {6, false, "Remove archive attribute of source file after ", 3, kOptRemoveSourceArchive},
    {7, false, "Set archive attribute of destination file", 10, kOptSetDestArchive},
    {9, false, "there is NO destination file with same name", 10, kOptOnlyIfNoDest},
    {10, false, "source date/time later than that of destination", 18, kOptOnlyIfLater},
    {11, false, "date later than:- ", 1, kOptOnlyIfAfterDate},
    {12, false, "source file has archive attribute set", 17, kOptOnlyIfArchive},
    {14, false, "destination file with same name exists", 33, kOptPromptIfExists},
    {15, false, "destination file with same name has", 0, kOptPromptIfSpecial},
    {16, false, "Read-only/Hidden/SysFile attribute set", 27, kOptPromptIfSpecial},
    {18, false, "Overwrite of files with the Read-only attribute set", 1, kOptAllowReadOnly},
    {19, false, "Overwrite of files with the Hidden attribute set", 29, kOptAllowHidden},
    {20, false, "Overwrite of files with the SysFile attribute set", 29, kOptAllowSystem},
};

std::string TwoDigits(int v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); }

// With the date test off, ten blanks are written instead, which wipes a date shown earlier.
void ShowGivenDate(const CopyOptions& options) {
  std::string text = "          ";
  if (options.On(kOptOnlyIfAfterDate)) {
    const GivenDate& d = g_givenDate;
    text = std::to_string(d.year) + "/" + TwoDigits(d.month) + TwoDigits(d.day);
  }
  kit::FastWrite(kDateColumn, kDateRow, text, kit::InputAttr);
}

void DrawMenu(kit::MenuState& menu, kit::OptionMenuState& states, const ActionWords& words,
              const std::string& source, const std::string& destination) {
  kit::FastWrite(1, 1, "S:", kit::MessageAttr);
  kit::FastWrite(4, 1, ShortenedPath(source, 63), kit::EmphasisAttr);
  kit::FastWrite(1, 2, "D: ", kit::MessageAttr);
  kit::FastWrite(4, 2, ShortenedPath(destination, 63), kit::EmphasisAttr);
  kit::FastFill(1, 3, 66, 205, kit::FrameAttr);
  // Both the menu and the count of option lines start empty, because the calls below append to
  // them.
  menu = kit::MenuState{};
  menu.pointerColumn = kPointerColumn;
  states.lineCount = 0;
  kit::AddMenuItem(kItemColumn, 4, 1, menu, "Run " + words.title);
  for (const MenuLine& line : kLines) {
    std::string text = std::string(line.actionWord ? words.title : "") + line.text;
    if (line.option == kOptRemoveSourceArchive) text += words.lower;
    // Keeps the check position different from the hot letter's: 2 when the hot letter comes first,
    // otherwise 1.
    const int check = line.hotPosition == 1 ? 2 : 1;
    kit::AddOptionItem(kItemColumn, line.row, line.hotPosition, check, uint8_t(line.option), menu, states, text);
  }
  kit::FastWrite(2, 8, words.title + "only if -", kit::EmphasisAttr);
  kit::FastWrite(2, 13, "Prompt if -", kit::EmphasisAttr);
  kit::FastWrite(2, 17, "Allow -", kit::EmphasisAttr);
  kit::FastWrite(9, kSelectRow, "Select : ", kit::MessageAttr);
}

// The option a hot letter toggles, or -1.
int OptionOfKey(uint8_t key) {
  // U and D are missing here because Toggle handles them before it looks up a letter.
  switch (key) {
    case 'M': return kOptRemoveSourceArchive;
    case 'V': return kOptSetDestArchive;
    case 'N': return kOptOnlyIfNoDest;
    case 'L': return kOptOnlyIfLater;
    case 'A': return kOptOnlyIfArchive;
    case 'E': return kOptPromptIfExists;
    case 'T': return kOptPromptIfSpecial;
    case 'O': return kOptAllowReadOnly;
    case 'H': return kOptAllowHidden;
    case 'S': return kOptAllowSystem;
    default: return -1;
  }
}

void Toggle(CopyOptions& options, uint8_t key) {
  if (key == 'U') {
    // U replaces the whole set, so single options changed before are lost: switching it on loads
    // kUnconditional, switching it off loads kConditional.
    options = options.On(kOptUnconditional) ? kConditional : kUnconditional;
    return;
  }
  if (key == 'D') {
    options.flags[kOptOnlyIfAfterDate] ^= 1;
    // The date is asked for only when the test goes on; switching it off leaves g_givenDate as it
    // was.
    if (options.On(kOptOnlyIfAfterDate)) AskFileDate();
    return;
  }
  const int option = OptionOfKey(key);
  if (option >= 0) options.flags[size_t(option)] ^= 1;
}

}  // namespace

CopyOptions ConditionalDefaults() { return kConditional; }
CopyOptions UnconditionalDefaults() { return kUnconditional; }

// Must run after the last change to options 3 to 11, since bytes 0 and 1 are not kept up to date
// while the menu toggles them.
void DeriveConditionFlags(CopyOptions& o) {
  o.flags[kOptSourceConditions] = (o.On(kOptOnlyIfAfterDate) || o.On(kOptOnlyIfArchive)) ? 1 : 0;
  o.flags[kOptDestConditions] = (o.On(kOptOnlyIfNoDest) || o.On(kOptOnlyIfLater) || o.On(kOptPromptIfExists) ||
                                 o.On(kOptPromptIfSpecial) || o.On(kOptAllowReadOnly) || o.On(kOptAllowHidden) ||
                                 o.On(kOptAllowSystem))
                                    ? 1
                                    : 0;
}

GivenDate& CopyGivenDate() { return g_givenDate; }

ActionWords ActionWordsFor(bool move) {
  // The trailing blank is part of each word, as the callers join texts directly to it: "Copy " +
  // "only if -".
  return move ? ActionWords{"move ", "MOVE ", "Move "} : ActionWords{"copy ", "COPY ", "Copy "};
}

std::string ShortenedPath(const std::string& path, size_t width) {
  // A width below 22 gets a plain cut, because the subtraction of 21 below needs room for at least
  // one last character and would wrap round for smaller unsigned widths.
  if (path.size() <= width || width < 22) return path.substr(0, width);
  // The parts add up to exactly the width: for 63 columns, 17 characters, 4 for " .. " and the
  // last 42.
  return path.substr(0, 17) + " .. " + path.substr(path.size() - (width - 21));
}

// Changes the caller's options directly, so toggles made before Esc remain in them. False also
// comes back when the window cannot be opened.
bool RunOptionsMenu(CopyOptions& options, const ActionWords& words, const std::string& source,
                    const std::string& destination) {
  const std::string title = " CONDITIONAL " + words.upper + "- OPTIONS MENU ";
  if (!OpenOperationWindow(7, 2, 74, 25, title)) return false;
  kit::MenuState menu;
  kit::OptionMenuState states;
  DrawMenu(menu, states, words, source, destination);
  kit::PointMenuAt('R', menu);
  con::TextAttr() = kit::InputAttr;
  for (;;) {
    // All states are redrawn on each pass, since one key can change several options.
    kit::ShowOptionStates(states, options.flags);
    ShowGivenDate(options);
    // "Select : " fills columns 9 to 17, so the key is read at 18.
    con::GotoXY(18, kSelectRow);
    const kit::MenuKey k = kit::ReadMenuSelection(menu);
    if (k.key == 27) {
      kit::CloseWindow();
      return false;
    }
    if (k.key == 'R') break;
    if (k.key == 0) {
      kit::Beep();
      continue;
    }
    Toggle(options, k.key);
  }
  // Skipped for an unconditional run, where the allow options 9 to 11 would set byte 1 and so
  // announce destination conditions.
  if (!options.On(kOptUnconditional)) DeriveConditionFlags(options);
  return true;
}

}  // namespace dirwin
