/*
 * Writes two files into a temporary directory and compares them through their DOS paths, checking
 * the outcome and, for unequal contents, the position of the difference. The fixture's Compare
 * does this for small and multi-buffer contents; the other tests prepare the files themselves to
 * cover a missing file, a starved heap and lengths past 2 GiB. The platform layer must be up
 * first, which the global environment sees to.
 */
#include "dirwin/compare.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "dirwin_test_support.h"
#include "platform/heap.h"

namespace {

using namespace dirwin;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

struct CompareTest : ::testing::Test {
  kortest::TempDir dir;
  std::string Dos(const std::string& name) { return platform::DosPathOfHost(dir.Sub(name)); }
  CompareResult Compare(const std::string& a, const std::string& b) {
    kortest::WriteFile(dir.Sub("ONE.DAT"), a);
    kortest::WriteFile(dir.Sub("TWO.DAT"), b);
    return CompareFiles(Dos("ONE.DAT"), Dos("TWO.DAT"));
  }
};

TEST_F(CompareTest, ReportsEqualDifferentAndSizeDiffers) {
  std::string big(300000, 'x');
  // The i / 251 term keeps the pattern from repeating each 256 bytes, so a buffer compared at the
  // wrong offset would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
  std::string bigChanged = big;
  bigChanged[200001] ^= 1;  // in the fourth buffer of 65408 bytes
  struct Case {
    std::string a, b;
    CompareOutcome outcome;
    int64_t position;
  };
  // Positions count from 1: index 3 of "abcxef" is reported as 4, index 200001 as 200002. The 0 in
  // the other rows is not checked.
  const Case cases[] = {
      {"same", "same", CompareOutcome::Identical, 0},
      {"", "", CompareOutcome::Identical, 0},
      {"abcdef", "abcxef", CompareOutcome::Differ, 4},
      {"xbc", "abc", CompareOutcome::Differ, 1},
      {"abc", "abd", CompareOutcome::Differ, 3},
      {"abc", "abcd", CompareOutcome::SizeDiffers, 0},
      {big, big, CompareOutcome::Identical, 0},
      {big, bigChanged, CompareOutcome::Differ, 200002},
  };
  for (const Case& c : cases) {
    const CompareResult r = Compare(c.a, c.b);
    EXPECT_EQ(int(c.outcome), int(r.outcome)) << c.a.size();
    if (c.outcome == CompareOutcome::Differ) {
      EXPECT_EQ(c.position, r.position);
    }
  }
}

TEST_F(CompareTest, AMissingFileFailsToOpen) {
  kortest::WriteFile(dir.Sub("ONE.DAT"), "x");
  EXPECT_EQ(int(CompareOutcome::OpenSecondFailed), int(CompareFiles(Dos("ONE.DAT"), Dos("NONE.DAT")).outcome));
  EXPECT_EQ(int(CompareOutcome::OpenFirstFailed), int(CompareFiles(Dos("NONE.DAT"), Dos("ONE.DAT")).outcome));
}

TEST_F(CompareTest, WithoutMemoryForTheBuffersNothingIsCompared) {
  kortest::WriteFile(dir.Sub("ONE.DAT"), std::string(5000, 'a'));
  kortest::WriteFile(dir.Sub("TWO.DAT"), std::string(5000, 'a'));
  const int64_t saved = platform::HeapBudget();
  // Takes away what MaxAvail reports except 150 bytes, too little for the compare buffers. The
  // budget is process-wide, so it is put back right after the call.
  platform::SetHeapBudget(saved - platform::MaxAvail() + 150);
  const CompareResult r = CompareFiles(Dos("ONE.DAT"), Dos("TWO.DAT"));
  platform::SetHeapBudget(saved);
  EXPECT_EQ(int(CompareOutcome::NoMemory), int(r.outcome));
}

// Sparse files of 2 GiB and more compare by their real length: a copy with
// one byte changed near the end differs there.
TEST_F(CompareTest, SparseFilesBeyondTwoGigabytesCompareByTheirRealLength) {
  // 2147483648 + 12288 = 2147495936 bytes, too large for a signed 32-bit length. ftruncate leaves
  // holes, so the files take hardly any disk space. The byte changed at offset size - 10 has
  // position size - 9.
  const off_t size = (off_t(1) << 31) + 4096 * 3;
  for (const char* name : {"ONE.DAT", "TWO.DAT"}) {
    const int fd = open(dir.Sub(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, size));
    if (std::string(name) == "TWO.DAT") {
      ASSERT_EQ(1, pwrite(fd, "z", 1, size - 10));
    }
    close(fd);
  }
  const CompareResult r = CompareFiles(Dos("ONE.DAT"), Dos("TWO.DAT"));
  EXPECT_EQ(int(CompareOutcome::Differ), int(r.outcome));
  EXPECT_EQ(int64_t(size) - 9, r.position);
}

}  // namespace
