/*
 * Reads and changes the DOS attribute byte of a host entry, which is spread over its mode bits,
 * its name and one extended attribute. DosAttributesOf merges the three, with ParseDosAttrib
 * decoding the stored value. SetDosAttributes compares that merged byte with the wanted one and
 * writes just the parts that differ, while MarkArchived touches the stored value alone, through an
 * open descriptor.
 */
#include "platform/internal/attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"
#include "platform/internal/hostfs.h"

namespace platform::internal {

namespace {

// The bits taken from the extended attribute. Read-only and directory come from the host entry
// itself, so stored copies of them are ignored on reading.
constexpr uint8_t kStoredBits = faHidden | faSysFile | faArchive;

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// "0x21": the hex attribute of the legacy form (also the prefix of binary forms).
int ParseHexString(const unsigned char* data, size_t length) {
  if (length < 3 || data[0] != '0' || (data[1] != 'x' && data[1] != 'X')) return -1;
  int value = 0;
  size_t i = 2;
  for (; i < length && data[i] != 0; ++i) {
    const unsigned char c = data[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // Testing before the multiplication keeps value within 20 bits, so a long digit string is
    // refused instead of overflowing.
    if (digit < 0 || value > 0xFFFF) return -1;
    value = value * 16 + digit;
  }
  return i == 2 ? -1 : value & 0xFF;
}

// The binary forms: after the string, the version, the level and the info struct.
int ParseBinary(const unsigned char* data, size_t length) {
  size_t pos = 0;
  while (pos < length && data[pos] != 0) ++pos;
  if (pos == length) return -1;
  // With an empty string the NUL is at 0, so the version is read at 2, the level at 4 and the
  // version's own data starts at 8. With "0x21" the NUL is at 4, which moves them to 6, 8 and 12.
  pos = (pos + 2) & ~size_t{1};  // past the NUL, aligned to 2
  if (pos + 2 > length) return -1;
  const unsigned version = data[pos] | data[pos + 1] << 8;
  pos = (pos + 2 + 3) & ~size_t{3};
  if (pos + 4 > length || Le32(data + pos) != version) return -1;
  pos += 4;
  if (version == 1 || version == 2) return pos + 4 <= length ? static_cast<int>(Le32(data + pos) & 0xFF) : -1;
  if (version < 3 || version > 5 || pos + 8 > length) return -1;
  // Without the valid flag the attribute field is not used: the leading hex string decides, and an
  // empty one gives -1.
  if ((Le32(data + pos) & 1) == 0) return ParseHexString(data, length);
  return static_cast<int>(Le32(data + pos + 4) & 0xFF);
}

uint16_t SetXattr(const std::string& hostPath, const struct stat& st, uint8_t stored) {
  char text[8];
  const int n = std::snprintf(text, sizeof text, "0x%x", stored);
  if (setxattr(hostPath.c_str(), kDosAttribXattr, text, static_cast<size_t>(n), 0) == 0) return 0;
  if (errno != EACCES) return kDosAccessDenied;
  // User extended attributes need write permission: lend it for the moment.
  if (chmod(hostPath.c_str(), st.st_mode | S_IWUSR) != 0) return kDosAccessDenied;
  const bool ok = setxattr(hostPath.c_str(), kDosAttribXattr, text, static_cast<size_t>(n), 0) == 0;
  chmod(hostPath.c_str(), st.st_mode & 07777);
  return ok ? 0 : kDosAccessDenied;
}

}  // namespace

int ParseDosAttrib(const unsigned char* data, size_t length) {
  if (length == 0) return -1;
  if (data[0] == '0') {
    const int legacy = ParseHexString(data, length);
    size_t end = 0;
    while (end < length && data[end] != 0) ++end;
    if (end + 1 >= length) return legacy;  // the string alone, with or without NUL
    // Bytes after the NUL suggest a binary form; when they do not parse as one, the hex string
    // still counts.
    const int binary = ParseBinary(data, length);
    return binary >= 0 ? binary : legacy;
  }
  return ParseBinary(data, length);
}

uint8_t DosAttributesOf(const std::string& hostPath, const struct stat& st, std::string_view hostName) {
  const bool dir = S_ISDIR(st.st_mode);
  uint8_t attr = dir ? faDirectory : faArchive;
  unsigned char value[64];
  const ssize_t n = getxattr(hostPath.c_str(), kDosAttribXattr, value, sizeof value);
  if (n > 0) {
    const int stored = ParseDosAttrib(value, static_cast<size_t>(n));
    if (stored >= 0) attr = static_cast<uint8_t>((attr & faDirectory) | (stored & kStoredBits));
  }
  if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
  if (!hostName.empty() && hostName.front() == '.') attr |= faHidden;
  return attr;
}

uint16_t SetDosAttributes(const std::string& hostPath, uint8_t attr, const struct stat* known) {
  struct stat lst {};
  struct stat st {};
  if (known != nullptr) {
    lst = *known;
  } else if (lstat(hostPath.c_str(), &lst) != 0) {
    return DosErrorFromErrno(errno, IoKind::Other, hostPath);
  }
  if (!S_ISLNK(lst.st_mode)) {
    st = lst;
  } else if (stat(hostPath.c_str(), &st) != 0) {
    return DosErrorFromErrno(errno, IoKind::Other, hostPath);
  }
  if (attr & faVolumeID) return kDosAccessDenied;
  const std::string name = hostPath.substr(hostPath.find_last_of('/') + 1);
  const uint8_t now = DosAttributesOf(hostPath, st, name);
  if ((now & kStoredBits) != (attr & kStoredBits)) {
    // Changing the stored bits through a symbolic link is refused, but a change of read-only alone
    // still reaches the chmod below.
    if (S_ISLNK(lst.st_mode)) return kDosAccessDenied;
    const uint8_t stored = static_cast<uint8_t>((attr & kStoredBits) | (S_ISDIR(st.st_mode) ? faDirectory : 0) |
                                                (attr & faReadOnly));
    // This has to come before the chmod below: SetXattr may lend write permission and then puts
    // back the mode in st, which would undo a mode set earlier.
    if (const uint16_t err = SetXattr(hostPath, st, stored)) return err;
  }
  const bool readOnly = (attr & faReadOnly) != 0;
  if (readOnly != ((st.st_mode & S_IWUSR) == 0)) {
    // Setting read-only drops all three write bits, while clearing it gives back the owner's
    // alone: 0664 becomes 0444, then 0644.
    const mode_t mode = readOnly ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : st.st_mode | S_IWUSR;
    if (chmod(hostPath.c_str(), mode & 07777) != 0) return DosErrorFromErrno(errno, IoKind::Other, hostPath);
  }
  return 0;
}

void MarkArchived(int fd) {
  unsigned char value[64];
  const ssize_t n = fgetxattr(fd, kDosAttribXattr, value, sizeof value);
  if (n <= 0) return;  // no stored attributes: archive shows set
  const int stored = ParseDosAttrib(value, static_cast<size_t>(n));
  if (stored < 0 || (stored & faArchive) != 0) return;
  char text[8];
  const int len = std::snprintf(text, sizeof text, "0x%x", (stored | faArchive) & 0xFF);
  fsetxattr(fd, kDosAttribXattr, text, static_cast<size_t>(len), 0);
}

}  // namespace platform::internal
