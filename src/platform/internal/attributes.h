// DOS attributes of host files.
//
// Read-only follows the owner write bit. Hidden, system and archive live in
// the extended attribute user.DOSATTRIB, written in the legacy string form
// ("0x21") and read in every form file servers write:
//
//   legacy   "0x21" or "0x21\0": the attribute in hex
//   binary   offset  size  meaning (little-endian)
//            0       n     hex string, NUL-terminated (often empty: one NUL)
//            n       pad   to a multiple of 2
//            ...     2     version (1 to 5)
//            ...     pad   to a multiple of 4
//            ...     4     level (equal to the version)
//            v1, v2: 4 attribute, then sizes and times
//            v3, v4, v5: 4 valid flags (bit 0: attribute valid), 4 attribute, then times
//            (v3 56 bytes, v4 32 bytes, v5 24 bytes in all)
//
// A leading dot in the host name also means hidden; a file without the
// extended attribute has archive set.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::internal {

inline constexpr const char* kDosAttribXattr = "user.DOSATTRIB";

// The attribute byte stored in a user.DOSATTRIB value, or -1 when it is not
// one of the known forms.
int ParseDosAttrib(const unsigned char* data, size_t length);

// The DOS attributes of a host entry: st describes it (symlinks followed),
// hostPath names it, hostName is its last component.
uint8_t DosAttributesOf(const std::string& hostPath, const struct stat& st, std::string_view hostName);

// Sets the DOS attributes of a host entry; 0 or the DOS error. lst, when
// given, is the entry's lstat made just before.
uint16_t SetDosAttributes(const std::string& hostPath, uint8_t attr, const struct stat* lst = nullptr);

// Sets archive on a file being written when its stored attributes lack it.
void MarkArchived(int fd);

}  // namespace platform::internal
