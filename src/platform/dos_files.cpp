// Opening, reading, writing and closing files and devices.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/internal/attributes.h"
#include "platform/internal/drives.h"
#include "platform/internal/hostfile.h"
#include "platform/internal/hostfs.h"
#include "platform/internal/names.h"

namespace platform {

namespace {

using internal::DosErrorFromErrno;
using internal::IoKind;
using internal::SetDosResult;

// FileMode: the access Reset opens with.
uint8_t g_fileMode = fmReadWrite;

void Fail(uint16_t error) { SetDosResult(error); }

bool OpenFileOk(const DosFile& f) {
  if (f.state != FileState::Closed && f.host != nullptr) return true;
  Fail(kFileNotOpen);
  return false;
}

void CloseIfOpen(DosFile& f) {
  if (f.state != FileState::Closed) {
    f.host.reset();
    f.state = FileState::Closed;
  }
}

// Opens the device the file names, if it names one: true when it does (the
// DOS result tells whether the opening worked).
bool OpenDeviceFile(DosFile& f, FileState state, uint16_t recSize) {
  const std::string device = internal::DeviceNameOf(f.name);
  if (device.empty()) return false;
  auto handle = std::make_shared<HostHandle>();
  uint16_t err = internal::ResolveDosPath(f.name).error != 0 ? kDosPathNotFound : 0;
  if (err == 0) err = internal::OpenDevice(device, *handle);
  if (err != 0) {
    Fail(err);
    return true;
  }
  f.host = std::move(handle);
  f.device = device == "NUL" ? DeviceKind::Nul : device == "CON" ? DeviceKind::Con
           : device == "AUX" ? DeviceKind::Aux : DeviceKind::Printer;
  f.state = state;
  f.recSize = recSize == 0 ? 1 : recSize;
  SetDosResult(0);
  return true;
}

bool ReadOnlyFile(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// Reset refuses a directory or any other entry that is no plain file (a
// named pipe, a device), and a read-only file when it would write.
bool ResetRefuses(const struct stat& st, bool forWriting) {
  return !S_ISREG(st.st_mode) || (forWriting && ReadOnlyFile(st));
}

// Opens an existing file for Reset and looks at what it opened; the
// descriptor, or -1 with the DOS result set. When the host refuses the open,
// the entry is looked at by name so that a directory or a read-only file
// gives access denied whatever the host said. The open does not wait (a
// named pipe without a writer would block it for ever); what it opened must
// be a plain file, where the flag changes nothing.
int OpenExisting(const std::string& path, int flags, bool forWriting) {
  struct stat st {};
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    if (stat(path.c_str(), &st) != 0) return Fail(DosErrorFromErrno(errno, IoKind::Other, path)), -1;
    return Fail(ResetRefuses(st, forWriting) ? kDosAccessDenied : DosErrorFromErrno(err, IoKind::Other, path)), -1;
  }
  if (fstat(fd, &st) != 0 || ResetRefuses(st, forWriting)) {
    close(fd);
    return Fail(kDosAccessDenied), -1;
  }
  return fd;
}

// Opens the host file with flags; the descriptor or -1 with the DOS result
// set. As in OpenExisting, the open does not wait and only a plain file is
// accepted (writes to a named pipe nobody reads would block).
int OpenHost(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    Fail(DosErrorFromErrno(errno, IoKind::Other, path));
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail(kDosAccessDenied);
    return -1;
  }
  return fd;
}

// Creates a file the lookup did not find; the descriptor, or -1 with the DOS
// result set. `created` tells that this call made it, so it is a plain file
// without stored attributes; one that appeared meanwhile is truncated instead.
int CreateNew(const std::string& path, bool& created) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  created = fd >= 0;
  if (created) return fd;
  if (errno == EEXIST) return OpenHost(path, O_RDWR | O_CREAT | O_TRUNC);
  Fail(DosErrorFromErrno(errno, IoKind::Other, path));
  return -1;
}

void Attach(DosFile& f, int fd, const std::string& path, FileState state, uint16_t recSize) {
  auto handle = std::make_shared<HostHandle>();
  handle->fd = fd;
  handle->hostPath = path;
  f.host = std::move(handle);
  f.device = DeviceKind::None;
  f.state = state;
  f.recSize = recSize == 0 ? 1 : recSize;
  SetDosResult(0);
}

// Reads until the buffer is full or the file ends; bytes read or -1.
int64_t ReadFully(int fd, char* p, uint64_t want) {
  uint64_t done = 0;
  while (done < want) {
    const ssize_t n = read(fd, p + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<int64_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
  }
  return static_cast<int64_t>(done);
}

// Writes all bytes unless the host refuses; bytes written, err = errno of a stop.
uint64_t WriteFully(int fd, const char* p, uint64_t want, int& err) {
  uint64_t done = 0;
  err = 0;
  while (done < want) {
    const ssize_t n = write(fd, p + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<uint64_t>(n);
  }
  return done;
}

// Ends a block transfer: a short one is an error only without a result pointer.
void FinishTransfer(uint32_t records, uint32_t done, uint32_t* result, uint16_t shortError) {
  if (result != nullptr) {
    *result = done;
    SetDosResult(0);
  } else {
    SetDosResult(done == records ? 0 : shortError);
  }
}

}  // namespace

uint8_t& FileMode() { return g_fileMode; }

uint16_t IoResult() {
  const uint16_t r = internal::LastDosResult();
  SetDosResult(0);
  return r;
}

uint16_t DosError() { return internal::LastDosResult(); }

void Assign(DosFile& f, std::string_view name) {
  CloseIfOpen(f);
  f.name.assign(name);
  f.device = DeviceKind::None;
  SetDosResult(0);
}

void Reset(DosFile& f, uint16_t recSize) {
  if (const uint16_t err = FaultCheck(FaultOp::Open)) return Fail(err);
  CloseIfOpen(f);
  const uint8_t access = g_fileMode & 7;
  const FileState state = access == fmReadOnly ? FileState::Input : access == fmWriteOnly ? FileState::Output : FileState::InOut;
  if (OpenDeviceFile(f, state, recSize)) return;
  const internal::ResolvedPath r = internal::ResolveDosPath(f.name);
  if (r.error != 0) return Fail(r.error == kDosInvalidDrive ? kDosPathNotFound : r.error);
  if (!r.found) return Fail(kDosFileNotFound);
  const std::string path = r.HostPath();
  const int flags = access == fmReadOnly ? O_RDONLY : access == fmWriteOnly ? O_WRONLY : O_RDWR;
  const int fd = OpenExisting(path, flags, access != fmReadOnly);
  if (fd >= 0) Attach(f, fd, path, state, recSize);
}

void Rewrite(DosFile& f, uint16_t recSize) {
  if (const uint16_t err = FaultCheck(FaultOp::Create)) return Fail(err);
  CloseIfOpen(f);
  if (OpenDeviceFile(f, FileState::InOut, recSize)) return;
  const internal::ResolvedPath r = internal::ResolveDosPath(f.name);
  if (r.error != 0) return Fail(r.error == kDosInvalidDrive ? kDosPathNotFound : r.error);
  if (r.lastDos.empty() || r.lastDos.find_first_of("*?") != std::string::npos) return Fail(kDosPathNotFound);
  std::string path;
  std::string newName;
  int fd = -1;
  bool created = false;
  if (r.found) {
    path = r.HostPath();
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ReadOnlyFile(st))) return Fail(kDosAccessDenied);
    fd = OpenHost(path, O_RDWR | O_CREAT | O_TRUNC);
  } else {
    newName = internal::CreationHostName(r.hostDir, r.lastDos);
    path = internal::JoinHost(r.hostDir, newName);
    fd = CreateNew(path, created);
  }
  if (fd < 0) return internal::InvalidateDirView(r.hostDir);
  if (!r.found) internal::NoteEntryAdded(r.hostDir, newName);
  Attach(f, fd, path, FileState::InOut, recSize);
  f.host->archiveMarked = created;
}

void BlockRead(DosFile& f, void* buffer, uint32_t records, uint32_t* result) {
  if (result != nullptr) *result = 0;
  if (const uint16_t err = FaultCheck(FaultOp::Read)) return Fail(err);
  if (!OpenFileOk(f)) return;
  if (f.state == FileState::Output) return Fail(kFileNotOpenForInput);
  HostHandle& h = *f.host;
  if (h.fd < 0 || h.isDevice) return FinishTransfer(records, 0, result, kDiskReadError);
  const int64_t n = ReadFully(h.fd, static_cast<char*>(buffer), static_cast<uint64_t>(records) * f.recSize);
  if (n < 0) return Fail(DosErrorFromErrno(errno, IoKind::Read, h.hostPath));
  FinishTransfer(records, static_cast<uint32_t>(n / f.recSize), result, kDiskReadError);
}

void BlockWrite(DosFile& f, const void* buffer, uint32_t records, uint32_t* result) {
  if (result != nullptr) *result = 0;
  if (const uint16_t err = FaultCheck(FaultOp::Write)) {
    if (err == kDosDiskFull) return FinishTransfer(records, 0, result, kDiskWriteError);
    return Fail(err);
  }
  if (!OpenFileOk(f)) return;
  if (f.state == FileState::Input) return Fail(kFileNotOpenForOutput);
  HostHandle& h = *f.host;
  if (h.portNotReady) return Fail(kDriveNotReady);
  if (h.discardWrites) return FinishTransfer(records, records, result, kDiskWriteError);
  int err = 0;
  const uint64_t want = static_cast<uint64_t>(records) * f.recSize;
  const uint64_t done = WriteFully(h.fd, static_cast<const char*>(buffer), want, err);
  h.writtenSinceTime = h.writtenSinceTime || done > 0;
  if (!h.isDevice && !h.archiveMarked && done > 0) {
    internal::MarkArchived(h.fd);
    h.archiveMarked = true;
  }
  if (err == 0 || err == ENOSPC || err == EDQUOT) {
    return FinishTransfer(records, static_cast<uint32_t>(done / f.recSize), result, kDiskWriteError);
  }
  if (h.isDevice) return Fail(kDeviceWriteFault);
  Fail(DosErrorFromErrno(err, IoKind::Write, h.hostPath));
}

void Seek(DosFile& f, int64_t record) {
  if (const uint16_t err = FaultCheck(FaultOp::Seek)) return Fail(err);
  if (!OpenFileOk(f)) return;
  if (record < 0) return Fail(kDosAccessDenied);
  if (f.host->fd < 0 || f.host->isDevice) return SetDosResult(0);
  if (lseek(f.host->fd, record * f.recSize, SEEK_SET) < 0) return Fail(DosErrorFromErrno(errno, IoKind::Read, f.host->hostPath));
  SetDosResult(0);
}

int64_t FilePos(DosFile& f) {
  if (!OpenFileOk(f)) return 0;
  SetDosResult(0);
  if (f.host->fd < 0 || f.host->isDevice) return 0;
  const off_t pos = lseek(f.host->fd, 0, SEEK_CUR);
  return pos < 0 ? 0 : pos / f.recSize;
}

int64_t FileSize(DosFile& f) {
  if (!OpenFileOk(f)) return 0;
  SetDosResult(0);
  struct stat st {};
  if (f.host->fd < 0 || f.host->isDevice || fstat(f.host->fd, &st) != 0) return 0;
  return st.st_size / f.recSize;
}

void Truncate(DosFile& f) {
  if (const uint16_t err = FaultCheck(FaultOp::Write)) return Fail(err);
  if (!OpenFileOk(f)) return;
  if (f.state == FileState::Input) return Fail(kFileNotOpenForOutput);
  HostHandle& h = *f.host;
  if (h.fd < 0 || h.isDevice) return SetDosResult(0);
  const off_t pos = lseek(h.fd, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(h.fd, pos) != 0) return Fail(DosErrorFromErrno(errno, IoKind::Write, h.hostPath));
  h.writtenSinceTime = true;
  SetDosResult(0);
}

void Close(DosFile& f) {
  if (const uint16_t err = FaultCheck(FaultOp::Close)) return Fail(err);
  if (!OpenFileOk(f)) return;
  HostHandle& h = *f.host;
  // Data changed after SetFTime moved the time on: set it again, as DOS
  // writes the time at close.
  if (h.timeSet && h.writtenSinceTime && h.fd >= 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {h.hostTime, 0}};
    futimens(h.fd, times);
  }
  const uint16_t result = h.Release();
  f.host.reset();
  f.state = FileState::Closed;
  SetDosResult(result);
}

void GetFTime(DosFile& f, uint32_t& packedTime) {
  packedTime = 0;
  if (!OpenFileOk(f)) return;
  struct stat st {};
  if (f.host->fd < 0 || f.host->isDevice || fstat(f.host->fd, &st) != 0) {
    packedTime = HostTimeToDos(time(nullptr));
  } else {
    packedTime = HostTimeToDos(st.st_mtim.tv_sec);
  }
  SetDosResult(0);
}

void SetFTime(DosFile& f, uint32_t packedTime) {
  if (const uint16_t err = FaultCheck(FaultOp::SetTime)) return Fail(err);
  if (!OpenFileOk(f)) return;
  HostHandle& h = *f.host;
  if (h.fd < 0 || h.isDevice) return SetDosResult(0);
  const int64_t hostTime = DosTimeToHost(packedTime);
  const timespec times[2] = {{0, UTIME_OMIT}, {hostTime, 0}};
  if (futimens(h.fd, times) != 0) return Fail(DosErrorFromErrno(errno, IoKind::Other, h.hostPath));
  h.timeSet = true;
  h.writtenSinceTime = false;
  h.hostTime = hostTime;
  SetDosResult(0);
}

}  // namespace platform
