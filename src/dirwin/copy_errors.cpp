/*
 * Tells the user of a failed source or destination file and holds the run until a key is pressed.
 * Both error functions write the names first, pick one of two messages with IsAccessDenial and end
 * in the shared wait, which closes the window and turns Esc into a stop request through the kit
 * state. If the window does not open, they return at once without waiting for a key.
 */
#include "dirwin/copy_errors.h"
#include "dirwin/draw.h"

#include <string>

#include "kit/colours.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"

namespace dirwin {

namespace {

namespace con = platform::console;

void WriteLabelled(int row, std::string_view label, std::string_view value) {
  con::GotoXY(1, row);
  con::TextAttr() = kit::MessageAttr;
  con::Write(label);
  con::TextAttr() = kit::InputAttr;
  // Twelve characters hold a full 8.3 name; a longer value is cut.
  con::Write(value.substr(0, 12));
}

// Waits in the open error window and closes it; Esc stops the run.
void WaitAndClose() {
  con::TextAttr() = kit::MessageAttr;
  if (kit::ShowMessage()) {
    kit::TerminateRequested = true;
    kit::EndReason = 13;
  }
  kit::CloseWindow();
}

}  // namespace

void SourceFileError(uint16_t code, std::string_view name) {
  if (!OpenOperationWindow(19, 10, 55, 15, " SOURCE FILE ERROR ")) return;
  WriteLabelled(1, "File name : ", name);
  con::GotoXY(1, 3);
  con::TextAttr() = kit::EmphasisAttr;
  con::Write(IsAccessDenial(code) ? "Access error on file open or read." : "Error encountered on reading file.");
  con::GotoXY(1, 4);
  WaitAndClose();
}

void DestinationFileError(uint16_t code, std::string_view workName, std::string_view name) {
  if (!OpenOperationWindow(19, 10, 60, 17, " DESTINATION FILE ERROR ")) return;
  WriteLabelled(1, "Work name : ", workName);
  con::GotoXY(1, 2);
  con::TextAttr() = kit::MessageAttr;
  con::Write("   for");
  WriteLabelled(3, "File name : ", name);
  con::GotoXY(1, 5);
  con::TextAttr() = kit::EmphasisAttr;
  con::Write(IsAccessDenial(code) ? "Access error on file creation or write." : "Error encountered on writing file.");
  con::GotoXY(1, 6);
  WaitAndClose();
}

}  // namespace dirwin
