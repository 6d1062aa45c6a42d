/*
 * Runs the kit's sort with a Job as context: PutAll feeds the items in, KeyLess orders them,
 * GetAll takes them out and notes what it saw, and Run ties the three together and returns the
 * status. The fixture points the sort at a temporary directory and sets a small memory limit, so
 * that a few hundred items already force a work file. Tests cover the page arithmetic, the step
 * from memory to disk, failures of heap and files, and random data. Work directory, memory limit
 * and faults are global state, which the fixture sets before each of its tests.
 */
#include "kit/sort_engine.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/heap.h"
#include "platform/program.h"
#include "support/program_run.h"

namespace {

// The platform runs headless with C: as the host root.
class PlatformEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("KOR_DISPLAY", "headless", 1);
    setenv("KOR_DRIVES", "C=/", 1);
    unsetenv("KOR_KEYS");
    unsetenv("KOR_FAULT");
    unsetenv("KOR_HEAP");
    platform::Startup(0, nullptr, "KITTEST.EXE");
  }
};
// Registration happens while globals are initialised, before the tests run; googletest owns and
// deletes the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

bool WorkFilePresent(const std::string& hostDir) {
  std::error_code ec;
  // With the error code, a directory that can't be opened gives an empty loop and so false, not an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(hostDir, ec)) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "ffd_sort.$$$") return true;
  }
  return false;
}

// One sort job: items to put, the items the output procedure got, and what
// it saw of the work file while it ran. Items compare by their first two
// bytes only, so equal keys with different payloads occur.
struct Job {
  uint16_t itemSize = 14;
  std::vector<std::string> in;
  std::vector<std::string> out;
  std::string workHostDir;
  bool workFileDuringOutput = false;
  bool doneBeforeOutput = false;
  int outputRuns = 0;
};

void PutAll(void* context) {
  auto* job = static_cast<Job*>(context);
  for (const std::string& item : job->in) kit::SortPut(item.data());
}

bool KeyLess(const void* a, const void* b, void*) { return std::memcmp(a, b, 2) < 0; }

void GetAll(void* context) {
  auto* job = static_cast<Job*>(context);
  ++job->outputRuns;
  job->doneBeforeOutput = kit::SortDone();
  // The check has to happen here, because the work file is gone again by the time SortWorkFile
  // returns.
  if (!job->workHostDir.empty()) job->workFileDuringOutput = WorkFilePresent(job->workHostDir);
  std::string item(job->itemSize, '\0');
  while (!kit::SortDone()) {
    kit::SortGet(item.data());
    job->out.push_back(item);
  }
}

// Fills items with random bytes, then overwrites the first two with a key from 0 to keyRange - 1,
// high byte first so that byte order matches number order. The size must be at least 2 and
// keyRange from 1 to 65536. The seed makes a failing set repeatable.
std::vector<std::string> RandomItems(size_t count, uint16_t size, unsigned seed, int keyRange = 65536) {
  std::mt19937 gen(seed);
  std::vector<std::string> items(count, std::string(size, '\0'));
  for (std::string& item : items) {
    for (char& c : item) c = static_cast<char>(gen());
    const unsigned key = gen() % keyRange;
    item[0] = static_cast<char>(key >> 8);
    item[1] = static_cast<char>(key & 0xFF);
  }
  return items;
}

// Output in key order and the same items as the input.
void ExpectSorted(const Job& job) {
  ASSERT_EQ(job.out.size(), job.in.size());
  std::vector<std::string> keysIn, keysOut;
  for (const std::string& s : job.in) keysIn.push_back(s.substr(0, 2));
  for (const std::string& s : job.out) keysOut.push_back(s.substr(0, 2));
  std::sort(keysIn.begin(), keysIn.end());
  // The output keys aren't sorted here, so equality with the sorted input keys proves the order;
  // the order among equal keys isn't checked.
  ASSERT_EQ(keysOut, keysIn);
  std::vector<std::string> a = job.in, b = job.out;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  // Comparing whole items finds payloads that were lost, doubled or mixed up, which keys alone
  // would hide.
  ASSERT_EQ(a, b);
}

class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::SetSortWorkDirectory(dosDir);
    kit::SortMemoryLimit = 3900;
    platform::ResetFaults();
  }
  void TearDown() override {
    platform::ResetFaults();
    kit::SetSortWorkDirectory("");
  }
  uint16_t Run(Job& job) {
    job.workHostDir = temp.path;
    return kit::SortWorkFile(job.itemSize, PutAll, KeyLess, GetAll, &job);
  }
  // Counting starts anew with the setting.
  void Faults(const char* setting) {
    platform::ResetFaults();
    std::string error;
    ASSERT_TRUE(platform::ConfigureFaults(setting, error)) << error;
  }
  kortest::TempDir temp;
  // Must stay below temp, since members are initialised in the order of declaration.
  std::string dosDir = platform::DosPathOfHost(temp.path) + "\\";
};

struct PagesCase {
  int64_t maxAvail;
  int32_t limit;
  uint16_t itemSize;
  uint32_t blocks, pageBytes, itemsPerPage;
};

// Three pages share the memory and consist of 128-byte blocks, so the block count is memory div
// 384, cut to a multiple of 4 above 20 and to 508 at most. For 3900 that's 10 blocks, 1280 bytes a
// page and 1280 div 14 = 91 items. 5000 free bytes leave 5000 - 28 - 2000 = 2972, hence 7 blocks.
TEST(SortPagesTest, PageArithmetic) {
  const int64_t plenty = 64 * 1024 * 1024;
  const PagesCase cases[] = {
      {plenty, 3900, 14, 10, 1280, 91},           // the selection work file
      {plenty, 196563, 24, 508, 65024, 2709},     // the finders: exactly 508 blocks
      {plenty, 2147483647, 24, 508, 65024, 2709}, // larger limits give the same pages
      {plenty, 32767, 30, 84, 10752, 358},        // 85 blocks rounded down to 84
      {plenty, 20 * 384, 14, 20, 2560, 182},      // 20 blocks stay
      {plenty, 21 * 384, 14, 20, 2560, 182},      // above 20: a multiple of 4
      {plenty, 23 * 384, 14, 20, 2560, 182},
      {plenty, 25 * 384, 14, 24, 3072, 219},
      {plenty, 19 * 384, 14, 19, 2432, 173},      // below 20: any number
      {5000, 196563, 14, 7, 896, 64},             // the free memory is smaller
      {plenty, 3900, 2000, 10, 1280, 0},          // no whole item per page
      {plenty, 383, 2, 0, 0, 0},                  // not one block
      {1000, 196563, 2, 0, 0, 0},                 // below the 2000-byte reserve
      {plenty, -5, 2, 0, 0, 0},
  };
  for (const PagesCase& c : cases) {
    const kit::SortPages p = kit::ComputeSortPages(c.maxAvail, c.limit, c.itemSize);
    EXPECT_EQ(p.blocks, c.blocks) << c.maxAvail << " " << c.limit << " " << c.itemSize;
    EXPECT_EQ(p.pageBytes, c.pageBytes) << c.limit;
    EXPECT_EQ(p.itemsPerPage, c.itemsPerPage) << c.limit;
  }
  EXPECT_EQ(kit::ComputeSortPages(plenty, 3900, 14).memory, 3900);
  EXPECT_EQ(kit::ComputeSortPages(5000, 196563, 14).memory, 5000 - 28 - 2000);
}

TEST_F(SortTest, ThreePagesStayInMemoryAndTheNextItemStartsTheWorkFile) {
  // Three pages of 91 items hold 273, so one item more is the smallest input that spills.
  for (const size_t count : {size_t{273}, size_t{274}}) {
    Job job;
    job.in = RandomItems(count, 14, static_cast<unsigned>(count));
    ASSERT_EQ(Run(job), kit::kSortOk) << count;
    const kit::SortStats& stats = kit::SortStatistics();
    EXPECT_EQ(stats.pages.blocks, 10u);
    EXPECT_EQ(stats.pages.pageBytes, 1280u);
    EXPECT_EQ(stats.pages.itemsPerPage, 91u);
    EXPECT_EQ(stats.items, static_cast<int64_t>(count));
    EXPECT_EQ(job.workFileDuringOutput, count == 274) << count;
    EXPECT_EQ(stats.spilled, count == 274);
    if (count == 273) {
      EXPECT_EQ(stats.pageReads + stats.pageWrites, 0u);
    }
    EXPECT_FALSE(WorkFilePresent(temp.path)) << count;
    ExpectSorted(job);
  }
}

TEST_F(SortTest, ZeroItems) {
  Job job;
  EXPECT_EQ(Run(job), kit::kSortOk);
  // The output procedure runs even for an empty sort and has to cope with SortDone being true at
  // once.
  EXPECT_EQ(job.outputRuns, 1);
  EXPECT_TRUE(job.doneBeforeOutput);
  EXPECT_TRUE(job.out.empty());
  EXPECT_FALSE(kit::SortStatistics().spilled);
}

TEST_F(SortTest, ItemSizeBelow2AndTooLittleMemory) {
  for (const uint16_t size : {uint16_t{0}, uint16_t{1}}) {
    Job job;
    job.itemSize = size;
    job.in = {std::string(size, 'a')};
    EXPECT_EQ(Run(job), kit::kSortItemTooSmall);
    EXPECT_EQ(job.outputRuns, 0);
  }
  kit::SortMemoryLimit = 383;  // less than one 128-byte block per page
  Job job;
  job.in = RandomItems(10, 14, 1);
  EXPECT_EQ(Run(job), kit::kSortNoMemory);
  EXPECT_EQ(job.outputRuns, 0);

  kit::SortMemoryLimit = 196563;
  const int64_t saved = platform::HeapBudget();
  // Budget less free memory is what's in use, so 2300 bytes stay free; after the deductions 272
  // are left, and one block for each page needs 384.
  platform::SetHeapBudget(platform::HeapBudget() - platform::MaxAvail() + 2300);
  Job starved;
  starved.in = RandomItems(10, 14, 1);
  EXPECT_EQ(Run(starved), kit::kSortNoMemory);  // 2300 - 28 - 2000 bytes: no block
  // Put back before the next case, which must get past the page arithmetic and fail on an
  // allocation instead.
  platform::SetHeapBudget(saved);

  Faults("alloc@3=8");  // the heap refuses a page
  Job refused;
  refused.in = RandomItems(10, 14, 1);
  EXPECT_EQ(Run(refused), kit::kSortNoMemory);
  EXPECT_EQ(refused.outputRuns, 0);
}

struct FaultCase {
  const char* setting;
  uint16_t status;
};

TEST_F(SortTest, WorkFileFailuresStopTheSortAndRemoveTheFile) {
  const FaultCase cases[] = {
      {"create@1=5", kit::kSortCreateError},
      {"create@1=3", kit::kSortCreateError},
      {"write@1=39", kit::kSortWriteError},   // the first placeholder page
      {"write@3=39", kit::kSortWriteError},   // the first page spilled
      {"write@20=39", kit::kSortWriteError},  // while spilling later pages
      {"write@40=39", kit::kSortWriteError},  // while sorting
      {"write@40+=101", kit::kSortWriteError},
      {"read@1=100", kit::kSortReadError},
      {"read@100=100", kit::kSortReadError},
  };
  // The same items in every run keep the sequence of reads and writes the same, so the counted
  // faults strike where the list says. 3000 items fill 33 pages, of which three fit in memory.
  const std::vector<std::string> items = RandomItems(3000, 14, 42);
  Job clean;
  clean.in = items;
  ASSERT_EQ(Run(clean), kit::kSortOk);
  const kit::SortStats stats = kit::SortStatistics();
  // A fault on the 40th write or the 100th read would never strike if the clean run made fewer
  // calls.
  ASSERT_GT(stats.pageWrites, 40u);
  ASSERT_GT(stats.pageReads, 100u);
  for (const FaultCase& c : cases) {
    Faults(c.setting);
    Job job;
    job.in = items;
    EXPECT_EQ(Run(job), c.status) << c.setting;
    EXPECT_EQ(job.outputRuns, 0) << c.setting;
    EXPECT_FALSE(WorkFilePresent(temp.path)) << c.setting;
  }
}

TEST_F(SortTest, AWorkDirectoryThatDoesNotExistGives12) {
  kit::SetSortWorkDirectory(dosDir + "NOSUCH\\");
  Job job;
  // More than 273 items, since fewer would stay in memory and never touch the directory.
  job.in = RandomItems(400, 14, 3);
  EXPECT_EQ(Run(job), kit::kSortCreateError);
  EXPECT_EQ(job.outputRuns, 0);
}

// A small tmpfs fills up while the sort spills (needs root; skipped otherwise).
TEST_F(SortTest, AFullDiskWhileSpillingGives10) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  kortest::TempDir mountPoint;
  if (mount("tmpfs", mountPoint.path.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "tmpfs mount failed";
  }
  kit::SetSortWorkDirectory(platform::DosPathOfHost(mountPoint.path) + "\\");
  Job job;
  job.in = RandomItems(8000, 14, 8);  // 112000 bytes of pages
  job.workHostDir = mountPoint.path;
  // Called directly, because Run would point the job at the fixture's directory.
  const uint16_t status = kit::SortWorkFile(job.itemSize, PutAll, KeyLess, GetAll, &job);
  // Looked for before unmounting, which takes the contents of the tmpfs with it.
  const bool leftOver = WorkFilePresent(mountPoint.path);
  umount(mountPoint.path.c_str());
  EXPECT_EQ(status, kit::kSortWriteError);
  EXPECT_EQ(job.outputRuns, 0);
  EXPECT_FALSE(leftOver);
}

struct PropertyCase {
  uint16_t itemSize;
  int32_t limit;
};

TEST_F(SortTest, RandomItemsComeOutOrderedAndComplete) {
  // A limit of 400 gives one block per page, so 128 bytes hold a single 88-byte item. At 196563 a
  // page has room for 32512 items of two bytes, and such an input stays in memory.
  const PropertyCase cases[] = {
      {2, 400},   {2, 3900},   {2, 196563},  {14, 400},  {14, 3900}, {14, 196563},
      {24, 400},  {24, 3900},  {24, 196563}, {88, 400},  {88, 1200}, {88, 196563},
  };
  std::mt19937 gen(11);
  for (const PropertyCase& c : cases) {
    for (int round = 0; round < 3; ++round) {
      kit::SortMemoryLimit = c.limit;
      Job job;
      job.itemSize = c.itemSize;
      const size_t count = gen() % 3000;
      const int keyRange = round == 0 ? 8 : 65536;  // many equal keys in the first round
      job.in = RandomItems(count, c.itemSize, static_cast<unsigned>(gen()), keyRange);
      if (round == 2) std::sort(job.in.begin(), job.in.end());  // already ordered input
      ASSERT_EQ(Run(job), kit::kSortOk) << c.itemSize << " " << c.limit;
      SCOPED_TRACE(testing::Message() << "size " << c.itemSize << " limit " << c.limit << " count " << count);
      ExpectSorted(job);
      EXPECT_FALSE(WorkFilePresent(temp.path));
    }
  }
}

}  // namespace
