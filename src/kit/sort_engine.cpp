#include "kit/sort_engine.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "platform/heap.h"

namespace kit {

int32_t SortMemoryLimit = 196563;

namespace {

constexpr int kSlots = 3;
constexpr uint32_t kRecordBytes = 128;  // work-file record size
constexpr uint32_t kMaxBlocks = 508;    // a page must stay below 64 KB
constexpr int64_t kMaxItems = 2147483647;

// One page buffer in memory.
struct Slot {
  uint8_t* data = nullptr;  // P bytes
  int64_t page = -1;        // page number held (-1: none)
  bool modified = false;    // differs from its place in the work file
};

// Where an index last found its page: items first..last of `page`, held in
// `slot` at `base`. Valid while that slot still holds that page.
struct Cursor {
  int64_t first = 0;
  int64_t last = -1;
  int64_t page = -1;
  int slot = 0;
  uint8_t* base = nullptr;
};

// The state of the running sort (one at a time).
struct SortEngine {
  bool active = false;          // between the start and the end of SortWorkFile
  uint16_t status = kSortOk;    // the status SortWorkFile returns
  uint16_t itemSize = 0;        // bytes per item
  uint32_t itemsPerPage = 0;    // N
  uint32_t blocksPerPage = 0;   // B, page size in work-file records
  uint32_t pageBytes = 0;       // P
  Slot slots[kSlots];           // the three pages in memory
  uint8_t* pivot = nullptr;     // copy of the partition's middle item
  uint8_t* swap = nullptr;      // exchange space
  int64_t count = 0;            // items put
  int64_t inputPage = 0;        // page of the next item put
  uint32_t inputIndex = 0;      // its index within that page
  int64_t outputPos = 0;        // next item SortGet hands out
  bool outputPhase = false;     // the output procedure runs
  Cursor outputCursor;          // page of the output position
  bool workFileOpen = false;    // the work file was created and not yet removed
  platform::DosFile workFile;   // "FFD_Sort.$$$", record size 128
  SortLessFunc less = nullptr;  // the caller's comparison
  void* context = nullptr;      // passed to the caller's procedures
};

SortEngine g_sort;
SortStats g_stats;                 // what the current or last sort did
std::string g_workDirectory;       // DOS directory of the work file, "" = current

int64_t PageOf(int64_t item) { return item < 0 ? -1 : item / g_sort.itemsPerPage; }

// Writes `data` as page `page` of the work file; false (status 10) when the
// page cannot be written whole.
bool WritePage(int64_t page, const uint8_t* data) {
  ++g_stats.pageWrites;
  platform::Seek(g_sort.workFile, page * g_sort.blocksPerPage);
  uint32_t written = 0;
  if (platform::IoResult() == 0) {
    platform::BlockWrite(g_sort.workFile, data, g_sort.blocksPerPage, &written);
    if (platform::IoResult() == 0 && written == g_sort.blocksPerPage) return true;
  }
  g_sort.status = kSortWriteError;
  return false;
}

// Reads page `page` into `data`; false (status 11) when it cannot be read whole.
bool ReadPage(int64_t page, uint8_t* data) {
  ++g_stats.pageReads;
  platform::Seek(g_sort.workFile, page * g_sort.blocksPerPage);
  uint32_t read = 0;
  if (platform::IoResult() == 0) {
    platform::BlockRead(g_sort.workFile, data, g_sort.blocksPerPage, &read);
    if (platform::IoResult() == 0 && read == g_sort.blocksPerPage) return true;
  }
  g_sort.status = kSortReadError;
  return false;
}

// A modified page goes back to the work file before its slot is reused,
// except during output for a page wholly before the output position: it is
// never read again.
bool SaveBeforeReuse(Slot& slot) {
  if (!slot.modified) return true;
  if (g_sort.outputPhase && slot.page < PageOf(g_sort.outputPos)) return true;
  return WritePage(slot.page, slot.data);
}

// Brings `page` into the first slot holding neither keep1 nor keep2; returns
// the slot, or -1 after a work-file failure (status set).
int LoadPage(int64_t page, int64_t keep1, int64_t keep2) {
  int victim = 0;
  while (victim < kSlots - 1 &&
         (g_sort.slots[victim].page == keep1 || g_sort.slots[victim].page == keep2)) {
    ++victim;
  }
  Slot& slot = g_sort.slots[victim];
  if (!SaveBeforeReuse(slot)) return -1;
  slot.page = -1;
  slot.modified = false;
  if (!ReadPage(page, slot.data)) return -1;
  slot.page = page;
  return victim;
}

// Makes the page of item k present, keeping the pages of items o1 and o2,
// and points the cursor at it; false after a work-file failure.
bool Resolve(Cursor& c, int64_t k, int64_t o1, int64_t o2) {
  const int64_t page = PageOf(k);
  int slot = 0;
  while (slot < kSlots && g_sort.slots[slot].page != page) ++slot;
  if (slot == kSlots) slot = LoadPage(page, PageOf(o1), PageOf(o2));
  if (slot < 0) return false;
  c.page = page;
  c.slot = slot;
  c.first = page * g_sort.itemsPerPage;
  c.last = c.first + g_sort.itemsPerPage - 1;
  c.base = g_sort.slots[slot].data;
  return true;
}

// The bytes of item k (nullptr after a work-file failure). Items of the page
// the cursor already holds cost no lookup.
inline uint8_t* At(Cursor& c, int64_t k, int64_t o1, int64_t o2) {
  if (k < c.first || k > c.last || g_sort.slots[c.slot].page != c.page) {
    if (!Resolve(c, k, o1, o2)) return nullptr;
  }
  return c.base + static_cast<size_t>(k - c.first) * g_sort.itemSize;
}

inline bool Less(const uint8_t* a, const uint8_t* b) { return g_sort.less(a, b, g_sort.context); }

// One partition step of items left..right around the middle item; on return
// left..j and i..right remain to be sorted. False after a work-file failure.
bool Partition(int64_t left, int64_t right, int64_t& iOut, int64_t& jOut) {
  const size_t size = g_sort.itemSize;
  int64_t i = left;
  int64_t j = right;
  Cursor ci, cj, cm;
  const uint8_t* middle = At(cm, (left + right) / 2, i, j);
  if (middle == nullptr) return false;
  std::memcpy(g_sort.pivot, middle, size);
  do {
    for (;;) {
      const uint8_t* item = At(ci, i, j, j);
      if (item == nullptr) return false;
      if (!Less(item, g_sort.pivot)) break;
      ++i;
    }
    for (;;) {
      const uint8_t* item = At(cj, j, i, i);
      if (item == nullptr) return false;
      if (!Less(g_sort.pivot, item)) break;
      --j;
    }
    if (i <= j) {
      if (i != j) {
        uint8_t* a = At(ci, i, j, j);
        uint8_t* b = a == nullptr ? nullptr : At(cj, j, i, i);
        if (b == nullptr) return false;
        std::memcpy(g_sort.swap, a, size);
        std::memcpy(a, b, size);
        std::memcpy(b, g_sort.swap, size);
        g_sort.slots[ci.slot].modified = true;
        g_sort.slots[cj.slot].modified = true;
      }
      ++i;
      --j;
    }
  } while (i <= j);
  iOut = i;
  jOut = j;
  return true;
}

// Quicksort without recursion on items 0..count-1. The larger part is pushed
// and the smaller one sorted first, so the part being sorted at stack height h
// holds at most count / 2^h items and a pushed part has at least 2: the
// height stays below log2(2^31) = 31, and 32 pairs suffice.
void SortItems() {
  struct Range {
    int64_t left, right;
  };
  Range stack[32];
  int top = 0;
  if (g_sort.count > 0) stack[top++] = {0, g_sort.count - 1};
  while (top > 0 && g_sort.status == kSortOk) {
    Range r = stack[--top];
    while (r.left < r.right) {
      int64_t i = 0, j = 0;
      if (!Partition(r.left, r.right, i, j)) return;
      if (j - r.left < r.right - i) {
        if (i < r.right) stack[top++] = {i, r.right};
        r.right = j;
      } else {
        if (r.left < j) stack[top++] = {r.left, j};
        r.left = i;
      }
    }
  }
}

// Creates the work file and reserves the places of pages 0 and 1, which stay
// in slots 0 and 1 (their content is rewritten before it is ever read).
bool CreateWorkFile() {
  platform::Assign(g_sort.workFile, g_workDirectory + kSortWorkFileName);
  platform::Rewrite(g_sort.workFile, kRecordBytes);
  if (platform::IoResult() != 0) {
    g_sort.status = kSortCreateError;
    return false;
  }
  g_sort.workFileOpen = true;
  g_stats.spilled = true;
  return WritePage(0, g_sort.slots[0].data) && WritePage(1, g_sort.slots[1].data);
}

void RemoveWorkFile() {
  if (!g_sort.workFileOpen) return;
  platform::Close(g_sort.workFile);
  platform::IoResult();
  platform::Erase(g_sort.workFile);
  platform::IoResult();
  g_sort.workFileOpen = false;
}

void FreeBuffers() {
  for (Slot& slot : g_sort.slots) platform::FreeMem(slot.data, g_sort.pageBytes);
  platform::FreeMem(g_sort.pivot, g_sort.itemSize);
  platform::FreeMem(g_sort.swap, g_sort.itemSize);
}

// Two item buffers and three pages, slot i holding page i; false when the
// heap cannot give them.
bool AllocateBuffers() {
  g_sort.pivot = static_cast<uint8_t*>(platform::GetMem(g_sort.itemSize));
  g_sort.swap = static_cast<uint8_t*>(platform::GetMem(g_sort.itemSize));
  bool ok = g_sort.pivot != nullptr && g_sort.swap != nullptr;
  for (int i = 0; i < kSlots; ++i) {
    g_sort.slots[i].data = static_cast<uint8_t*>(platform::GetMem(g_sort.pageBytes));
    g_sort.slots[i].page = i;
    ok = ok && g_sort.slots[i].data != nullptr;
  }
  if (!ok) FreeBuffers();
  return ok;
}

}  // namespace

SortPages ComputeSortPages(int64_t maxAvail, int32_t limit, uint16_t itemSize) {
  SortPages p;
  p.memory = std::min<int64_t>(maxAvail - 2 * static_cast<int64_t>(itemSize) - 2000, limit);
  const int64_t blocks = p.memory / 128 / 3;
  if (blocks <= 0 || itemSize == 0) return p;
  p.blocks = static_cast<uint32_t>(std::min<int64_t>(blocks > 20 ? blocks - blocks % 4 : blocks, kMaxBlocks));
  p.pageBytes = p.blocks * kRecordBytes;
  p.itemsPerPage = p.pageBytes / itemSize;
  return p;
}

uint16_t SortWorkFile(uint16_t itemSize, SortInputProc input, SortLessFunc less,
                      SortOutputProc output, void* context) {
  g_stats = SortStats{};
  if (itemSize <= 1) return kSortItemTooSmall;
  g_stats.pages = ComputeSortPages(platform::MaxAvail(), SortMemoryLimit, itemSize);
  if (g_stats.pages.itemsPerPage == 0) return kSortNoMemory;
  g_sort = SortEngine{};
  g_sort.itemSize = itemSize;
  g_sort.itemsPerPage = g_stats.pages.itemsPerPage;
  g_sort.blocksPerPage = g_stats.pages.blocks;
  g_sort.pageBytes = g_stats.pages.pageBytes;
  g_sort.less = less;
  g_sort.context = context;
  if (!AllocateBuffers()) return kSortNoMemory;
  g_sort.active = true;
  input(context);
  if (g_sort.status == kSortOk) {
    for (Slot& slot : g_sort.slots) slot.modified = true;
    SortItems();
  }
  g_sort.outputPos = 0;
  g_sort.outputPhase = true;
  if (g_sort.status == kSortOk) output(context);
  RemoveWorkFile();
  FreeBuffers();
  g_sort.active = false;
  g_stats.items = g_sort.count;
  return g_sort.status;
}

void SortPut(const void* item) {
  if (!g_sort.active || g_sort.outputPhase || g_sort.status != kSortOk) return;
  if (g_sort.count >= kMaxItems) {
    g_sort.status = kSortTooMany;
    return;
  }
  if (g_sort.inputIndex == 0 && g_sort.inputPage >= kSlots) {
    if (g_sort.inputPage == kSlots && !CreateWorkFile()) return;
    Slot& last = g_sort.slots[kSlots - 1];
    if (!WritePage(last.page, last.data)) return;
    last.page = g_sort.inputPage;
  }
  const int slot = static_cast<int>(std::min<int64_t>(g_sort.inputPage, kSlots - 1));
  std::memcpy(g_sort.slots[slot].data + static_cast<size_t>(g_sort.inputIndex) * g_sort.itemSize,
              item, g_sort.itemSize);
  ++g_sort.count;
  if (++g_sort.inputIndex == g_sort.itemsPerPage) {
    g_sort.inputIndex = 0;
    ++g_sort.inputPage;
  }
}

void SortGet(void* item) {
  if (!g_sort.active || !g_sort.outputPhase || SortDone()) return;
  const int64_t k = g_sort.outputPos;
  const uint8_t* bytes = At(g_sort.outputCursor, k, k - 1, k - 1);
  if (bytes == nullptr) return;
  std::memcpy(item, bytes, g_sort.itemSize);
  ++g_sort.outputPos;
}

bool SortDone() { return g_sort.status != kSortOk || g_sort.outputPos >= g_sort.count; }

void SetSortWorkDirectory(std::string_view dosDir) { g_workDirectory = std::string(dosDir); }

const std::string& SortWorkDirectory() { return g_workDirectory; }

const SortStats& SortStatistics() { return g_stats; }

}  // namespace kit
