/*
 * Keeps the shared list of start directories and runs the dialogue for typing a path.
 * InitStartDirectories fills every slot but leaves the count at 0, so ShowStartDirectories lists
 * nothing until the count is raised elsewhere. EnterDirectoryPath loops between the input field
 * and CheckTypedPath until a path is accepted or the user cancels. The acceptance test is a real
 * directory change, so an accepted path also becomes the current directory.
 */
#include "find/start_dirs.h"

#include <cctype>

#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace find {

StartDirectoryList StartDirectories;

namespace {

namespace con = platform::console;

constexpr size_t kMaxPath = 79;

// Writes a message on the window's last line, from column 1.
void LastLineMessage(const std::string& text) {
  kit::GotoLastRow();
  con::ClrEol();
  kit::FastWrite(1, kit::WindowHeight(), text, kit::MessageAttr);
}

}  // namespace

void InitStartDirectories() {
  for (int k = 0; k < kMaxStartDirectories; ++k) {
    StartDirectories.entries[static_cast<size_t>(k)] = std::string(1, static_cast<char>('C' + k)) + ":\\";
  }
  StartDirectories.count = 0;
}

void ShowStartDirectories() {
  const uint8_t attr = con::TextAttr();
  const uint16_t windMin = con::WindMin();
  // Window, cursor and attribute belong to the whole console, so they are saved here and put back
  // at the end.
  const uint16_t windMax = con::WindMax();
  const int x = con::WhereX();
  const int y = con::WhereY();
  con::Window(1, 3, 80, 11);
  kit::DrawFrame(" START DIRECTORIES SELECTED ", kit::SingleFrame, kit::FrameAttr, kit::FrameAttr);
  con::TextAttr() = kit::BackgroundAttr;
  con::ClrScr();
  con::TextAttr() = kit::InputAttr;
  for (int k = 0; k < StartDirectories.count; ++k) {
    con::Write(StartDirectories.entries[static_cast<size_t>(k)] + ";  ");
  }
  // The window goes back before the cursor, because x and y were read relative to it.
  con::SetWindow(windMin, windMax);
  con::GotoXY(x, y);
  con::TextAttr() = attr;
}

namespace {

// Checks a typed start path: completes "D:" to "D:\", requires a full path
// and enters it. Returns the message for a refused path, empty when accepted.
std::string CheckTypedPath(std::string& text) {
  // Without the backslash "D:" has only two characters and would fail the full-path test below;
  // the caller's text is changed too.
  if (text.size() == 2 && text[1] == ':') text.push_back('\\');
  const bool full = text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
                    std::toupper(static_cast<unsigned char>(text[0])) <= 'Z' && text[1] == ':' && text[2] == '\\';
  if (!full) return "Full pathname must be submitted. eg. D:\\dname\\..";
  platform::ChDir(text);
  if (kit::CheckIo()) {
    return kit::AccessDenied() ? "Access to directory denied" : "Directory does not exist";
  }
  return {};
}

}  // namespace

bool EnterDirectoryPath(std::string& path) {
  // A window that cannot be opened counts as a cancel, and path stays untouched.
  if (!kit::OpenWindow(1, 21, 80, 25, " SUBMIT DIRECTORY PATH ", kit::TitleAttr, kit::FrameAttr)) return true;
  kit::FastWrite(1, 1, " Enter path :", kit::MessageAttr);
  // Declared outside the loop, so a refused path goes back to ReadField on the next round.
  std::string text;
  bool cancelled = false;
  for (;;) {
    con::GotoXY(15, 1);
    con::TextAttr() = kit::InputAttr;
    bool up = false, down = false;
    kit::FieldUpperCase = true;
    if (kit::ReadField(text, 67, 99, 0, up, down)) {
      cancelled = true;
      break;
    }
    const std::string message = CheckTypedPath(text);
    if (message.empty()) {
      path = text.substr(0, kMaxPath);
      break;
    }
    LastLineMessage(message);
  }
  kit::CloseWindow();
  return cancelled;
}

}  // namespace find
