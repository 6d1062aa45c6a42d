// Random key scripts through KorProg's menus, help pages and directory
// windows on a small temporary tree. Every run must end by itself (quit or
// script exhausted) within a time limit, without a sanitizer report, and
// without touching a file outside the drives it was given.
//
// KOR_MONKEY_SEEDS=FIRST-LAST and KOR_MONKEY_KEYS=N run other seeds and
// lengths by hand (the fixed set below is what CTest runs).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using kortest::RunOptions;
using kortest::RunResult;
using kortest::TempDir;
using kortest::WriteFile;

constexpr int kTimeoutSeconds = 30;
constexpr uint32_t kFirstSeed = 1, kLastSeed = 40;
constexpr int kKeysPerScript = 300;

// --- the key alphabet --------------------------------------------------------

struct WeightedKey {
  const char* token;  // script text of the key
  int weight;
};

// Keys of the main menu, information menu, help pages, directory windows and
// their dialogues. Esc is rare so that a run gets deep into the screens.
const WeightedKey kAlphabet[] = {
    {"<Up>", 12}, {"<Down>", 16}, {"<Left>", 6}, {"<Right>", 6}, {"<PgUp>", 4}, {"<PgDn>", 4},
    {"<Home>", 4}, {"<End>", 4}, {"<C-PgDn>", 2}, {"<C-PgUp>", 2}, {"<C-Home>", 1}, {"<C-End>", 1},
    {"<C-Left>", 1}, {"<C-Right>", 1}, {"<Enter>", 16}, {"<Space>", 10}, {"<Tab>", 6}, {"<S-Tab>", 4},
    {"<BS>", 4}, {"<Del>", 4}, {"<Ins>", 2}, {"<Esc>", 5}, {"<busy><Esc>", 1}, {"<F1>", 3},
    {"<F2>", 6}, {"<S-F2>", 1}, {"<C-F2>", 1}, {"<F3>", 1}, {"<F10>", 1},
    // Keys of the directory windows and the menus, in both cases.
    {"s", 8}, {"S", 4}, {"a", 4}, {"A", 4}, {"d", 4}, {"D", 3}, {"f", 4}, {"F", 2}, {"r", 4}, {"R", 3},
    {"l", 6}, {"L", 4}, {"o", 4}, {"O", 4}, {"m", 4}, {"M", 4}, {"b", 2}, {"B", 2}, {"?", 3}, {"n", 4},
    {"N", 4}, {"y", 6}, {"Y", 4}, {"w", 2}, {"W", 2}, {"h", 2}, {"c", 2}, {"p", 2}, {"x", 2}, {"e", 2},
    // Text for names, masks and paths.
    {"t", 2}, {"k", 2}, {"z", 1}, {"G", 1}, {"H", 1}, {"T", 1}, {"X", 1}, {"E", 1}, {"U", 1}, {"V", 1},
    {"0", 1}, {"1", 2}, {"2", 1}, {"5", 1}, {"9", 1}, {".", 4}, {"*", 4}, {"?", 1}, {"\\", 3}, {":", 2},
    {"-", 1}, {"_", 1}, {"~", 1}, {"<lt>", 1}, {"/", 1},
    // Ctrl and Alt keys.
    {"<C-s>", 3}, {"<C-f>", 3}, {"<C-l>", 3}, {"<C-c>", 3}, {"<C-a>", 1}, {"<C-e>", 1}, {"<C-x>", 1},
    {"<C-y>", 1}, {"<A-s>", 3}, {"<A-c>", 3}, {"<A-x>", 1}, {"<A-1>", 1}, {"<CapsLock>", 1},
};

// The keys that quit (the main menu takes q as Q), drawn for one key in 400
// only so that most runs go on to their last key.
const WeightedKey kQuitKeys[] = {{"q", 1}, {"Q", 1}, {"<C-q>", 1}};

// Whole names, masks and paths of the tree, and short key sequences that set
// up a copy between two directories, so that dialogues also meet existing
// files, directories and other drives.
const WeightedKey kWords[] = {
    {"<Right><C-c>D:\\SUB1<Enter><Left>", 3}, {"<Left><C-c>D:\\SUB1<Enter><Right>", 2}, {"<C-s>O", 1},
    {"<C-s>o", 1}, {"<C-s>M", 1}, {"<C-s>m", 1}, {"<C-s><Del>", 1}, {"sss", 2}, {"<C-c>D:\\MANY<Enter>", 2},
    {"<Right><C-c>D:\\MANY<Enter><Left>", 1},
    {"<C-c>D:\\L01\\LEVEL02\\LEVEL03\\LEVEL04\\LEVEL05\\LEVEL06<Enter>", 2},
    {"<Right><C-c>D:\\L01\\LEVEL02\\LEVEL03\\LEVEL04\\LEVEL05\\LEVEL06\\LEVEL07<Enter><Left>", 2},
    {"LONGNAME.EXT", 1}, {"dNEWDIR<Enter>", 1},
    {"ALPHA.TXT", 3}, {"BETA.TXT", 2}, {"EMPTY.DAT", 1}, {"SUB1", 2}, {"NEWDIR", 2}, {"*.TXT", 2},
    {"*.*", 2}, {"A*", 1}, {"D:\\", 2}, {"D:\\SUB1", 2}, {"D:\\SUB2\\DEEPER", 1}, {"E:\\", 1},
    {"P:\\", 1}, {"..", 1}, {"<A-c>d", 1}, {"<A-c>e", 1},
};

int TotalWeight(const WeightedKey* keys, size_t count) {
  int total = 0;
  for (size_t i = 0; i < count; ++i) total += keys[i].weight;
  return total;
}

// Draws from the weights with the generator's raw output, so a seed gives
// the same script with every standard library.
const char* Draw(std::mt19937& rng, const WeightedKey* keys, size_t count) {
  int pick = static_cast<int>(rng() % static_cast<uint32_t>(TotalWeight(keys, count)));
  for (size_t i = 0; i < count; ++i) {
    pick -= keys[i].weight;
    if (pick < 0) return keys[i].token;
  }
  return "";
}

// A script of random keys; one item in 25 is a whole word.
std::string MakeScript(std::mt19937& rng, int keys) {
  std::string script;
  for (int i = 0; i < keys; ++i) {
    const uint32_t kind = rng() % 400;
    script += kind == 0  ? Draw(rng, kQuitKeys, std::size(kQuitKeys))
              : kind < 17 ? Draw(rng, kWords, std::size(kWords))
                          : Draw(rng, kAlphabet, std::size(kAlphabet));
  }
  return script;
}

// One run: the switches, extra environment and the keys.
struct Scenario {
  std::vector<std::string> switches;
  std::map<std::string, std::string> env;
  std::string keys;
};

// Keys after the random ones that leave most screens and quit, so that most
// runs also end through the exit procedure.
constexpr const char* kQuitTail = "<Esc><Esc><Esc><Esc><Esc><Esc>Q";

// The scenario of a seed: a start in the windows (/D, also on a given
// directory), the map (/M), the application menu (/A) or the main menu (/U);
// one seed in five makes one DOS operation fail (once or from then on; never
// the first open, which is the start-up check of the program's own file),
// one in seven runs on a small heap.
Scenario ScenarioOf(uint32_t seed, int keys) {
  std::mt19937 rng(seed);
  Scenario s;
  const char* switches[] = {
      "/U", "/D", "/D", "/DD:\\SUB1", "/D", "/M",
      "/DD:\\L01\\LEVEL02\\LEVEL03\\LEVEL04\\LEVEL05\\LEVEL06\\LEVEL07\\LEVEL08\\LEVEL09", "/A"};
  s.switches = {switches[seed % std::size(switches)]};
  if (seed % 5 == 0) {
    const char* ops[] = {"create", "open", "read", "write", "close", "seek", "rename", "delete", "getattr",
                         "setattr", "settime", "mkdir", "rmdir", "chdir", "findfirst", "alloc"};
    const int errors[] = {2, 3, 4, 5, 8, 19, 21, 29, 30, 32};
    s.env["KOR_FAULT"] = std::string(ops[rng() % std::size(ops)]) + "@" + std::to_string(2 + rng() % 40) +
                         (rng() % 2 == 0 ? "+" : "") + "=" + std::to_string(errors[rng() % std::size(errors)]);
  }
  if (seed % 7 == 0) {
    const int heaps[] = {20000, 70000, 150000, 400000};
    s.env["KOR_HEAP"] = std::to_string(heaps[rng() % std::size(heaps)]);
  }
  s.keys = MakeScript(rng, keys) + kQuitTail;
  return s;
}

// --- the temporary tree ---------------------------------------------------------

// Names, sizes, modes, times and contents of every file below a directory.
std::string Snapshot(const std::string& dir) {
  std::string out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; it != end; it.increment(ec)) {
    struct stat st{};
    if (lstat(it->path().c_str(), &st) != 0) continue;
    out += it->path().string() + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) out += " " + kortest::ReadFile(it->path());
    out += "\n";
  }
  return out;
}

// Sets the DOS attributes kept in the extended attribute (where supported).
void DosAttributes(const std::string& path, const std::string& value) {
  setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0);
}

// Dates a file back a year, so that copies meet older and newer files.
void Age(const std::string& path) {
  const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void MakeDir(const std::string& path, mode_t mode = 0755) {
  mkdir(path.c_str(), 0755);
  chmod(path.c_str(), mode);
}

// One run's world: the tree the windows work on (D:), the Data/Work
// directory (E:), a copy of the programs (P:, so that no key can harm the
// build), and a directory outside every drive that must stay as it is.
struct World {
  TempDir root;
  std::string tree = root.Sub("tree");
  std::string outside = root.Sub("outside");
  std::string outsideBefore;

  World() {
    MakeDir(tree);
    WriteFile(tree + "/ALPHA.TXT", "alpha\nbeta\ngamma\n");
    WriteFile(tree + "/beta.txt", "alpha\nbeta\ngamma\n");
    WriteFile(tree + "/Alpha.txt", "same name in other case\n");
    WriteFile(tree + "/Mixed Case Name With Spaces.document", std::string(3000, 'm'));
    WriteFile(tree + "/.profile", "hidden by its dot\n");
    WriteFile(tree + "/a.b.c.d", "alpha\nbeta\nomega\n");
    WriteFile(tree + "/EMPTY.DAT", "");
    WriteFile(tree + "/READONLY.TXT", "read only\n");
    chmod((tree + "/READONLY.TXT").c_str(), 0444);
    WriteFile(tree + "/BIG.BIN", std::string(200000, 'b'));
    WriteFile(tree + "/caf\xc3\xa9.txt", "non-ascii name\n");
    symlink("ALPHA.TXT", (tree + "/link.txt").c_str());
    // Host things DOS never had: device names, names DOS refuses, bytes
    // that are no UTF-8, a very long name, a named pipe, dangling and
    // looping links and a link back up the tree.
    for (const char* name : {"con", "NUL.TXT", "prn", "star*.txt", "back\\slash", "trail. ", "\xff\xfe.bin"}) {
      WriteFile(tree + "/" + name, "odd name\n");
    }
    WriteFile(tree + "/" + std::string(200, 'n') + ".txt", "long name\n");
    mkfifo((tree + "/PIPE").c_str(), 0644);
    symlink("nowhere", (tree + "/dangling").c_str());
    symlink("loop", (tree + "/loop").c_str());
    WriteFile(tree + "/SYSTEM.SYS", "system file\n");
    DosAttributes(tree + "/SYSTEM.SYS", "0x24");
    WriteFile(tree + "/HIDDEN.TXT", "hidden file\n");
    DosAttributes(tree + "/HIDDEN.TXT", "0x22");
    // Names that meet those above in a copy or move.
    MakeDir(tree + "/SUB1");
    WriteFile(tree + "/SUB1/ALPHA.TXT", "alpha\nbeta\ndelta\n");
    WriteFile(tree + "/SUB1/BETA.TXT", "older\n");
    Age(tree + "/SUB1/BETA.TXT");
    WriteFile(tree + "/SUB1/NOTES.DOC", "notes\n");
    WriteFile(tree + "/SUB1/READONLY.TXT", "read only too\n");
    chmod((tree + "/SUB1/READONLY.TXT").c_str(), 0444);
    WriteFile(tree + "/SUB1/SYSTEM.SYS", "another system file\n");
    DosAttributes(tree + "/SUB1/SYSTEM.SYS", "0x24");
    WriteFile(tree + "/SUB1/HIDDEN.TXT", "");
    DosAttributes(tree + "/SUB1/HIDDEN.TXT", "0x22");
    MakeDir(tree + "/SUB1/BIG.BIN");
    symlink("..", (tree + "/SUB1/UP").c_str());
    MakeDir(tree + "/Long Directory Name");
    WriteFile(tree + "/Long Directory Name/inside.txt", "inside\n");
    MakeDir(tree + "/sub2");
    MakeDir(tree + "/sub2/deeper");
    WriteFile(tree + "/sub2/deeper/file.c", "int main;\n");
    MakeDir(tree + "/EMPTYDIR");
    // A directory of many pages, and a chain of directories deeper than DOS
    // paths go.
    MakeDir(tree + "/MANY");
    for (int i = 0; i < 700; ++i) {
      WriteFile(tree + "/MANY/F" + std::to_string(1000 + i * 7) + ".TXT", std::to_string(i % 3));
    }
    std::string deep = tree + "/L01";
    MakeDir(deep);
    for (int level = 2; level <= 12; ++level) {
      deep += (level < 10 ? "/LEVEL0" : "/LEVEL") + std::to_string(level);
      MakeDir(deep);
      WriteFile(deep + "/ALPHA.TXT", "alpha\nbeta\ngamma\n");
    }
    MakeDir(tree + "/NOPERM");
    WriteFile(tree + "/NOPERM/SECRET.TXT", "secret\n");
    chmod((tree + "/NOPERM").c_str(), 0);
    MakeDir(root.Sub("data"));
    MakeDir(root.Sub("home"));
    MakeDir(root.Sub("prog"));
    for (const char* name : {"korstart", "korprog", "Help.Dta"}) {
      fs::copy_file(std::string(KOR_BIN_DIR) + "/" + name, root.Sub("prog/") + name);
    }
    chmod(root.Sub("prog/korstart").c_str(), 0755);
    chmod(root.Sub("prog/korprog").c_str(), 0755);
    MakeDir(outside);
    WriteFile(outside + "/KEEP.TXT", "must stay\n");
    MakeDir(outside + "/KEEPDIR");
    WriteFile(outside + "/KEEPDIR/ALPHA.TXT", "alpha\n");
    outsideBefore = Snapshot(outside);
  }

  // Gives every directory back its permissions so that the tree can go.
  ~World() {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root.path, ec), end; it != end; it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
    }
  }

  // Names in the directory above the drives, sorted.
  std::string RootEntries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(root.path)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
  }

  RunResult Run(const Scenario& s) {
    RunOptions options;
    options.program = root.Sub("prog/korstart");
    options.args = {"--colour=1"};
    options.args.insert(options.args.end(), s.switches.begin(), s.switches.end());
    options.keys = s.keys;
    options.env = s.env;
    options.env["HOME"] = root.Sub("home");
    options.env["XDG_CONFIG_HOME"] = root.Sub("home");
    options.env["XDG_DATA_HOME"] = root.Sub("data");
    options.env["KOR_DRIVES"] = "D=" + tree + ";E=" + root.Sub("data") + ";P=" + root.Sub("prog");
    options.env["KOR_DATE"] = "2026-12-22 10:00:00";
    options.workingDirectory = tree;
    options.timeoutSeconds = kTimeoutSeconds;
    return RunProgram(options);
  }
};

// --- the checks -------------------------------------------------------------

// The first sanitizer report in the text. Leaks count only after a normal
// end: when the script runs out, the program ends at once from inside the
// routine that waited for the key, whose blocks are then still held only by
// its stack (as at any halt on DOS, where they go with the process).
std::string SanitizerReport(const std::string& err, bool countLeaks) {
  for (const char* marker : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"}) {
    if (!countLeaks && std::string(marker) == "ERROR: LeakSanitizer") continue;
    const size_t at = err.find(marker);
    if (at != std::string::npos) return err.substr(at > 200 ? at - 200 : 0, 3000);
  }
  return {};
}

// The scenario as a reader reproduces it.
std::string Describe(const Scenario& s) {
  std::string out = "switches:";
  for (const std::string& sw : s.switches) out += " " + sw;
  for (const auto& [name, value] : s.env) out += "\nenv: " + name + "=" + value;
  return out + "\nscript: " + s.keys + "\n";
}

// Runs one scenario on a fresh world; an empty text when the run was sound,
// otherwise what went wrong, with what it takes to reproduce it.
std::string RunAndCheck(const Scenario& s) {
  World world;
  // The control files are written first, so that a fault hits KorProg only.
  if (!s.env.empty()) world.Run({{"/U"}, {}, "Q"});
  const RunResult r = world.Run(s);
  std::string fault;
  if (r.timedOut) {
    fault += "hang: killed after " + std::to_string(kTimeoutSeconds) + " s\n";
  } else if (r.exitCode != 0 && r.exitCode != 99) {
    fault += "exit code " + std::to_string(r.exitCode) + "\n";
  }
  const std::string report = SanitizerReport(r.stderrText, r.exitCode != 99);
  if (!report.empty()) fault += "sanitizer report:\n" + report + "\n";
  if (Snapshot(world.outside) != world.outsideBefore) fault += "a file outside the drives changed\n";
  const std::string rootEntries = world.RootEntries();
  if (rootEntries != "data home outside prog tree ") fault += "the root now holds " + rootEntries + "\n";
  if (fault.empty()) return {};
  return fault + Describe(s) + "last screen:\n" + r.Final().Joined() + "stderr:\n" + r.stderrText.substr(0, 2000);
}

void SeedRange(uint32_t& first, uint32_t& last, int& keys) {
  first = kFirstSeed;
  last = kLastSeed;
  keys = kKeysPerScript;
  if (const char* range = std::getenv("KOR_MONKEY_SEEDS")) {
    unsigned a = 0, b = 0;
    if (std::sscanf(range, "%u-%u", &a, &b) == 2) {
      first = a;
      last = b;
    }
  }
  if (const char* n = std::getenv("KOR_MONKEY_KEYS")) keys = std::atoi(n);
}

TEST(KorProgMonkey, RandomScriptsEndCleanly) {
  uint32_t first = 0, last = 0;
  int keys = 0;
  SeedRange(first, last, keys);
  for (uint32_t seed = first; seed <= last; ++seed) {
    const std::string fault = RunAndCheck(ScenarioOf(seed, keys));
    if (!fault.empty()) ADD_FAILURE() << "seed " << seed << " (" << keys << " keys): " << fault;
  }
}

// Reduced scripts of faults the random runs found.
struct Regression {
  const char* name;
  Scenario scenario;
};

const Regression kRegressions[] = {
    // Copying a named pipe: opening it for reading waited for a writer for
    // ever; it is now refused as no plain file (a source file error).
    {"CopyOfANamedPipe", {{"/D"}, {}, "<Right><C-c>D:\\SUB1<Enter><Left><C-s>O<Esc><Esc>Q"}},
    {"CompareWithANamedPipe", {{"/D"}, {}, "SPIPE<Enter>SEMPTY.DAT<Enter>f<Esc><Esc>Q"}},
};

TEST(KorProgMonkey, ReducedScriptsOfFoundFaults) {
  for (const Regression& r : kRegressions) {
    const std::string fault = RunAndCheck(r.scenario);
    if (!fault.empty()) ADD_FAILURE() << r.name << ": " << fault;
  }
}

}  // namespace
