#include "platform/internal/drives.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "platform/dos.h"
#include "platform/internal/hostfs.h"
#include "platform/internal/names.h"

namespace platform::internal {

namespace {

// The drive table and the current directories of this program.
DosState g_dos;

// A listing that gave a resolved directory one of its names, and its mtime then.
struct ListingCheck {
  std::string hostDir;
  int64_t mtimeNs = 0;
};

// A watched directory and the change count seen when the answer was kept.
struct WatchCheck {
  int id = 0;
  uint64_t changes = 0;
};

// The directory part of a path resolved earlier. It holds while every listing
// in `checks` keeps its mtime: a name found there stays the same. A name found
// by its exact host spelling needs no check: when that entry is gone, the
// lookup of the last component in hostDir fails and the path is resolved step
// by step again. Where every directory a name was looked up in is watched,
// the answer holds instead until one of them reports a change, which costs
// one host call however deep the path.
struct ResolvedDir {
  std::string hostDir;                      // host path of the directory
  std::vector<std::string> hostComponents;  // host names of the components looked up
  std::vector<std::pair<std::string, std::string>> handedOut;  // (DOS name, host name) found through a view
  std::vector<ListingCheck> checks;
  std::vector<std::string> searched;        // the directories the names were looked up in
  std::vector<WatchCheck> watches;          // all of them watched, or empty
};

// Recently resolved directory parts, keyed by DirKey.
struct ResolvedDirs {
  std::unordered_map<std::string, ResolvedDir> dirs;
} g_resolved;

constexpr size_t kMaxResolvedDirs = 64;

// Letters in the order "from C: on": C..Z, then A and B.
constexpr char kDriveOrder[] = "CDEFGHIJKLMNOPQRSTUVWXYZAB";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Host path components of an absolute path, "." and ".." applied lexically.
std::vector<std::string> HostComponents(std::string_view path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(pos, slash - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    pos = slash + 1;
  }
  return parts;
}

std::string JoinComponents(const std::string& root, const std::vector<std::string>& parts, size_t count) {
  std::string out = root;
  for (size_t i = 0; i < count && i < parts.size(); ++i) out = JoinHost(out, parts[i]);
  return out;
}

// The canonical form of a drive's host directory.
std::string CanonicalRoot(std::string_view path) {
  const std::string lexical = JoinComponents("/", HostComponents(path), SIZE_MAX);
  char buf[PATH_MAX];
  if (realpath(lexical.c_str(), buf) != nullptr) return buf;
  return lexical;
}

bool AddDrive(DosState& state, char letter, std::string_view hostDir) {
  const int index = DriveIndex(letter);
  if (index < 0 || hostDir.empty() || hostDir.front() != '/' || state.drives[index].mapped) return false;
  Drive& d = state.drives[index];
  d.mapped = true;
  d.hostRoot = CanonicalRoot(hostDir);
  return true;
}

// Strips the trailing dots of a name component ("FOO." is "FOO").
std::string_view NormalizeComponent(std::string_view part) {
  if (part == "." || part == "..") return part;
  while (part.size() > 1 && part.back() == '.') part.remove_suffix(1);
  return part;
}

// The drive root's components are the first components of `parts`.
bool RootIsPrefix(const std::vector<std::string>& root, const std::vector<std::string>& parts) {
  if (root.size() > parts.size()) return false;
  for (size_t i = 0; i < root.size(); ++i) {
    if (root[i] != parts[i]) return false;
  }
  return true;
}

// The drive whose root is the longest prefix of the host components, or -1.
int LongestPrefixDrive(const DosState& state, const std::vector<std::string>& parts, size_t& rootLength) {
  int best = -1;
  for (const char* p = kDriveOrder; *p != 0; ++p) {
    const int index = DriveIndex(*p);
    const Drive& d = state.drives[index];
    if (!d.mapped) continue;
    const std::vector<std::string> root = HostComponents(d.hostRoot);
    if (RootIsPrefix(root, parts) && (best < 0 || root.size() > rootLength)) {
      best = index;
      rootLength = root.size();
    }
  }
  return best;
}

std::string DosNameOfComponent(const std::string& parentHost, const std::string& hostName) {
  std::string dos = DosNameOfHostEntry(parentHost, hostName);
  if (!dos.empty()) return dos;
  if (auto upper = Upper83Of(hostName)) return *upper;
  return AliasOf(hostName, 0);
}

// One component of a split path; host names are known for the components
// taken from the current directory.
struct PathPart {
  std::string dos;
  std::string host;
  bool known = false;
};

// Splits a DOS path; ".." above the root is an error unless clampAtRoot.
// An unmapped drive is reported in out.error but the path is still split.
bool SplitInto(std::string_view path, DosPathParts& out, std::vector<PathPart>& parts, bool clampAtRoot) {
  char letter = g_dos.current;
  if (path.size() >= 2 && path[1] == ':') {
    letter = static_cast<char>(DosUpperChar(static_cast<uint8_t>(path[0])));
    path.remove_prefix(2);
  }
  out.drive = letter;
  if (!DriveOk(letter)) out.error = kDosInvalidDrive;
  const bool absolute = !path.empty() && (path.front() == '\\' || path.front() == '/');
  if (!absolute && out.error == 0) {
    const Drive& d = g_dos.drives[DriveIndex(letter)];
    for (size_t i = 0; i < d.curHost.size(); ++i) parts.push_back({d.curDos[i], d.curHost[i], true});
  }
  out.trailingSeparator = !path.empty() && (path.back() == '\\' || path.back() == '/');
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t sep = path.find_first_of("\\/", pos);
    if (sep == std::string_view::npos) sep = path.size();
    const std::string_view part = NormalizeComponent(path.substr(pos, sep - pos));
    pos = sep + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      } else if (!clampAtRoot && out.error == 0) {
        out.error = kDosPathNotFound;
      }
      continue;
    }
    parts.push_back({std::string(part), "", false});
  }
  for (const PathPart& p : parts) out.components.push_back(p.dos);
  return out.error == 0;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DosState& Dos() { return g_dos; }

int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

bool DriveOk(char letter) {
  const int index = DriveIndex(letter);
  return index >= 0 && g_dos.drives[index].mapped;
}

bool ParseDriveList(std::string_view text, DosState& state, std::string& error) {
  while (!text.empty()) {
    const size_t semi = text.find(';');
    const std::string_view item = Trim(text.substr(0, semi));
    text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
    if (item.empty()) continue;
    if (item.size() < 3 || item[1] != '=' || !AddDrive(state, item[0], Trim(item.substr(2)))) {
      error = "KOR_DRIVES: malformed or repeated entry \"" + std::string(item) +
              "\" (expected LETTER=/host/directory, entries separated by ';')";
      return false;
    }
  }
  return true;
}

bool ParseDrivesFile(std::string_view text, const std::string& fileName, DosState& state, std::string& error) {
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    const std::string_view line = Trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    if (line.size() < 3 || line[1] != ':' || !AddDrive(state, line[0], Trim(line.substr(2)))) {
      error = fileName + ":" + std::to_string(lineNumber) + ": malformed or repeated drive line \"" +
              std::string(line) + "\" (expected \"C: /host/directory\")";
      return false;
    }
  }
  return true;
}

void SetStartDirectory(DosState& state, const std::string& hostCwd) {
  const std::vector<std::string> parts = HostComponents(hostCwd);
  size_t rootLength = 0;
  const int index = LongestPrefixDrive(state, parts, rootLength);
  if (index >= 0) {
    Drive& d = state.drives[index];
    state.current = static_cast<char>('A' + index);
    std::string host = d.hostRoot;
    for (size_t i = rootLength; i < parts.size(); ++i) {
      d.curDos.push_back(DosNameOfComponent(host, parts[i]));
      d.curHost.push_back(parts[i]);
      host = JoinHost(host, parts[i]);
    }
    return;
  }
  for (const char* p = kDriveOrder; *p != 0; ++p) {
    if (state.drives[DriveIndex(*p)].mapped) {
      state.current = *p;
      return;
    }
  }
}

DosPathParts SplitDosPath(std::string_view path, bool clampAtRoot) {
  DosPathParts out;
  std::vector<PathPart> parts;
  SplitInto(path, out, parts, clampAtRoot);
  return out;
}

std::string ResolvedPath::HostPath() const {
  if (lastDos.empty()) return hostDir;
  return JoinHost(hostDir, found ? hostName : DosToHostName(lastDos));
}

namespace {

// The cache key of a directory part: the host directory its lookups start
// from, then the DOS names looked up (CP437, as given).
std::string DirKey(const std::string& start, const std::vector<PathPart>& parts, size_t first, size_t end) {
  std::string key = start;
  key.push_back('\0');
  for (size_t i = first; i < end; ++i) {
    if (i > first) key.push_back('\\');
    key += parts[i].dos;
  }
  return key;
}

bool ListingsHold(const ResolvedDir& dir, ResolveScope* scope) {
  for (const ListingCheck& c : dir.checks) {
    const std::pair<std::string, int64_t> seen(c.hostDir, c.mtimeNs);
    if (scope != nullptr && std::find(scope->checked.begin(), scope->checked.end(), seen) != scope->checked.end()) continue;
    struct stat st {};
    if (stat(c.hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || MtimeNsOf(st) != c.mtimeNs) return false;
    if (scope != nullptr) scope->checked.push_back(seen);
  }
  return true;
}

bool ChecksHold(const ResolvedDir& dir, ResolveScope* scope) {
  if (dir.watches.empty()) return ListingsHold(dir, scope);
  if (scope == nullptr || !scope->changesRead) CollectDirChanges();
  if (scope != nullptr) scope->changesRead = true;
  for (const WatchCheck& w : dir.watches) {
    if (DirChangeCount(w.id) != w.changes) return false;
  }
  return true;
}

void Unwatch(ResolvedDir& dir) {
  for (const WatchCheck& w : dir.watches) UnwatchDirectory(w.id);
  dir.watches.clear();
}

// Watches every directory searched; false (and nothing watched) unless all are.
bool WatchSearched(ResolvedDir& dir) {
  for (const std::string& searched : dir.searched) {
    const int id = WatchDirectory(searched);
    if (id == 0) return Unwatch(dir), false;
    dir.watches.push_back({id, 0});
  }
  CollectDirChanges();
  for (WatchCheck& w : dir.watches) w.changes = DirChangeCount(w.id);
  return true;
}

void ForgetDir(std::unordered_map<std::string, ResolvedDir>::iterator it) {
  Unwatch(it->second);
  g_resolved.dirs.erase(it);
}

// Keeps a directory part. Once its directories are watched, the listings are
// checked once more, so that no change between the lookups and the start of
// the watches goes unseen.
void RememberDir(const std::string& key, ResolvedDir dir) {
  if (const auto old = g_resolved.dirs.find(key); old != g_resolved.dirs.end()) ForgetDir(old);
  if (WatchSearched(dir) && !ListingsHold(dir, nullptr)) return Unwatch(dir);
  if (g_resolved.dirs.size() >= kMaxResolvedDirs) ForgetDir(g_resolved.dirs.begin());
  g_resolved.dirs.emplace(key, std::move(dir));
}

// The path through a kept directory part; false when there is none or it may
// no longer hold (the caller then resolves step by step).
bool ResolveThroughKept(const std::string& key, const std::vector<PathPart>& parts, size_t known, ResolvedPath& r,
                        ResolveScope* scope) {
  const auto it = g_resolved.dirs.find(key);
  if (it == g_resolved.dirs.end()) return false;
  if (!ChecksHold(it->second, scope)) {
    ForgetDir(it);
    return false;
  }
  const ResolvedDir& dir = it->second;
  LookupTrace trace;
  auto found = LookupHostName(dir.hostDir, parts.back().dos, &trace);
  if (!found && !trace.listed) return false;  // the directory itself may be gone
  for (const auto& [dos, host] : dir.handedOut) RememberHandedOut(dos, host);
  for (size_t i = 0; i < known; ++i) r.hostComponents.push_back(parts[i].host);
  r.hostComponents.insert(r.hostComponents.end(), dir.hostComponents.begin(), dir.hostComponents.end());
  r.hostDir = dir.hostDir;
  r.lastDos = parts.back().dos;
  r.found = found.has_value();
  if (found) {
    r.hostName = std::move(*found);
    r.hostComponents.push_back(r.hostName);
  }
  r.statted = trace.statted;
  r.entry = trace.entry;
  r.hostGuess = r.HostPath();
  return true;
}

void MissingDirectory(const std::vector<PathPart>& parts, size_t from, const std::string& host, ResolvedPath& r) {
  r.error = kDosPathNotFound;
  r.hostGuess = host;
  for (size_t k = from; k < parts.size(); ++k) r.hostGuess = JoinHost(r.hostGuess, DosToHostName(parts[k].dos));
}

// Resolves the parts one by one from the drive root. With a key, the
// directory part is kept when every listing that gave it a name can be
// checked later.
void ResolveSteps(const std::vector<PathPart>& parts, ResolvedPath& r, const std::string* key) {
  std::string host = g_dos.drives[DriveIndex(r.drive)].hostRoot;
  r.found = true;
  r.hostDir = host;
  ResolvedDir kept;
  bool keepable = key != nullptr;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string name = parts[i].host;
    if (!parts[i].known) {
      LookupTrace trace;
      auto found = LookupHostName(host, parts[i].dos, &trace);
      if (!found) {
        if (!last) return MissingDirectory(parts, i, host, r);
        r.found = false;
      } else {
        name = std::move(*found);
        if (last) {
          r.statted = trace.statted;
          r.entry = trace.entry;
        }
        if (!last) kept.searched.push_back(host);
        if (!last && !trace.exact) {
          keepable = keepable && trace.trusted;
          kept.checks.push_back({host, trace.mtimeNs});
          kept.handedOut.emplace_back(DosUpper(parts[i].dos), name);
        }
      }
    }
    r.hostDir = host;
    r.lastDos = parts[i].dos;
    if (!r.found) break;
    r.hostName = name;
    r.hostComponents.push_back(name);
    if (!last && !parts[i].known) kept.hostComponents.push_back(name);
    host = JoinHost(host, name);
    if (!last && !parts[i + 1].known && !IsDirectory(host)) return MissingDirectory(parts, i + 1, host, r);
    if (i + 2 == parts.size() && keepable) {
      kept.hostDir = host;
      RememberDir(*key, std::move(kept));
    }
  }
  r.hostGuess = r.HostPath();
}

}  // namespace

ResolvedPath ResolveDosPath(std::string_view path, ResolveScope* scope) {
  ResolvedPath r;
  DosPathParts split;
  std::vector<PathPart> parts;
  const bool ok = SplitInto(path, split, parts, false);
  r.drive = split.drive;
  r.error = split.error;
  if (!ok) return r;
  size_t known = 0;
  while (known < parts.size() && parts[known].known) ++known;
  if (known + 1 >= parts.size()) {  // no directory component to look up
    ResolveSteps(parts, r, nullptr);
    return r;
  }
  std::string start = g_dos.drives[DriveIndex(r.drive)].hostRoot;
  for (size_t i = 0; i < known; ++i) start = JoinHost(start, parts[i].host);
  const std::string key = DirKey(start, parts, known, parts.size() - 1);
  if (!ResolveThroughKept(key, parts, known, r, scope)) ResolveSteps(parts, r, &key);
  return r;
}

std::string DeviceNameOf(std::string_view dosPath) {
  const size_t sep = dosPath.find_last_of("\\/:");
  std::string_view last = sep == std::string_view::npos ? dosPath : dosPath.substr(sep + 1);
  last = last.substr(0, last.find('.'));
  const std::string upper = DosUpper(last);
  for (const char* dev : {"NUL", "CON", "PRN", "AUX", "LPT1", "LPT2", "LPT3"}) {
    if (upper == dev) return upper;
  }
  return "";
}

std::string DosPathOfHostPath(const std::string& hostPath) {
  const std::vector<std::string> parts = HostComponents(hostPath);
  size_t rootLength = 0;
  const int index = LongestPrefixDrive(g_dos, parts, rootLength);
  if (index < 0) return "";
  std::string dos = std::string(1, static_cast<char>('A' + index)) + ":";
  std::string host = g_dos.drives[index].hostRoot;
  for (size_t i = rootLength; i < parts.size(); ++i) {
    dos += "\\" + DosNameOfComponent(host, parts[i]);
    host = JoinHost(host, parts[i]);
  }
  return parts.size() == rootLength ? dos + "\\" : dos;
}

std::string CurrentHostDir(char letter) {
  const int index = DriveIndex(letter);
  if (index < 0 || !g_dos.drives[index].mapped) return "";
  const Drive& d = g_dos.drives[index];
  return JoinComponents(d.hostRoot, d.curHost, SIZE_MAX);
}

}  // namespace platform::internal
