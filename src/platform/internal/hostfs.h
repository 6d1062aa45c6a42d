// Host file system helpers of the DOS layer: the last DOS result, errno to DOS
// error numbers, host path joining and the CP437 <-> host name border.
#pragma once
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

// Nanoseconds of a host time stamp.
int64_t NowRealtimeNs();

}  // namespace platform::internal
