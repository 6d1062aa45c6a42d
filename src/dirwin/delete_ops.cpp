// The deletion of the selected files: the options menu inside the
// " FILE DELETIONS " statistics window (from row 13), then the
// " DELETIONS IN PROGRESS " window (screen columns 3-80, rows 13-19).
#include "dirwin/delete_ops.h"

#include <string>

#include "dirwin/dialog_text.h"
#include "dirwin/links.h"
#include "dirwin/model.h"
#include "dirwin/statistics.h"
#include "dirwin/draw.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/confirm.h"
#include "kit/field.h"
#include "kit/menus.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace dirwin {

namespace {

namespace con = platform::console;

constexpr uint16_t kSpecial = platform::faReadOnly | platform::faHidden | platform::faSysFile;
constexpr int kSelectRow = 20;

// The options menu; true when the user chose to execute.
bool AskDeletionOptions(DeletionOptions& options) {
  // Draws into the window that is already open and leaves it open on both results; the caller
  // closes it.
  kit::FastWrite(1, 13, "DELETIONS OPTIONS/ACTION MENU", kit::EmphasisAttr);
  kit::MenuState menu;
  menu.pointerColumn = 2;
  kit::OptionMenuState states;
  kit::AddOptionItem(4, 15, 12, 1, kDelUnconditional, menu, states, "Delete ALL Unconditionally");
  kit::AddOptionItem(4, 16, 24, 1, kDelPromptSpecial, menu, states, "Prompt when files have special attributes");
  kit::AddOptionItem(4, 17, 1, 2, kDelPromptAll, menu, states, "Prompt for all selected files");
  kit::AddMenuItem(4, 18, 1, menu, "Execute file deletion");
  kit::FastWrite(10, kSelectRow, "Select : ", kit::MessageAttr);
  kit::PointMenuAt('E', menu);
  con::TextAttr() = kit::InputAttr;
  for (;;) {
    kit::ShowOptionStates(states, options);
    con::GotoXY(19, kSelectRow);
    const kit::MenuKey k = kit::ReadMenuSelection(menu);
    if (k.key == 27) return false;
    if (k.key == 'E') return true;
    if (k.key == 0) {
      kit::Beep();
      continue;
    }
    // The toggle may leave a combination that is not allowed, so the rules follow at once: from 0,
    // 1, 0 the key S gives 0, 0, 0, which becomes 1, 0, 0.
    ToggleDeletionOption(options, k.key);
    NormaliseDeletionOptions(options);
  }
}

bool NeedsPrompt(const DeletionOptions& o, uint16_t attributes) {
  // A system file is asked about even when the unconditional option is on, so this test has to
  // come first.
  if (attributes & platform::faSysFile) return true;
  if (o[kDelUnconditional]) return false;
  return o[kDelPromptAll] || (o[kDelPromptSpecial] && (attributes & kSpecial));
}

// Deletes one file; false when the run is to stop.
bool DeleteOne(DirectoryWindow& w, int32_t index, DirEntry& e, const DeletionOptions& options, int32_t& deleted) {
  // The eleven blanks wipe the rest of a longer previous name: even a one-character name then
  // covers twelve columns.
  kit::FastWrite(8, 4, e.name + std::string(11, ' '), kit::InputAttr);
  const std::string full = JoinPath(w.path, e.name);
  if (kit::PollEsc()) return false;
  if (NeedsPrompt(options, e.attributes) &&
      kit::ConfirmFileAction(kit::kActionDeletion, 7, 5, w.path, e.name, e.attributes)) {
    // A true result from the confirmation means the file is not deleted. Only the answer N without
    // a stop request goes on to the next file; anything else ends the run.
    return !kit::TerminateRequested && kit::LastKey == 'N';
  }
  platform::DosFile f;
  platform::Assign(f, full);
  const bool readOnly = (e.attributes & platform::faReadOnly) != 0;
  uint16_t code = 0;
  if (readOnly) {
    // DOS refuses to erase a read-only file, so that bit is cleared first: attributes 0x21 become
    // 0x20. If this fails, the erase is not tried and its code is the one reported.
    platform::SetFAttr(f, e.attributes & ~platform::faReadOnly & 0x27);
    code = platform::IoResult();
  }
  if (code == 0) {
    platform::Erase(f);
    code = platform::IoResult();
  }
  // A file or path that no longer exists counts as deleted, because the entry must leave the list
  // either way.
  if (code == 0 || code == platform::kDosFileNotFound || code == platform::kDosPathNotFound) {
    e.mark = kMarkRemoved;
    // The entry is a copy obtained from ReadEntry, so the new mark has to be written back to the
    // window's list.
    WriteEntry(w, index, e);
    ++deleted;
    if (LinkedMode() && e.linkRecord >= 0) MarkLinkRemoved(e.linkRecord);
    return true;
  }
  if (readOnly) {
    // The file is still there, so it gets its read-only attribute back. The result of this call is
    // dropped and code keeps the first failure for the report.
    platform::SetFAttr(f, e.attributes & 0x27);
    platform::IoResult();
  }
  return !kit::ReportDeleteFailure(7, 5, code, w.path, e.name, e.attributes);
}

int32_t RunDeletions(DirectoryWindow& w, const DeletionOptions& options) {
  if (!OpenOperationWindow(3, 13, 80, 19, " DELETIONS IN PROGRESS ")) return 0;
  kit::FastWrite(1, 1, "Dir  :", kit::MessageAttr);
  kit::FastWrite(1, 2, w.path, kit::InputAttr);
  kit::FastWrite(1, 4, "File :", kit::MessageAttr);
  int32_t deleted = 0;
  // lastIndex is the index of the last entry, not a count, hence the inclusive bound.
  for (int32_t i = 0; i <= w.lastIndex; ++i) {
    DirEntry e;
    if (!ReadEntry(w, i, e) || e.mark != kMarkSelected || !IsFileEntry(e)) continue;
    if (!DeleteOne(w, i, e, options, deleted)) break;
  }
  // Declined files, failures and an early stop all make the numbers differ; with one of five files
  // declined the text begins "4 out of 5".
  if (deleted != Selection().selected) {
    const std::string text = std::to_string(deleted) + " out of " + std::to_string(Selection().selected) +
                             " tagged files have being deleted";
    LastRowMessage(text);
    con::GotoXY(int(text.size()) + 1, kit::WindowHeight());
    con::TextAttr() = kit::MessageAttr;
    kit::ShowMessage();
  }
  kit::CloseWindow();
  return deleted;
}

}  // namespace

// Leaves either the unconditional option alone or at least one prompt option on: 1, 1, 1 becomes
// 1, 0, 0, and so does 0, 0, 0.
void NormaliseDeletionOptions(DeletionOptions& o) {
  if (o[kDelUnconditional]) o[kDelPromptSpecial] = o[kDelPromptAll] = 0;
  if (!o[kDelUnconditional] && !o[kDelPromptSpecial] && !o[kDelPromptAll]) o[kDelUnconditional] = 1;
}

void ToggleDeletionOption(DeletionOptions& o, uint8_t letter) {
  if (letter == 'U') {
    o[kDelUnconditional] ^= 1;
    // Switching U off returns to the starting set 0, 1, 0, so the rules do not switch U straight
    // back on.
    o[kDelPromptSpecial] = o[kDelUnconditional] ? 0 : 1;
    o[kDelPromptAll] = 0;
  } else if (letter == 'S') {
    o[kDelPromptSpecial] ^= 1;
  } else if (letter == 'P') {
    o[kDelPromptAll] ^= 1;
  }
}

bool DeleteSelectedFiles() {
  DirectoryWindow& w = ActiveWindow();
  if (w.lastIndex < 0) return false;
  kit::TerminateRequested = false;
  DeletionOptions options = {0, 1, 0};
  CountSelection(false, "FILE DELETIONS");
  bool go = AskDeletionOptions(options);
  // The extra question comes only when the selection covers every file counted.
  if (go && Selection().selected > 0 && Selection().selected == Selection().files) {
    LastRowMessage(" ALL files to be deleted! Are you sure");
    // The message is 38 characters long, so the answer follows it at column 39.
    con::GotoXY(39, kit::WindowHeight());
    go = kit::AskYesNo();
  }
  int32_t deleted = 0;
  if (go) deleted = RunDeletions(w, options);
  Selection().deleted = deleted;
  kit::CloseWindow();
  // Clears a stop requested during this run, so that it does not carry over to the next operation.
  kit::TerminateRequested = false;
  kit::EndReason = 0;
  return deleted > 0;
}

}  // namespace dirwin
