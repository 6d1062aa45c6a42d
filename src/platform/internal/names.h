// The 8.3 name view of host directories.
//
// A host name that is a valid 8.3 name shows in upper case; any other name
// (long, several dots, leading dot, characters DOS refuses, non-CP437, or an
// upper-case form already taken by an entry spelled exactly that way) shows as
// a stable alias: up to 4 valid characters of the base, "~", 3 base-36 hash
// characters of the whole host name, "." and up to 3 characters of the last
// extension. Aliases that collide within one directory are rehashed with a
// salt, in sorted host-name order, when the directory is listed.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::internal {

// The DOS name of a host name, ignoring the other entries of its directory
// (salt 0 for the first alias, 1, 2, ... for rehashed ones).
std::string AliasOf(std::string_view hostName, uint32_t salt);
// The upper-case 8.3 form of a host name when it is a valid 8.3 name.
std::optional<std::string> Upper83Of(std::string_view hostName);
// A DOS name (CP437) is a valid 8.3 name.
bool Valid83(std::string_view dosName);

// One entry of a directory listing.
struct ViewEntry {
  uint32_t nameOffset;  // host name: DirView::names[nameOffset, +nameLength)
  uint16_t nameLength;
  uint8_t type;         // d_type from readdir (DT_UNKNOWN when not known)
  uint8_t dosLength;    // length of dos
  char dos[12];         // the DOS name (CP437, upper case, not terminated)
};

// The names of one host directory as DOS sees them ("." and ".." excluded),
// in readdir order. Immutable once built; shared by searches and lookups.
struct DirView {
  std::string names;              // all host names back to back
  std::vector<ViewEntry> entries;
  std::vector<uint32_t> table;    // open addressing by DOS name: entry index + 1, 0 = free
  std::vector<uint32_t> hostTable;  // the same by host name
  int64_t mtimeNs = 0;            // directory mtime when listed (or after the layer's own change)
  bool trusted = false;           // mtime was older than the listing by more than a time stamp tick
  bool settled = true;            // no name was rehashed: removing an entry changes no other name
  std::string_view HostName(const ViewEntry& e) const {
    return std::string_view(names).substr(e.nameOffset, e.nameLength);
  }
  static std::string_view DosName(const ViewEntry& e) { return std::string_view(e.dos, e.dosLength); }
};

// The view of a host directory, from the cache when the directory's mtime is
// unchanged. Null with errno set when the directory cannot be read.
std::shared_ptr<const DirView> GetDirView(const std::string& hostDir);
// Drops the cached view of a directory (tests, benchmarks).
void InvalidateDirView(const std::string& hostDir);
// The layer itself has just added or removed an entry of hostDir: the cached
// view follows without listing the directory again where that gives the same
// names, else it is dropped.
void NoteEntryAdded(const std::string& hostDir, std::string_view hostName);
void NoteEntryRemoved(const std::string& hostDir, std::string_view hostName);
// The same for an entry the layer renamed (one look at the directory when
// both names are in the same one).
void NoteEntryRenamed(const std::string& fromDir, std::string_view fromName, const std::string& toDir,
                      std::string_view toName);
// Index of the entry with that DOS name (upper case), or -1.
int64_t FindDosName(const DirView& view, std::string_view dosUpper);
// Index of the entry with that host name, or -1.
int64_t FindHostName(const DirView& view, std::string_view hostName);
// The DOS name of a host entry of hostDir ("" when not in the listing).
std::string DosNameOfHostEntry(const std::string& hostDir, std::string_view hostName);

// How LookupHostName answered, for callers that keep its answer: a name
// found by its exact host spelling holds while that entry exists; one found
// through the view holds while the directory keeps the listed mtime.
struct LookupTrace {
  bool exact = false;    // found as the exact host spelling
  bool listed = false;   // the view of the directory was at hand (it exists and was read)
  bool trusted = false;  // that view can be checked later by mtimeNs alone
  int64_t mtimeNs = 0;   // the directory's mtime of that view
  bool statted = false;  // entry holds the lstat of the exact spelling found
  struct stat entry {};
};

// Looks a DOS name component up in hostDir: the exact host spelling first,
// then the DOS view. The host name found, or nothing.
std::optional<std::string> LookupHostName(const std::string& hostDir, std::string_view dosName,
                                          LookupTrace* trace = nullptr);

// Names handed out to the program (listing or lookup) whose host spelling
// differs from the DOS name: remembered so that creating that DOS name keeps
// the host spelling.
void RememberHandedOut(std::string_view dosUpper, std::string_view hostName);
// The host name to create for a new DOS name component in hostDir.
std::string CreationHostName(const std::string& hostDir, std::string_view dosName);

}  // namespace platform::internal
