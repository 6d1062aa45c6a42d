// The DOS file interface, implemented on POSIX.
//
// Paths are DOS paths in code page 437 ("C:\WORK\FILE.TXT", "FILE.TXT",
// "..\X"), resolved through the drive table (KOR_DRIVES or the drives file)
// and the 8.3 name view: a host name that is a valid 8.3 name appears in upper
// case, any other name as a stable alias. Every call leaves its DOS result
// (0 or a DOS / run-time error number) for IoResult() and DosError().
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// DOS attribute bits.
inline constexpr uint8_t faReadOnly = 0x01;
inline constexpr uint8_t faHidden = 0x02;
inline constexpr uint8_t faSysFile = 0x04;
inline constexpr uint8_t faVolumeID = 0x08;
inline constexpr uint8_t faDirectory = 0x10;
inline constexpr uint8_t faArchive = 0x20;
inline constexpr uint8_t faAnyFile = 0x3F;

// DOS error numbers and run-time I/O result codes used by the suite.
inline constexpr uint16_t kDosOk = 0;
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyOpenFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;
inline constexpr uint16_t kDosInvalidDrive = 15;
inline constexpr uint16_t kDosRemoveCurrentDir = 16;
inline constexpr uint16_t kDosNotSameDevice = 17;
inline constexpr uint16_t kDosNoMoreFiles = 18;
inline constexpr uint16_t kDosWriteProtected = 19;
inline constexpr uint16_t kDosDiskFull = 39;
inline constexpr uint16_t kDiskReadError = 100;
inline constexpr uint16_t kDiskWriteError = 101;
inline constexpr uint16_t kFileNotOpen = 103;
inline constexpr uint16_t kFileNotOpenForInput = 104;
inline constexpr uint16_t kFileNotOpenForOutput = 105;
inline constexpr uint16_t kDiskWriteProtected = 150;
inline constexpr uint16_t kDriveNotReady = 152;
inline constexpr uint16_t kDeviceWriteFault = 160;

// Open mode used by Reset (FileMode): low 3 bits access, bits 4-6 sharing.
inline constexpr uint8_t fmReadOnly = 0x00;
inline constexpr uint8_t fmWriteOnly = 0x01;
inline constexpr uint8_t fmReadWrite = 0x02;
inline constexpr uint8_t fmDenyNone = 0x40;
uint8_t& FileMode();  // default fmReadWrite

enum class FileState : uint8_t { Closed, Input, Output, InOut };
enum class DeviceKind : uint8_t { None, Nul, Con, Aux, Printer };

struct HostHandle;  // internal: descriptor, printer pipe, ...

// An untyped file variable with its record size.
struct DosFile {
  std::string name;          // as given to Assign
  uint16_t recSize = 128;
  FileState state = FileState::Closed;
  DeviceKind device = DeviceKind::None;
  std::shared_ptr<HostHandle> host;  // open host resource
};

void Assign(DosFile& f, std::string_view name);
void Reset(DosFile& f, uint16_t recSize = 128);    // open existing (FileMode)
void Rewrite(DosFile& f, uint16_t recSize = 128);  // create or truncate, read/write
// Transfers whole records. With a result pointer a short transfer is no error
// (a full disk shows as a short write); without one it gives 100 / 101.
void BlockRead(DosFile& f, void* buffer, uint32_t records, uint32_t* result = nullptr);
void BlockWrite(DosFile& f, const void* buffer, uint32_t records, uint32_t* result = nullptr);
void Seek(DosFile& f, int64_t record);
int64_t FilePos(DosFile& f);
int64_t FileSize(DosFile& f);  // in records, real length (beyond 2 GiB too)
void Truncate(DosFile& f);
void Close(DosFile& f);
// Operations on the assigned name of a closed file.
void Erase(DosFile& f);
void Rename(DosFile& f, std::string_view newName);
void GetFAttr(DosFile& f, uint16_t& attr);
void SetFAttr(DosFile& f, uint16_t attr);
// Date and time of an open file (packed DOS form).
void GetFTime(DosFile& f, uint32_t& packedTime);
void SetFTime(DosFile& f, uint32_t packedTime);

// Result of the last operation; IoResult() also clears it.
uint16_t IoResult();
uint16_t DosError();

// Directories and drives. Drive numbers: 0 current, 1 = A, 2 = B, ...
void MkDir(std::string_view path);
void RmDir(std::string_view path);
void ChDir(std::string_view path);      // "D:" alone or "D:\X" also selects drive D
void GetDir(uint8_t drive, std::string& dir);  // "C:\" or "C:\WORK" (no trailing \)
char CurrentDrive();                     // 'C'
void SetCurrentDrive(char letter);      // DosError 15 when not mapped
bool DriveMapped(char letter);
bool DriveChangeable(char letter);      // A: and B:
int64_t DiskFree(uint8_t drive);        // -1 for an invalid drive; real bytes
int64_t DiskSize(uint8_t drive);

// FExpand: a full DOS path for a relative one (drive, root, "." and ".." resolved).
std::string ExpandPath(std::string_view path);
// Host path of a DOS path (existing components resolved through the name view;
// the rest spelled as given). Empty when the drive is not mapped.
std::string HostPath(std::string_view dosPath);
// DOS path of a host path, through the drive whose host directory is its
// longest prefix. Empty when it lies on no mapped drive.
std::string DosPathOfHost(const std::string& hostPath);

struct FindState;  // internal snapshot of a directory search

struct SearchRec {
  uint8_t attr = 0;
  uint32_t time = 0;     // packed DOS date and time
  int32_t size = 0;      // clamped to 0x7FFFFFFF for files of 2 GiB and more
  int64_t hostSize = 0;  // real length
  std::string name;      // 8.3 name as DOS returns it (upper case or alias)
  std::shared_ptr<FindState> state;
};

// DOS wildcard rules; attr selects hidden, system, directory and volume
// entries besides normal files. DosError 18 when nothing (more) is found.
void FindFirst(std::string_view path, uint8_t attr, SearchRec& rec);
void FindNext(SearchRec& rec);

// Packed DOS date and time (local time, 2-second steps, clamped to 1980-2107).
struct DosDateTime {
  uint16_t year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
uint32_t PackTime(const DosDateTime& dt);
DosDateTime UnpackTime(uint32_t packed);
uint32_t HostTimeToDos(int64_t unixSeconds);
int64_t DosTimeToHost(uint32_t packed);

// Copies up to `bytes` bytes from the current position of the open source
// to the current position of the open target inside the host kernel, both
// positions advancing (one read and one write fault point per call). A
// short copy says why: the source ended (a short read), the target's disk
// is full (a short write), an error on either side, or notSupported when
// these two files cannot be copied this way (devices, file systems that
// refuse): the caller then copies the rest through its own buffer. DosError
// is the source or target error, or 0.
struct FileCopyResult {
  uint64_t copied = 0;        // bytes copied by this call
  uint16_t sourceError = 0;   // DOS error reading the source
  uint16_t targetError = 0;   // DOS error writing the target
  bool sourceEnded = false;   // the source ended before `bytes`
  bool targetFull = false;    // the target's disk filled up
  bool notSupported = false;  // copy the rest through a buffer
};
FileCopyResult CopyFileData(DosFile& source, DosFile& target, uint64_t bytes);

}  // namespace platform
