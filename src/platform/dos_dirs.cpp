// Directories and drives: MkDir, RmDir, ChDir, GetDir, current drive, free space, paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/internal/drives.h"
#include "platform/internal/hostfs.h"
#include "platform/internal/names.h"

namespace platform {

namespace {

using internal::DosErrorFromErrno;
using internal::IoKind;
using internal::ResolvedPath;
using internal::SetDosResult;

// Lets a void function record its error and leave in one statement, as in "return Fail(...)".
void Fail(uint16_t error) { SetDosResult(error); }

// Error 15 becomes 3 for MkDir and RmDir; ChDir passes its resolving error on unchanged.
uint16_t PathError(uint16_t error) { return error == kDosInvalidDrive ? kDosPathNotFound : error; }

// Device and inode together identify a directory however its path is spelled, also through links.
bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The directory is the current directory of some drive.
bool CurrentOfAnyDrive(const struct stat& dir) {
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('A' + i);
    // Unmapped letters are skipped. A current directory that has vanished from the host fails the
    // stat below and matches nothing.
    if (!internal::DriveOk(letter)) continue;
    struct stat st {};
    if (stat(internal::CurrentHostDir(letter).c_str(), &st) == 0 && SameEntry(st, dir)) return true;
  }
  return false;
}

// The DOS names of a resolved directory, reusing those of the drive's current directory.
std::vector<std::string> DosComponentsOf(const ResolvedPath& r) {
  const internal::Drive& d = internal::Dos().drives[internal::DriveIndex(r.drive)];
  std::vector<std::string> dos;
  std::string host = d.hostRoot;
  for (size_t i = 0; i < r.hostComponents.size(); ++i) {
    const std::string& name = r.hostComponents[i];
    const bool shared = dos.size() == i && i < d.curHost.size() && d.curHost[i] == name;
    std::string dosName = shared ? d.curDos[i] : internal::DosNameOfHostEntry(host, name);
    // A name without a DOS form in the view falls back to its converted upper-case spelling, so
    // the result keeps one entry for each host component.
    if (dosName.empty()) dosName = internal::DosUpper(internal::HostToDosName(name));
    dos.push_back(std::move(dosName));
    // The next component is looked up inside this one, so the host path must grow along with the
    // list.
    host = internal::JoinHost(host, name);
  }
  return dos;
}

int64_t DriveSpace(uint8_t drive, bool free) {
  // Drive 0 means the current drive, and 3 gives 'A' + 3 - 1 = 'C'. Numbers above 26 are refused
  // before the letter is used.
  const char letter = drive == 0 ? internal::Dos().current : static_cast<char>('A' + drive - 1);
  if (drive > 26 || !internal::DriveOk(letter)) return -1;
  struct statvfs vfs {};
  // The drive's root is asked when its current directory cannot be, for example after it was
  // removed on the host. Only when both fail is the answer -1.
  if (statvfs(internal::CurrentHostDir(letter).c_str(), &vfs) != 0 &&
      statvfs(internal::Dos().drives[internal::DriveIndex(letter)].hostRoot.c_str(), &vfs) != 0) {
    return -1;
  }
  // f_bavail counts the blocks open to ordinary users. Both factors are widened first: 1000 blocks
  // of 4096 bytes give 4096000.
  return static_cast<int64_t>(free ? vfs.f_bavail : vfs.f_blocks) * static_cast<int64_t>(vfs.f_frsize);
}

}  // namespace

void MkDir(std::string_view path) {
  // The fault check comes first, so a simulated error returns before the path is resolved or the
  // disk touched.
  if (const uint16_t err = FaultCheck(FaultOp::MkDir)) return Fail(err);
  const ResolvedPath r = internal::ResolveDosPath(path);
  if (r.error != 0) return Fail(PathError(r.error));
  // An existing file or directory and a device name both give error 5.
  if (r.found || !internal::DeviceNameOf(path).empty()) return Fail(kDosAccessDenied);
  if (r.lastDos.find_first_of("*?") != std::string::npos) return Fail(kDosPathNotFound);
  const std::string name = internal::CreationHostName(r.hostDir, r.lastDos);
  const std::string host = internal::JoinHost(r.hostDir, name);
  if (mkdir(host.c_str(), 0777) != 0) return Fail(DosErrorFromErrno(errno, IoKind::Other, host));
  // Reported only after mkdir succeeded, so a failed call adds no entry.
  internal::NoteEntryAdded(r.hostDir, name);
  SetDosResult(0);
}

void RmDir(std::string_view path) {
  if (const uint16_t err = FaultCheck(FaultOp::RmDir)) return Fail(err);
  const ResolvedPath r = internal::ResolveDosPath(path);
  if (r.error != 0) return Fail(PathError(r.error));
  if (!r.found) return Fail(kDosPathNotFound);
  const std::string host = r.HostPath();
  struct stat st {};
  struct stat lst {};
  // stat follows a link and lstat does not, so a link to a directory is refused here, while st
  // serves for the comparison below.
  if (stat(host.c_str(), &st) != 0 || lstat(host.c_str(), &lst) != 0 || !S_ISDIR(lst.st_mode)) {
    return Fail(kDosPathNotFound);
  }
  // Current directories are kept in the drive table, which the host's rmdir knows nothing of, so
  // this must be tested before the removal.
  if (CurrentOfAnyDrive(st)) return Fail(kDosRemoveCurrentDir);
  // Without a last name there is no entry to remove from a parent directory.
  if (r.lastDos.empty()) return Fail(kDosAccessDenied);
  if (rmdir(host.c_str()) != 0) return Fail(DosErrorFromErrno(errno, IoKind::Other, host));
  internal::InvalidateDirView(host);
  internal::NoteEntryRemoved(r.hostDir, r.hostName);
  SetDosResult(0);
}

void ChDir(std::string_view path) {
  if (const uint16_t err = FaultCheck(FaultOp::ChDir)) return Fail(err);
  // A bare "D:" only switches drives; the directory remembered for that drive stays as it is.
  if (path.size() == 2 && path[1] == ':') return SetCurrentDrive(path[0]);
  const ResolvedPath r = internal::ResolveDosPath(path);
  if (r.error != 0) return Fail(r.error);
  struct stat st {};
  if (!r.found || stat(r.HostPath().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(kDosPathNotFound);
  // A directory the user may not search cannot become the current directory.
  if (faccessat(AT_FDCWD, r.HostPath().c_str(), X_OK, AT_EACCESS) != 0) return Fail(kDosAccessDenied);
  internal::Drive& d = internal::Dos().drives[internal::DriveIndex(r.drive)];
  // Must run before the two assignments below, since it reads the old curHost and curDos to reuse
  // their names. All checks are done by now, so a failed ChDir leaves the drive unchanged.
  std::vector<std::string> dos = DosComponentsOf(r);
  d.curHost = r.hostComponents;
  d.curDos = std::move(dos);
  internal::Dos().current = r.drive;
  SetDosResult(0);
}

void GetDir(uint8_t drive, std::string& dir) {
  const char letter = drive == 0 ? internal::Dos().current : static_cast<char>('A' + drive - 1);
  // Filled in before the check, so the caller gets a root such as "Z:\" even when error 15 is set.
  dir = std::string(1, letter) + ":\\";
  if (drive > 26 || !internal::DriveOk(letter)) return Fail(kDosInvalidDrive);
  const internal::Drive& d = internal::Dos().drives[internal::DriveIndex(letter)];
  for (size_t i = 0; i < d.curDos.size(); ++i) {
    // The root already ends in a backslash, so separators go only between names: WORK and SUB give
    // "C:\WORK\SUB".
    if (i > 0) dir.push_back('\\');
    dir += d.curDos[i];
  }
  SetDosResult(0);
}

char CurrentDrive() { return internal::Dos().current; }

void SetCurrentDrive(char letter) {
  if (!internal::DriveOk(letter)) return Fail(kDosInvalidDrive);
  internal::Dos().current = static_cast<char>('A' + internal::DriveIndex(letter));
  SetDosResult(0);
}

bool DriveMapped(char letter) { return internal::DriveOk(letter); }

bool DriveChangeable(char letter) {
  const int index = internal::DriveIndex(letter);
  // Indexes 0 and 1 are A: and B:.
  return internal::DriveOk(letter) && index < 2;
}

int64_t DiskFree(uint8_t drive) { return DriveSpace(drive, true); }
int64_t DiskSize(uint8_t drive) { return DriveSpace(drive, false); }

std::string ExpandPath(std::string_view path) {
  const internal::DosPathParts parts = internal::SplitDosPath(path, true);
  std::string out = std::string(1, parts.drive) + ":\\";
  for (size_t i = 0; i < parts.components.size(); ++i) {
    if (i > 0) out.push_back('\\');
    out += parts.components[i];
  }
  // A closing backslash is kept after a name, but not for the root, which would otherwise end in
  // two.
  if (parts.trailingSeparator && !parts.components.empty()) out.push_back('\\');
  return internal::DosUpper(out);
}

std::string HostPath(std::string_view dosPath) {
  const ResolvedPath r = internal::ResolveDosPath(dosPath);
  // Only an unmapped drive gives an empty string. After other errors the guessed host path is
  // still returned, so a path that does not exist yet can be named.
  if (r.error == kDosInvalidDrive) return "";
  return r.hostGuess;
}

std::string DosPathOfHost(const std::string& hostPath) { return internal::DosPathOfHostPath(hostPath); }

}  // namespace platform
