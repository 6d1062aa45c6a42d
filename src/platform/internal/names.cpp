#include "platform/internal/names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/internal/hostfs.h"

namespace platform::internal {

namespace {

constexpr size_t kMaxCachedViews = 64;
constexpr size_t kMaxRememberedNames = 50000;
// A directory changed this shortly before it was listed may change again
// within the same time stamp tick: such a listing is not trusted later.
constexpr int64_t kRacyNs = 20'000'000;

// Views of recently listed directories, keyed by host directory path.
struct ViewCache {
  std::unordered_map<std::string, std::shared_ptr<DirView>> views;
} g_viewCache;

// DOS names handed out whose host spelling differs, in two generations so that
// the memory stays bounded: when `current` is full it becomes `previous`.
struct HandedOutNames {
  std::unordered_map<std::string, std::string> current;
  std::unordered_map<std::string, std::string> previous;
} g_handedOut;

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The CP437 form of a host name (ASCII names are their own, others are
// converted into buf); `exact` tells whether it converts back to the same
// bytes (every character representable).
std::string_view Cp437Form(std::string_view hostName, std::string& buf, bool& exact) {
  exact = true;
  if (IsAscii(hostName)) return hostName;
  buf = HostToDosName(hostName);
  exact = DosToHostName(buf) == hostName;
  return buf;
}

uint32_t Fnv1a(uint32_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

uint32_t DosNameHash(std::string_view dos) { return Mix(Fnv1a(2166136261u, dos.data(), dos.size())); }
uint32_t HostNameHash(std::string_view host) { return Mix(Fnv1a(2166136261u, host.data(), host.size()) ^ 0x5bd1e995u); }

// Writes the alias of a host name into out (12 bytes); returns its length.
uint8_t AliasInto(std::string_view hostName, uint32_t salt, char* out) {
  bool exact = false;
  std::string buf;
  std::string_view rest = Cp437Form(hostName, buf, exact);
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  const size_t dot = rest.rfind('.');
  const std::string_view base = dot == std::string_view::npos ? rest : rest.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  uint8_t n = 0;
  for (char c : base) {
    if (n == 4) break;
    const uint8_t u = DosUpperChar(static_cast<uint8_t>(c));
    if (DosNameChar(u)) out[n++] = static_cast<char>(u);
  }
  uint32_t h = Fnv1a(2166136261u, hostName.data(), hostName.size());
  if (salt != 0) h = Fnv1a(h, &salt, sizeof salt);
  h = Mix(h) % (36u * 36u * 36u);
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  out[n++] = '~';
  out[n++] = kDigits[h / 1296];
  out[n++] = kDigits[h / 36 % 36];
  out[n++] = kDigits[h % 36];
  uint8_t e = 0;
  for (char c : ext) {
    if (e == 3) break;
    const uint8_t u = DosUpperChar(static_cast<uint8_t>(c));
    if (!DosNameChar(u)) continue;
    if (e == 0) out[n++] = '.';
    out[n++] = static_cast<char>(u);
    ++e;
  }
  return n;
}

// How a host name shows: exactly its own upper-case 8.3 spelling (0), a valid
// 8.3 name in another case (1), or an alias (2). The candidate DOS name goes to out.
uint8_t Classify(std::string_view hostName, char* out, uint8_t& length) {
  bool exact = false;
  std::string buf;
  const std::string_view dos = Cp437Form(hostName, buf, exact);
  if (exact && Valid83(dos)) {
    bool same = true;
    for (size_t i = 0; i < dos.size(); ++i) {
      const char u = static_cast<char>(DosUpperChar(static_cast<uint8_t>(dos[i])));
      same = same && u == dos[i];
      out[i] = u;
    }
    length = static_cast<uint8_t>(dos.size());
    return same ? 0 : 1;
  }
  length = AliasInto(hostName, 0, out);
  return 2;
}

// Open addressing with linear probing over entry index + 1 (0 = free): the
// slot holding the key, or the free slot where it would go.
template <typename KeyOf>
size_t ProbeSlot(const std::vector<uint32_t>& table, std::string_view key, uint32_t hash, KeyOf keyOf) {
  const size_t mask = table.size() - 1;
  size_t slot = hash & mask;
  while (table[slot] != 0 && keyOf(table[slot] - 1) != key) slot = (slot + 1) & mask;
  return slot;
}

size_t FindSlot(const DirView& view, std::string_view dos) {
  return ProbeSlot(view.table, dos, DosNameHash(dos), [&](uint32_t e) { return DirView::DosName(view.entries[e]); });
}

size_t FindHostSlot(const DirView& view, std::string_view host) {
  return ProbeSlot(view.hostTable, host, HostNameHash(host), [&](uint32_t e) { return view.HostName(view.entries[e]); });
}

// Empties a slot and moves later members of its probe run back so that every
// key stays reachable from its home slot (no tombstones).
template <typename HashOf>
void EraseSlot(std::vector<uint32_t>& table, size_t hole, HashOf hashOf) {
  const size_t mask = table.size() - 1;
  table[hole] = 0;
  for (size_t j = (hole + 1) & mask; table[j] != 0; j = (j + 1) & mask) {
    const size_t home = hashOf(table[j] - 1) & mask;
    const bool reachable = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (reachable) continue;
    table[hole] = table[j];
    table[j] = 0;
    hole = j;
  }
}

size_t TableCapacity(size_t entries) {
  size_t capacity = 16;
  while (capacity < entries * 2) capacity <<= 1;
  return capacity;
}

void BuildHostTable(DirView& view) {
  view.hostTable.assign(view.table.size(), 0);
  for (uint32_t e = 0; e < view.entries.size(); ++e) view.hostTable[FindHostSlot(view, view.HostName(view.entries[e]))] = e + 1;
}

struct Challenge {
  size_t slot;
  uint32_t entry;
};

// Gives each contested name to the best claimant: valid 8.3 names before
// aliases, then the lowest host name. The others are returned as losers.
void SettleContests(DirView& view, const std::vector<uint8_t>& kinds, std::vector<Challenge>& challenges,
                    std::vector<uint32_t>& losers) {
  std::sort(challenges.begin(), challenges.end(),
            [](const Challenge& a, const Challenge& b) { return a.slot < b.slot || (a.slot == b.slot && a.entry < b.entry); });
  auto better = [&](uint32_t a, uint32_t b) {
    if (kinds[a] != kinds[b]) return kinds[a] < kinds[b];
    return view.HostName(view.entries[a]) < view.HostName(view.entries[b]);
  };
  for (size_t i = 0; i < challenges.size();) {
    const size_t slot = challenges[i].slot;
    uint32_t best = view.table[slot] - 1;
    for (; i < challenges.size() && challenges[i].slot == slot; ++i) {
      const uint32_t e = challenges[i].entry;
      if (better(e, best)) {
        losers.push_back(best);
        best = e;
      } else {
        losers.push_back(e);
      }
    }
    view.table[slot] = best + 1;
  }
}

// Rehashes the losers, in sorted host-name order, until each finds a free name.
void PlaceLosers(DirView& view, const std::vector<uint8_t>& kinds, std::vector<uint32_t>& losers) {
  std::sort(losers.begin(), losers.end(),
            [&](uint32_t a, uint32_t b) { return view.HostName(view.entries[a]) < view.HostName(view.entries[b]); });
  for (uint32_t e : losers) {
    ViewEntry& entry = view.entries[e];
    for (uint32_t salt = kinds[e] == 1 ? 0 : 1;; ++salt) {
      entry.dosLength = AliasInto(view.HostName(entry), salt, entry.dos);
      const size_t slot = FindSlot(view, DirView::DosName(entry));
      if (view.table[slot] == 0) {
        view.table[slot] = e + 1;
        break;
      }
    }
  }
}

// Assigns every entry its DOS name, resolving collisions deterministically.
void NameEntries(DirView& view, const std::vector<uint8_t>& kinds) {
  view.table.assign(TableCapacity(view.entries.size()), 0);
  for (uint32_t e = 0; e < view.entries.size(); ++e) {
    if (kinds[e] == 0) view.table[FindSlot(view, DirView::DosName(view.entries[e]))] = e + 1;
  }
  std::vector<Challenge> challenges;
  std::vector<uint32_t> losers;
  for (uint32_t e = 0; e < view.entries.size(); ++e) {
    if (kinds[e] == 0) continue;
    const size_t slot = FindSlot(view, DirView::DosName(view.entries[e]));
    if (view.table[slot] == 0) {
      view.table[slot] = e + 1;
    } else if (kinds[view.table[slot] - 1] == 0) {
      losers.push_back(e);
    } else {
      challenges.push_back({slot, e});
    }
  }
  SettleContests(view, kinds, challenges, losers);
  view.settled = losers.empty();
  PlaceLosers(view, kinds, losers);
  BuildHostTable(view);
}

std::shared_ptr<DirView> ListDirectory(const std::string& hostDir) {
  auto view = std::make_shared<DirView>();
  const int64_t listedNs = NowRealtimeNs();
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) return nullptr;
  struct stat st {};
  if (fstat(dirfd(dir), &st) != 0) {
    const int err = errno;
    closedir(dir);
    errno = err;
    return nullptr;
  }
  view->mtimeNs = MtimeNsOf(st);
  view->trusted = view->mtimeNs < listedNs - kRacyNs;
  std::vector<uint8_t> kinds;
  while (const dirent* d = readdir(dir)) {
    const std::string_view name(d->d_name);
    if (name == "." || name == ".." || name.size() > 0xFFFF) continue;
    ViewEntry e{};
    e.nameOffset = static_cast<uint32_t>(view->names.size());
    e.nameLength = static_cast<uint16_t>(name.size());
    e.type = d->d_type;
    view->names.append(name);
    kinds.push_back(Classify(name, e.dos, e.dosLength));
    view->entries.push_back(e);
  }
  closedir(dir);
  NameEntries(*view, kinds);
  return view;
}

bool StillValid(const DirView& view, const std::string& hostDir) {
  struct stat st {};
  return view.trusted && stat(hostDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && MtimeNsOf(st) == view.mtimeNs;
}

// The cached view of hostDir when the directory still has its mtime; a stale
// one is dropped.
std::shared_ptr<const DirView> CurrentCachedView(const std::string& hostDir) {
  auto it = g_viewCache.views.find(hostDir);
  if (it == g_viewCache.views.end()) return nullptr;
  if (StillValid(*it->second, hostDir)) return it->second;
  g_viewCache.views.erase(it);
  return nullptr;
}

// The cached view of hostDir, copied when a search still holds it, so that it
// can be changed in place; null when none is cached or the directory is gone.
DirView* EditableView(const std::string& hostDir, int64_t& mtime) {
  auto it = g_viewCache.views.find(hostDir);
  if (it == g_viewCache.views.end()) return nullptr;
  struct stat st {};
  if (stat(hostDir.c_str(), &st) != 0) {
    g_viewCache.views.erase(it);
    return nullptr;
  }
  mtime = MtimeNsOf(st);
  if (it->second.use_count() > 1) it->second = std::make_shared<DirView>(*it->second);
  return it->second.get();
}

void RebuildTable(DirView& view) {
  view.table.assign(TableCapacity(view.entries.size()), 0);
  for (uint32_t e = 0; e < view.entries.size(); ++e) view.table[FindSlot(view, DirView::DosName(view.entries[e]))] = e + 1;
  BuildHostTable(view);
}

// A new entry whose first DOS name is free takes it in a full listing too, and
// moves no other name: it is added in place. False when the view must be
// listed again instead.
bool AddToView(DirView& view, std::string_view hostName) {
  ViewEntry e{};
  Classify(hostName, e.dos, e.dosLength);
  if (hostName.size() > 0xFFFF || FindDosName(view, DirView::DosName(e)) >= 0) return false;
  e.nameOffset = static_cast<uint32_t>(view.names.size());
  e.nameLength = static_cast<uint16_t>(hostName.size());
  e.type = DT_UNKNOWN;
  view.names.append(hostName);
  view.entries.push_back(e);
  if (view.entries.size() * 2 > view.table.size()) {
    RebuildTable(view);
  } else {
    const auto index = static_cast<uint32_t>(view.entries.size());
    view.table[FindSlot(view, DirView::DosName(e))] = index;
    view.hostTable[FindHostSlot(view, hostName)] = index;
  }
  return true;
}

// Removing an entry frees its name; only when no name was rehashed does that
// leave every other name as a full listing would give it. False when the view
// must be listed again instead.
bool RemoveFromView(DirView& view, std::string_view hostName) {
  if (!view.settled) return false;
  const int64_t found = FindHostName(view, hostName);
  if (found < 0) return false;
  const auto index = static_cast<uint32_t>(found);
  EraseSlot(view.table, FindSlot(view, DirView::DosName(view.entries[index])),
            [&](uint32_t e) { return DosNameHash(DirView::DosName(view.entries[e])); });
  EraseSlot(view.hostTable, FindHostSlot(view, hostName), [&](uint32_t e) { return HostNameHash(view.HostName(view.entries[e])); });
  view.entries.erase(view.entries.begin() + static_cast<std::ptrdiff_t>(index));
  if (index == view.entries.size()) return true;
  // Later entries moved down by one.
  for (auto* table : {&view.table, &view.hostTable}) {
    for (uint32_t& slot : *table) slot -= slot > index + 1 ? 1 : 0;
  }
  return true;
}

bool HostEntryExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool Valid83(std::string_view dos) {
  const size_t dot = dos.find('.');
  const std::string_view base = dos.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  for (char c : base) {
    if (!DosNameChar(static_cast<uint8_t>(c))) return false;
  }
  if (dot == std::string_view::npos) return true;
  const std::string_view ext = dos.substr(dot + 1);
  if (ext.empty() || ext.size() > 3) return false;
  for (char c : ext) {
    if (!DosNameChar(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

std::string AliasOf(std::string_view hostName, uint32_t salt) {
  char out[12];
  return std::string(out, AliasInto(hostName, salt, out));
}

std::optional<std::string> Upper83Of(std::string_view hostName) {
  bool exact = false;
  std::string buf;
  const std::string_view dos = Cp437Form(hostName, buf, exact);
  if (!exact || !Valid83(dos)) return std::nullopt;
  return DosUpper(dos);
}

std::shared_ptr<const DirView> GetDirView(const std::string& hostDir) {
  if (auto cached = CurrentCachedView(hostDir)) return cached;
  std::shared_ptr<DirView> view = ListDirectory(hostDir);
  if (view == nullptr) return nullptr;
  if (g_viewCache.views.size() >= kMaxCachedViews) g_viewCache.views.erase(g_viewCache.views.begin());
  g_viewCache.views.emplace(hostDir, view);
  return view;
}

void InvalidateDirView(const std::string& hostDir) { g_viewCache.views.erase(hostDir); }

void NoteEntryAdded(const std::string& hostDir, std::string_view hostName) {
  int64_t mtime = 0;
  DirView* view = EditableView(hostDir, mtime);
  if (view == nullptr) return;
  if (!AddToView(*view, hostName)) return InvalidateDirView(hostDir);
  view->mtimeNs = mtime;
  view->trusted = true;
}

void NoteEntryRemoved(const std::string& hostDir, std::string_view hostName) {
  int64_t mtime = 0;
  DirView* view = EditableView(hostDir, mtime);
  if (view == nullptr) return;
  if (!RemoveFromView(*view, hostName)) return InvalidateDirView(hostDir);
  view->mtimeNs = mtime;
  view->trusted = true;
}

void NoteEntryRenamed(const std::string& fromDir, std::string_view fromName, const std::string& toDir,
                      std::string_view toName) {
  if (fromDir != toDir) {
    NoteEntryRemoved(fromDir, fromName);
    return NoteEntryAdded(toDir, toName);
  }
  int64_t mtime = 0;
  DirView* view = EditableView(fromDir, mtime);
  if (view == nullptr) return;
  if (!RemoveFromView(*view, fromName) || !AddToView(*view, toName)) return InvalidateDirView(fromDir);
  view->mtimeNs = mtime;
  view->trusted = true;
}

int64_t FindDosName(const DirView& view, std::string_view dosUpper) {
  if (dosUpper.size() > 12 || view.table.empty()) return -1;
  const size_t slot = FindSlot(view, dosUpper);
  return view.table[slot] == 0 ? -1 : static_cast<int64_t>(view.table[slot] - 1);
}

int64_t FindHostName(const DirView& view, std::string_view hostName) {
  if (view.hostTable.empty()) return -1;
  const size_t slot = FindHostSlot(view, hostName);
  return view.hostTable[slot] == 0 ? -1 : static_cast<int64_t>(view.hostTable[slot] - 1);
}

std::string DosNameOfHostEntry(const std::string& hostDir, std::string_view hostName) {
  if (const auto view = GetDirView(hostDir)) {
    const int64_t index = FindHostName(*view, hostName);
    if (index >= 0) return std::string(DirView::DosName(view->entries[static_cast<size_t>(index)]));
  }
  return "";
}

namespace {

// Programs are host executables without an extension: "KORPROG.EXE" or
// "KORPROG.COM" names the executable file "korprog" when no file of that
// name exists.
std::optional<std::string> ExecutableWithoutExtension(const std::string& hostDir, const std::string& upper) {
  if (upper.size() < 5) return std::nullopt;
  const std::string_view extension = std::string_view(upper).substr(upper.size() - 4);
  if (extension != ".EXE" && extension != ".COM") return std::nullopt;
  const auto view = GetDirView(hostDir);
  if (view == nullptr) return std::nullopt;
  const int64_t index = FindDosName(*view, upper.substr(0, upper.size() - 4));
  if (index < 0) return std::nullopt;
  std::string host(view->HostName(view->entries[static_cast<size_t>(index)]));
  struct stat st{};
  const std::string full = JoinHost(hostDir, host);
  if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(full.c_str(), X_OK) != 0) return std::nullopt;
  return host;
}

}  // namespace

std::optional<std::string> LookupHostName(const std::string& hostDir, std::string_view dosName, LookupTrace* trace) {
  LookupTrace unused;
  LookupTrace& t = trace != nullptr ? *trace : unused;
  t = LookupTrace{};
  std::string exact = DosToHostName(dosName);
  if (lstat(JoinHost(hostDir, exact).c_str(), &t.entry) == 0) {
    t.exact = true;
    t.statted = true;
    return exact;
  }
  const auto view = GetDirView(hostDir);
  if (view == nullptr) return std::nullopt;
  t.listed = true;
  t.trusted = view->trusted;
  t.mtimeNs = view->mtimeNs;
  const std::string upper = DosUpper(dosName);
  const int64_t index = FindDosName(*view, upper);
  if (index < 0) return ExecutableWithoutExtension(hostDir, upper);
  const std::string_view host = view->HostName(view->entries[static_cast<size_t>(index)]);
  RememberHandedOut(upper, host);
  return std::string(host);
}

void RememberHandedOut(std::string_view dosUpper, std::string_view hostName) {
  if (dosUpper == hostName) return;
  if (g_handedOut.current.size() >= kMaxRememberedNames) {
    g_handedOut.previous = std::move(g_handedOut.current);
    g_handedOut.current.clear();
  }
  auto [it, inserted] = g_handedOut.current.try_emplace(std::string(dosUpper), hostName);
  if (!inserted && it->second != hostName) it->second.assign(hostName);
}

std::string CreationHostName(const std::string& hostDir, std::string_view dosName) {
  const std::string upper = DosUpper(dosName);
  for (const auto* names : {&g_handedOut.current, &g_handedOut.previous}) {
    const auto it = names->find(upper);
    if (it == names->end()) continue;
    if (!HostEntryExists(JoinHost(hostDir, it->second))) return it->second;
    break;
  }
  return DosToHostName(dosName);
}

}  // namespace platform::internal
