// The 8.3 name view: how host names show, stable aliases, lookups through
// them, and creation that keeps the host spelling of names handed out.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/internal/names.h"
#include "platform/dos_fixture.h"

namespace {

using namespace platform;

struct NameCase {
  const char* host;  // UTF-8
  const char* dos;   // CP437
};

// The aliases are pinned: stored Tree, map and browse files hold them, so the
// same host name must give the same alias in every run and every version.
const NameCase kNames[] = {
    {"readme.txt", "README.TXT"},
    {"ReadMe.Txt", "README.TXT"},
    {"MAKEFILE", "MAKEFILE"},
    {"a", "A"},
    {"Makefile.am", "MAKEFILE.AM"},
    {"My Notes.txt", "MYNO~77O.TXT"},
    {"archive.tar.gz", "ARCH~O81.GZ"},
    {".bashrc", "BASH~SD2"},
    {"verylongname.text", "VERY~H7I.TEX"},
    {"caf\xC3\xA9.txt", "CAF\x90.TXT"},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "~Q6Z.TXT"},
    {"a+b.txt", "AB~AR0.TXT"},
    {"x.jpeg", "X~5L0.JPE"},
    {"two words", "TWOW~8CT"},
    {"a.b.c", "AB~V3M.C"},
};

std::string Shown(std::string_view host) {
  auto upper = internal::Upper83Of(host);
  return upper ? *upper : internal::AliasOf(host, 0);
}

TEST(NameView, HostNamesShowAsTheirDosNames) {
  for (const NameCase& c : kNames) EXPECT_EQ(Shown(c.host), c.dos) << c.host;
}

TEST(NameView, ValidDosNames) {
  for (const char* good : {"A", "README.TXT", "12345678.123", "A~B.C", "$$$.{}!"}) EXPECT_TRUE(internal::Valid83(good)) << good;
  for (const char* bad : {"", ".X", "123456789", "A.1234", "A.B.C", "A B", "A+B", "A.", "A*", "X?"}) {
    EXPECT_FALSE(internal::Valid83(bad)) << bad;
  }
}

// All (DOS name -> host name) pairs a search over the directory returns.
std::map<std::string, std::string> List(const std::string& dosDir, const std::string& hostDir) {
  std::map<std::string, std::string> out;
  internal::InvalidateDirView(hostDir);
  SearchRec rec;
  for (FindFirst(dosDir + "\\*.*", faAnyFile, rec); DosError() == 0; FindNext(rec)) {
    if (rec.name == "." || rec.name == "..") continue;
    EXPECT_TRUE(out.emplace(rec.name, "").second) << "name returned twice: " << rec.name;
  }
  EXPECT_EQ(DosError(), kDosNoMoreFiles);
  return out;
}

class NamesTree : public kortest::DosTree {};

TEST_F(NamesTree, EveryListedNameOpensItsHostFile) {
  MakeHostDir("n");
  for (const NameCase& c : kNames) {
    if (std::string(c.host) == "ReadMe.Txt") continue;  // would collide with readme.txt
    WriteHost(std::string("n/") + c.host, c.host);
  }
  const auto listed = List("C:\\N", Host("n"));
  std::set<std::string> contents;
  for (const auto& [dos, unused] : listed) contents.insert(ReadDos("C:\\N\\" + dos));
  std::set<std::string> expected;
  for (const NameCase& c : kNames) {
    if (std::string(c.host) == "ReadMe.Txt") continue;
    expected.insert(c.host);
    EXPECT_EQ(listed.count(c.dos), 1u) << c.dos;
  }
  EXPECT_EQ(contents, expected);
  DosFile f;
  Assign(f, "c:\\n\\my notes.TXT");  // neither the host spelling nor a DOS name
  Reset(f);
  EXPECT_EQ(IoResult(), kDosFileNotFound);
  EXPECT_EQ(ReadDos("c:\\n\\myno~77o.txt"), "My Notes.txt");  // aliases match in any case
  EXPECT_EQ(ReadDos("C:\\N\\My Notes.txt"), "My Notes.txt");  // the exact host spelling works too
}

TEST_F(NamesTree, UpperCaseCollisionsAreSettledByExactSpellingThenSortOrder) {
  MakeHostDir("c");
  for (const char* n : {"README.TXT", "readme.txt", "Notes.md", "notes.md"}) WriteHost(std::string("c/") + n, n);
  const auto listed = List("C:\\C", Host("c"));
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(ReadDos("C:\\C\\README.TXT"), "README.TXT");
  EXPECT_EQ(ReadDos("C:\\C\\NOTES.MD"), "Notes.md");  // "N" sorts before "n"
  EXPECT_EQ(ReadDos("C:\\C\\" + internal::AliasOf("readme.txt", 0)), "readme.txt");
  EXPECT_EQ(ReadDos("C:\\C\\" + internal::AliasOf("notes.md", 0)), "notes.md");
}

TEST_F(NamesTree, CollidingAliasesAreRehashedTheSameWayInEveryListing) {
  // Find two long names with the same first alias.
  std::map<std::string, std::string> byAlias;
  std::string a, b;
  for (int i = 0; a.empty() && i < 100000; ++i) {
    const std::string name = "longname_" + std::to_string(i) + ".txt";
    auto [it, fresh] = byAlias.emplace(internal::AliasOf(name, 0), name);
    if (!fresh) {
      a = it->second;
      b = name;
    }
  }
  ASSERT_FALSE(a.empty());
  MakeHostDir("h");
  WriteHost("h/" + b, b);
  WriteHost("h/" + a, a);
  const auto first = List("C:\\H", Host("h"));
  const auto second = List("C:\\H", Host("h"));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first, second);
  std::set<std::string> contents;
  for (const auto& [dos, unused] : first) contents.insert(ReadDos("C:\\H\\" + dos));
  EXPECT_EQ(contents, (std::set<std::string>{a, b}));
  EXPECT_EQ(ReadDos("C:\\H\\" + internal::AliasOf(std::min(a, b), 0)), std::min(a, b));
}

// Copies every file of C:\SRC to C:\DST the way the suite does: create a
// temporary name, write, rename it to the name the listing returned.
TEST_F(NamesTree, CopyThroughTheLayerKeepsLongAndMixedCaseNames) {
  MakeHostDir("src");
  MakeHostDir("dst");
  const std::vector<std::string> names = {"My Notes.txt", "ReadMe.md", "archive.tar.gz", "PLAIN.TXT", "lower.c"};
  for (const std::string& n : names) WriteHost("src/" + n, "data of " + n);
  SearchRec rec;
  std::vector<std::string> listed;
  for (FindFirst("C:\\SRC\\*.*", faAnyFile & ~faDirectory, rec); DosError() == 0; FindNext(rec)) listed.push_back(rec.name);
  ASSERT_EQ(listed.size(), names.size());
  for (const std::string& dos : listed) {
    ASSERT_EQ(WriteDos("C:\\DST\\_____KOR.TMP", ReadDos("C:\\SRC\\" + dos)), 0);
    DosFile f;
    Assign(f, "C:\\DST\\_____KOR.TMP");
    Rename(f, "C:\\DST\\" + dos);
    ASSERT_EQ(IoResult(), 0) << dos;
  }
  for (const std::string& n : names) EXPECT_EQ(ReadHost("dst/" + n), "data of " + n) << n;
  EXPECT_FALSE(HostExists("dst/_____KOR.TMP"));
  // A name never handed out is created as the program spelled it.
  ASSERT_EQ(WriteDos("C:\\DST\\NEWFILE.TXT", "x"), 0);
  EXPECT_TRUE(HostExists("dst/NEWFILE.TXT"));
  // Directories keep their spelling too.
  MakeHostDir("src/Project Files");
  for (FindFirst("C:\\SRC\\*.*", faDirectory, rec); DosError() == 0; FindNext(rec)) {
    if (rec.name != "." && rec.name != "..") MkDir("C:\\DST\\" + rec.name);
  }
  EXPECT_TRUE(HostExists("dst/Project Files"));
}

// The cached view follows the layer's own changes without listing again, a
// search in progress keeps its snapshot, and the result equals a new listing.
TEST_F(NamesTree, CachedViewsFollowChangesAndEqualANewListing) {
  MakeHostDir("v");
  for (const char* n : {"one.txt", "Two Words.txt", "THREE.TXT"}) WriteHost(std::string("v/") + n, n);
  usleep(30000);  // older than a time stamp tick: the listing is trusted
  SearchRec held;
  FindFirst("C:\\V\\*.*", 0, held);
  ASSERT_EQ(DosError(), 0);
  ASSERT_EQ(WriteDos("C:\\V\\NEW.TXT", "new"), 0);
  DosFile f;
  Assign(f, "C:\\V\\ONE.TXT");
  Erase(f);
  ASSERT_EQ(IoResult(), 0);
  Assign(f, "C:\\V\\" + internal::AliasOf("Two Words.txt", 0));
  Rename(f, "C:\\V\\TWO.TXT");
  ASSERT_EQ(IoResult(), 0);
  MkDir("C:\\V\\Sub Dir");
  ASSERT_EQ(IoResult(), 0);
  std::set<std::string> snapshot = {held.name};
  for (FindNext(held); DosError() == 0; FindNext(held)) snapshot.insert(held.name);
  EXPECT_EQ(snapshot.size(), 2u);  // ONE.TXT vanished before its turn; nothing new appears
  SearchRec rec;
  std::set<std::string> now;
  for (FindFirst("C:\\V\\*.*", faDirectory, rec); DosError() == 0; FindNext(rec)) now.insert(rec.name);
  const std::set<std::string> expected = {".", "..", "NEW.TXT", "TWO.TXT", "THREE.TXT", internal::AliasOf("Sub Dir", 0)};
  EXPECT_EQ(now, expected);
  std::set<std::string> fresh;
  for (const auto& [dos, unused] : List("C:\\V", Host("v"))) fresh.insert(dos);
  fresh.insert(".");
  fresh.insert("..");
  EXPECT_EQ(fresh, expected);
  // A change made on the host shows at the next lookup.
  usleep(30000);
  WriteHost("v/host made.txt", "host");
  EXPECT_EQ(ReadDos("C:\\V\\" + internal::AliasOf("host made.txt", 0)), "host");
  EXPECT_EQ(ReadHost("v/NEW.TXT"), "new");
}

}  // namespace
