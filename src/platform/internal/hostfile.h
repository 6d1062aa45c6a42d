// The host resource behind an open DosFile: a descriptor, a device, or a
// printer port (a file or a pipe into a command).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform {

struct HostHandle {
  int fd = -1;                // host descriptor (-1 for NUL, an unset port, CON without a terminal)
  pid_t child = -1;           // printer command reading the pipe fd
  bool discardWrites = false; // NUL, AUX, CON without a terminal: writes vanish
  bool portNotReady = false;  // printer port with no target: every write fails "not ready"
  bool isDevice = false;
  bool archiveMarked = false; // archive already set for this opening (or a new file: no stored attributes)
  bool timeSet = false;       // SetFTime was called
  bool writtenSinceTime = false;  // data changed after SetFTime: Close applies the time again
  int64_t hostTime = 0;       // the time SetFTime set, in host seconds
  std::string hostPath;       // host file (empty for devices)
  HostHandle() = default;
  HostHandle(const HostHandle&) = delete;
  HostHandle& operator=(const HostHandle&) = delete;
  ~HostHandle();
  // Closes the descriptor and waits for a printer command; 0 or a DOS error.
  uint16_t Release();
};

}  // namespace platform

namespace platform::internal {

// Opens a device (NUL, CON, PRN, AUX, LPT1..LPT3) for writing and reading;
// 0 or the DOS error of the open.
uint16_t OpenDevice(const std::string& device, HostHandle& handle);

}  // namespace platform::internal
