// Copying file data between two open files inside the host kernel, so that
// the bytes never pass through the program's own buffers.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/internal/attributes.h"
#include "platform/internal/hostfile.h"
#include "platform/internal/hostfs.h"

namespace platform {

namespace {

using internal::DosErrorFromErrno;
using internal::IoKind;

// Largest amount handed to the kernel in one call.
constexpr uint64_t kKernelStep = uint64_t(1) << 30;

bool KernelCopyRefused(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF;
}

// A plain file descriptor behind an open file, or -1.
int PlainDescriptor(const DosFile& f) {
  if (f.state == FileState::Closed || f.host == nullptr || f.host->isDevice) return -1;
  return f.host->fd;
}

// Which side caused a failed kernel copy: the source when it cannot be read
// at its position any more, else the target.
void BlameSide(const DosFile& source, const DosFile& target, int err, FileCopyResult& r) {
  char probe = 0;
  const off_t at = lseek(source.host->fd, 0, SEEK_CUR);
  if (at < 0 || pread(source.host->fd, &probe, 1, at) < 0) {
    r.sourceError = DosErrorFromErrno(errno, IoKind::Read, source.host->hostPath);
  } else {
    r.targetError = DosErrorFromErrno(err, IoKind::Write, target.host->hostPath);
  }
}

// The checks every copy makes before it touches the descriptors; false when
// the result is final.
bool CopyAllowed(const DosFile& source, const DosFile& target, FileCopyResult& r) {
  if (const uint16_t err = FaultCheck(FaultOp::Read)) return r.sourceError = err, false;
  if (const uint16_t err = FaultCheck(FaultOp::Write)) {
    if (err == kDosDiskFull) return r.targetFull = true, false;
    return r.targetError = err, false;
  }
  if (source.state == FileState::Closed || source.host == nullptr) return r.sourceError = kFileNotOpen, false;
  if (source.state == FileState::Output) return r.sourceError = kFileNotOpenForInput, false;
  if (target.state == FileState::Closed || target.host == nullptr) return r.targetError = kFileNotOpen, false;
  if (target.state == FileState::Input) return r.targetError = kFileNotOpenForOutput, false;
  if (PlainDescriptor(source) < 0 || PlainDescriptor(target) < 0) return r.notSupported = true, false;
  return true;
}

}  // namespace

FileCopyResult CopyFileData(DosFile& source, DosFile& target, uint64_t bytes) {
  FileCopyResult r;
  if (CopyAllowed(source, target, r)) {
    const int in = source.host->fd;
    const int out = target.host->fd;
    while (r.copied < bytes) {
      const ssize_t n = copy_file_range(in, nullptr, out, nullptr, std::min(bytes - r.copied, kKernelStep), 0);
      if (n > 0) {
        r.copied += static_cast<uint64_t>(n);
        continue;
      }
      if (n == 0) {
        r.sourceEnded = true;
        break;
      }
      const int err = errno;
      if (err == EINTR) continue;
      if (KernelCopyRefused(err)) {
        r.notSupported = true;
      } else if (err == ENOSPC || err == EDQUOT) {
        r.targetFull = true;
      } else {
        BlameSide(source, target, err, r);
      }
      break;
    }
    if (r.copied > 0) target.host->writtenSinceTime = true;
    if (r.copied > 0 && !target.host->archiveMarked) {
      internal::MarkArchived(out);
      target.host->archiveMarked = true;
    }
  }
  internal::SetDosResult(r.sourceError != 0 ? r.sourceError : r.targetError);
  return r;
}

}  // namespace platform
