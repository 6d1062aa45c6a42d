// Space on the destination drive during a run that started short of it:
// the " INSUFFICIENT DISK SPACE " questions and the early erase of a
// destination the user agreed to give up.
#include "dirwin/copy_engine.h"
#include "dirwin/copy_errors.h"
#include "dirwin/links.h"
#include "dirwin/draw.h"
#include "kit/colours.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"

namespace dirwin {

namespace {

namespace con = platform::console;

void StopRun() {
  kit::TerminateRequested = true;
  kit::EndReason = 13;
}

bool OpenSpaceWindow(const CopyJob& job, int top, int bottom) {
  if (!OpenOperationWindow(13, top, 67, bottom, " INSUFFICIENT DISK SPACE ")) return false;
  kit::FastWrite(1, 1, "Dest drive :", kit::MessageAttr);
  kit::FastWrite(14, 1, std::string(1, char(job.destinationDrive + 64)), kit::InputAttr);
  kit::FastWrite(1, 2, "File name  : ", kit::MessageAttr);
  kit::FastWrite(14, 2, job.source.name, kit::InputAttr);
  kit::FastWrite(1, 3, "There is insufficient space on the destination drive", kit::MessageAttr);
  con::TextAttr() = kit::MessageAttr;
  return true;
}

// The file cannot fit at all: tell and skip (Esc stops the run).
void NoSpace(const CopyJob& job) {
  if (!OpenSpaceWindow(job, 9, 14)) return;
  con::GotoXY(1, 4);
  con::Write("to write the above file");
  if (kit::ShowMessage()) StopRun();
  kit::CloseWindow();
}

// Asks whether the destination may be erased first; true for yes.
bool EraseAllowed(CopyJob& job) {
  if (job.eraseWhenNeeded) return true;
  if (!OpenSpaceWindow(job, 7, 13)) return false;
  con::GotoXY(1, 4);
  con::Write("to write the above file unless the destination file");
  con::GotoXY(1, 5);
  con::Write("is erased first. Is this Ok");
  bool yes = kit::AskYesNo();
  if (yes) {
    for (int row = 3; row <= 5; ++row) kit::FastFill(1, row, 53, ' ', kit::MessageAttr);
    kit::FastWrite(1, 3, "For the duration of this copy/move action can the", kit::MessageAttr);
    kit::FastWrite(1, 4, "program erase all destination files when the need", kit::MessageAttr);
    con::GotoXY(1, 5);
    con::Write("arises");
    if (kit::AskYesNo()) job.eraseWhenNeeded = true;
    if (kit::LastKey == 27) yes = false;
  }
  if (kit::LastKey == 27) StopRun();
  kit::CloseWindow();
  return yes;
}

// Erases the destination now; false after a destination error.
bool EraseDestination(CopyJob& job) {
  platform::DosFile f;
  platform::Assign(f, job.destination + job.target.name);
  if (job.target.attributes & platform::faReadOnly) {
    platform::SetFAttr(f, 0);
    if (const uint16_t code = platform::IoResult()) {
      DestinationFileError(code, job.target.name, job.target.name);
      return false;
    }
  }
  platform::Erase(f);
  if (const uint16_t code = platform::IoResult()) {
    DestinationFileError(code, job.target.name, job.target.name);
    return false;
  }
  job.somethingDone = true;
  MarkNotLoaded(job.otherSide);
  if (LinkedMode() && job.target.linkRecord >= 0) MarkLinkRemoved(job.target.linkRecord);
  job.targetExists = false;
  return true;
}

}  // namespace

bool MakeSpaceFor(CopyJob& job) {
  if (job.source.size == 0) return true;
  job.freeSpace = platform::DiskFree(job.destinationDrive);
  if (int64_t(job.source.size) < job.freeSpace) return true;
  if (!job.targetExists || job.freeSpace + job.target.size < job.source.size) {
    NoSpace(job);
    return false;
  }
  if (!EraseAllowed(job)) return false;
  return EraseDestination(job);
}

}  // namespace dirwin
