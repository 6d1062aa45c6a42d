// The sort engine: sorts fixed-size items that may be more than memory holds.
// Items live in three equal pages in memory; when more items arrive than three
// pages hold, pages spill to the work file "FFD_Sort.$$$" in the sort work
// directory and a non-recursive quicksort runs on that paged array, bringing
// pages in and out as the partitioning needs them.
//
// The caller supplies an input procedure (calls SortPut for every item), a
// less function and an output procedure (calls SortGet while SortDone is
// false); all three receive the caller's context pointer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// Bytes the engine may use for its pages; set by the caller before every sort
// (196563, the finders' value, until first set).
extern int32_t SortMemoryLimit;

// Statuses of SortWorkFile.
inline constexpr uint16_t kSortOk = 0;
inline constexpr uint16_t kSortNoMemory = 3;     // not enough memory for one item per page
inline constexpr uint16_t kSortItemTooSmall = 8; // item size below 2
inline constexpr uint16_t kSortTooMany = 9;      // more than 2147483647 items
inline constexpr uint16_t kSortWriteError = 10;  // a page could not be written to the work file
inline constexpr uint16_t kSortReadError = 11;   // a page could not be read back
inline constexpr uint16_t kSortCreateError = 12; // the work file could not be created

inline constexpr const char* kSortWorkFileName = "FFD_Sort.$$$";

using SortInputProc = void (*)(void* context);
using SortLessFunc = bool (*)(const void* a, const void* b, void* context);
using SortOutputProc = void (*)(void* context);

// Sorts the items the input procedure puts and hands them in ascending order
// to the output procedure. Returns the status (0 when sorted).
uint16_t SortWorkFile(uint16_t itemSize, SortInputProc input, SortLessFunc less,
                      SortOutputProc output, void* context = nullptr);
void SortPut(const void* item);
void SortGet(void* item);
bool SortDone();

// Directory of the work file: a DOS path ending in a backslash, or empty for
// the current directory (the default).
void SetSortWorkDirectory(std::string_view dosDir);
const std::string& SortWorkDirectory();

// Page geometry for a memory budget: M = maxAvail - 2 * itemSize - 2000,
// lowered to the limit; B = M div 128 div 3 blocks of 128 bytes, a multiple of
// 4 above 20, at most 508; P = B * 128 bytes; N = P div itemSize items.
struct SortPages {
  int64_t memory = 0;          // M
  uint32_t blocks = 0;         // B
  uint32_t pageBytes = 0;      // P
  uint32_t itemsPerPage = 0;   // N (0: not enough memory)
};
SortPages ComputeSortPages(int64_t maxAvail, int32_t limit, uint16_t itemSize);

// What the current or last sort did.
struct SortStats {
  SortPages pages;           // geometry used
  int64_t items = 0;         // items put
  uint64_t pageReads = 0;    // pages read from the work file
  uint64_t pageWrites = 0;   // pages written to it (placeholders included)
  bool spilled = false;      // the work file was created
};
const SortStats& SortStatistics();

}  // namespace kit
