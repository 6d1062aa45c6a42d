// The compare of two files.
#include "dirwin/compare.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "platform/heap.h"

namespace dirwin {

namespace {

// A heap block that is given back when it goes out of scope.
struct HeapBuffer {
  // data is null when the block could not be had. The user of the buffer has to test for that, and
  // the destructor then frees nothing. size is kept because FreeMem is given the same size as
  // GetMem.
  explicit HeapBuffer(size_t n) : size(n), data(static_cast<uint8_t*>(platform::GetMem(n))) {}
  ~HeapBuffer() {
    if (data != nullptr) platform::FreeMem(data, size);
  }
  // Two copies would free the same block twice.
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;
  size_t size;
  uint8_t* data;
};

// An open file that is closed when it goes out of scope.
struct OpenFile {
  platform::DosFile file;
  bool open = false;
  ~OpenFile() {
    if (open) {
      platform::Close(file);
      // Takes up an error left by Close, so that it does not turn up at a later, unrelated check.
      platform::IoResult();
    }
  }
};

bool OpenShared(OpenFile& f, std::string_view name) {
  platform::Assign(f.file, name);
  // FileMode is shared by later opens, so the old value is put back right after Reset, before the
  // result is looked at and even when the open failed.
  const uint8_t mode = platform::FileMode();
  platform::FileMode() = platform::fmReadOnly | platform::fmDenyNone;
  platform::Reset(f.file, 1);
  platform::FileMode() = mode;
  f.open = platform::IoResult() == 0;
  return f.open;
}

bool ReadChunk(OpenFile& f, uint8_t* buffer, uint32_t bytes) {
  uint32_t got = 0;
  platform::BlockRead(f.file, buffer, bytes, &got);
  // A short read counts as a failure, because CompareFiles asks for no more than the size says is
  // left.
  return platform::IoResult() == 0 && got == bytes;
}

int64_t BufferSize(int64_t fileSize) {
  // Two buffers have to fit, hence the half: 100,200 free bytes give 50,000 each. A smaller file
  // gets buffers of its own size. With nothing free the result is -100, which CompareFiles reports
  // as NoMemory.
  int64_t size = std::min((platform::MaxAvail() - 200) / 2, kCompareBufferMax);
  if (fileSize + 4 < size) size = fileSize;
  return size;
}

}  // namespace

CompareResult CompareFiles(std::string_view first, std::string_view second) {
  OpenFile a, b;
  if (!OpenShared(a, first)) return {CompareOutcome::OpenFirstFailed};
  if (!OpenShared(b, second)) return {CompareOutcome::OpenSecondFailed};
  const int64_t size = platform::FileSize(a.file);
  if (size != platform::FileSize(b.file)) return {CompareOutcome::SizeDiffers};
  const int64_t chunkMax = BufferSize(size);
  // A size of 0 is valid only for empty files. With data to read, chunks of 0 bytes would not
  // advance done and the loop would not end.
  if (chunkMax < 0 || (chunkMax == 0 && size > 0)) return {CompareOutcome::NoMemory};
  HeapBuffer one(size_t(chunkMax) + 4), two(size_t(chunkMax) + 4);
  if (one.data == nullptr || two.data == nullptr) return {CompareOutcome::NoMemory};
  for (int64_t done = 0; done < size;) {
    const uint32_t chunk = uint32_t(std::min(chunkMax, size - done));
    if (!ReadChunk(a, one.data, chunk)) return {CompareOutcome::ReadFirstFailed};
    if (!ReadChunk(b, two.data, chunk)) return {CompareOutcome::ReadSecondFailed};
    if (std::memcmp(one.data, two.data, chunk) != 0) {
      const auto at = std::mismatch(one.data, one.data + chunk, two.data).first - one.data;
      // done counts the bytes before this chunk and at is zero-based within it. With chunks of
      // 65408, a difference in the first byte of the second one gives 65408 + 0 + 1 = 65409.
      return {CompareOutcome::Differ, done + at + 1};
    }
    done += chunk;
  }
  return {CompareOutcome::Identical};
}

}  // namespace dirwin
