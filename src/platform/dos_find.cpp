// FindFirst / FindNext over a snapshot of a directory's DOS names.
//
// The names are taken when the search starts (the directory's view); each
// entry is stat'ed only when FindNext reaches it and its name matches.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/internal/attributes.h"
#include "platform/internal/drives.h"
#include "platform/internal/hostfs.h"
#include "platform/internal/names.h"

namespace platform {

// One directory search in progress.
struct FindState {
  std::shared_ptr<const internal::DirView> view;  // names at FindFirst
  internal::HostFd dir;         // the directory, for fstatat
  std::string path;             // host directory + "/", then the current entry's name
  size_t prefixLength = 0;      // length of the directory part of path
  char pattern[11];             // name and extension padded to 8 + 3, '?' wildcards
  uint8_t attr = 0;             // attribute mask of the search
  int dotsLeft = 0;             // "." and ".." still to return (2, 1 or 0)
  size_t next = 0;              // next entry of view
};

namespace {

using internal::SetDosResult;

constexpr uint8_t kSelectable = faHidden | faSysFile | faDirectory;

// The 8 + 3 form of a search pattern: '*' fills the rest of its part with '?'.
void PatternToFcb(std::string_view pattern, char* out) {
  std::memset(out, ' ', 11);
  size_t i = 0;
  for (int part = 0; part < 2; ++part) {
    const size_t width = part == 0 ? 8 : 3;
    char* field = out + (part == 0 ? 0 : 8);
    size_t n = 0;
    for (; i < pattern.size() && pattern[i] != '.'; ++i) {
      if (pattern[i] == '*') {
        while (n < width) field[n++] = '?';
      } else if (n < width) {
        field[n++] = static_cast<char>(internal::DosUpperChar(static_cast<uint8_t>(pattern[i])));
      }
    }
    if (i < pattern.size()) ++i;  // the dot
  }
}

// A DOS name in 8 + 3 form ("." and ".." as names without extension).
void NameToFcb(std::string_view name, char* out) {
  std::memset(out, ' ', 11);
  if (name == "." || name == "..") {
    std::memcpy(out, name.data(), name.size());
    return;
  }
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  std::memcpy(out, base.data(), base.size() < 8 ? base.size() : 8);
  if (dot != std::string_view::npos) {
    const std::string_view ext = name.substr(dot + 1);
    std::memcpy(out + 8, ext.data(), ext.size() < 3 ? ext.size() : 3);
  }
}

bool Matches(const char* pattern, std::string_view name) {
  char fcb[11];
  NameToFcb(name, fcb);
  for (int i = 0; i < 11; ++i) {
    if (pattern[i] != '?' && pattern[i] != fcb[i]) return false;
  }
  return true;
}

void Fill(SearchRec& rec, std::string_view name, uint8_t attr, const struct stat& st) {
  rec.attr = attr;
  rec.time = HostTimeToDos(st.st_mtim.tv_sec);
  rec.hostSize = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  rec.size = rec.hostSize > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(rec.hostSize);
  rec.name.assign(name);
}

// Stats the entry whose name is at the end of s.path (symlinks followed, a
// dangling one as itself); false when it is gone.
bool StatEntry(const FindState& s, struct stat& st) {
  const char* name = s.path.c_str() + s.prefixLength;
  return fstatat(s.dir.fd, name, &st, 0) == 0 || fstatat(s.dir.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Selected(const FindState& s, uint8_t attr) { return (attr & kSelectable & ~s.attr) == 0; }

bool NextDot(FindState& s, SearchRec& rec) {
  while (s.dotsLeft > 0) {
    const char* name = s.dotsLeft == 2 ? "." : "..";
    --s.dotsLeft;
    s.path.resize(s.prefixLength);
    s.path += name;
    struct stat st {};
    if (!Matches(s.pattern, name) || !StatEntry(s, st)) continue;
    Fill(rec, name, internal::DosAttributesOf(s.path, st, ""), st);
    return true;
  }
  return false;
}

bool NextEntry(FindState& s, SearchRec& rec) {
  const internal::DirView& view = *s.view;
  while (s.next < view.entries.size()) {
    const internal::ViewEntry& e = view.entries[s.next++];
    const std::string_view dos = internal::DirView::DosName(e);
    if (!Matches(s.pattern, dos)) continue;
    const std::string_view host = view.HostName(e);
    s.path.resize(s.prefixLength);
    s.path.append(host);
    struct stat st {};
    if (!StatEntry(s, st)) continue;
    const uint8_t attr = internal::DosAttributesOf(s.path, st, host);
    if (!Selected(s, attr)) continue;
    Fill(rec, dos, attr, st);
    internal::RememberHandedOut(dos, host);
    return true;
  }
  return false;
}

void Step(SearchRec& rec) {
  FindState& s = *rec.state;
  if (NextDot(s, rec) || NextEntry(s, rec)) return SetDosResult(0);
  rec.state.reset();
  SetDosResult(kDosNoMoreFiles);
}

// A search for a device name: DOS finds it in every existing directory.
void FindDevice(std::string_view device, SearchRec& rec) {
  rec.attr = 0;
  rec.time = HostTimeToDos(time(nullptr));
  rec.size = 0;
  rec.hostSize = 0;
  rec.name.assign(device);
  SetDosResult(0);
}

}  // namespace

void FindFirst(std::string_view path, uint8_t attr, SearchRec& rec) {
  rec.state.reset();
  if (const uint16_t err = FaultCheck(FaultOp::FindFirst)) return SetDosResult(err);
  const size_t sep = path.find_last_of("\\/:");
  const std::string_view dirPart = sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep + 1);
  const std::string_view pattern = sep == std::string_view::npos ? path : path.substr(sep + 1);
  const internal::ResolvedPath r = internal::ResolveDosPath(dirPart);
  const std::string hostDir = r.HostPath();
  struct stat st {};
  if (r.error != 0 || !r.found || stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return SetDosResult(kDosPathNotFound);
  }
  if (attr == faVolumeID || pattern.empty()) return SetDosResult(kDosNoMoreFiles);
  const std::string device = internal::DeviceNameOf(pattern);
  if (!device.empty() && pattern.find_first_of("*?") == std::string_view::npos) return FindDevice(device, rec);
  auto s = std::make_shared<FindState>();
  s->view = internal::GetDirView(hostDir);
  s->dir.fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s->view == nullptr || s->dir.fd < 0) {
    return SetDosResult(internal::DosErrorFromErrno(errno, internal::IoKind::Other, hostDir));
  }
  s->path = internal::JoinHost(hostDir, "");
  s->prefixLength = s->path.size();
  PatternToFcb(pattern, s->pattern);
  s->attr = attr;
  s->dotsLeft = (attr & faDirectory) != 0 && !r.lastDos.empty() ? 2 : 0;
  rec.state = std::move(s);
  Step(rec);
}

void FindNext(SearchRec& rec) {
  if (rec.state == nullptr) return SetDosResult(kDosNoMoreFiles);
  Step(rec);
}

}  // namespace platform
