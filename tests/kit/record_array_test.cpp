/*
 * Exercises an array of fixed-size records that is stored in a chain of heap blocks and can also
 * be used as a growing byte stream. Opening with an index range reserves the whole capacity at
 * once, while a stream starts empty and grows as files are read into it. Seek, read and write
 * share one current position, and results arrive in the global RecordArrayError: 0 for success,
 * negative codes for misuse or lack of memory, positive codes for file errors. The heap tests
 * count free bytes exactly, so an array left unfreed would upset later figures.
 */
#include "kit/record_array.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fault.h"
#include "platform/heap.h"
#include "platform/program.h"
#include "support/program_run.h"

namespace {

using kit::RecordArray;
using kit::RecordArrayError;

// The platform runs headless with C: as the host root.
class PlatformEnvironment : public ::testing::Environment {
 public:
  // The variables are set before Startup so that it starts from them. Clearing the others keeps a
  // key script, fault or heap limit in the caller's shell from changing the results.
  void SetUp() override {
    setenv("KOR_DISPLAY", "headless", 1);
    setenv("KOR_DRIVES", "C=/", 1);
    unsetenv("KOR_KEYS");
    unsetenv("KOR_FAULT");
    unsetenv("KOR_HEAP");
    platform::Startup(0, nullptr, "KITTEST.EXE");
  }
};
// The initialiser registers the environment before main runs the tests. GoogleTest takes ownership
// of the object and deletes it, so it must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

// Leaves exactly `bytes` of the heap free; the destructor restores the budget.
struct HeapLimit {
  // Initialised before the constructor body lowers the budget, so the destructor gets the old
  // value back.
  int64_t saved = platform::HeapBudget();
  explicit HeapLimit(int64_t bytes) {
    // Budget minus free bytes is what is in use; adding bytes leaves just that much. With a budget
    // of 1000, 300 free and a limit of 10, the new budget is 710.
    platform::SetHeapBudget(platform::HeapBudget() - platform::MaxAvail() + bytes);
  }
  ~HeapLimit() { platform::SetHeapBudget(saved); }
};

// A temporary host directory seen as a DOS directory (ending in a backslash).
struct DosTemp {
  // Must stay declared before dos, whose initialiser uses the path of this directory.
  kortest::TempDir dir;
  std::string dos = platform::DosPathOfHost(dir.path) + "\\";
  std::string Dos(const std::string& name) const { return dos + name; }
  std::string Host(const std::string& name) const { return dir.Sub(name); }
};

// The seed fixes the sequence, so a failing comparison can be repeated with the same data.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

TEST(RecordArrayTest, OpenTwiceLeavesTheRecordIntactAndFreeAllowsANewOpen) {
  RecordArray ra;
  kit::RecordArrayOpen(ra, 1, 100, 20);
  ASSERT_EQ(RecordArrayError, 0);
  uint8_t* e = nullptr;
  kit::RecordArrayElement(ra, 7, e);
  std::memset(e, 0xAB, 20);
  // Keeps the block pointer from before the second open, to show that the refused calls did not
  // replace the chain.
  const RecordArray before = ra;

  kit::RecordArrayOpen(ra, 0, 10, 4);
  EXPECT_EQ(RecordArrayError, -1);
  kit::RecordArrayOpenStream(ra);
  EXPECT_EQ(RecordArrayError, -1);
  EXPECT_EQ(ra.first, before.first);
  EXPECT_EQ(ra.capacity, 2000u);
  EXPECT_EQ(ra.elementSize, 20);
  kit::RecordArrayElement(ra, 7, e);
  EXPECT_EQ(e[19], 0xAB);

  // Free bytes are measured just before the release, so the difference afterwards is exactly what
  // the record held.
  const int64_t freeBefore = platform::MaxAvail();
  kit::RecordArrayFree(ra);
  EXPECT_EQ(RecordArrayError, 0);
  EXPECT_FALSE(kit::RecordArrayInitialised(ra));
  EXPECT_EQ(ra.first, nullptr);
  EXPECT_EQ(ra.capacity, 0u);
  EXPECT_EQ(platform::MaxAvail(), freeBefore + 2000 + 2 * 10);  // data block and head block
  kit::RecordArrayOpen(ra, 0, 10, 4);
  EXPECT_EQ(RecordArrayError, 0);
  kit::RecordArrayFree(ra);
}

TEST(RecordArrayTest, OperationsOnAnUninitialisedRecordGiveMinus2) {
  RecordArray ra;
  platform::DosFile f;
  // A record size of 1 is the valid one, so the file cannot be the reason for the refusal and -2
  // must come from the record.
  f.recSize = 1;
  uint32_t count = 99;
  // Starts as some non-null address, as count starts at 99, so that the checks prove the failing
  // calls reset their outputs.
  uint8_t* e = reinterpret_cast<uint8_t*>(&ra);
  kit::RecordArrayGrow(ra, 10);
  EXPECT_EQ(RecordArrayError, -2);
  kit::RecordArraySeek(ra, 0);
  EXPECT_EQ(RecordArrayError, -2);
  kit::RecordArrayElement(ra, 0, e);
  EXPECT_EQ(RecordArrayError, -2);
  EXPECT_EQ(e, nullptr);
  kit::RecordArrayReadFile(f, ra, 10, count);
  EXPECT_EQ(RecordArrayError, -2);
  EXPECT_EQ(count, 0u);
  kit::RecordArrayWriteFile(ra, f, 10, count);
  EXPECT_EQ(RecordArrayError, -2);
  kit::RecordArrayFree(ra);  // clears an uninitialised record all the same
  EXPECT_EQ(RecordArrayError, 0);
}

// One refused open: the index range, the element size and the error code expected for them.
struct BadOpenCase {
  int32_t lowest, highest;
  uint16_t elementSize;
  int16_t error;
};

TEST(RecordArrayTest, BadRangesAndElementSizesAllocateNothing) {
  // The first two ranges end below their start. In the others the range is valid and the size is
  // either 0 or above 65408, the largest block size.
  const BadOpenCase cases[] = {
      {5, 4, 14, -21}, {0, -1, 1, -21}, {0, 9, 0, -22}, {0, 0, 65409, -22}, {-3, 3, 65535, -22}};
  const int64_t freeBefore = platform::MaxAvail();
  for (const BadOpenCase& c : cases) {
    RecordArray ra;
    kit::RecordArrayOpen(ra, c.lowest, c.highest, c.elementSize);
    EXPECT_EQ(RecordArrayError, c.error) << c.lowest << ".." << c.highest << " size " << c.elementSize;
    EXPECT_FALSE(kit::RecordArrayInitialised(ra));
    EXPECT_EQ(platform::MaxAvail(), freeBefore);
  }
  RecordArray ra;
  // The boundary case that must still work: a range of a single negative index whose element fills
  // one block completely.
  kit::RecordArrayOpen(ra, -2, -2, 65408);  // one element of the largest block size
  EXPECT_EQ(RecordArrayError, 0);
  EXPECT_EQ(kit::RecordArrayBlockCount(ra), 1u);
  kit::RecordArrayFree(ra);
}

TEST(RecordArrayTest, TenThousandElementsOf14BytesSpanThreeBlocksOfWholeElements) {
  RecordArray ra;
  kit::RecordArrayOpen(ra, 1, 10000, 14);
  ASSERT_EQ(RecordArrayError, 0);
  EXPECT_EQ(ra.capacity, 140000u);
  EXPECT_EQ(ra.used, 140000u);
  // 65408 is 4672 times 14, so two full blocks hold 9344 elements and the third holds the
  // remaining 656 in 9184 bytes. No element is split, which lets a plain pointer reach all of its
  // bytes.
  ASSERT_EQ(kit::RecordArrayBlockCount(ra), 3u);
  uint32_t total = 0;
  for (uint32_t k = 0; k < 3; ++k) {
    const uint16_t size = kit::RecordArrayBlockSize(ra, k);
    EXPECT_LE(size, 65408);
    EXPECT_EQ(size % 14, 0) << "block " << k;
    total += size;
  }
  EXPECT_EQ(total, 140000u);

  // Every element gets its own pattern through its pointer; the stream then
  // shows the elements as 14 contiguous bytes each, in index order.
  std::string expected;
  for (int32_t i = 1; i <= 10000; ++i) {
    uint8_t* e = nullptr;
    kit::RecordArrayElement(ra, i, e);
    ASSERT_EQ(RecordArrayError, 0);
    ASSERT_NE(e, nullptr);
    for (int b = 0; b < 14; ++b) {
      // The cast keeps the low byte, so element 1 holds 7 to 20 and element 2 holds 14 to 27.
      e[b] = static_cast<uint8_t>(i * 7 + b);
      expected.push_back(static_cast<char>(e[b]));
    }
  }
  DosTemp t;
  platform::DosFile out;
  platform::Assign(out, t.Dos("ELEMS.DAT"));
  platform::Rewrite(out, 1);
  ASSERT_EQ(platform::IoResult(), 0);
  // Writing begins at the current position, so the stream has to be set back to its start first.
  kit::RecordArraySeek(ra, 0);
  uint32_t count = 0;
  // Asks for more than there is; the write stops at the 140000 bytes in use and this is not an
  // error.
  kit::RecordArrayWriteFile(ra, out, 200000, count);
  EXPECT_EQ(RecordArrayError, 0);
  EXPECT_EQ(count, 140000u);
  platform::Close(out);
  EXPECT_EQ(kortest::ReadFile(t.Host("ELEMS.DAT")), expected);

  // Random access in both directions finds the same bytes.
  std::mt19937 gen(3);
  for (int n = 0; n < 2000; ++n) {
    const int32_t i = 1 + static_cast<int32_t>(gen() % 10000);
    uint8_t* e = nullptr;
    kit::RecordArrayElement(ra, i, e);
    // The lowest index is 1, so element i starts at byte (i - 1) * 14 of the stream.
    ASSERT_EQ(std::memcmp(e, expected.data() + (i - 1) * 14, 14), 0) << i;
  }
  uint8_t* e = reinterpret_cast<uint8_t*>(&ra);
  // Indexes 0 and 10001 are the nearest ones outside the range; the pointer is cleared instead of
  // being left at its old value.
  kit::RecordArrayElement(ra, 0, e);
  EXPECT_EQ(RecordArrayError, -23);
  EXPECT_EQ(e, nullptr);
  kit::RecordArrayElement(ra, 10001, e);
  EXPECT_EQ(RecordArrayError, -23);
  kit::RecordArrayFree(ra);
}

TEST(RecordArrayTest, SeekingToABlocksExactEndLandsAtTheNextBlocksStart) {
  RecordArray ra;
  kit::RecordArrayOpen(ra, 0, 9999, 14);
  ASSERT_EQ(RecordArrayError, 0);
  uint8_t* secondBlockStart = nullptr;
  // Indexes start at 0 here, so element 4672 is the first one of the second block.
  kit::RecordArrayElement(ra, 65408 / 14, secondBlockStart);
  kit::RecordArraySeek(ra, 65407);
  const kit::RecordBlock* first = ra.current;
  EXPECT_EQ(ra.offset, 65407);
  // The three starting points are the head of the chain, the last byte of the first block and a
  // place further on in the second block, from which the target lies backwards.
  for (uint32_t from : {0u, 65407u, 130000u}) {  // walks forward and from the head
    kit::RecordArraySeek(ra, from);
    kit::RecordArraySeek(ra, 65408);
    EXPECT_EQ(RecordArrayError, 0);
    EXPECT_NE(ra.current, first);
    EXPECT_EQ(ra.offset, 0);
    EXPECT_EQ(ra.position, 65408u);
    uint8_t* e = nullptr;
    kit::RecordArrayElement(ra, 65408 / 14, e);
    EXPECT_EQ(e, secondBlockStart);
  }
  kit::RecordArraySeek(ra, 140000);  // the end of the last block: no next block
  EXPECT_EQ(RecordArrayError, 0);
  // With no block to move on to, the offset stays at the size of the last block, 9184.
  EXPECT_EQ(ra.offset, 140000 - 2 * 65408);
  kit::RecordArraySeek(ra, 140001);
  EXPECT_EQ(RecordArrayError, -4);
  // A refused seek leaves the position where the previous one had put it.
  EXPECT_EQ(ra.position, 140000u);
  kit::RecordArrayFree(ra);
}

TEST(RecordArrayTest, StreamReadAndWriteThroughFilesOfRecordSize1) {
  DosTemp t;
  const std::string data = RandomBytes(200000, 7);
  kortest::WriteFile(t.Host("IN.DAT"), data);
  platform::DosFile in, out;
  platform::Assign(in, t.Dos("IN.DAT"));
  platform::Reset(in, 1);
  ASSERT_EQ(platform::IoResult(), 0);
  RecordArray ra;
  kit::RecordArrayOpenStream(ra);
  ASSERT_EQ(RecordArrayError, 0);
  // Pieces of 1000 bytes cross the block boundaries; the last read is short.
  uint32_t count = 0, total = 0;
  // 200000 is a multiple of 1000, so 200 full reads are followed by one that delivers 0 bytes.
  // Reaching the end of the file is not an error.
  do {
    kit::RecordArrayReadFile(in, ra, 1000, count);
    ASSERT_EQ(RecordArrayError, 0);
    total += count;
  } while (count == 1000);
  platform::Close(in);
  EXPECT_EQ(total, 200000u);
  EXPECT_EQ(ra.used, 200000u);
  EXPECT_EQ(ra.position, 200000u);
  // Three blocks of at most 65408 bytes hold only 196224, so a fourth is needed.
  EXPECT_GE(kit::RecordArrayBlockCount(ra), 4u);

  platform::Assign(out, t.Dos("OUT.DAT"));
  platform::Rewrite(out, 1);
  kit::RecordArraySeek(ra, 0);
  total = 0;
  for (;;) {
    // 777 does not divide the length: 257 full pieces are followed by one of 311 bytes, and only
    // the call after that reports -6.
    kit::RecordArrayWriteFile(ra, out, 777, count);
    if (RecordArrayError != 0) break;
    total += count;
  }
  EXPECT_EQ(RecordArrayError, -6);  // nothing left to write
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(total, 200000u);
  platform::Close(out);
  EXPECT_EQ(kortest::ReadFile(t.Host("OUT.DAT")), data);

  // A write is cut at the end of the stream.
  platform::Assign(out, t.Dos("TAIL.DAT"));
  platform::Rewrite(out, 1);
  // Leaves 10 bytes before the end, of the 5000 asked for.
  kit::RecordArraySeek(ra, 199990);
  kit::RecordArrayWriteFile(ra, out, 5000, count);
  EXPECT_EQ(RecordArrayError, 0);
  EXPECT_EQ(count, 10u);
  platform::Close(out);
  EXPECT_EQ(kortest::ReadFile(t.Host("TAIL.DAT")), data.substr(199990));
  kit::RecordArrayFree(ra);
}

TEST(RecordArrayTest, FilesWithAnotherRecordSizeGiveMinus5) {
  DosTemp t;
  kortest::WriteFile(t.Host("IN.DAT"), std::string(512, 'x'));
  platform::DosFile f;
  platform::Assign(f, t.Dos("IN.DAT"));
  platform::Reset(f, 128);
  ASSERT_EQ(platform::IoResult(), 0);
  RecordArray ra;
  kit::RecordArrayOpenStream(ra);
  uint32_t count = 5;
  kit::RecordArrayReadFile(f, ra, 100, count);
  EXPECT_EQ(RecordArrayError, -5);
  EXPECT_EQ(count, 0u);
  // The record size is checked before any memory is taken, so the stream is still empty.
  EXPECT_EQ(ra.capacity, 0u);
  platform::Close(f);
  platform::Reset(f, 1);
  kit::RecordArrayReadFile(f, ra, 100, count);
  ASSERT_EQ(RecordArrayError, 0);
  platform::Close(f);
  platform::Reset(f, 2);
  // Puts 100 bytes in front of the position again; otherwise the write could fail for having
  // nothing left instead of for the record size.
  kit::RecordArraySeek(ra, 0);
  kit::RecordArrayWriteFile(ra, f, 100, count);
  EXPECT_EQ(RecordArrayError, -5);
  platform::Close(f);
  kit::RecordArrayFree(ra);
}

TEST(RecordArrayTest, AFileErrorBecomesTheErrorCode) {
  DosTemp t;
  kortest::WriteFile(t.Host("IN.DAT"), RandomBytes(70000, 9));
  platform::DosFile f;
  platform::Assign(f, t.Dos("IN.DAT"));
  platform::Reset(f, 1);
  RecordArray ra;
  kit::RecordArrayOpenStream(ra);
  platform::ResetFaults();
  std::string error;
  // The second read gets error 100. The 70000 bytes are read in chunks of 65408 and 4592, so the
  // first chunk has already arrived.
  ASSERT_TRUE(platform::ConfigureFaults("read@2=100", error)) << error;
  uint32_t count = 0;
  kit::RecordArrayReadFile(f, ra, 70000, count);  // the second chunk fails
  platform::ResetFaults();
  EXPECT_EQ(RecordArrayError, 100);
  // What was read before the failure stays in the stream and is counted, so a caller must look at
  // count even when an error is reported.
  EXPECT_EQ(count, 65408u);
  EXPECT_EQ(ra.used, 65408u);
  platform::Close(f);
  kit::RecordArrayFree(ra);
}

TEST(RecordArrayTest, LowMemoryGivesMinus3AndLeavesTheRecordUsable) {
  {
    HeapLimit limit(10);  // the largest free block must exceed 10 bytes
    RecordArray ra;
    kit::RecordArrayOpenStream(ra);
    EXPECT_EQ(RecordArrayError, -3);
    EXPECT_FALSE(kit::RecordArrayInitialised(ra));
  }
  // 10,000 elements of 14 bytes need a head block and three blocks, each
  // costing its size and a 10-byte header.
  const int64_t needed = 10 + (10 + 65408) * 2 + 10 + 9184;
  {
    // One byte short, so the shortage shows only at the last block, when the others are already
    // allocated and must be returned.
    HeapLimit limit(needed - 1);
    RecordArray ra;
    kit::RecordArrayOpen(ra, 1, 10000, 14);
    EXPECT_EQ(RecordArrayError, -3);
    EXPECT_FALSE(kit::RecordArrayInitialised(ra));
    EXPECT_EQ(platform::MaxAvail(), needed - 1);  // everything was given back
  }
  {
    HeapLimit limit(needed);
    RecordArray ra;
    kit::RecordArrayOpen(ra, 1, 10000, 14);
    EXPECT_EQ(RecordArrayError, 0);
    // Exactly enough memory succeeds and leaves nothing over, which confirms the sum above.
    EXPECT_EQ(platform::MaxAvail(), 0);
    kit::RecordArrayFree(ra);
  }
  {
    // A stream that cannot grow keeps what it has.
    HeapLimit limit(100000);
    RecordArray ra;
    kit::RecordArrayOpenStream(ra);
    kit::RecordArrayGrow(ra, 50000);
    ASSERT_EQ(RecordArrayError, 0);
    const int64_t freeNow = platform::MaxAvail();
    // Grow counts from the current position, so from 0 the later requests name the total capacity
    // wanted.
    kit::RecordArraySeek(ra, 0);
    kit::RecordArrayGrow(ra, 200000);
    EXPECT_EQ(RecordArrayError, -3);
    EXPECT_EQ(ra.capacity, 50000u);
    // No block that was added during the failed attempt may remain, and the 50000 bytes from
    // before are kept.
    EXPECT_EQ(platform::MaxAvail(), freeNow);
    kit::RecordArrayOpenStream(ra);
    EXPECT_EQ(RecordArrayError, -1);
    EXPECT_EQ(ra.capacity, 50000u);
    // Needs only 10000 more bytes, which fit into the limit, so the earlier failure did not spoil
    // the record.
    kit::RecordArrayGrow(ra, 60000);
    EXPECT_EQ(RecordArrayError, 0);
    EXPECT_EQ(ra.capacity, 60000u);
    kit::RecordArrayFree(ra);
    kit::RecordArrayOpenStream(ra);
    EXPECT_EQ(RecordArrayError, 0);
    kit::RecordArrayFree(ra);
  }
  {
    // A refused allocation counts as no memory too.
    RecordArray ra;
    // Opened before the fault is set, so the refused allocation is the first data block and not
    // the head block.
    kit::RecordArrayOpenStream(ra);
    platform::ResetFaults();
    std::string error;
    ASSERT_TRUE(platform::ConfigureFaults("alloc@1=8", error)) << error;
    kit::RecordArrayGrow(ra, 100);
    platform::ResetFaults();
    // Unlike a file error, the injected code 8 is not passed on but reported as -3.
    EXPECT_EQ(RecordArrayError, -3);
    EXPECT_EQ(ra.capacity, 0u);
    kit::RecordArrayFree(ra);
  }
}

TEST(RecordArrayTest, GrowHonoursTheSmallestBlockAndMovesPastAFullBlock) {
  DosTemp t;
  kortest::WriteFile(t.Host("IN.DAT"), RandomBytes(4096, 5));
  platform::DosFile f;
  platform::Assign(f, t.Dos("IN.DAT"));
  platform::Reset(f, 1);
  RecordArray ra;
  kit::RecordArrayOpenStream(ra);
  // Requests below this size are rounded up, so growing by 10 bytes yields a block of 4096.
  ra.smallestBlock = 4096;
  kit::RecordArrayGrow(ra, 10);
  ASSERT_EQ(RecordArrayError, 0);
  EXPECT_EQ(ra.capacity, 4096u);
  uint32_t count = 0;
  kit::RecordArrayReadFile(f, ra, 4096, count);  // fits: no new block
  platform::Close(f);
  EXPECT_EQ(count, 4096u);
  EXPECT_EQ(kit::RecordArrayBlockCount(ra), 1u);
  const kit::RecordBlock* full = ra.current;
  EXPECT_EQ(ra.offset, 4096);  // the end of the last block
  // The position stands at the end of a full last block. Growing appends a block and moves the
  // current place into it, while the position in the stream remains 4096.
  kit::RecordArrayGrow(ra, 1);
  EXPECT_EQ(RecordArrayError, 0);
  EXPECT_EQ(ra.capacity, 8192u);
  EXPECT_NE(ra.current, full);  // now at offset 0 of the new block
  EXPECT_EQ(ra.offset, 0);
  EXPECT_EQ(ra.position, 4096u);
  kit::RecordArrayFree(ra);
}

}  // namespace
