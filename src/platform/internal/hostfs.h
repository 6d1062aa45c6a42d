// Host file system helpers of the DOS layer: the last DOS result, errno to DOS
// error numbers, host path joining and the CP437 <-> host name border.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::internal {

// The result every DOS call leaves for IoResult() and DosError().
void SetDosResult(uint16_t result);
uint16_t LastDosResult();

// What the failed host call was doing: reads and writes map EIO and EROFS to
// the run time's read and write fault codes.
enum class IoKind : uint8_t { Other, Read, Write };

// The DOS error for errno `err` of a host call on `hostPath` (ENOENT becomes 2
// when the parent directory exists, 3 when it does not).
uint16_t DosErrorFromErrno(int err, IoKind kind, const std::string& hostPath);

// "dir" + "/" + "name" without doubling the slash of the root.
std::string JoinHost(std::string_view dir, std::string_view name);
// The directory part of an absolute host path ("/" for "/x").
std::string HostParent(const std::string& path);

// A DOS name (CP437) as host UTF-8, and back.
std::string DosToHostName(std::string_view dosName);
std::string HostToDosName(std::string_view hostName);

// DOS upper case of one CP437 character and of a string.
uint8_t DosUpperChar(uint8_t c);
std::string DosUpper(std::string_view text);

// A character DOS accepts in a file name (CP437).
bool DosNameChar(uint8_t c);

// Closes a descriptor when it goes out of scope.
struct HostFd {
  int fd = -1;
  HostFd() = default;
  explicit HostFd(int d) : fd(d) {}
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  HostFd(HostFd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  HostFd& operator=(HostFd&& o) noexcept;
  ~HostFd();
};

// Watches of host directories for changes of their entries (an entry
// created, removed or renamed there, or the directory itself moved or
// removed), so that answers depending on them can be kept without asking the
// host each time. Only directories of local file systems are watched: there
// the host reports every change; elsewhere the caller checks mtimes instead.
// A watch id (> 0) holding one more reference, or 0 when hostDir is not watched.
int WatchDirectory(const std::string& hostDir);
// Drops one reference to a watch; the last one ends it.
void UnwatchDirectory(int id);
// Reads the change reports waiting (one host call when there are none).
void CollectDirChanges();
// A count that grows with every change reported for the watch since it
// started (lost reports count for every watch).
uint64_t DirChangeCount(int id);

// Nanoseconds of a host time stamp: now, and the modification time in st.
int64_t NowRealtimeNs();
int64_t MtimeNsOf(const struct stat& st);

}  // namespace platform::internal
