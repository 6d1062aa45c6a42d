#include "platform/internal/drives.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/internal/hostfs.h"
#include "platform/internal/names.h"

namespace platform::internal {

namespace {

// The drive table and the current directories of this program.
DosState g_dos;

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

ResolvedPath ResolveDosPath(std::string_view path) {
  ResolvedPath r;
  DosPathParts split;
  std::vector<PathPart> parts;
  const bool ok = SplitInto(path, split, parts, false);
  r.drive = split.drive;
  r.error = split.error;
  if (!ok) return r;
  std::string host = g_dos.drives[DriveIndex(r.drive)].hostRoot;
  r.found = true;
  r.hostDir = host;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string name = parts[i].host;
    if (!parts[i].known) {
      auto found = LookupHostName(host, parts[i].dos);
      if (!found) {
        if (!last) {
          r.error = kDosPathNotFound;
          r.hostGuess = host;
          for (size_t k = i; k < parts.size(); ++k) r.hostGuess = JoinHost(r.hostGuess, DosToHostName(parts[k].dos));
          return r;
        }
        r.found = false;
      } else {
        name = std::move(*found);
      }
    }
    r.hostDir = host;
    r.lastDos = parts[i].dos;
    if (!r.found) break;
    r.hostName = name;
    r.hostComponents.push_back(name);
    host = JoinHost(host, name);
    if (!last && !parts[i + 1].known && !IsDirectory(host)) {
      r.error = kDosPathNotFound;
      r.hostGuess = host;
      for (size_t k = i + 1; k < parts.size(); ++k) r.hostGuess = JoinHost(r.hostGuess, DosToHostName(parts[k].dos));
      return r;
    }
  }
  r.hostGuess = r.HostPath();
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
