/*
 * Copies one file by way of a work file in the destination directory, which gets its final name
 * only after data, time and attributes are set. The steps depend on each other: open the source,
 * create the work file, copy the data, complete it, then put it in place. WorkCopy carries both
 * files through them, with flags telling what is open or still on disk. When a step returns false,
 * DiscardWorkCopy uses these flags to clean up. Data is moved by the kernel at first and through
 * the CopyBuffer once the kernel cannot do it.
 */
#include "dirwin/work_copy.h"

#include <algorithm>

#include "dirwin/copy_errors.h"
#include "kit/checks.h"

namespace dirwin {

namespace {

using platform::DosFile;

// Observer of copy progress; null unless a test installs one.
CopyChunkHook g_chunkHook = nullptr;

// The DOS result of the last call (after the kit's check for too many files).
uint16_t LastResult() {
  kit::CheckIo();
  return kit::LastFileResult();
}

void WorkError(const WorkCopy& copy, uint16_t code) { DestinationFileError(code, kWorkFileName, copy.name); }

// One chunk through the buffer: read, then write. False after a report.
bool BufferedChunk(WorkCopy& copy, CopyBuffer& buffer, uint32_t want, int64_t& remaining) {
  uint32_t count = 0;
  kit::RecordArraySeek(buffer.stream, 0);
  kit::RecordArrayReadFile(copy.source, buffer.stream, want, count);
  // A short read counts as a failure even without an error code, because `want` is never more than
  // what should remain of the file.
  if (kit::RecordArrayError != kit::kRaOk || count < want) {
    const int16_t e = kit::RecordArrayError;
    // Only a positive value is passed on as a DOS code; a short count or another value is reported
    // as a general read error.
    SourceFileError(e > 0 ? uint16_t(e) : platform::kDiskReadError, copy.name);
    return false;
  }
  uint32_t written = 0;
  // The stream now stands behind the bytes just read, so it is rewound for the write to begin with
  // them.
  kit::RecordArraySeek(buffer.stream, 0);
  kit::RecordArrayWriteFile(buffer.stream, copy.work, count, written);
  if (kit::RecordArrayError != kit::kRaOk || written < count) {
    const int16_t e = kit::RecordArrayError;
    WorkError(copy, e > 0 ? uint16_t(e) : platform::kDiskWriteError);
    return false;
  }
  remaining -= written;
  return true;
}

// One step of a kernel copy; false after a report. `kernel` is cleared when
// the kernel cannot copy between the two files.
bool KernelChunk(WorkCopy& copy, int64_t& remaining, bool& kernel) {
  const uint64_t want = std::min<uint64_t>(uint64_t(remaining), kKernelCopyStep);
  const platform::FileCopyResult r = platform::CopyFileData(copy.source, copy.work, want);
  // Bytes are deducted before the result is examined, so that if the kernel gives up, the buffered
  // copy is asked only for the rest.
  remaining -= int64_t(r.copied);
  if (r.notSupported) {
    // This is no failure: CopyWorkData sees `kernel` cleared and goes on with BufferedChunk.
    kernel = false;
    return true;
  }
  if (r.sourceError != 0 || r.sourceEnded) {
    SourceFileError(r.sourceError != 0 ? r.sourceError : platform::kDiskReadError, copy.name);
    return false;
  }
  if (r.targetError != 0 || r.targetFull) {
    WorkError(copy, r.targetError != 0 ? r.targetError : platform::kDiskWriteError);
    return false;
  }
  return true;
}

// Clears the attributes of a file and erases it; the DOS result of the erase.
uint16_t ClearAndErase(DosFile& f) {
  // A read-only file could not be erased, so the attributes go first. That result is dropped, as
  // the erase shows whether it worked.
  platform::SetFAttr(f, 0);
  platform::IoResult();
  platform::Erase(f);
  return platform::IoResult();
}

// Removes a "_____KOR.OLD" left by an earlier failure, so that the name is free.
void RemoveStaleAside(const std::string& asidePath) {
  DosFile stale;
  platform::Assign(stale, asidePath);
  uint16_t attr = 0;
  platform::GetFAttr(stale, attr);
  // Reading the attributes serves as the test for existence; without a leftover file nothing is
  // erased.
  if (platform::IoResult() == 0) ClearAndErase(stale);
}

}  // namespace

void SetCopyChunkHook(CopyChunkHook hook) { g_chunkHook = hook; }

bool AllocateCopyBuffer(CopyBuffer& buffer, uint32_t capacity) {
  // Frees what the buffer held before, so it can be allocated again with another capacity. After a
  // failure the capacity stays 0.
  FreeCopyBuffer(buffer);
  kit::RecordArrayOpenStream(buffer.stream);
  if (kit::RecordArrayError != kit::kRaOk) return false;
  kit::RecordArrayGrow(buffer.stream, capacity);
  if (kit::RecordArrayError != kit::kRaOk) {
    kit::RecordArrayFree(buffer.stream);
    return false;
  }
  buffer.capacity = capacity;
  return true;
}

void FreeCopyBuffer(CopyBuffer& buffer) {
  kit::RecordArrayFree(buffer.stream);
  buffer.capacity = 0;
}

bool OpenCopySource(WorkCopy& copy) {
  const uint8_t savedMode = platform::FileMode();
  platform::FileMode() = platform::fmReadOnly | platform::fmDenyNone;
  platform::Assign(copy.source, copy.sourcePath);
  platform::Reset(copy.source, 1);
  // FileMode is global and affects later opens, so it is restored at once, before the result is
  // checked and the function may return.
  platform::FileMode() = savedMode;
  const uint16_t code = LastResult();
  if (code != 0) {
    SourceFileError(code, copy.name);
    return false;
  }
  copy.sourceOpen = true;
  return true;
}

bool CreateWorkFile(WorkCopy& copy) {
  platform::Assign(copy.work, copy.directory + kWorkFileName);
  platform::Rewrite(copy.work, 1);
  uint16_t code = LastResult();
  // A work file left over with a read-only attribute would refuse to be rewritten, so the
  // attributes are cleared and the creation is tried once more.
  if (IsAccessDenial(code)) {
    platform::SetFAttr(copy.work, 0);
    platform::IoResult();
    platform::Rewrite(copy.work, 1);
    code = LastResult();
  }
  if (code != 0) {
    WorkError(copy, code);
    return false;
  }
  copy.workOpen = true;
  // Kept apart from workOpen because the file must still be erased on failure after it has been
  // closed.
  copy.workCreated = true;
  return true;
}

bool CopyWorkData(WorkCopy& copy, CopyBuffer& buffer) {
  // The size is taken once, at the start. An empty file skips the loop and succeeds.
  int64_t remaining = platform::FileSize(copy.source);
  const int64_t total = remaining;
  bool kernel = true;
  while (remaining > 0) {
    const bool ok = kernel ? KernelChunk(copy, remaining, kernel)
                           : BufferedChunk(copy, buffer, uint32_t(std::min<int64_t>(remaining, buffer.capacity)), remaining);
    if (!ok) return false;
    if (g_chunkHook != nullptr) g_chunkHook(copy.sourcePath, total - remaining);
    // Esc is polled only while data remains, so a copy whose last chunk is written can no longer
    // be cancelled here.
    if (remaining > 0 && kit::PollEsc()) return false;
  }
  return true;
}

bool CompleteWorkFile(WorkCopy& copy, uint16_t attributes) {
  uint32_t time = 0;
  platform::GetFTime(copy.source, time);
  // The time is set after the last write, which would change it, and before Close, as it needs the
  // open file. The attributes follow once the file is closed.
  platform::SetFTime(copy.work, time);
  uint16_t code = LastResult();
  if (code == 0) {
    platform::Close(copy.work);
    code = LastResult();
    // If Close fails, workOpen stays true and DiscardWorkCopy closes the file again.
    if (code == 0) copy.workOpen = false;
  }
  if (code == 0) {
    // Only these four bits are carried over; directory and volume bits cannot be set on a file.
    platform::SetFAttr(copy.work, attributes & (platform::faReadOnly | platform::faHidden | platform::faSysFile |
                                                platform::faArchive));
    code = LastResult();
  }
  if (code != 0) {
    WorkError(copy, code);
    return false;
  }
  platform::Close(copy.source);
  platform::IoResult();
  copy.sourceOpen = false;
  return true;
}

bool PutWorkFileInPlace(WorkCopy& copy, bool destinationExists, uint16_t destinationAttr) {
  const std::string target = copy.directory + copy.name;
  if (!destinationExists) {
    platform::Rename(copy.work, target);
    const uint16_t code = LastResult();
    if (code != 0) return WorkError(copy, code), false;
    // The work file is now the destination itself; with the flag still set, DiscardWorkCopy would
    // erase the finished copy.
    copy.workCreated = false;
    return true;
  }
  DosFile old;
  platform::Assign(old, target);
  const bool readOnly = (destinationAttr & platform::faReadOnly) != 0;
  if (readOnly) {
    platform::SetFAttr(old, 0);
    if (const uint16_t code = LastResult()) return WorkError(copy, code), false;
  }
  const std::string asidePath = copy.directory + kAsideFileName;
  RemoveStaleAside(asidePath);
  // The old file is moved aside rather than erased, so it can be put back if the second rename
  // fails. After the rename `old` stands for the aside name, which the later erase and the rename
  // back rely on.
  platform::Rename(old, asidePath);
  uint16_t code = LastResult();
  if (code == 0) {
    platform::Rename(copy.work, target);
    code = LastResult();
    if (code == 0) {
      copy.workCreated = false;
      // A failed erase is reported, but the result is still true, because the new file is already
      // in place.
      if (const uint16_t eraseCode = ClearAndErase(old)) DestinationFileError(eraseCode, kAsideFileName, copy.name);
      return true;
    }
    platform::Rename(old, target);
    platform::IoResult();
  }
  // Gives the old file back the attributes cleared above. `code` still holds the rename failure,
  // since the results of the restoring calls are dropped.
  if (readOnly) {
    platform::SetFAttr(old, destinationAttr & platform::faAnyFile & ~platform::faDirectory & ~platform::faVolumeID);
    platform::IoResult();
  }
  WorkError(copy, code);
  return false;
}

// Can be called after any step and more than once, as each flag is cleared when its part is done.
// The work file is closed before it is erased.
void DiscardWorkCopy(WorkCopy& copy) {
  if (copy.sourceOpen) {
    platform::Close(copy.source);
    platform::IoResult();
    copy.sourceOpen = false;
  }
  if (copy.workOpen) {
    platform::Close(copy.work);
    if (platform::IoResult() != 0) {
      platform::Close(copy.work);
      platform::IoResult();
    }
    copy.workOpen = false;
  }
  if (copy.workCreated) {
    ClearAndErase(copy.work);
    copy.workCreated = false;
  }
}

}  // namespace dirwin
