// The " LOCAL FILE COPY " window (screen columns 6-74, rows 7-14): the
// directory on row 1, the source on row 3, the new name typed at column 13
// of row 5, messages on the last row.
#include "dirwin/local_copy.h"

#include <algorithm>
#include <string>

#include "dirwin/copy_errors.h"
#include "dirwin/dialog_text.h"
#include "dirwin/dir_ops.h"
#include "dirwin/links.h"
#include "dirwin/model.h"
#include "dirwin/work_copy.h"
#include "dirwin/draw.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/confirm.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"

namespace dirwin {

namespace {

namespace con = platform::console;

// Upper limit of the copy buffer, 327040 bytes; LocalCopy takes less when memory is shorter.
constexpr int64_t kMaxLocalBuffer = 5 * 65408;

void InsufficientMemory() {
  if (!OpenOperationWindow(21, 15, 69, 19, " INSUFFICIENT MEMORY ")) return;
  con::TextAttr() = kit::MessageAttr;
  con::WriteLn("Insufficient memory available to do copy.");
  con::WriteLn("Try entry to directory windows from Main Menu.");
  kit::ShowMessage();
  kit::CloseWindow();
}

// An existing file of the name (attribute mask 63).
struct Existing {
  bool found = false;
  uint16_t attributes = 0;
  int64_t size = 0;
};
// A directory of that name counts as not found, so attributes and size are filled in for files
// only. The caller gets zeros when nothing was found.
Existing FindExisting(const std::string& path) {
  platform::SearchRec rec;
  platform::FindFirst(path, platform::faAnyFile, rec);
  Existing e;
  if (platform::DosError() == 0 && (rec.attr & platform::faDirectory) == 0) e = {true, rec.attr, rec.hostSize};
  platform::IoResult();
  return e;
}

// Asks the new name until it is acceptable; false on Esc.
bool AskNewName(const DirectoryWindow& w, const DirEntry& source, bool ask, std::string& name, Existing& existing) {
  // Each refusal goes round again with the typed text still in name. existing is filled in only
  // once a name has passed the first two tests, and the caller relies on it matching the name
  // finally accepted.
  for (;;) {
    if (ReadAnswer(name, 12, 13, 5, true)) return false;
    if (name.empty() || kit::CheckPathName(name, true, false, false)) {
      LastRowMessage("Invalid file name");
      continue;
    }
    if (name == source.name) {
      LastRowMessage("Source and Destination cannot be the same");
      continue;
    }
    existing = FindExisting(JoinPath(w.path, name));
    // A new name is accepted at once. With ask off, so is an existing file without the system
    // attribute, even a read-only one: attributes 0x21 pass here, while 0x24 goes on to the
    // question.
    if (!existing.found || (!ask && (existing.attributes & platform::faSysFile) == 0)) return true;
    // A false result means go ahead. Otherwise the terminate request is cleared, so that a refusal
    // leads back to the name field and does not end the dialogue.
    if (!kit::ConfirmFileAction(kit::kActionOverwrite, 4, 5, w.path, name, existing.attributes)) return true;
    kit::TerminateRequested = false;
  }
}

// The link record of the active window's entry of that name, or -1.
int32_t LinkRecordOf(DirectoryWindow& w, const std::string& name) {
  // ReadEntry tests allocated and not loaded, so this scan still works after the listing has been
  // marked out of date, which is when both callers use it. The result is -1 both for a name not
  // listed and for a file without a link.
  for (int32_t i = 0; i <= w.lastIndex; ++i) {
    DirEntry e;
    if (ReadEntry(w, i, e) && IsFileEntry(e) && e.name == name) return e.linkRecord;
  }
  return -1;
}

// Step 6: room on the drive; false when the copy stops.
bool MakeRoom(DirectoryWindow& w, const std::string& name, int64_t size, Existing& existing) {
  // Turns the drive letter into a drive number: 'A' (65) gives 1, 'C' (67) gives 3. The path must
  // start with an upper-case letter.
  const int64_t free = platform::DiskFree(uint8_t(w.path[0] - 64));
  if (free >= size) return true;
  // Deleting the old file is offered only if that frees enough. With 1000 bytes free and an old
  // file of 500, a copy of 1400 leads to the question and one of 1600 is refused.
  if (!existing.found || free + existing.size < size) {
    LastRowMessage("Insufficient space to copy file");
    con::GotoXY(32, kit::WindowHeight());
    kit::ShowMessage();
    return false;
  }
  LastRowMessage("Ok to delete existing destination file before copy");
  con::GotoXY(52, kit::WindowHeight());
  if (!kit::AskYesNo()) return false;
  platform::DosFile f;
  platform::Assign(f, JoinPath(w.path, name));
  uint16_t code = 0;
  // DOS refuses to delete a read-only file, so its attributes are cleared first. If that fails,
  // the erase is skipped and code carries the failure to the shared error message.
  if (existing.attributes & platform::faReadOnly) {
    platform::SetFAttr(f, 0);
    code = platform::IoResult();
  }
  if (code == 0) {
    platform::Erase(f);
    code = platform::IoResult();
  }
  if (code != 0) {
    DestinationFileError(code, name, name);
    return false;
  }
  // The old file is gone from here on. Clearing existing.found keeps the caller from marking the
  // link a second time and tells PutWorkFileInPlace that nothing is left to replace.
  if (LinkedMode()) MarkLinkRemoved(LinkRecordOf(w, name));
  w.loaded = false;
  existing.found = false;
  return true;
}

// Runs the copy as a chain in which each step needs the success of the one before. The result is
// also true when the copy failed but the old file had already been deleted, because the disk has
// changed then too.
bool CopyUnderNewName(DirectoryWindow& w, const DirEntry& source, const std::string& name, Existing& existing,
                      CopyBuffer& buffer) {
  WorkCopy copy;
  copy.sourcePath = JoinPath(w.path, source.name);
  copy.directory = JoinPath(w.path, "");
  copy.name = name;
  if (!OpenCopySource(copy)) return false;
  bool changed = false;
  bool ok = MakeRoom(w, name, platform::FileSize(copy.source), existing);
  // A cleared loaded flag is the sign that MakeRoom deleted the old file. It must be read before
  // the flag is cleared below for the work file.
  changed = !w.loaded;
  ok = ok && CreateWorkFile(copy);
  if (ok) w.loaded = false;
  ok = ok && CopyWorkData(copy, buffer) && CompleteWorkFile(copy, source.attributes | platform::faArchive) &&
       PutWorkFileInPlace(copy, existing.found, existing.attributes);
  // Also reached when MakeRoom refused, that is, before CreateWorkFile has run.
  if (!ok) DiscardWorkCopy(copy);
  // existing.found is still true here only if the old file was replaced by the work file and not
  // deleted by MakeRoom.
  if (ok && existing.found && LinkedMode()) MarkLinkRemoved(LinkRecordOf(w, name));
  return changed || ok;
}

}  // namespace

// The entry and access checks come before the window opens, so those returns have nothing to undo.
// After that, every path runs through the common clean-up at the end.
bool LocalCopy(bool askBeforeOverwrite) {
  DirEntry source;
  int32_t index = 0;
  if (!CursorEntry(source, index) || !IsFileEntry(source)) return false;
  DirectoryWindow& w = ActiveWindow();
  if (CheckAccess(w.path)) return false;
  if (!OpenOperationWindow(6, 7, 74, 14, " LOCAL FILE COPY ")) return false;
  kit::FastWrite(1, 1, "Current directory :", kit::MessageAttr);
  kit::FastWrite(21, 1, w.path.substr(0, 46), kit::InputAttr);
  kit::FastWrite(1, 3, "Copy From : ", kit::MessageAttr);
  kit::FastWrite(13, 3, source.name, kit::InputAttr);
  kit::FastWrite(1, 5, "Copy to   : ", kit::MessageAttr);
  // Leaves 1000 bytes of the largest block unused. The value is signed and may turn negative; the
  // test against 256 catches that before the cast to uint32_t.
  const int64_t capacity = std::min<int64_t>(platform::MaxAvail() - 1000, kMaxLocalBuffer);
  CopyBuffer buffer;
  bool changed = false;
  if (capacity < 256 || !AllocateCopyBuffer(buffer, uint32_t(capacity))) {
    InsufficientMemory();
  } else {
    std::string name;
    Existing existing;
    if (AskNewName(w, source, askBeforeOverwrite, name, existing)) {
      changed = CopyUnderNewName(w, source, name, existing, buffer);
    }
  }
  // Runs even when the buffer was never allocated. The two resets below keep an end request raised
  // inside the dialogue from reaching the caller.
  FreeCopyBuffer(buffer);
  kit::CloseWindow();
  kit::TerminateRequested = false;
  kit::EndReason = 0;
  return changed;
}

}  // namespace dirwin
