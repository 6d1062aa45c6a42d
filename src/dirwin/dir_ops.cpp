// The dialogues of the directory, drive and compare operations.
#include "dirwin/dir_ops.h"

#include <cctype>
#include <string>
#include <vector>

#include "dirwin/compare.h"
#include "dirwin/draw.h"
#include "dirwin/keyloop.h"
#include "dirwin/paths.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace dirwin {

namespace {

namespace con = platform::console;

// Writes a message on the last row of the current window (cleared first).
void LastRowMessage(std::string_view text) {
  // Clearing first matters because a shorter text would otherwise leave the tail of a longer
  // earlier message standing.
  kit::ClearLastRows(1);
  kit::FastWrite(1, kit::WindowHeight(), text, kit::MessageAttr);
}

// The current directory of the current drive as the window path.
std::string CurrentDirectory() {
  // Drive 0 stands for the current drive, so the answer follows whatever SetCurrentDrive and ChDir
  // did last; callers must change there before they ask.
  std::string dir;
  platform::GetDir(0, dir);
  return dir;
}

// Reads a text field at the cursor, upper-cased; true when Esc ended it.
bool ReadUpperField(std::string& text, int maxLength) {
  // The two flags would tell a multi-field dialogue which way to move. The dialogues here have a
  // single field, so both are dropped and an end other than Esc counts as an answer.
  bool up = false, down = false;
  kit::FieldUpperCase = true;
  return kit::ReadField(text, maxLength, kit::kClearLastRow, 0, up, down);
}

}  // namespace

bool CheckAccess(std::string_view path) {
  // The change of directory is itself the test. After a success the process stands in the path,
  // and callers build on that: ChangeDirectoryByPath reads the name back from DOS, and
  // MakeRemoveDirectory works with bare names.
  platform::ChDir(path.substr(0, kPathMax));
  if (!kit::CheckIo()) return false;
  // The reason is copied before the window opens, so the text below depends on the failed change
  // and not on calls made in between.
  const bool denied = kit::AccessDenied();
  // Still true when the window cannot be opened: the caller has to learn of the failure even if
  // the user sees no message.
  if (!OpenOperationWindow(2, 19, 79, 23, " UNABLE TO ACCESS ")) return true;
  con::TextAttr() = kit::MessageAttr;
  con::Write("Unable to make  " + std::string(path) + "\r\n  the current directory");
  if (denied) con::Write(". Access is denied");
  kit::ShowMessage();
  kit::CloseWindow();
  return true;
}

bool ChangeDirectoryByPath(DirectoryWindow& w) {
  if (!OpenOperationWindow(2, 15, 79, 20, " CHANGE DIRECTORY ")) return false;
  kit::FastWrite(1, 1, "Enter the full pathname of the directory to which you want to change.", kit::MessageAttr);
  kit::FastWrite(1, 2, " Path : ", kit::MessageAttr);
  con::TextAttr() = kit::InputAttr;
  // The field starts with the window's present path. The text lives outside the loop, so a
  // rejected entry stays in the field to be corrected instead of typed again.
  std::string text = w.path;
  bool changed = false;
  for (;;) {
    con::GotoXY(9, 2);
    if (ReadUpperField(text, 78)) break;
    std::string path;
    // CompleteChangePath is given the window's path as well as the typed text and reports success
    // with true; the typed text itself is left for the next round.
    if (!CompleteChangePath(text, w.path, path)) {
      kit::Beep();
      continue;
    }
    // True means the name is refused here, the opposite sense of CompleteChangePath above.
    if (kit::CheckPathName(path, true, true, false)) {
      LastRowMessage("Invalid directory name");
      continue;
    }
    // CheckAccess has already shown its own window, so no message is added before asking again.
    // When it returns false, the directory has been entered and CurrentDirectory below can name
    // it.
    if (CheckAccess(path)) continue;
    // The directory entered, as DOS names it: a typed trailing backslash or
    // a name given by its alias does not end up in the window's path.
    w.path = CurrentDirectory();
    changed = true;
    break;
  }
  kit::CloseWindow();
  return changed;
}

bool ChangeDrive(DirectoryWindow& w) {
  if (!OpenOperationWindow(2, 15, 79, 20, " CHANGE DRIVE ")) return false;
  kit::FastWrite(1, 1, "Enter the drive letter : ", kit::MessageAttr);
  bool changed = false;
  for (;;) {
    con::GotoXY(26, 1);
    const TypedKey k = ReadTypedKey();
    // Esc is tested before the key is taken as a letter; this is the way out of the loop without a
    // change.
    if (k.ch == 27) break;
    // Every key but Esc is taken as the letter; an extended key shows as a blank.
    const char letter = char(std::toupper(static_cast<unsigned char>(k.ch)));
    kit::FastWrite(26, 1, std::string(1, letter == 0 ? ' ' : letter), kit::InputAttr);
    kit::ClearLastRows(1);
    // The letter was upper-cased above, so one range serves both cases: "c" arrives as "C", while
    // a digit or an extended key (0) falls outside and is asked for again.
    if (letter < 'A' || letter > 'Z') {
      LastRowMessage("Invalid drive letter");
      continue;
    }
    // Selecting a drive takes effect at once, so the old one is remembered to be put back if the
    // new one turns out to be unusable.
    const char before = platform::CurrentDrive();
    platform::SetCurrentDrive(letter);
    bool failed = kit::CheckIo();
    std::string dir;
    if (!failed) {
      dir = CurrentDirectory();
      // Changing into the directory the drive already has moves nothing, but it gives CheckIo a
      // second result to judge: the drive must accept its own directory, not just its letter,
      // before the window takes it.
      platform::ChDir(dir);
      failed = kit::CheckIo();
    }
    if (!failed) {
      w.path = dir;
      changed = true;
      break;
    }
    // Read before the old drive is selected again, so that the message speaks of the drive that
    // failed.
    const bool denied = kit::AccessDenied();
    platform::SetCurrentDrive(before);
    // The result of switching back is fetched and dropped, so that it is not mistaken for the
    // outcome of the next checked call.
    platform::IoResult();
    LastRowMessage(denied ? "Access to drive is denied" : "Invalid drive letter");
  }
  kit::CloseWindow();
  return changed;
}

namespace {

// The "M" answer: makes directories until Esc. True when one was made.
bool MakeDirectories(DirectoryWindow& w) {
  // Kept across the rounds: if one directory was made and a later name fails, Esc still returns
  // true and the caller re-reads the listing.
  bool made = false;
  std::string name;
  for (;;) {
    con::GotoXY(23, 5);
    con::TextAttr() = kit::InputAttr;
    // Twelve characters hold a DOS name: 8, the dot and 3.
    if (ReadUpperField(name, 12)) return made;
    if (kit::CheckPathName(name, true, false, false)) {
      LastRowMessage("Invalid directory name");
      continue;
    }
    // The bare name lands in the current directory, which is the window's path because
    // MakeRemoveDirectory called CheckAccess on it before opening the dialogue.
    platform::MkDir(name);
    // After a failure the name is kept for editing; it is cleared further down, once the directory
    // exists.
    if (kit::CheckIo()) {
      LastRowMessage("Unable to make new directory. Name already used?");
      continue;
    }
    made = true;
    // The listing no longer matches the disk. Clearing the flag covers this window, and the drive
    // letter, the first character of the path, goes on the changed-drives list.
    w.loaded = false;
    MarkDriveChanged(w.path[0]);
    name.clear();
    kit::FastFill(23, 5, 12, ' ', kit::BackgroundAttr);
    LastRowMessage("Directory made. Enter another make directory");
  }
}

}  // namespace

bool MakeRemoveDirectory(DirectoryWindow& w, const DirEntry* cursorEntry) {
  // Must come first: MkDir and RmDir below get names without a path and act on the current
  // directory.
  if (CheckAccess(w.path)) return false;
  if (!OpenOperationWindow(1, 16, 80, 25, " MAKE/REMOVE DIRECTORY ")) return false;
  // An entry's size doubles as its kind. The test is for kSizeDirectory exactly, so the entry for
  // the parent (kSizeParent) does not count as a directory that can be removed.
  const bool onDirectory = cursorEntry != nullptr && cursorEntry->size == kSizeDirectory;
  kit::FastWrite(1, 1, "Current directory :", kit::MessageAttr);
  kit::FastWrite(21, 1, w.path, kit::InputAttr);
  kit::FastWrite(1, 3, "Directory under cursor :", kit::MessageAttr);
  if (onDirectory) kit::FastWrite(26, 3, cursorEntry->name, kit::InputAttr);
  kit::FastWrite(1, 5, "Enter new directory :", kit::MessageAttr);
  kit::FastWrite(1, 7, "Select (M = Make directory; R = Remove directory :", kit::MessageAttr);
  bool changed = false;
  // The loop ends on Esc, after an "M" answer whatever came of it, or after a removal that worked.
  // A failed "R" stays here, so the user can still choose "M".
  for (bool done = false; !done;) {
    con::GotoXY(52, 7);
    const TypedKey k = ReadTypedKey();
    const char answer = char(std::toupper(static_cast<unsigned char>(k.ch)));
    if (answer == 27) break;
    if (answer != 'M' && answer != 'R') {
      kit::Beep();
      continue;
    }
    kit::FastWrite(52, 7, std::string(1, answer), kit::InputAttr);
    if (answer == 'M') {
      // The call stands on the left of the || so that it runs whatever changed holds.
      changed = MakeDirectories(w) || changed;
      break;
    }
    if (!onDirectory) {
      LastRowMessage("Cursor not upon a directory on entry");
      continue;
    }
    platform::RmDir(cursorEntry->name);
    if (kit::CheckIo()) {
      LastRowMessage("Unable to remove directory. Directory contains files?");
      continue;
    }
    w.loaded = false;
    MarkDriveChanged(w.path[0]);
    changed = done = true;
  }
  kit::CloseWindow();
  return changed;
}

namespace {

struct SelectedFile {
  std::string directory;
  DirEntry entry;
};

// Collects up to two selected files of a window, from index 0.
void CollectSelected(DirectoryWindow& w, std::vector<SelectedFile>& found) {
  // A window without a path or with a listing not yet read has no entries to offer.
  if (w.path.empty() || !w.loaded) return;
  // The limit counts what the vector already holds, so a second call with the same vector adds
  // just what is missing: with one file from the active window and three selected in the other,
  // one more is taken. lastIndex is inclusive.
  for (int32_t i = 0; i <= w.lastIndex && found.size() < 2; ++i) {
    DirEntry e;
    // Directories carry negative sizes and are passed over even when marked; an entry that cannot
    // be read is skipped too.
    if (ReadEntry(w, i, e) && e.size >= 0 && e.mark == kMarkSelected) found.push_back({w.path, e});
  }
}

std::string CompareMessage(const CompareResult& r) {
  switch (r.outcome) {
    case CompareOutcome::Identical: return "Files are identical";
    case CompareOutcome::Differ: return "Files differ at byte " + std::to_string(r.position);
    case CompareOutcome::SizeDiffers: return "Files not the same. Size differs";
    case CompareOutcome::NoMemory: return "Insufficient memory to run function.";
    case CompareOutcome::OpenFirstFailed: return "Unable to open first file";
    case CompareOutcome::OpenSecondFailed: return "Unable to open second file";
    case CompareOutcome::ReadFirstFailed: return "Errors reading first file";
    case CompareOutcome::ReadSecondFailed: return "Errors reading second file";
  }
  // Reached for a value outside the outcomes listed above, which each return their own text.
  return "";
}

}  // namespace

void CompareSelectedFiles() {
  std::vector<SelectedFile> files;
  CollectSelected(ActiveWindow(), files);
  // The order of the two calls decides which file is the first one in the window and in the
  // messages.
  if (files.size() < 2) CollectSelected(OtherWindow(), files);
  if (!OpenOperationWindow(2, 10, 79, 19, " COMPARE FILES ")) return;
  const char* labels[] = {"1st name :", "1st dir  :", "2nd name :", "2nd dir  :"};
  for (int i = 0; i < 4; ++i) kit::FastWrite(1, i + 1, labels[i], kit::MessageAttr);
  for (size_t i = 0; i < files.size(); ++i) {
    // Two rows for a file: index 0 fills rows 1 and 2, index 1 fills rows 3 and 4, matching the
    // labels. With fewer than two files the remaining rows stay blank.
    kit::FastWrite(12, int(2 * i + 1), files[i].entry.name, kit::InputAttr);
    kit::FastWrite(12, int(2 * i + 2), files[i].directory, kit::InputAttr);
  }
  // One row above the last, because the last row is left to ShowMessage.
  const int messageRow = kit::WindowHeight() - 1;
  std::string message;
  if (files.size() < 2) {
    message = "The 2 files to be compared must be selected. In same or different windows.";
  } else if (files[0].entry.size != files[1].entry.size) {
    // The sizes in the listings settle this case without opening either file.
    message = "Files not the same. Size differs";
  } else {
    message = CompareMessage(CompareFiles(JoinPath(files[0].directory, files[0].entry.name),
                                          JoinPath(files[1].directory, files[1].entry.name)));
  }
  kit::FastWrite(1, messageRow, message, kit::EmphasisAttr);
  kit::GotoLastRow();
  con::TextAttr() = kit::MessageAttr;
  kit::ShowMessage();
  kit::CloseWindow();
}

}  // namespace dirwin
