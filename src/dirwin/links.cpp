// The link files between a finder's browse list and the directory windows.
//
// "__LnkTmp" (written by the finder), 88 bytes a record:
//   offset size meaning
//   0      68   directory path: length byte and up to 67 characters
//   68     13   file name: length byte and up to 12 characters
//   81     4    record number in the finder's browse list (32-bit signed)
//   85     2    link number shown in the directory window (16-bit; 0 none)
//   87     1    state: the browse entry's mark, 0 or 1
// "_DirLink", 76 bytes a record, one per directory, sorted by path:
//   0      4    record number of the directory's first "_FileLnk" record
//   4      4    record number of its last "_FileLnk" record
//   8      68   directory path: length byte and up to 67 characters
// "_FileLnk", 20 bytes a record, grouped as "_DirLink", by name within:
//   0      4    record number in the finder's browse list (32-bit signed)
//   4      2    link number (16-bit)
//   6      1    state: 0 or 1 from the finder; 2 removed
//   7      13   file name: length byte and up to 12 characters
// All numbers little-endian; unused string bytes are zero.
#include "dirwin/links.h"

#include <algorithm>
#include <cstring>

#include "dirwin/work_directory.h"
#include "dirwin/draw.h"
#include "kit/colours.h"
#include "kit/sort_engine.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"

namespace dirwin {

namespace {

namespace con = platform::console;
using platform::DosFile;

constexpr size_t kPathField = 68;
constexpr size_t kNameField = 13;
static_assert(kPathField + kNameField + 4 + 2 + 1 == kLinkTempBytes, "__LnkTmp record layout");
static_assert(4 + 4 + kPathField == kDirLinkBytes, "_DirLink record layout");
static_assert(4 + 2 + 1 + kNameField == kFileLinkBytes, "_FileLnk record layout");

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutString(uint8_t* p, size_t field, const std::string& s) {
  const size_t n = std::min(s.size(), field - 1);
  std::memset(p, 0, field);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, s.data(), n);
}
std::string GetString(const uint8_t* p, size_t field) {
  return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], field - 1));
}

// The link reader, for the whole run of the program.
struct LinkState {
  bool linkedMode = false;     // the directory windows are linked to a browse list
  bool filesOpen = false;      // "_DirLink" and "_FileLnk" are open
  bool indexChanged = false;   // a state was written to "_FileLnk"
  DosFile dirFile;             // "_DirLink", record size 76
  DosFile fileFile;            // "_FileLnk", record size 20, read and written
  DirLinkRecord dir;           // the current directory record
  int32_t dirNumber = -1;      // its number
  int32_t lastDirNumber = -1;  // number of the last directory record
  FileLinkRecord file;         // the current file record
  int32_t fileNumber = -1;     // its number; -1 when none is held
  bool hasLinkRecords = false; // the directory being read has records left to match
} g_link;

// Byte order of short strings: by content, a prefix first.
bool StringLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return uint8_t(x) < uint8_t(y);
  });
}

bool ReadRecord(DosFile& f, int32_t number, uint8_t* bytes) {
  platform::Seek(f, number);
  if (platform::IoResult() != 0) return false;
  uint32_t got = 0;
  platform::BlockRead(f, bytes, 1, &got);
  return platform::IoResult() == 0 && got == 1;
}

bool WriteRecord(DosFile& f, const uint8_t* bytes) {
  uint32_t put = 0;
  platform::BlockWrite(f, bytes, 1, &put);
  return platform::IoResult() == 0 && put == 1;
}

bool ReadDir(int32_t number) {
  uint8_t b[kDirLinkBytes];
  if (!ReadRecord(g_link.dirFile, number, b)) return false;
  g_link.dir = DecodeDirLink(b);
  g_link.dirNumber = number;
  return true;
}

bool ReadFileRecord(int32_t number) {
  uint8_t b[kFileLinkBytes];
  g_link.fileNumber = -1;
  if (!ReadRecord(g_link.fileFile, number, b)) return false;
  g_link.file = DecodeFileLink(b);
  g_link.fileNumber = number;
  return true;
}

// A read or seek failure: the windows go on unlinked.
void EndLinkedMode() {
  g_link.linkedMode = false;
  g_link.hasLinkRecords = false;
}

void CloseAndErase(DosFile& f) {
  platform::Close(f);
  platform::IoResult();
  platform::Erase(f);
  platform::IoResult();
}

// The sort of "__LnkTmp" into the two indexes.
struct BuildContext {
  bool inputFailed = false;
  bool writeFailed = false;
};

void LinkInput(void* context) {
  auto& ctx = *static_cast<BuildContext*>(context);
  DosFile tmp;
  platform::Assign(tmp, WorkFilePath(kLinkTempFile));
  const uint8_t saved = platform::FileMode();
  platform::FileMode() = platform::fmReadOnly;
  platform::Reset(tmp, uint16_t(kLinkTempBytes));
  platform::FileMode() = saved;
  if (platform::IoResult() != 0) {
    ctx.inputFailed = true;
    return;
  }
  uint8_t b[kLinkTempBytes];
  for (;;) {
    uint32_t got = 0;
    platform::BlockRead(tmp, b, 1, &got);
    if (platform::IoResult() != 0 || got != 1) break;
    kit::SortPut(b);
  }
  platform::Close(tmp);
  platform::IoResult();
  platform::Erase(tmp);
  platform::IoResult();
}

bool LinkLess(const void* a, const void* b, void*) {
  const LinkTempRecord x = DecodeLinkTemp(static_cast<const uint8_t*>(a));
  const LinkTempRecord y = DecodeLinkTemp(static_cast<const uint8_t*>(b));
  if (x.path != y.path) return StringLess(x.path, y.path);
  return StringLess(x.name, y.name);
}

void WriteDirRecord(BuildContext& ctx, const DirLinkRecord& dir) {
  uint8_t b[kDirLinkBytes];
  EncodeDirLink(dir, b);
  if (!WriteRecord(g_link.dirFile, b)) ctx.writeFailed = true;
}

void LinkOutput(void* context) {
  auto& ctx = *static_cast<BuildContext*>(context);
  platform::Assign(g_link.dirFile, WorkFilePath(kDirLinkFile));
  platform::Rewrite(g_link.dirFile, uint16_t(kDirLinkBytes));
  platform::Assign(g_link.fileFile, WorkFilePath(kFileLinkFile));
  if (platform::IoResult() == 0) platform::Rewrite(g_link.fileFile, uint16_t(kFileLinkBytes));
  if (platform::IoResult() != 0) {
    ctx.writeFailed = true;
    return;
  }
  DirLinkRecord dir;
  bool building = false;
  int32_t fileNumber = 0;
  uint8_t item[kLinkTempBytes];
  while (!kit::SortDone() && !ctx.writeFailed) {
    kit::SortGet(item);
    const LinkTempRecord r = DecodeLinkTemp(item);
    if (!building || r.path != dir.path) {
      if (building) WriteDirRecord(ctx, dir);
      dir = DirLinkRecord{fileNumber, fileNumber, r.path};
      building = true;
    }
    uint8_t b[kFileLinkBytes];
    EncodeFileLink(FileLinkRecord{r.browseRecord, r.linkNumber, r.state, r.name}, b);
    if (!WriteRecord(g_link.fileFile, b)) ctx.writeFailed = true;
    dir.last = fileNumber++;
  }
  if (building && !ctx.writeFailed) WriteDirRecord(ctx, dir);
}

// Reopens the written indexes and reads their first records.
bool OpenIndexes() {
  platform::Close(g_link.dirFile);
  const bool closedDir = platform::IoResult() == 0;
  platform::Close(g_link.fileFile);
  if (platform::IoResult() != 0 || !closedDir) return false;
  const uint8_t saved = platform::FileMode();
  platform::FileMode() = platform::fmReadWrite;
  platform::Reset(g_link.dirFile, uint16_t(kDirLinkBytes));
  bool ok = platform::IoResult() == 0;
  if (ok) {
    platform::Reset(g_link.fileFile, uint16_t(kFileLinkBytes));
    ok = platform::IoResult() == 0;
  }
  platform::FileMode() = saved;
  if (!ok) return false;
  g_link.lastDirNumber = int32_t(platform::FileSize(g_link.dirFile)) - 1;
  return ReadDir(0) && ReadFileRecord(g_link.dir.first);
}

}  // namespace

void EncodeLinkTemp(const LinkTempRecord& r, uint8_t* b) {
  PutString(b, kPathField, r.path);
  PutString(b + 68, kNameField, r.name);
  Put32(b + 81, uint32_t(r.browseRecord));
  Put16(b + 85, r.linkNumber);
  b[87] = r.state;
}

LinkTempRecord DecodeLinkTemp(const uint8_t* b) {
  return LinkTempRecord{GetString(b, kPathField), GetString(b + 68, kNameField), int32_t(Get32(b + 81)),
                        Get16(b + 85), b[87]};
}

void EncodeDirLink(const DirLinkRecord& r, uint8_t* b) {
  Put32(b, uint32_t(r.first));
  Put32(b + 4, uint32_t(r.last));
  PutString(b + 8, kPathField, r.path);
}

DirLinkRecord DecodeDirLink(const uint8_t* b) {
  return DirLinkRecord{int32_t(Get32(b)), int32_t(Get32(b + 4)), GetString(b + 8, kPathField)};
}

void EncodeFileLink(const FileLinkRecord& r, uint8_t* b) {
  Put32(b, uint32_t(r.browseRecord));
  Put16(b + 4, r.linkNumber);
  b[6] = r.state;
  PutString(b + 7, kNameField, r.name);
}

FileLinkRecord DecodeFileLink(const uint8_t* b) {
  return FileLinkRecord{int32_t(Get32(b)), Get16(b + 4), b[6], GetString(b + 7, kNameField)};
}

bool LinkedMode() { return g_link.linkedMode; }
void SetLinkedMode(bool on) { g_link.linkedMode = on; }
bool LinkFilesOpen() { return g_link.filesOpen; }
bool LinkIndexChanged() { return g_link.indexChanged; }

void ShowLinkFailure(int type) {
  static const char* const kTexts[] = {" Insufficient memory to establish link to directory files",
                                       " Unable to establish linkage to directory files",
                                       " Unable to write linkage to directory files"};
  const std::string text = kTexts[std::clamp(type, 1, 3) - 1];
  // The prompt goes on a second row when it would reach the last column (the
  // cursor wrapping there would scroll the one-row window).
  const bool twoRows = text.size() + 19 >= 76;
  if (!OpenOperationWindow(2, 7, 79, twoRows ? 10 : 9, " LINK FAILURE ")) return;
  con::TextAttr() = kit::MessageAttr;
  con::Write(text);
  if (twoRows) con::GotoXY(1, 2);
  kit::ShowMessage();
  kit::CloseWindow();
}

bool LinkMemoryCheck() {
  kit::SortMemoryLimit = int32_t(std::min<int64_t>(platform::MaxAvail() - 1000, INT32_MAX));
  if (kit::SortMemoryLimit >= 3000) return false;
  ShowLinkFailure(1);
  return true;
}

void BuildLinkFiles() {
  CloseLinkFiles();
  g_link.indexChanged = false;
  g_link.hasLinkRecords = false;
  BuildContext ctx;
  const uint16_t status = kit::SortWorkFile(uint16_t(kLinkTempBytes), LinkInput, LinkLess, LinkOutput, &ctx);
  if (status != kit::kSortOk || ctx.inputFailed) {
    if (g_link.dirFile.state != platform::FileState::Closed) CloseAndErase(g_link.dirFile);
    if (g_link.fileFile.state != platform::FileState::Closed) CloseAndErase(g_link.fileFile);
    ShowLinkFailure(2);
    EndLinkedMode();
    return;
  }
  if (ctx.writeFailed) ShowLinkFailure(3);
  if (ctx.writeFailed || !OpenIndexes()) {
    CloseAndErase(g_link.dirFile);
    CloseAndErase(g_link.fileFile);
    EndLinkedMode();
    return;
  }
  g_link.filesOpen = true;
}

void PositionLinkDirectory(std::string_view pathView) {
  g_link.hasLinkRecords = false;
  if (!g_link.linkedMode || !g_link.filesOpen) return;
  const std::string path(pathView);
  if (g_link.dir.path != path) {
    if (StringLess(path, g_link.dir.path)) {
      if (g_link.dirNumber == 0) return;
      if (!ReadDir(0)) return EndLinkedMode();
    }
    while (StringLess(g_link.dir.path, path)) {
      if (g_link.dirNumber >= g_link.lastDirNumber) return;
      if (!ReadDir(g_link.dirNumber + 1)) return EndLinkedMode();
    }
    if (g_link.dir.path != path) return;
  }
  if (g_link.fileNumber != g_link.dir.first && !ReadFileRecord(g_link.dir.first)) return EndLinkedMode();
  g_link.hasLinkRecords = true;
}

bool LookupLink(std::string_view nameView, uint16_t& linkNumber, int32_t& linkRecord) {
  linkNumber = 0;
  linkRecord = -1;
  const std::string name(nameView);
  while (g_link.hasLinkRecords && g_link.linkedMode && g_link.fileNumber <= g_link.dir.last) {
    const FileLinkRecord& r = g_link.file;
    if (StringLess(name, r.name)) return false;
    const int32_t number = g_link.fileNumber;
    bool found = false;
    if (r.state != kLinkStateRemoved && r.name == name) {
      linkNumber = r.linkNumber;
      linkRecord = number;
      found = true;
    } else if (r.state != kLinkStateRemoved && MarkLinkRemoved(number)) {
      return false;
    }
    if (number >= g_link.dir.last) {
      g_link.hasLinkRecords = false;
    } else if (!ReadFileRecord(number + 1)) {
      EndLinkedMode();
    }
    if (found) return true;
  }
  return false;
}

bool MarkLinkRemoved(int32_t linkRecord) {
  if (linkRecord < 0) return false;
  if (!g_link.filesOpen) return true;
  uint8_t b[kFileLinkBytes];
  bool ok = ReadRecord(g_link.fileFile, linkRecord, b);
  if (ok) {
    b[6] = kLinkStateRemoved;
    platform::Seek(g_link.fileFile, linkRecord);
    ok = platform::IoResult() == 0 && WriteRecord(g_link.fileFile, b);
  }
  if (!ok) {
    EndLinkedMode();
    return true;
  }
  if (g_link.fileNumber == linkRecord) g_link.file.state = kLinkStateRemoved;
  g_link.indexChanged = true;
  return false;
}

void CloseLinkFiles() {
  if (!g_link.filesOpen) return;
  CloseAndErase(g_link.dirFile);
  CloseAndErase(g_link.fileFile);
  g_link.filesOpen = false;
  g_link.hasLinkRecords = false;
  g_link.dirNumber = -1;
  g_link.fileNumber = -1;
  g_link.dir = DirLinkRecord{};
}

}  // namespace dirwin
