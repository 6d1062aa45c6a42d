// Reading the current directory into a directory window through the sort engine.
#include "dirwin/listing.h"

#include "dirwin/links.h"

#include <algorithm>

#include "dirwin/failure.h"
#include "kit/sort_engine.h"
#include "kit/windows.h"
#include "kit/colours.h"
#include "kit/screen.h"
#include "platform/dos.h"
#include "platform/heap.h"

namespace dirwin {

namespace {

constexpr int32_t kMaxSortBudget = 5040;
constexpr int32_t kBudgetStep = 72;  // three 24-byte records
constexpr int64_t kKeepFree = 2600;
constexpr int32_t kSpareEntries = 8;

// What the input and output procedures of the sort share.
struct ListingSort {
  DirectoryWindow* window = nullptr;
  int32_t count = 0;       // records released to the sort
  uint16_t failure = 0;    // 40 when the entry array could not be had
};

// Counts the array's capacity plus one block header per block and one more, so ComputeSortBudget
// can treat an open window's array as memory that could be had again. An unallocated window adds
// nothing.
int64_t HeldBytes(const DirectoryWindow& w) {
  if (!w.allocated) return 0;
  return int64_t(w.entries.capacity) +
         int64_t(kit::RecordArrayBlockCount(w.entries) + 1) * kit::kRecordBlockHeader;
}

DirSortRecord SortRecordOf(const platform::SearchRec& rec) {
  DirSortRecord r;
  r.time = rec.time;
  r.attributes = rec.attr;
  r.name = rec.name;
  // The parent entry also carries the directory attribute, so its name must be tested before that
  // attribute.
  if (rec.name == "..") {
    r.kind = kKindParent;
    r.size = kSizeParent;
  } else if (rec.attr & platform::faDirectory) {
    r.kind = kKindDirectory;
    r.size = kSizeDirectory;
  } else {
    r.kind = kKindFile;
    r.size = rec.size;
  }
  return r;
}

void InputEntries(void* context) {
  auto* s = static_cast<ListingSort*>(context);
  platform::SearchRec rec;
  platform::FindFirst("*.*", platform::faAnyFile, rec);
  while (platform::DosError() == 0) {
    if (rec.name != ".") {
      uint8_t bytes[kDirSortRecordBytes];
      EncodeDirSortRecord(SortRecordOf(rec), bytes);
      kit::SortPut(bytes);
      // Must count exactly the records put: OutputEntries sizes the array from this before it
      // fetches the first one.
      ++s->count;
    }
    platform::FindNext(rec);
  }
}

bool LessEntries(const void* a, const void* b, void*) {
  return DirSortLess(static_cast<const uint8_t*>(a), static_cast<const uint8_t*>(b));
}

// Makes the entry array ready for indices 0..n (and the spare entries).
bool PrepareArray(DirectoryWindow& w, int32_t n) {
  if (w.allocated && NeedsReallocation(w.entries.highest, n)) {
    kit::RecordArrayFree(w.entries);
    w.allocated = false;
  }
  if (w.allocated) return true;
  w.lastIndex = -1;
  // The upper bound leaves 8 spare entries; with no records n is -1 and the bounds are 0 to 7.
  kit::RecordArrayOpen(w.entries, 0, n + kSpareEntries, uint16_t(kDirEntryBytes));
  w.allocated = kit::RecordArrayError == kit::kRaOk;
  return w.allocated;
}

void OutputEntries(void* context) {
  auto* s = static_cast<ListingSort*>(context);
  DirectoryWindow& w = *s->window;
  const int32_t n = s->count - 1;
  if (!PrepareArray(w, n)) {
    s->failure = kNoDirectoryMemory;
    return;
  }
  PositionOn& pos = Windows().positionOn;
  w.lastIndex = n;
  for (int32_t i = 0; !kit::SortDone(); ++i) {
    uint8_t bytes[kDirSortRecordBytes];
    kit::SortGet(bytes);
    const DirSortRecord r = DecodeDirSortRecord(bytes);
    DirEntry e;
    e.size = r.size;
    e.time = r.time;
    e.attributes = r.attributes;
    e.name = r.name;
    // Lookups must follow the sorted output order, because LookupLink only moves forward and marks
    // the link records it passes without a match as removed.
    if (e.size >= 0 && LinkedMode()) LookupLink(e.name, e.linkNumber, e.linkRecord);
    WriteEntry(w, i, e);
    if (!pos.name.empty() && e.size >= 0 && e.name == pos.name) pos.index = i;
  }
}

}  // namespace

// Takes a quarter of the free and held memory, capped at 5040 and at what the largest block leaves
// after the reserve, then rounds down to a multiple of 72. With a largest block of 5000 and 30000
// bytes held, the quarter is 8100, but the block leaves 2400, giving 2376.
int32_t ComputeSortBudget() {
  const int64_t largest = platform::MaxAvail();
  int64_t available = largest - kKeepFree;
  for (const DirectoryWindow& w : Windows().windows) available += HeldBytes(w);
  int64_t budget = std::min<int64_t>({available / 4, kMaxSortBudget, largest - kKeepFree});
  if (budget < 0) budget = 0;
  return int32_t(budget - budget % kBudgetStep);
}

bool NeedsReallocation(int32_t highest, int32_t n) {
  // Too small forces a new array; too large does so only past a margin, so small changes reuse it.
  // For n = 100 a highest index of 108 to 218 is kept, for n = 300 one of 308 to 350.
  return highest < n + kSpareEntries || (n < 210 && highest > 218) || (n > 218 && highest - n > 50);
}

uint16_t LoadListing(DirectoryWindow& w) {
  ListingSort s;
  s.window = &w;
  // Cleared first, so that each failure return below leaves the window marked as not loaded.
  w.loaded = false;
  Windows().positionOn.index = -1;
  // Must precede the sort, whose output step looks up links from the directory's first record
  // onward.
  if (LinkedMode()) PositionLinkDirectory(w.path);
  // LinkMemoryCheck sets this same limit, so it is set again for each listing.
  kit::SortMemoryLimit = Windows().sortBudget;
  const uint16_t status =
      kit::SortWorkFile(uint16_t(kDirSortRecordBytes), InputEntries, LessEntries, OutputEntries, &s);
  if (status != kit::kSortOk) return status;
  if (s.failure != 0) return s.failure;
  w.loaded = true;
  return 0;
}

bool ReadListing(int side) {
  const int left = side == kLeftWindow ? 3 : 42;
  kit::OpenWindow(left, 4, left + 21, 6, "", kit::TitleAttr, kit::FrameAttr);
  kit::FastWrite(1, 1, " Please wait ....", kit::MessageAttr);
  const uint16_t code = LoadListing(Windows().windows[side]);
  kit::CloseWindow();
  // Cleared on success and failure alike, so a requested name applies to one read; the index found
  // stays for the caller.
  Windows().positionOn.name.clear();
  if (code == 0) return true;
  ShowProcessingFailure(code);
  return false;
}

}  // namespace dirwin
