// Operations on the assigned name of a file: erase, rename, attributes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/internal/attributes.h"
#include "platform/internal/drives.h"
#include "platform/internal/hostfs.h"
#include "platform/internal/names.h"

namespace platform {

namespace {

using internal::DosErrorFromErrno;
using internal::IoKind;
using internal::ResolvedPath;
using internal::SetDosResult;

void Fail(uint16_t error) { SetDosResult(error); }

// Resolves the name of an existing file or directory; false with the DOS result set.
bool ResolveExisting(std::string_view name, ResolvedPath& r, internal::ResolveScope* scope = nullptr) {
  r = internal::ResolveDosPath(name, scope);
  // The comma expression sets the DOS result and returns false in one statement. An unknown drive
  // is reported as path not found here, while Rename reports it for its target as not same device.
  if (r.error != 0) return Fail(r.error == kDosInvalidDrive ? kDosPathNotFound : r.error), false;
  if (!r.found) return Fail(kDosFileNotFound), false;
  return true;
}

// rename(2) that refuses to replace an existing target.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  // With this flag the kernel refuses an existing target in one step. EINVAL or ENOSYS means that
  // the file system or kernel does not support it, so the lookup below takes over. Another errno,
  // such as EEXIST, is final and stays set for the caller.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  struct stat st {};
  // lstat also counts a dangling link as an existing target, which stat would report as missing
  // and rename would then replace.
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

}  // namespace

void Erase(DosFile& f) {
  if (const uint16_t err = FaultCheck(FaultOp::Delete)) return Fail(err);
  if (!internal::DeviceNameOf(f.name).empty()) return Fail(kDosAccessDenied);
  ResolvedPath r;
  if (!ResolveExisting(f.name, r)) return;
  const std::string path = r.HostPath();
  struct stat st = r.entry;
  // The stat taken by the lookup is reused when there is one. Otherwise lstat looks at the entry
  // itself, because unlink removes a link and not its target.
  if (!r.statted && lstat(path.c_str(), &st) != 0) return Fail(DosErrorFromErrno(errno, IoKind::Other, path));
  if (S_ISDIR(st.st_mode) || r.lastDos.empty()) return Fail(kDosAccessDenied);
  struct stat target {};
  // For a link the write permission of its target decides: a link to a file of mode 0444 is
  // refused. A dangling link has no target to ask and goes straight to unlink.
  if (!S_ISLNK(st.st_mode) || stat(path.c_str(), &target) == 0) {
    if (S_ISLNK(st.st_mode)) st = target;
    if ((st.st_mode & S_IWUSR) == 0) return Fail(kDosAccessDenied);
  }
  if (unlink(path.c_str()) != 0) return Fail(DosErrorFromErrno(errno, IoKind::Other, path));
  // Noted only after unlink succeeded, so a refused erase leaves the record of the directory as it
  // was.
  internal::NoteEntryRemoved(r.hostDir, r.hostName);
  SetDosResult(0);
}

void Rename(DosFile& f, std::string_view newName) {
  if (const uint16_t err = FaultCheck(FaultOp::Rename)) return Fail(err);
  if (!internal::DeviceNameOf(f.name).empty() || !internal::DeviceNameOf(newName).empty()) return Fail(kDosAccessDenied);
  internal::ResolveScope scope;
  ResolvedPath from;
  if (!ResolveExisting(f.name, from, &scope)) return;
  if (from.lastDos.empty()) return Fail(kDosAccessDenied);
  const ResolvedPath to = internal::ResolveDosPath(newName, &scope);
  // Must come before the general error test, which would report an invalid drive under its own
  // code. The drives are compared only when the lookup gave no error.
  if (to.error == kDosInvalidDrive || (to.error == 0 && to.drive != from.drive)) return Fail(kDosNotSameDevice);
  if (to.error != 0) return Fail(to.error);
  if (to.lastDos.empty() || to.lastDos.find_first_of("*?") != std::string::npos) return Fail(kDosPathNotFound);
  // An existing target is refused, even when it is the source itself. RenameNoReplace tests again
  // for one that appears after this lookup.
  if (to.found) return Fail(kDosAccessDenied);
  const std::string source = from.HostPath();
  const std::string targetName = internal::CreationHostName(to.hostDir, to.lastDos);
  const std::string target = internal::JoinHost(to.hostDir, targetName);
  if (RenameNoReplace(source, target) != 0) return Fail(DosErrorFromErrno(errno, IoKind::Other, target));
  internal::InvalidateDirView(source);  // a renamed directory's own view
  internal::NoteEntryRenamed(from.hostDir, from.hostName, to.hostDir, targetName);
  // The variable takes the new name only after success, so after a failure it still names the old
  // file.
  f.name.assign(newName);
  SetDosResult(0);
}

void GetFAttr(DosFile& f, uint16_t& attr) {
  // Cleared first, so every failure leaves 0. A device name also gives 0, but with success.
  attr = 0;
  if (const uint16_t err = FaultCheck(FaultOp::GetAttr)) return Fail(err);
  if (!internal::DeviceNameOf(f.name).empty()) return SetDosResult(0);
  ResolvedPath r;
  if (!ResolveExisting(f.name, r)) return;
  const std::string path = r.HostPath();
  struct stat st = r.entry;
  const bool known = r.statted && !S_ISLNK(st.st_mode);  // the lookup's lstat is the entry itself
  // Links are followed to give the attributes of the target. Only when that fails is the link
  // itself looked at, so a dangling one still has attributes.
  if (!known && stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) {
    return Fail(DosErrorFromErrno(errno, IoKind::Other, path));
  }
  attr = internal::DosAttributesOf(path, st, r.hostName);
  SetDosResult(0);
}

void SetFAttr(DosFile& f, uint16_t attr) {
  if (const uint16_t err = FaultCheck(FaultOp::SetAttr)) return Fail(err);
  if (!internal::DeviceNameOf(f.name).empty()) return Fail(kDosAccessDenied);
  ResolvedPath r;
  if (!ResolveExisting(f.name, r)) return;
  // Bits outside faAnyFile are refused here, before the cast to eight bits below could drop them
  // silently.
  if (r.lastDos.empty() || (attr & ~faAnyFile) != 0) return Fail(kDosAccessDenied);
  SetDosResult(internal::SetDosAttributes(r.HostPath(), static_cast<uint8_t>(attr), r.statted ? &r.entry : nullptr));
}

}  // namespace platform
