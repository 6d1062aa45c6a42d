// Directory-window records, entry encoding and the shared window helpers.
#include "dirwin/model.h"

#include <algorithm>
#include <cstring>

namespace dirwin {

namespace {

WindowsState g_state;

// Low byte first, whatever the byte order of the machine: 0x1234 is stored as 34 12.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before the shift; otherwise a top byte of 0x80 or more would be shifted
// into the sign bit of an int.
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A short string of at most 12 characters: length byte and 12 bytes.
void PutName(uint8_t* p, const std::string& name) {
  // Longer names are cut to 12 characters. All 13 bytes are cleared first, so no remains of an
  // earlier, longer name stay in the record.
  size_t n = std::min(name.size(), kNameMax);
  std::memset(p, 0, kNameMax + 1);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, name.data(), n);
}
std::string GetName(const uint8_t* p) {
  // The length byte is limited to 12, so a damaged record cannot make the read run past the name
  // field.
  size_t n = std::min<size_t>(p[0], kNameMax);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

constexpr size_t kNameField = kNameMax + 1;
// 4+4+2+13+2+4+1 is 30 and 1+4+4+2+13 is 24. Only the sums are checked here; the offsets written
// out in the encoders and decoders must be changed along with them.
static_assert(4 + 4 + 2 + kNameField + 2 + 4 + 1 == kDirEntryBytes, "DirEntry layout");
static_assert(1 + 4 + 4 + 2 + kNameField == kDirSortRecordBytes, "DirSortRecord layout");

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

}  // namespace

WindowsState& Windows() { return g_state; }

// The buffer must have room for 30 bytes. The negative sizes and the link record -1 pass through
// uint32_t and come back unchanged in DecodeDirEntry: -1 is stored as four FF bytes.
void EncodeDirEntry(const DirEntry& e, uint8_t* b) {
  Put32(b + 0, uint32_t(e.size));
  Put32(b + 4, e.time);
  Put16(b + 8, e.attributes);
  PutName(b + 10, e.name);
  Put16(b + 23, e.linkNumber);
  Put32(b + 25, uint32_t(e.linkRecord));
  b[29] = e.mark;
}

DirEntry DecodeDirEntry(const uint8_t* b) {
  DirEntry e;
  e.size = int32_t(Get32(b + 0));
  e.time = Get32(b + 4);
  e.attributes = Get16(b + 8);
  e.name = GetName(b + 10);
  e.linkNumber = Get16(b + 23);
  e.linkRecord = int32_t(Get32(b + 25));
  e.mark = b[29];
  return e;
}

void EncodeDirSortRecord(const DirSortRecord& r, uint8_t* b) {
  b[0] = r.kind;
  Put32(b + 1, uint32_t(r.size));
  Put32(b + 5, r.time);
  Put16(b + 9, r.attributes);
  PutName(b + 11, r.name);
}

DirSortRecord DecodeDirSortRecord(const uint8_t* b) {
  DirSortRecord r;
  r.kind = b[0];
  r.size = int32_t(Get32(b + 1));
  r.time = Get32(b + 5);
  r.attributes = Get16(b + 9);
  r.name = GetName(b + 11);
  return r;
}

// Works on the encoded bytes, with the name's length byte at offset 11. "AB" and "ABC" agree in
// two characters, so the shorter comes first. Equal records give false both ways, as a strict
// order needs.
bool DirSortLess(const uint8_t* a, const uint8_t* b) {
  if (a[0] != b[0]) return a[0] < b[0];
  const uint8_t* na = a + 11;
  const uint8_t* nb = b + 11;
  size_t la = std::min<size_t>(na[0], kNameMax), lb = std::min<size_t>(nb[0], kNameMax);
  int c = std::memcmp(na + 1, nb + 1, std::min(la, lb));
  if (c != 0) return c < 0;
  return la < lb;
}

void SetBrowseRowColours(const BrowseRowColours& colours) { g_state.colours = colours; }

uint8_t EntryColour(const DirEntry& e) {
  const BrowseRowColours& c = g_state.colours;
  bool selected = e.mark == kMarkSelected;
  if (e.linkRecord != -1) return selected ? c.linkedSelected : c.linkedPlain;
  return selected ? c.selected : c.plain;
}

// Checks memory and range but not loaded, so an outdated list can still be read. On failure entry
// keeps its old contents.
bool ReadEntry(DirectoryWindow& w, int32_t index, DirEntry& entry) {
  if (!w.allocated || index < 0 || index > w.lastIndex) return false;
  uint8_t* p = nullptr;
  kit::RecordArrayElement(w.entries, index, p);
  if (p == nullptr) return false;
  entry = DecodeDirEntry(p);
  return true;
}

// Stores the whole record again, so callers should read the entry first and change just the fields
// they mean to.
bool WriteEntry(DirectoryWindow& w, int32_t index, const DirEntry& entry) {
  if (!w.allocated || index < 0 || index > w.lastIndex) return false;
  uint8_t* p = nullptr;
  kit::RecordArrayElement(w.entries, index, p);
  if (p == nullptr) return false;
  EncodeDirEntry(entry, p);
  return true;
}

bool CursorEntry(DirEntry& entry, int32_t& index) {
  const LineTable& t = g_state.lineTable;
  DirectoryWindow& w = ActiveWindow();
  if (t.count == 0 || w.cursorLine < 1 || w.cursorLine > t.count) return false;
  index = t.rows[w.cursorLine - 1].index;
  return ReadEntry(w, index, entry);
}

// The path and page positions are kept. With lastIndex at -1 and allocated off, ReadEntry and
// WriteEntry refuse every index until a new listing is read.
void FreeWindowLists() {
  for (DirectoryWindow& w : g_state.windows) {
    kit::RecordArrayFree(w.entries);
    w.allocated = false;
    w.loaded = false;
    w.lastIndex = -1;
  }
}

void MarkNotLoaded(int side) { g_state.windows[side].loaded = false; }

bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

void MarkDirectoryChanged(std::string_view directory) {
  std::string dir(directory);
  // Window paths have no trailing backslash except in a root. "C:\DOS\" is therefore cut to
  // "C:\DOS", while the three characters of "C:\" stay.
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  for (DirectoryWindow& w : g_state.windows)
    if (!w.path.empty() && SamePath(w.path, dir)) w.loaded = false;
}

void RefreshOtherIfSamePath() {
  DirectoryWindow& other = OtherWindow();
  if (!other.path.empty() && SamePath(other.path, ActiveWindow().path)) other.loaded = false;
}

// A free place is filled before the list grows. Once 12 letters are held and no blank is left, a
// further drive is not recorded.
void MarkDriveChanged(char drive) {
  drive = Upper(drive);
  std::string& list = g_state.changedDrives;
  if (list.find(drive) != std::string::npos) return;
  size_t blank = list.find(' ');
  if (blank != std::string::npos) {
    list[blank] = drive;
  } else if (list.size() < 12) {
    list.push_back(drive);
  }
}

// An empty name gives the directory with its trailing backslash, a form LocalCopy uses; an empty
// path gives a name starting with a backslash.
std::string JoinPath(std::string_view path, std::string_view name) {
  std::string s(path);
  if (s.empty() || s.back() != '\\') s.push_back('\\');
  s.append(name);
  return s;
}

}  // namespace dirwin
