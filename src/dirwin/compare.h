// Byte-by-byte comparison of two files through the DOS layer, with two heap
// buffers sized from the largest free block. Positions are 64-bit, so files
// of 2 GiB and more compare by their real length.
#pragma once
#include <cstdint>
#include <string_view>

namespace dirwin {

enum class CompareOutcome : uint8_t {
  Identical,
  Differ,          // at CompareResult::position
  SizeDiffers,
  NoMemory,        // the two buffers could not be had
  OpenFirstFailed,
  OpenSecondFailed,
  ReadFirstFailed,
  ReadSecondFailed,
};

struct CompareResult {
  CompareOutcome outcome = CompareOutcome::Identical;
  int64_t position = 0;  // 1-based position of the first differing byte
};

// Largest buffer of the compare: (largest free block - 200) / 2, at most 65408.
inline constexpr int64_t kCompareBufferMax = 65408;

// Compares the files named by two DOS paths.
CompareResult CompareFiles(std::string_view first, std::string_view second);

}  // namespace dirwin
