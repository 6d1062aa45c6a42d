// The " CHANGE FILE ATTRIBUTES " and " CHANGE SELECTED FILES' ATTRIBUTES "
// windows (screen columns 10-70): six instruction rows, then the file's
// details and the " Enter changes :" field at column 18.
#include "dirwin/attributes_ops.h"

#include <string>

#include "dirwin/copy_errors.h"
#include "dirwin/dialog_text.h"
#include "dirwin/dir_ops.h"
#include "dirwin/draw.h"
#include "dirwin/model.h"
#include "dirwin/statistics.h"
#include "kit/colours.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace dirwin {

namespace {

namespace con = platform::console;

// Lets the user type attribute letters and applies them to the file at the cursor or to the
// selected files. AskLetters lets through only input that ApplyAttributeLetters can parse; the
// same function then works out the wanted attributes of each file, and SetAttributes writes them
// to disk. The listing entry is updated only after the disk change has succeeded, so that the two
// agree. The mask defined here is used in both places: other bits are not passed to SetFAttr and
// stay as they are in the entry.
constexpr uint16_t kChangeable = platform::faReadOnly | platform::faHidden | platform::faSysFile | platform::faArchive;

void DrawInstructions() {
  static const char* const kLines[] = {" Change the attributes by using letters", "R, H, S and/or A", "and/or",
                                       "r, h, s and/or a", " Upper case will set attributes, and",
                                       "   lower case will remove them."};
  int row = 1;
  for (const char* line : kLines) kit::FastWrite(1, row++, line, kit::MessageAttr);
}

// Sets the attributes on the file; 0 or the DOS code.
uint16_t SetAttributes(const std::string& path, uint16_t attributes) {
  platform::DosFile f;
  platform::Assign(f, path);
  platform::SetFAttr(f, attributes & kChangeable);
  return platform::IoResult();
}

const char* FailureText(uint16_t code) {
  return IsAccessDenial(code) ? "Access denied" : "Unable to set new file attributes";
}

// Asks for letters until they are valid; false on Esc.
bool AskLetters(int row, std::string& letters, bool anyCharacterBeeps) {
  for (;;) {
    letters.clear();
    if (ReadAnswer(letters, 4, 18, row, false)) return false;
    uint16_t ignored = 0;
    // A trial run on attributes of 0, of which only the return value counts. The test for an empty
    // answer is needed because ApplyAttributeLetters accepts an empty string.
    if (!letters.empty() && ApplyAttributeLetters(0, letters, ignored)) return true;
    // An empty answer beeps in both modes. The flag matters only for wrong letters, which beep for
    // a single file and bring up a message for a selection.
    if (letters.empty() || anyCharacterBeeps) {
      kit::Beep();
    } else {
      LastRowMessage(" Invalid attribute");
    }
  }
}

// Changes one selected file; false when the user stopped the run.
bool ChangeOne(DirectoryWindow& w, int32_t index, DirEntry& e, const std::string& letters, bool& changed) {
  uint16_t wanted = 0;
  // Starts from the file's own attributes, so the letters are a change and not the full value:
  // "Rh" on a hidden archive file leaves it read-only and archive. The result needs no check,
  // since AskLetters has tested the letters.
  ApplyAttributeLetters(e.attributes, letters, wanted);
  const uint16_t code = SetAttributes(JoinPath(w.path, e.name), wanted);
  if (code == 0) {
    e.attributes = uint16_t((e.attributes & ~kChangeable) | (wanted & kChangeable));
    WriteEntry(w, index, e);
    // Set on success but not cleared on failure, so a single changed file is enough for the caller
    // to report a change.
    changed = true;
    return true;
  }
  const int last = kit::WindowHeight();
  kit::FastWrite(1, last - 1, e.name + " " + FailureText(code), kit::MessageAttr);
  con::GotoXY(1, last);
  con::TextAttr() = kit::MessageAttr;
  // A failure does not end the run by itself. Only a true result here does; otherwise the two rows
  // are cleared for the next message and the loop goes on with the next file.
  if (kit::ShowMessage()) return false;
  kit::ClearLastRows(2);
  return true;
}

}  // namespace

// The last letter for a bit wins, so "Rr" ends with read-only cleared. On false, result already
// holds the changes of the letters before the bad one and must not be used. An empty string
// succeeds and returns the attributes unchanged.
bool ApplyAttributeLetters(uint16_t attributes, std::string_view letters, uint16_t& result) {
  result = attributes;
  for (char c : letters) {
    // Folds only a to z, as in 'h' (104) to 'H' (72). Comparing c with upper afterwards tells how
    // the letter was typed, and so whether its bit is set or cleared.
    const char upper = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    const uint16_t bit = upper == 'R' ? platform::faReadOnly : upper == 'H' ? platform::faHidden
                       : upper == 'S' ? platform::faSysFile : upper == 'A' ? platform::faArchive : 0;
    if (bit == 0) return false;
    result = c == upper ? uint16_t(result | bit) : uint16_t(result & ~bit);
  }
  return true;
}

bool ChangeFileAttributes() {
  DirEntry e;
  int32_t index = 0;
  if (!CursorEntry(e, index) || !IsFileEntry(e)) return false;
  DirectoryWindow& w = ActiveWindow();
  if (!OpenOperationWindow(10, 7, 70, 21, " CHANGE FILE ATTRIBUTES ")) return false;
  DrawInstructions();
  kit::FastWrite(1, 8, " Path :", kit::MessageAttr);
  kit::FastWrite(9, 8, w.path.substr(0, 50), kit::InputAttr);
  kit::FastWrite(1, 9, " Name :", kit::MessageAttr);
  kit::FastWrite(9, 9, e.name, kit::InputAttr);
  kit::FastWrite(1, 10, " Attributes    :", kit::MessageAttr);
  kit::FastWrite(18, 10, AttributeLetters(e.attributes), kit::InputAttr);
  kit::FastWrite(1, 12, " Enter changes :", kit::MessageAttr);
  bool changed = false;
  std::string letters;
  // After a failed change the user is asked again, so the loop ends only with a success or with
  // Esc.
  while (!changed && AskLetters(12, letters, true)) {
    uint16_t wanted = 0;
    ApplyAttributeLetters(e.attributes, letters, wanted);
    const uint16_t code = SetAttributes(JoinPath(w.path, e.name), wanted);
    if (code != 0) {
      LastRowMessage(FailureText(code));
      continue;
    }
    e.attributes = uint16_t((e.attributes & ~kChangeable) | (wanted & kChangeable));
    WriteEntry(w, index, e);
    changed = true;
  }
  kit::CloseWindow();
  return changed;
}

bool ChangeSelectedAttributes() {
  DirectoryWindow& w = ActiveWindow();
  // A true result from CheckAccess ends the operation before a window is opened.
  if (w.lastIndex < 0 || CheckAccess(w.path)) return false;
  // Brings the totals up to date; Selection().selected is read below to tell whether there is
  // anything to do.
  CountSelection(false, "");
  if (!OpenOperationWindow(10, 7, 70, 18, " CHANGE SELECTED FILES' ATTRIBUTES ")) {
    return false;
  }
  DrawInstructions();
  kit::FastWrite(1, 8, " Enter changes :", kit::MessageAttr);
  bool changed = false;
  std::string letters;
  if (Selection().selected == 0) {
    LastRowMessage(" No files selected");
    con::GotoXY(19, kit::WindowHeight());
    con::TextAttr() = kit::MessageAttr;
    kit::ShowMessage();
  } else if (AskLetters(8, letters, false)) {
    // The letters are asked for once and applied to each file's own attributes. When the user
    // stops the run, files already changed stay changed.
    for (int32_t i = 0; i <= w.lastIndex; ++i) {
      DirEntry e;
      if (!ReadEntry(w, i, e) || !IsFileEntry(e) || e.mark != kMarkSelected) continue;
      if (!ChangeOne(w, i, e, letters, changed)) break;
    }
  }
  kit::CloseWindow();
  return changed;
}

}  // namespace dirwin
