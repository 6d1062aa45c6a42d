#include "kit/record_array.h"

#include <algorithm>
#include <cstring>

#include "platform/heap.h"

namespace kit {

int16_t RecordArrayError = 0;

namespace {

// A block is one heap allocation of kRecordBlockHeader + size bytes:
//
//   offset      size  meaning
//   0           size  the data (starts at the allocation, so it is aligned)
//   size        2     size of the data (16-bit)
//   size + 2    8     pointer to the next block (nil at the end of the chain)
//
// A RecordBlock* points at the header; the data lies just before it. The
// stream offset of a block's start is not stored: walks start from a known
// point (offset 0 at the head, or position - offset at the current block) and
// add up the sizes.
static_assert(2 + sizeof(RecordBlock*) <= kRecordBlockHeader, "block header must fit in 10 bytes");

uint8_t* HeaderBytes(RecordBlock* b) { return reinterpret_cast<uint8_t*>(b); }

uint16_t BlockSize(const RecordBlock* b) {
  uint16_t size;
  std::memcpy(&size, reinterpret_cast<const uint8_t*>(b), sizeof size);
  return size;
}

RecordBlock* BlockNext(const RecordBlock* b) {
  RecordBlock* next;
  std::memcpy(&next, reinterpret_cast<const uint8_t*>(b) + 2, sizeof next);
  return next;
}

void SetBlockNext(RecordBlock* b, RecordBlock* next) {
  std::memcpy(HeaderBytes(b) + 2, &next, sizeof next);
}

uint8_t* BlockData(RecordBlock* b) { return HeaderBytes(b) - BlockSize(b); }

// A new block of `size` data bytes with no successor, or nullptr.
RecordBlock* NewBlock(uint16_t size) {
  auto* memory = static_cast<uint8_t*>(platform::GetMem(kRecordBlockHeader + size));
  if (memory == nullptr) return nullptr;
  auto* b = reinterpret_cast<RecordBlock*>(memory + size);
  std::memcpy(memory + size, &size, sizeof size);
  SetBlockNext(b, nullptr);
  return b;
}

void FreeChain(RecordBlock* b) {
  while (b != nullptr) {
    RecordBlock* next = BlockNext(b);
    const uint16_t size = BlockSize(b);
    platform::FreeMem(BlockData(b), kRecordBlockHeader + size);
    b = next;
  }
}

bool CheckOpen(const RecordArray& ra) {
  if (RecordArrayInitialised(ra)) return true;
  RecordArrayError = kRaNotOpen;
  return false;
}

uint32_t CurrentStart(const RecordArray& ra) { return ra.position - ra.offset; }

// Moves to offset 0 of the next block when the position stands at the very
// end of the current block and a next block exists.
void StepPastFullBlock(RecordArray& ra) {
  if (ra.offset == BlockSize(ra.current) && BlockNext(ra.current) != nullptr) {
    ra.current = BlockNext(ra.current);
    ra.offset = 0;
  }
}

// Size of the next block to allocate for `missing` bytes; 0 when none can be had.
uint16_t NextBlockSize(const RecordArray& ra, uint64_t missing) {
  const int64_t avail = platform::MaxAvail();
  if (avail <= static_cast<int64_t>(kRecordBlockHeader)) return 0;
  uint64_t size = std::min<uint64_t>(missing, ra.largestBlock);
  size = std::min<uint64_t>(size, static_cast<uint64_t>(avail) - kRecordBlockHeader);
  if (ra.fixedElements) size -= size % ra.elementSize;
  return static_cast<uint16_t>(size);
}

// Allocates a chain of blocks covering up to `wanted` bytes; returns its total.
uint64_t AllocateChain(const RecordArray& ra, uint64_t wanted, RecordBlock*& head) {
  head = nullptr;
  RecordBlock* tail = nullptr;
  uint64_t total = 0;
  while (total < wanted) {
    const uint16_t size = NextBlockSize(ra, wanted - total);
    if (size == 0) break;
    RecordBlock* b = NewBlock(size);
    if (b == nullptr) break;
    if (tail == nullptr) head = b; else SetBlockNext(tail, b);
    tail = b;
    total += size;
  }
  return total;
}

// Moves the position by chunks through the chain: `transfer` moves up to the
// given number of bytes at the given address and returns how many it moved
// and whether to go on.
template <typename Transfer>
uint32_t TransferChunks(RecordArray& ra, uint32_t bytes, Transfer transfer) {
  uint32_t start = CurrentStart(ra);
  uint32_t count = 0;
  while (count < bytes) {
    const uint32_t room = BlockSize(ra.current) - ra.offset;
    if (room == 0) break;
    const uint32_t chunk = std::min(room, bytes - count);
    uint32_t moved = 0;
    const bool goOn = transfer(BlockData(ra.current) + ra.offset, chunk, moved);
    ra.offset = static_cast<uint16_t>(ra.offset + moved);
    count += moved;
    if (ra.offset == BlockSize(ra.current) && BlockNext(ra.current) != nullptr) {
      start += BlockSize(ra.current);
      ra.current = BlockNext(ra.current);
      ra.offset = 0;
    }
    if (!goOn || moved < chunk) break;
  }
  ra.position = start + ra.offset;
  return count;
}

}  // namespace

bool RecordArrayInitialised(const RecordArray& ra) { return ra.signature == kRecordArraySignature; }

void RecordArrayOpenStream(RecordArray& ra) {
  if (RecordArrayInitialised(ra)) {
    RecordArrayError = kRaAlreadyOpen;
    return;
  }
  ra = RecordArray{};
  RecordBlock* head =
      platform::MaxAvail() > static_cast<int64_t>(kRecordBlockHeader) ? NewBlock(0) : nullptr;
  if (head == nullptr) {
    RecordArrayError = kRaNoMemory;
    return;
  }
  ra.first = head;
  ra.current = head;
  ra.elementSize = 1;
  ra.largestBlock = kRecordArrayLargestBlock;
  ra.signature = kRecordArraySignature;
  RecordArrayError = kRaOk;
}

void RecordArrayOpen(RecordArray& ra, int32_t lowest, int32_t highest, uint16_t elementSize) {
  RecordArrayOpenStream(ra);
  if (RecordArrayError != kRaOk) return;
  int16_t error = kRaOk;
  if (highest < lowest) error = kRaBadRange;
  else if (elementSize == 0 || elementSize > ra.largestBlock) error = kRaBadElementSize;
  if (error == kRaOk) {
    ra.elementSize = elementSize;
    ra.fixedElements = true;
    const uint64_t bytes = (static_cast<uint64_t>(static_cast<int64_t>(highest) - lowest) + 1) * elementSize;
    if (bytes > UINT32_MAX) error = kRaNoMemory;
    else RecordArrayGrow(ra, static_cast<uint32_t>(bytes));
    if (error == kRaOk) error = RecordArrayError;
  }
  if (error != kRaOk) {
    // A failed open leaves nothing allocated and the record uninitialised.
    RecordArrayFree(ra);
    RecordArrayError = error;
    return;
  }
  ra.used = ra.capacity;
  ra.lowest = lowest;
  ra.highest = highest;
}

void RecordArrayFree(RecordArray& ra) {
  if (RecordArrayInitialised(ra)) FreeChain(ra.first);
  ra = RecordArray{};
  RecordArrayError = kRaOk;
}

void RecordArrayGrow(RecordArray& ra, uint32_t bytes) {
  if (!CheckOpen(ra)) return;
  RecordArrayError = kRaOk;
  const uint64_t needed = static_cast<uint64_t>(ra.position) + bytes;
  if (needed <= ra.capacity) return;
  const uint64_t shortfall = needed - ra.capacity;
  if (needed > UINT32_MAX) {
    RecordArrayError = kRaNoMemory;
    return;
  }
  RecordBlock* chain = nullptr;
  const uint64_t total = AllocateChain(ra, std::max<uint64_t>(shortfall, ra.smallestBlock), chain);
  if (total < shortfall) {
    FreeChain(chain);
    RecordArrayError = kRaNoMemory;
    return;
  }
  RecordBlock* last = ra.current;
  while (BlockNext(last) != nullptr) last = BlockNext(last);
  SetBlockNext(last, chain);
  ra.capacity = static_cast<uint32_t>(ra.capacity + total);
  StepPastFullBlock(ra);
}

void RecordArraySeek(RecordArray& ra, uint32_t position) {
  if (!CheckOpen(ra)) return;
  if (position > ra.used) {
    RecordArrayError = kRaBadPosition;
    return;
  }
  RecordBlock* b = ra.first;
  uint32_t start = 0;
  if (position >= CurrentStart(ra)) {
    b = ra.current;
    start = CurrentStart(ra);
  }
  while (start + BlockSize(b) < position) {
    start += BlockSize(b);
    b = BlockNext(b);
  }
  ra.current = b;
  ra.offset = static_cast<uint16_t>(position - start);
  ra.position = position;
  StepPastFullBlock(ra);
  RecordArrayError = kRaOk;
}

void RecordArrayReadFile(platform::DosFile& file, RecordArray& ra, uint32_t bytes, uint32_t& count) {
  count = 0;
  if (!CheckOpen(ra)) return;
  if (file.recSize != 1) {
    RecordArrayError = kRaBadRecordSize;
    return;
  }
  RecordArrayGrow(ra, bytes);
  if (RecordArrayError != kRaOk) return;
  count = TransferChunks(ra, bytes, [&file](uint8_t* at, uint32_t chunk, uint32_t& moved) {
    platform::BlockRead(file, at, chunk, &moved);
    RecordArrayError = static_cast<int16_t>(platform::IoResult());
    return RecordArrayError == kRaOk;
  });
  if (ra.position > ra.used) ra.used = ra.position;
}

void RecordArrayWriteFile(RecordArray& ra, platform::DosFile& file, uint32_t bytes, uint32_t& count) {
  count = 0;
  if (!CheckOpen(ra)) return;
  if (file.recSize != 1) {
    RecordArrayError = kRaBadRecordSize;
    return;
  }
  if (ra.position == ra.used) {
    RecordArrayError = kRaAtEnd;
    return;
  }
  RecordArrayError = kRaOk;
  bytes = std::min(bytes, ra.used - ra.position);
  count = TransferChunks(ra, bytes, [&file](uint8_t* at, uint32_t chunk, uint32_t& moved) {
    platform::BlockWrite(file, at, chunk, &moved);
    RecordArrayError = static_cast<int16_t>(platform::IoResult());
    return RecordArrayError == kRaOk;
  });
}

void RecordArrayElement(RecordArray& ra, int32_t index, uint8_t*& element) {
  element = nullptr;
  if (!CheckOpen(ra)) return;
  if (index < ra.lowest || index > ra.highest) {
    RecordArrayError = kRaBadIndex;
    return;
  }
  const uint32_t position =
      static_cast<uint32_t>((static_cast<int64_t>(index) - ra.lowest) * ra.elementSize);
  const uint32_t start = CurrentStart(ra);
  if (position >= start && position - start < BlockSize(ra.current)) {
    // Within the current block: no walk needed.
    ra.offset = static_cast<uint16_t>(position - start);
    ra.position = position;
    RecordArrayError = kRaOk;
  } else {
    RecordArraySeek(ra, position);
    if (RecordArrayError != kRaOk) return;
  }
  element = BlockData(ra.current) + ra.offset;
}

uint32_t RecordArrayBlockCount(const RecordArray& ra) {
  if (!RecordArrayInitialised(ra)) return 0;
  uint32_t n = 0;
  for (const RecordBlock* b = BlockNext(ra.first); b != nullptr; b = BlockNext(b)) ++n;
  return n;
}

uint16_t RecordArrayBlockSize(const RecordArray& ra, uint32_t k) {
  if (!RecordArrayInitialised(ra)) return 0;
  const RecordBlock* b = BlockNext(ra.first);
  for (; b != nullptr && k > 0; --k) b = BlockNext(b);
  return b == nullptr ? 0 : BlockSize(b);
}

}  // namespace kit
