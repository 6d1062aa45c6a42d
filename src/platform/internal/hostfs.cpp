/*
 * Backs the DOS layer with host calls: it keeps the last DOS result, turns errno values into DOS
 * errors, converts names and paths, owns descriptors and counts changes in watched directories.
 * The watches share one inotify descriptor and a table of counters. A caller takes an id from
 * WatchDirectory, runs CollectDirChanges to drain the queue, then compares DirChangeCount with a
 * count kept earlier. Without the collecting step the count stays put even if the directory has
 * changed.
 */
#include "platform/internal/hostfs.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "platform/dos.h"
#include "platform/internal/cp437.h"
#include "platform/internal/environment.h"

namespace platform::internal {

namespace {

// Result of the last DOS call (IoResult clears it, DosError only reads it).
uint16_t g_lastResult = 0;

// One watched directory.
struct Watch {
  uint32_t references = 0;  // holders of the id
  uint64_t changes = 0;     // change reports read for it
};

// The directory watches of the program.
struct DirWatches {
  int fd = -1;               // inotify descriptor, opened with the first watch
  // Set when inotify_init1 fails and not cleared again, so later requests return 0 at once; a
  // single refused directory leaves it alone.
  bool unavailable = false;  // the host refused one: nothing is watched
  uint64_t lost = 0;         // queue overflows: reports lost for every watch
  std::unordered_map<int, Watch> watches;  // by watch descriptor
} g_watches;

// Writes to a file's contents or attributes are not in the mask, so they do not raise the count.
// IN_ONLYDIR makes the host refuse a path that is not a directory.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_ONLYDIR;

// File systems where every change, by any process, is reported to watches.
bool ReportsAllChanges(const std::string& dir) {
  struct statfs fs {};
  if (statfs(dir.c_str(), &fs) != 0) return false;
  // The type of f_type varies by platform and may be signed; as 32 unsigned bits, a value with the
  // top bit set such as 0x9123683E still matches its case.
  switch (static_cast<uint32_t>(fs.f_type)) {
    case 0xEF53u:      // ext2, ext3, ext4
    case 0x58465342u:  // xfs
    case 0x9123683Eu:  // btrfs
    case 0x01021994u:  // tmpfs
    case 0xF2F52010u:  // f2fs
      return true;
    default:
      return false;
  }
}

bool ParentExists(const std::string& hostPath) {
  struct stat st {};
  return stat(HostParent(hostPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetDosResult(uint16_t result) { g_lastResult = result; }
uint16_t LastDosResult() { return g_lastResult; }

// The ENOENT case runs stat, which can change errno, so the code to translate arrives as a
// parameter. For "/a/b/x", a missing "/a/b" gives path not found, an existing one file not found.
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

// "/a/b" gives "/a" and "/x" gives "/"; a name without a slash gives ".", the current directory.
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

// The dot is refused, so a name and its extension have to be tested as separate pieces.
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

int WatchDirectory(const std::string& hostDir) {
  DirWatches& w = g_watches;
  if (w.unavailable || !ReportsAllChanges(hostDir)) return 0;
  if (w.fd < 0) w.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (w.fd < 0) {
    w.unavailable = true;
    return 0;
  }
  // inotify returns the same descriptor for a directory already watched, so two requests share one
  // entry with two references. Descriptors start at 1, which leaves 0 free to mean not watched.
  const int id = inotify_add_watch(w.fd, hostDir.c_str(), kWatchMask);
  if (id <= 0) return 0;
  ++w.watches[id].references;
  return id;
}

void UnwatchDirectory(int id) {
  DirWatches& w = g_watches;
  const auto it = w.watches.find(id);
  // Id 0 has no entry, so passing it is harmless.
  if (it == w.watches.end() || --it->second.references > 0) return;
  w.watches.erase(it);
  inotify_rm_watch(w.fd, id);
}

void CollectDirChanges() {
  DirWatches& w = g_watches;
  if (w.fd < 0) return;
  alignas(inotify_event) char buffer[4096];
  while (true) {
    const ssize_t n = read(w.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The descriptor is non-blocking, so an empty queue ends the loop here with EAGAIN.
    if (n <= 0) return;
    for (ssize_t pos = 0; pos + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event event;
      std::memcpy(&event, buffer + pos, sizeof event);
      // Records vary in length: event.len counts the padded name after the fixed header.
      pos += static_cast<ssize_t>(sizeof event + event.len);
      // An overflow record carries descriptor -1, which matches no entry, so it is counted in lost
      // instead.
      if ((event.mask & IN_Q_OVERFLOW) != 0) ++w.lost;
      const auto it = w.watches.find(event.wd);
      if (it != w.watches.end()) ++it->second.changes;
    }
  }
}

// With 1 overflow and 3 reports the count is 4. The entry goes with its last reference, so compare
// counts only while holding one.
uint64_t DirChangeCount(int id) {
  const auto it = g_watches.watches.find(id);
  return g_watches.lost + (it == g_watches.watches.end() ? 0 : it->second.changes);
}

HostFd& HostFd::operator=(HostFd&& o) noexcept {
  // Without this test, self-assignment would close the descriptor being kept.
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
  // Widening before multiplying prevents overflow where time_t has 32 bits.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t MtimeNsOf(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace platform::internal
