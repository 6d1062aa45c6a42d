#include "platform/internal/hostfs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dos.h"
#include "platform/internal/cp437.h"
#include "platform/internal/environment.h"

namespace platform::internal {

namespace {

// Result of the last DOS call (IoResult clears it, DosError only reads it).
uint16_t g_lastResult = 0;

bool ParentExists(const std::string& hostPath) {
  struct stat st {};
  return stat(HostParent(hostPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetDosResult(uint16_t result) { g_lastResult = result; }
uint16_t LastDosResult() { return g_lastResult; }

uint16_t DosErrorFromErrno(int err, IoKind kind, const std::string& hostPath) {
  switch (err) {
    case ENOENT: return ParentExists(hostPath) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EBADF: return kDosInvalidHandle;
    case EXDEV: return kDosNotSameDevice;
    case EROFS: return kind == IoKind::Write ? kDiskWriteProtected : kDosWriteProtected;
    case ENOSPC:
    case EDQUOT: return kind == IoKind::Other ? kDosDiskFull : kDiskWriteError;
    case EIO: return kind == IoKind::Read ? kDiskReadError : kDiskWriteError;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kDriveNotReady;
    default: break;
  }
  if (kind == IoKind::Read) return kDiskReadError;
  if (kind == IoKind::Write) return kDiskWriteError;
  return kDosAccessDenied;  // EACCES, EPERM, EEXIST, ENOTEMPTY, EISDIR, EBUSY, ...
}

std::string JoinHost(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string HostParent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string DosToHostName(std::string_view dosName) {
  std::string out;
  AppendCp437AsUtf8(out, dosName);
  return out;
}

std::string HostToDosName(std::string_view hostName) { return Utf8ToCp437(hostName); }

uint8_t DosUpperChar(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  switch (c) {  // the lower-case letters of code page 437 that have an upper case
    case 0x81: return 0x9A;  // u umlaut
    case 0x82: return 0x90;  // e acute
    case 0x84: return 0x8E;  // a umlaut
    case 0x86: return 0x8F;  // a ring
    case 0x87: return 0x80;  // c cedilla
    case 0x91: return 0x92;  // ae
    case 0x94: return 0x99;  // o umlaut
    case 0xA4: return 0xA5;  // n tilde
    default: return c;
  }
}

std::string DosUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(DosUpperChar(static_cast<uint8_t>(c)));
  return out;
}

bool DosNameChar(uint8_t c) {
  if (c >= 0x80) return true;
  if (c <= 0x20 || c == 0x7F) return false;
  switch (c) {
    case '"': case '*': case '+': case ',': case '.': case '/': case ':': case ';':
    case '<': case '=': case '>': case '?': case '[': case '\\': case ']': case '|':
      return false;
    default: return true;
  }
}

HostFd& HostFd::operator=(HostFd&& o) noexcept {
  if (this != &o) {
    if (fd >= 0) close(fd);
    fd = o.fd;
    o.fd = -1;
  }
  return *this;
}

HostFd::~HostFd() {
  if (fd >= 0) close(fd);
}

int64_t NowRealtimeNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace platform::internal
