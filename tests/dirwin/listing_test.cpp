/*
 * Fills temporary directories, reads them with LoadListing and checks the order of the entries,
 * the reuse of their array and the outcome when memory is short. LoadListing works on the current
 * directory, so a test creates its files, calls Enter and only then loads. The window belongs to
 * the fixture, but the sort budget and the name to position on sit in the state behind Windows(),
 * and the heap budget is global, so tests that change the last two put them back.
 */
#include "dirwin/listing.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dirwin_test_support.h"
#include "kit/sort_engine.h"
#include "platform/heap.h"

namespace {

using namespace dirwin;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

struct ListingTest : ::testing::Test {
  kortest::TempDir dir;
  DirectoryWindow w;
  void SetUp() override { Windows().sortBudget = 5040; }
  // The destructor body runs before w is destroyed, and also after an ASSERT has ended a test
  // early.
  ~ListingTest() override { kit::RecordArrayFree(w.entries); }
  void Enter() {
    platform::ChDir(platform::DosPathOfHost(dir.path));
    ASSERT_EQ(0, platform::IoResult());
  }
  std::vector<DirEntry> Entries() {
    std::vector<DirEntry> v;
    // lastIndex is the index of the last entry, not a count, hence the <=.
    for (int32_t i = 0; i <= w.lastIndex; ++i) {
      DirEntry e;
      EXPECT_TRUE(ReadEntry(w, i, e));
      v.push_back(e);
    }
    return v;
  }
};

TEST_F(ListingTest, ParentFirstThenDirectoriesThenFilesByName) {
  for (const char* d : {"ZDIR", "ADIR", "MDIR"}) mkdir(dir.Sub(d).c_str(), 0755);
  for (const char* f : {"B.TXT", "A", "AB", "A.TXT", "Z"}) kortest::WriteFile(dir.Sub(f), std::string(f));
  Enter();
  ASSERT_EQ(0, LoadListing(w));
  EXPECT_TRUE(w.loaded);
  const std::vector<DirEntry> v = Entries();
  std::vector<std::string> names;
  for (const DirEntry& e : v) names.push_back(e.name);
  const std::vector<std::string> expect = {"..", "ADIR", "MDIR", "ZDIR", "A", "A.TXT", "AB", "B.TXT", "Z"};
  EXPECT_EQ(expect, names);
  EXPECT_EQ(kSizeParent, v[0].size);
  EXPECT_EQ(kSizeDirectory, v[1].size);
  // Each file holds its own name, so B.TXT is 5 bytes long.
  EXPECT_EQ(5, v[7].size);
  EXPECT_EQ(-1, v[7].linkRecord);
  EXPECT_EQ(kMarkNone, v[7].mark);
  // Nine entries end at index 8, and the spare ones raise the highest index to 16.
  EXPECT_EQ(8 + 8, w.entries.highest);  // eight spare entries
}

TEST_F(ListingTest, AListingLargerThanTheSortPagesSpillsAndComesOutSortedAndComplete) {
  std::vector<std::string> names;
  // The fixed seed gives the same names in every run. Duplicates are skipped, so later checks use
  // names.size() and not 2500.
  std::mt19937 gen(3);
  for (int i = 0; i < 2500; ++i) {
    std::string n = "N" + std::to_string(gen() % 10000000);
    if (std::find(names.begin(), names.end(), n) != names.end()) continue;
    names.push_back(n);
    kortest::WriteFile(dir.Sub(n), "");
  }
  std::sort(names.begin(), names.end());
  Enter();
  Windows().positionOn.name = names[1234];
  ASSERT_EQ(0, LoadListing(w));
  EXPECT_TRUE(kit::SortStatistics().spilled);
  // The parent entry takes index 0, which moves names[1234] to 1235.
  EXPECT_EQ(1235, Windows().positionOn.index);
  Windows().positionOn.name.clear();
  const std::vector<DirEntry> v = Entries();
  ASSERT_EQ(names.size() + 1, v.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], v[i + 1].name);
}

TEST_F(ListingTest, TheEntryArrayIsReusedForDirectoriesOfSimilarSize) {
  struct Case {
    int32_t highest, n;
    bool realloc;
  };
  // The array must have room for n + 8: 16 serves 8 but not 9. Too much room also forces a new
  // one, and the allowance shrinks as n grows: 118 spare is kept at 100, while 60 is refused at
  // 240.
  const Case cases[] = {{16, 8, false}, {16, 9, true}, {230, 100, true}, {218, 100, false},
                        {300, 240, true}, {290, 240, false}, {500, 219, true}, {260, 219, false}};
  for (const Case& c : cases) EXPECT_EQ(c.realloc, NeedsReallocation(c.highest, c.n)) << c.highest << " " << c.n;
}

TEST_F(ListingTest, SortBudgetIsAQuarterOfTheFreeMemoryAtMost5040InStepsOf72) {
  const int64_t saved = platform::HeapBudget();
  struct Case {
    int64_t free;
    int32_t budget;
  };
  // The quarter is taken of what exceeds 2600: 4000 / 4 = 1000, rounded down to 13 steps of 72, is
  // 936; 1000 / 4 = 250 gives 3 steps, 216.
  const Case cases[] = {{1 << 20, 5040}, {2600 + 4000, 936}, {2600 + 1000, 216}};
  for (const Case& c : cases) {
    platform::SetHeapBudget(saved - platform::MaxAvail() + c.free);
    EXPECT_EQ(c.budget, ComputeSortBudget()) << c.free;
    platform::SetHeapBudget(saved);
  }
}

TEST_F(ListingTest, WithoutMemoryForTheEntriesTheWindowIsNotLoaded) {
  for (int i = 0; i < 500; ++i) kortest::WriteFile(dir.Sub("F" + std::to_string(i)), "");
  Enter();
  const int64_t saved = platform::HeapBudget();
  // 501 entries of 30 bytes need over 15000 bytes, so 9000 cannot hold them.
  platform::SetHeapBudget(saved - platform::MaxAvail() + 9000);
  const uint16_t code = LoadListing(w);
  platform::SetHeapBudget(saved);
  EXPECT_EQ(kNoDirectoryMemory, code);
  EXPECT_FALSE(w.loaded);
}

}  // namespace
