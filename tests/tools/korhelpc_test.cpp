// The help compiler: the bytes it writes, the faults it refuses, and the
// help file the build made from help/*.txt.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

// Topics are numbered 0 to 254, and the file begins with one four-byte offset for each, 1020 bytes
// in all.
constexpr int kTopics = 255;
constexpr size_t kIndexSize = 4 * kTopics;
// Bytes taken from a page's start when it is read. The form feed must fall within them, which
// leaves at most 1779 bytes of text.
constexpr size_t kPageRead = 1780;

// The compiler is built beside the programs or in the build directory root.
std::string CompilerPath() {
  // The first path that exists wins. If neither does, the first is returned anyway, and Compile
  // then reports exit code 127.
  for (const char* path : {KOR_BIN_DIR "/korhelpc", KOR_BIN_DIR "/../korhelpc"}) {
    if (fs::exists(path)) return path;
  }
  return KOR_BIN_DIR "/korhelpc";
}

// The exit code stays -1 when a signal ended the compiler.
struct CompileResult {
  int exitCode = -1;
  std::string errors;  // what the compiler wrote on stderr
};

// Runs the compiler on the sources, writing output.
CompileResult Compile(const std::string& output, const std::vector<std::string>& sources,
                      const std::string& errorFile) {
  std::vector<std::string> args = {CompilerPath(), output};
  args.insert(args.end(), sources.begin(), sources.end());
  const pid_t pid = fork();
  if (pid == 0) {
    std::FILE* err = std::freopen(errorFile.c_str(), "w", stderr);
    std::FILE* out = std::freopen("/dev/null", "w", stdout);
    // Code 126 marks a failed redirection and 127 a failed start, so neither passes for a
    // successful compile.
    if (err == nullptr || out == nullptr) _exit(126);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must stay unchanged until execv has taken
    // them.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  CompileResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.errors = kortest::ReadFile(errorFile);
  return result;
}

// Reads four bytes, lowest first, by starting at the highest: 34 12 00 00 gives 0x1234. An offset
// outside the file makes at() throw, so a damaged file fails the test instead of yielding a stray
// value.
uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

// One topic as read back from a help file: its page texts without the form feed.
std::vector<std::string> ReadTopic(const std::string& file, int topic) {
  // Follows the file's three steps: the index entry gives the table, the table gives a page count
  // in one byte and then an offset per page, and each offset leads to text.
  const uint32_t table = U32(file, 4 * static_cast<size_t>(topic));
  const int count = static_cast<uint8_t>(file.at(table));
  std::vector<std::string> pages;
  for (int p = 0; p < count; ++p) {
    const uint32_t offset = U32(file, table + 1 + 4 * static_cast<size_t>(p));
    const std::string window = file.substr(offset, kPageRead);
    const size_t ff = window.find('\f');
    // Without a form feed in the window, the whole window is returned, so a comparison with the
    // expected text fails.
    pages.push_back(ff == std::string::npos ? window : window.substr(0, ff));
  }
  return pages;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty directory and
// no output file from another one.
class KorhelpcTest : public ::testing::Test {
 protected:
  std::string Source(const std::string& name, const std::string& text) {
    const std::string path = dir_.Sub(name);
    kortest::WriteFile(path, text);
    return path;
  }
  CompileResult Run(const std::vector<std::string>& sources) {
    return Compile(Output(), sources, dir_.Sub("errors.txt"));
  }
  std::string Output() const { return dir_.Sub("Help.Dta"); }

  kortest::TempDir dir_;
};

TEST_F(KorhelpcTest, WritesIndexPageTablesAndPages) {
  const auto map = Source("003-map.txt",
                          "Line one   \r\nLine two\n--- page ---\n\nCaf\xC3\xA9 \xE2\x95\x90\n\n\n");
  const auto editor = Source("000-editor.txt", "Editor help\n");
  // The sources are passed with topic 3 before topic 0, so the index must follow the numbers in
  // the file names and not the order of the arguments.
  ASSERT_EQ(Run({map, editor}).exitCode, 0);
  const std::string file = kortest::ReadFile(Output());
  ASSERT_GT(file.size(), kIndexSize);

  const uint32_t mapTable = U32(file, 4 * 3);
  // Two pages need a table of 1 + 2 * 4 = 9 bytes.
  ASSERT_LT(mapTable + 9, file.size());
  EXPECT_EQ(file[mapTable], 2);
  const uint32_t page1 = U32(file, mapTable + 1);
  const uint32_t page2 = U32(file, mapTable + 5);
  EXPECT_EQ(page1, mapTable + 9);  // pages follow their table
  // Blanks at line ends and empty lines at the page's end are dropped; the
  // lines are joined by CR LF and the page ends in a form feed; UTF-8 is
  // converted to code page 437 (e acute 130, double line 205).
  EXPECT_EQ(file.substr(page1, page2 - page1), "Line one\r\nLine two\f");
  // The empty line at the top of the second page is kept and shows as a leading CR LF.
  EXPECT_EQ(file.substr(page2, 8), std::string("\r\nCaf\x82 \xCD\f", 8));

  EXPECT_EQ(ReadTopic(file, 0), std::vector<std::string>{"Editor help"});
  // Every other topic shares one page that says there is no help.
  const uint32_t noHelp = U32(file, 4 * 1);
  EXPECT_NE(noHelp, mapTable);
  // Samples the numbers between, just after and far beyond the defined topics 0 and 3, up to the
  // last one.
  for (int t : {1, 2, 4, 100, 254}) EXPECT_EQ(U32(file, 4 * static_cast<size_t>(t)), noHelp);
  const std::vector<std::string> shared = ReadTopic(file, 1);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_NE(shared[0].find("no help"), std::string::npos);
  // A page buffer can be read in full from the last page.
  EXPECT_GE(file.size(), page2 + kPageRead);
}

TEST_F(KorhelpcTest, AcceptsAFullPage) {
  std::string text;
  // Fills the largest page allowed, 22 lines of 77 characters. One line or one column more is
  // refused, as the first two fault cases show.
  for (int i = 0; i < 22; ++i) text += std::string(77, static_cast<char>('A' + i)) + "\n";
  ASSERT_EQ(Run({Source("012-full.txt", text)}).exitCode, 0);
  const std::vector<std::string> pages = ReadTopic(kortest::ReadFile(Output()), 12);
  ASSERT_EQ(pages.size(), 1u);
  // 22 * 77 = 1694 characters plus 21 line breaks of two bytes make 1736; no break follows the
  // last line.
  EXPECT_EQ(pages[0].size(), 22u * 77u + 21u * 2u);
}

struct FaultCase {
  const char* name;
  const char* text;
  const char* message;  // expected in the compiler's report
};

const FaultCase kFaults[] = {
    {"001-long.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n"
                     "21\n22\n23\n",
     "001-long.txt:23: page 1, line 23: page too long"},
    {"002-wide.txt", "ok\n--- page ---\nfirst\n"
                     "123456789012345678901234567890123456789012345678901234567890123456789012345678\n",
     "002-wide.txt:4: page 2, line 2: line is 78 columns wide"},
    {"003-euro.txt", "Price 5 \xE2\x82\xAC\n", "003-euro.txt:1: page 1, line 1: character U+20AC"},
    {"004-glyph.txt", "Up \xE2\x96\xB2\n", "character U+25B2"},
    {"005-tab.txt", "a\tb\n", "005-tab.txt:1: page 1, line 1: tab character"},
    {"006-utf8.txt", "bad \xFF byte\n", "invalid UTF-8"},
    {"007-empty.txt", "text\n--- page ---\n\n", "page 2 holds no text"},
    {"255-range.txt", "text\n", "topic number 255 is outside 0 to 254"},
    {"notes.txt", "text\n", "notes.txt: file name must be NNN-short-name.txt"},
};

TEST_F(KorhelpcTest, RefusesFaultySources) {
  for (const FaultCase& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    const CompileResult result = Run({Source(fault.name, fault.text)});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.errors.find(fault.message), std::string::npos) << result.errors;
    // A refused source must leave no output. The cases share one directory, so a file left by one
    // would make the later ones fail as well.
    EXPECT_FALSE(fs::exists(Output()));
  }
}

// Both names are valid by themselves and differ after the number, so only the shared topic 9 can
// be refused. The report names the second file.
TEST_F(KorhelpcTest, RefusesATopicNumberUsedTwice) {
  const auto first = Source("009-print.txt", "one\n");
  const auto second = Source("009-printer.txt", "two\n");
  const CompileResult result = Run({first, second});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.errors.find("009-printer.txt: topic 9 is also defined by"), std::string::npos)
      << result.errors;
  EXPECT_FALSE(fs::exists(Output()));
}

// ---- the help file of the build --------------------------------------------

struct HelpSource {
  int topic = 0;
  std::string path;
  int pages = 0;
};

std::vector<HelpSource> HelpSources() {
  std::vector<HelpSource> sources;
  for (const auto& entry : fs::directory_iterator(KOR_SOURCE_DIR "/help")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".txt") continue;
    // The name must start with digits, or stoi throws. The page count starts at 1 because
    // separators stand between pages: two of them make three pages.
    HelpSource source{std::stoi(name.substr(0, 3)), entry.path().string(), 1};
    std::istringstream text(kortest::ReadFile(source.path));
    // The comparison adds 1 for a separator line and 0 for any other.
    for (std::string line; std::getline(text, line);) source.pages += line == "--- page ---";
    sources.push_back(source);
  }
  // A directory is listed in no particular order, so sorting makes the order the same on every
  // run.
  std::sort(sources.begin(), sources.end(),
            [](const HelpSource& a, const HelpSource& b) { return a.topic < b.topic; });
  return sources;
}

TEST(HelpDta, HasTheTopicsOfTheHelpSources) {
  const std::string file = kortest::ReadFile(KOR_BIN_DIR "/Help.Dta");
  ASSERT_GT(file.size(), kIndexSize);
  const std::vector<HelpSource> sources = HelpSources();
  ASSERT_FALSE(sources.empty());
  // Counts how many topic numbers point at each table, which shows whether a table is shared.
  std::map<uint32_t, int> tableUsers;
  for (int t = 0; t < kTopics; ++t) ++tableUsers[U32(file, 4 * static_cast<size_t>(t))];
  for (const HelpSource& source : sources) {
    SCOPED_TRACE(source.path);
    const uint32_t table = U32(file, 4 * static_cast<size_t>(source.topic));
    ASSERT_GE(table, kIndexSize);
    ASSERT_LT(table, file.size());
    EXPECT_EQ(tableUsers[table], 1);  // a table of its own
    ASSERT_EQ(static_cast<uint8_t>(file[table]), source.pages);
    for (int p = 0; p < source.pages; ++p) {
      const uint32_t page = U32(file, table + 1 + 4 * static_cast<size_t>(p));
      ASSERT_GT(page, table);
      // A full read from any page, even the last, must stay inside the file.
      ASSERT_LE(page + kPageRead, file.size());
      const size_t ff = file.find('\f', page);
      // If no form feed is found, ff is npos and the difference is huge, so this check fails in
      // that case too.
      ASSERT_LE(ff - page, 1779u);
      const std::string text = file.substr(page, ff - page);
      EXPECT_FALSE(text.empty());
      // 22 lines have 21 breaks between them.
      EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 21);
    }
  }
  // All other topic numbers share the one "no help" table.
  EXPECT_EQ(tableUsers.size(), sources.size() + 1);
}

// Compiles the current sources again and compares byte for byte, so a help file left from older
// sources fails here.
TEST(HelpDta, MatchesAFreshCompileOfTheSources) {
  kortest::TempDir dir;
  std::vector<std::string> paths;
  for (const HelpSource& source : HelpSources()) paths.push_back(source.path);
  const CompileResult result = Compile(dir.Sub("Help.Dta"), paths, dir.Sub("errors.txt"));
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(kortest::ReadFile(dir.Sub("Help.Dta")), kortest::ReadFile(KOR_BIN_DIR "/Help.Dta"));
}

}  // namespace
