// The run of a copy or move and the copy of one file with its tests.
#include "dirwin/copy_engine.h"

#include <algorithm>

#include "dirwin/copy_errors.h"
#include "dirwin/dir_ops.h"
#include "dirwin/links.h"
#include "dirwin/statistics.h"
#include "dirwin/draw.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/confirm.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/heap.h"

namespace dirwin {

namespace {

namespace con = platform::console;
using platform::faHidden;
using platform::faReadOnly;
using platform::faSysFile;
using platform::faArchive;

// Copies or moves the selected files of the active window into the directory of the other one.
// CopySelected sets up one CopyJob that the steps share: PrepareRun fills in the destination and
// totals, the key decides between fixed options and a menu, and RunOverSelection hands over one
// file at a time. CopyOneFile does the tests and questions first; then CopyThroughWorkFile writes
// a work file, puts it in place and calls FinishSource. The source of a move is therefore deleted
// only once its copy is in place.
constexpr uint32_t kMaxCopyBuffer = 6 * 65408;
constexpr int kConfirmColumn = 7;
constexpr int kConfirmRow = 5;

// A small window with one line and the key wait.
void Notice(int left, int top, int right, int bottom, std::string_view title, std::string_view text) {
  if (!OpenOperationWindow(left, top, right, bottom, title)) return;
  con::TextAttr() = kit::MessageAttr;
  con::Write(text);
  con::GotoXY(1, 2);
  kit::ShowMessage();
  kit::CloseWindow();
}

void InsufficientMemory() {
  if (!OpenOperationWindow(21, 15, 69, 19, " INSUFFICIENT MEMORY ")) return;
  con::TextAttr() = kit::MessageAttr;
  con::WriteLn("Insufficient memory available to do copy.");
  con::WriteLn("Try entry to directory windows from Main Menu.");
  kit::ShowMessage();
  kit::CloseWindow();
}

// The unconditional run window.
bool OpenRunWindow(const CopyJob& job, const std::string& sourcePath) {
  if (!OpenOperationWindow(4, 5, 76, 12, " UNCONDITIONAL " + job.words.upper)) return false;
  kit::FastWrite(1, 1, "S:", kit::MessageAttr);
  kit::FastWrite(4, 1, sourcePath, kit::EmphasisAttr);
  kit::FastWrite(1, 3, "D: ", kit::MessageAttr);
  kit::FastWrite(4, 3, job.destination, kit::EmphasisAttr);
  kit::FastWrite(1, 5, "Running unconditional " + job.words.title + " ... ", kit::MessageAttr);
  return true;
}

// The name of the file being copied, or its place cleared.
void ShowCurrentName(const CopyJob& job, std::string_view name) {
  // In the menu window the name sits on a frame line, so clearing it means redrawing character
  // 205, the double line; the run window is cleared with blanks. The 12 cells hold an 8.3 name: 8
  // + 1 + 3.
  if (job.menuWindow) {
    kit::FastFill(26, 3, 12, 205, kit::FrameAttr);
    if (!name.empty()) kit::FastWrite(26, 3, name, kit::InputAttr);
  } else {
    kit::FastFill(34, 5, 12, ' ', kit::MessageAttr);
    if (!name.empty()) kit::FastWrite(34, 5, name, kit::InputAttr);
  }
}

// Step 1: the source conditions; true when the file is to be copied.
bool SourceConditionsMet(const CopyJob& job) {
  const CopyOptions& o = job.options;
  if (o.On(kOptUnconditional) || !o.On(kOptSourceConditions)) return true;
  // The upper 16 bits of the packed time are the DOS date. A file dated on the given day itself is
  // refused; it has to be later.
  if (o.On(kOptOnlyIfAfterDate) && (job.source.time >> 16) <= CopyGivenDate().Word()) return false;
  if (o.On(kOptOnlyIfArchive) && (job.source.attributes & faArchive) == 0) return false;
  return true;
}

// Step 2: the destination as the other window lists it.
void FindDestination(CopyJob& job) {
  DirectoryWindow& other = Windows().windows[size_t(job.otherSide)];
  job.targetExists = false;
  for (int32_t i = 0; i <= other.lastIndex; ++i) {
    DirEntry e;
    if (!ReadEntry(other, i, e) || !IsFileEntry(e) || e.name != job.source.name) continue;
    job.target = e;
    // An entry already marked as removed is found but counts as absent. If no name matches, target
    // still holds the entry of an earlier file, so targetExists has to be looked at first.
    job.targetExists = e.mark < kMarkRemoved;
    return;
  }
}

// Step 3: the destination tests and questions; true when it may be replaced.
bool DestinationAllowsCopy(CopyJob& job) {
  const CopyOptions& o = job.options;
  const uint16_t a = job.target.attributes;
  const std::string& dir = Windows().windows[size_t(job.otherSide)].path;
  if (o.On(kOptUnconditional) || !o.On(kOptDestConditions)) {
    if ((a & faSysFile) == 0) return true;
    // The confirm functions return true when the user declines, hence the negation. Even an
    // unconditional run asks before it overwrites a system file.
    return !kit::ConfirmSystemFile(dir, job.target.name, a, kit::kActionOverwrite);
  }
  // Enough by itself, because CopyOneFile calls this function only when the destination exists.
  if (o.On(kOptOnlyIfNoDest)) return false;
  if ((a & faReadOnly) && !o.On(kOptAllowReadOnly)) return false;
  if ((a & faHidden) && !o.On(kOptAllowHidden)) return false;
  if ((a & faSysFile) && !o.On(kOptAllowSystem)) return false;
  // An equal time does not count as later, so a file that was copied with its time kept is skipped
  // the next time.
  if (o.On(kOptOnlyIfLater) && job.source.time <= job.target.time) return false;
  // A system file that got past the tests above is asked about even with both prompt options off.
  // Read-only and hidden files need one of those options for a question.
  const bool ask = (a & faSysFile) || (o.On(kOptPromptIfSpecial) && (a & (faReadOnly | faHidden | faSysFile))) ||
                   o.On(kOptPromptIfExists);
  if (!ask) return true;
  return !kit::ConfirmFileAction(kit::kActionOverwrite, kConfirmColumn, kConfirmRow, dir, job.target.name, a);
}

void MarkLinkedRemoved(const DirEntry& e) {
  if (LinkedMode() && e.linkRecord >= 0) MarkLinkRemoved(e.linkRecord);
}

// Deletes the source of a move; true when it is gone.
bool DeleteMoveSource(CopyJob& job, const std::string& sourcePath) {
  const DirEntry& s = job.source;
  // If the user declines, the source stays on disk although its copy is already in place.
  if ((s.attributes & faSysFile) &&
      kit::ConfirmSystemFile(ActiveWindow().path, s.name, s.attributes, kit::kActionSourceDeletion)) {
    return false;
  }
  platform::DosFile f;
  platform::Assign(f, sourcePath);
  const bool readOnly = (s.attributes & faReadOnly) != 0;
  if (readOnly) {
    // DOS refuses to erase a read-only file, so the attributes are cleared first. They are put
    // back below if the erase fails, so that a source that stays keeps its protection.
    platform::SetFAttr(f, 0);
    if (platform::IoResult() != 0) return false;
  }
  platform::Erase(f);
  if (platform::IoResult() == 0) return true;
  if (readOnly) {
    platform::SetFAttr(f, s.attributes & (faReadOnly | faHidden | faSysFile | faArchive));
    platform::IoResult();
  }
  return false;
}

// Step 13 after the rename: the source side of a copy or a move.
void FinishSource(CopyJob& job, const std::string& sourcePath) {
  DirEntry& s = job.source;
  if (job.move) {
    // If the source could not be deleted, its entry keeps the selected mark. The file still counts
    // as actioned below, since its copy is in place.
    if (DeleteMoveSource(job, sourcePath)) {
      MarkLinkedRemoved(s);
      s.mark = kMarkRemoved;
    }
  } else {
    if (job.options.On(kOptRemoveSourceArchive) && (s.attributes & faArchive)) {
      platform::DosFile f;
      platform::Assign(f, sourcePath);
      // SetFAttr takes the full set of attributes, so the others are passed along with the archive
      // bit masked out. The entry loses the bit only when the change on disk worked.
      platform::SetFAttr(f, (s.attributes & ~faArchive) & (faReadOnly | faHidden | faSysFile));
      if (platform::IoResult() == 0) s.attributes &= uint16_t(~faArchive);
    }
    s.mark = kMarkNone;
  }
  WriteEntry(ActiveWindow(), job.sourceIndex, s);
  // The listing of the other window no longer matches its directory, now that a file has been put
  // there.
  MarkNotLoaded(job.otherSide);
  ++job.actioned;
}

// Steps 7 to 14: the copy through the work file.
void CopyThroughWorkFile(CopyJob& job) {
  WorkCopy copy;
  copy.sourcePath = JoinPath(ActiveWindow().path, job.source.name);
  copy.directory = job.destination;
  copy.name = job.source.name;
  const uint16_t attributes = job.source.attributes | (job.options.On(kOptSetDestArchive) ? faArchive : 0);
  // The chain stops at the first step that fails. The name is cleared on the screen in either
  // case, and the test of ok below keeps CompleteWorkFile from running on an incomplete copy.
  bool ok = OpenCopySource(copy) && CreateWorkFile(copy) && CopyWorkData(copy, job.buffer);
  ShowCurrentName(job, "");
  ok = ok && CompleteWorkFile(copy, attributes);
  if (ok) {
    ok = PutWorkFileInPlace(copy, job.targetExists, job.target.attributes);
    if (ok && job.targetExists) {
      // Done only after the new file is in place, because until then the old destination file has
      // not been replaced.
      MarkLinkedRemoved(job.target);
      MarkNotLoaded(job.otherSide);
    }
  }
  // A failure at any step ends here, before the source is touched. The entry stays selected and
  // actioned is not raised, which is how CopySelected knows to show the summary.
  if (!ok) {
    DiscardWorkCopy(copy);
    return;
  }
  job.somethingDone = true;
  FinishSource(job, copy.sourcePath);
}

void CopyOneFile(CopyJob& job) {
  if (!SourceConditionsMet(job)) return;
  FindDestination(job);
  if (job.targetExists && !DestinationAllowsCopy(job)) return;
  // Looked at again after the questions, since RunOverSelection tests the flag only between files.
  if (kit::TerminateRequested) return;
  // spaceShort compares the bytes of the whole selection with the free space at the start of the
  // run. When everything fits, MakeSpaceFor is not called for any file.
  if (job.spaceShort && !MakeSpaceFor(job)) return;
  if (kit::PollEsc()) return;
  ShowCurrentName(job, job.source.name);
  CopyThroughWorkFile(job);
}

void ShowSummary(const CopyJob& job) {
  const int last = kit::WindowHeight();
  kit::ClearLastRows(2);
  kit::FastWrite(1, last - 1,
                 job.words.title + "of " + std::to_string(job.actioned) + " out of " + std::to_string(job.selected) +
                     " selected files have being actioned",
                 kit::MessageAttr);
  con::GotoXY(1, last);
  con::TextAttr() = kit::MessageAttr;
  kit::ShowMessage();
}

// Steps 1 to 4 of a run; false when it ends there.
bool PrepareRun(CopyJob& job) {
  DirectoryWindow& active = ActiveWindow();
  DirectoryWindow& other = OtherWindow();
  // Has to come first: the steps below compare the path and take the drive letter from it, so it
  // must not be empty.
  if (other.path.empty() || !other.loaded) {
    Notice(12, 15, 68, 18, " NO DESTINATION DIRECTORY ", " The destination directory window has not been opened");
    return false;
  }
  if (SamePath(active.path, other.path)) {
    Notice(21, 15, 61, 18, " SAME DIRECTORY ", "Same source and destination directory");
    return false;
  }
  job.otherSide = 1 - Windows().active;
  job.destination = JoinPath(other.path, "");
  // Turns the drive letter into a DOS drive number: 'A' is 65 and gives 1, 'C' is 67 and gives 3.
  // This needs an upper-case letter at the start of the path.
  job.destinationDrive = uint8_t(job.destination[0] - 64);
  // Must run before the selected count and bytes are read below, as it is what totals them.
  CountSelection(false, "");
  job.selected = Selection().selected;
  job.freeSpace = platform::DiskFree(job.destinationDrive);
  job.spaceShort = int64_t(Selection().bytesSelected) > job.freeSpace;
  if (job.selected == 0) {
    Notice(21, 15, 61, 18, " FILES NOT SPECIFIED ", "No files have been selected");
    return false;
  }
  return true;
}

void RunOverSelection(CopyJob& job) {
  DirectoryWindow& active = ActiveWindow();
  for (int32_t i = 0; i <= active.lastIndex && !kit::TerminateRequested; ++i) {
    if (!ReadEntry(active, i, job.source) || job.source.mark != kMarkSelected || !IsFileEntry(job.source)) continue;
    // source and sourceIndex have to belong to the same entry, because FinishSource writes source
    // back at this index.
    job.sourceIndex = i;
    CopyOneFile(job);
  }
}

}  // namespace

uint32_t CopyBufferCapacity(int64_t largest) {
  // Leaves 1024 bytes of the largest block free up to a size of 10240, and 5120 above it: 10240
  // gives 9216, but 10241 gives only 5121. The result is capped at 6 * 65408 = 392448. Less than
  // 256 bytes, as from a block of 1279, becomes 0, which the caller takes as too little memory.
  const int64_t capacity = std::min<int64_t>(largest - (largest <= 10240 ? 1024 : 5120), kMaxCopyBuffer);
  return capacity < 256 ? 0 : uint32_t(capacity);
}

bool CopySelected(char key, bool move) {
  CopyJob job;
  job.move = move;
  job.words = ActionWordsFor(move);
  if (!PrepareRun(job)) return false;
  // An upper-case key starts at once with the fixed options; any other key goes through the
  // options menu first.
  const bool unconditional = key >= 'A' && key <= 'Z';
  const std::string sourcePath = ActiveWindow().path;
  if (unconditional) {
    job.options = UnconditionalDefaults();
    if (!OpenRunWindow(job, sourcePath)) return false;
  } else {
    job.options = ConditionalDefaults();
    job.menuWindow = true;
    // After a true result the menu window is still open: ShowCurrentName draws in it, and
    // CloseWindow below closes it.
    if (!RunOptionsMenu(job.options, job.words, sourcePath, job.destination)) return false;
  }
  // Measured after the window has been opened, so the buffer is sized from the heap that is left
  // at this point.
  const uint32_t capacity = CopyBufferCapacity(platform::MaxAvail());
  if (capacity == 0 || !AllocateCopyBuffer(job.buffer, capacity)) {
    InsufficientMemory();
  } else if (!CheckAccess(sourcePath)) {
    RunOverSelection(job);
    // The summary appears only when some selected files were skipped or failed; a complete run
    // closes without a message.
    if (job.actioned != job.selected) ShowSummary(job);
  }
  // Reached on all paths from here on, also when no buffer was allocated or access was refused.
  FreeCopyBuffer(job.buffer);
  kit::CloseWindow();
  // RunOverSelection tests this flag before its first file, so a request left over from this run
  // would keep the next one from starting.
  kit::TerminateRequested = false;
  kit::EndReason = 0;
  return job.somethingDone;
}

}  // namespace dirwin
