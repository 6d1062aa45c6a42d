// The linkage between a finder's browse list and the directory windows.
//
// The finder writes its found files to the link work file "__LnkTmp" (88-byte
// records) in the work directory; BuildLinkFiles sorts it into the directory
// index "_DirLink" (76-byte records, one per directory, by path) and the file
// index "_FileLnk" (20-byte records, by directory and name). While a
// directory is read in linked mode its entries are looked up there, and
// files no longer present are marked removed (state 2) in "_FileLnk".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dirwin {

inline constexpr const char* kLinkTempFile = "__LnkTmp";
inline constexpr const char* kDirLinkFile = "_DirLink";
inline constexpr const char* kFileLinkFile = "_FileLnk";
inline constexpr uint8_t kLinkStateRemoved = 2;

// One record of "__LnkTmp" (88 bytes).
struct LinkTempRecord {
  std::string path;          // directory, at most 67 characters
  std::string name;          // file name, at most 12 characters
  int32_t browseRecord = 0;  // record number in the finder's browse list
  uint16_t linkNumber = 0;   // number shown in the directory window; 0 none
  uint8_t state = 0;         // the browse entry's mark: 0 or 1
};
inline constexpr size_t kLinkTempBytes = 88;
void EncodeLinkTemp(const LinkTempRecord& r, uint8_t* bytes);
LinkTempRecord DecodeLinkTemp(const uint8_t* bytes);

// One record of "_DirLink" (76 bytes).
struct DirLinkRecord {
  int32_t first = 0;  // record number of the directory's first "_FileLnk" record
  int32_t last = 0;   // and of its last one
  std::string path;   // at most 67 characters
};
inline constexpr size_t kDirLinkBytes = 76;
void EncodeDirLink(const DirLinkRecord& r, uint8_t* bytes);
DirLinkRecord DecodeDirLink(const uint8_t* bytes);

// One record of "_FileLnk" (20 bytes).
struct FileLinkRecord {
  int32_t browseRecord = 0;
  uint16_t linkNumber = 0;
  uint8_t state = 0;  // 0 or 1 as written by the finder; 2 removed
  std::string name;   // at most 12 characters
};
inline constexpr size_t kFileLinkBytes = 20;
void EncodeFileLink(const FileLinkRecord& r, uint8_t* bytes);
FileLinkRecord DecodeFileLink(const uint8_t* bytes);

// Linked mode: set by the finder before it enters the directory windows,
// cleared by any link failure.
bool LinkedMode();
void SetLinkedMode(bool on);
// Whether the index files are open.
bool LinkFilesOpen();
// Whether a state was written to "_FileLnk" since the files were built.
bool LinkIndexChanged();

// Sets SortMemoryLimit to the largest free block less 1000 bytes; true (after
// the " LINK FAILURE " window of type 1) when that leaves less than 3000.
bool LinkMemoryCheck();
// Sorts "__LnkTmp" (deleting it) into the two indexes and opens them for
// reading. On failure linked mode ends.
void BuildLinkFiles();
// Positions the reader on the records of a directory about to be read.
void PositionLinkDirectory(std::string_view path);
// Looks up a file entry of that directory (entries come in name order): the
// link number and the "_FileLnk" record number, or false when not linked.
bool LookupLink(std::string_view name, uint16_t& linkNumber, int32_t& linkRecord);
// Sets the state of a "_FileLnk" record to removed (a negative number does
// nothing). True when that failed (linked mode then ends).
bool MarkLinkRemoved(int32_t linkRecord);
// Closes and deletes "_DirLink" and "_FileLnk" when they are open.
void CloseLinkFiles();

// The " LINK FAILURE " window: 1 memory, 2 sort, 3 write.
void ShowLinkFailure(int type);

}  // namespace dirwin
