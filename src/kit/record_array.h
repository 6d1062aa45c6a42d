// RecordArray: a chain of heap blocks of at most 65408 bytes addressed as one
// contiguous range of bytes, used as a byte stream (filled from and written to
// a file) or as an array of fixed-size elements indexed lowest..highest.
// Every operation leaves its outcome in RecordArrayError.
//
// A block is one heap allocation of its data size plus a 10-byte header
// (the data size, 16-bit, and the pointer to the next block). The chain starts
// with a head block of size 0. Blocks of an array hold whole elements only,
// so an element never straddles two blocks.
#pragma once
#include <array>
#include <cstdint>

#include "platform/dos.h"

namespace kit {

// Outcome of the last RecordArray operation: 0 success, -1 already
// initialised, -2 not initialised, -3 out of memory, -4 position outside
// 0..bytes in use, -5 file not opened with record size 1, -6 nothing left to
// write, -21 highest index below lowest, -22 element size 0 or larger than the
// largest block, -23 index outside lowest..highest; after a file transfer a
// positive value is the file's DOS error number.
extern int16_t RecordArrayError;

inline constexpr int16_t kRaOk = 0;
inline constexpr int16_t kRaAlreadyOpen = -1;
inline constexpr int16_t kRaNotOpen = -2;
inline constexpr int16_t kRaNoMemory = -3;
inline constexpr int16_t kRaBadPosition = -4;
inline constexpr int16_t kRaBadRecordSize = -5;
inline constexpr int16_t kRaAtEnd = -6;
inline constexpr int16_t kRaBadRange = -21;
inline constexpr int16_t kRaBadElementSize = -22;
inline constexpr int16_t kRaBadIndex = -23;

inline constexpr uint16_t kRecordArrayLargestBlock = 65408;  // 0xFF80
inline constexpr uint32_t kRecordBlockHeader = 10;           // heap bytes per block besides data

// A block of the chain; its layout is private to record_array.cpp.
struct RecordBlock;

// The marker that an array is initialised: length byte 5 and FE 81 FD 82 FC.
using RecordArraySignature = std::array<uint8_t, 6>;
inline constexpr RecordArraySignature kRecordArraySignature = {5, 0xFE, 0x81, 0xFD, 0x82, 0xFC};

// The control record, owned by the caller (in memory only).
struct RecordArray {
  uint16_t elementSize = 0;      // element size in bytes (1 for a byte stream)
  uint16_t largestBlock = 0;     // largest block to allocate: 65408
  uint16_t smallestBlock = 0;    // smallest block to allocate (0 unless the owner sets it)
  uint32_t capacity = 0;         // bytes allocated
  uint32_t used = 0;             // bytes in use (end of the stream; the capacity for an array)
  uint32_t position = 0;         // current position
  RecordBlock* first = nullptr;  // the head block (size 0)
  RecordBlock* current = nullptr;  // the block holding the current position
  uint16_t offset = 0;           // offset of the position within the current block
  bool fixedElements = false;    // blocks hold whole elements only
  RecordArraySignature signature{};  // kRecordArraySignature while initialised
  int32_t lowest = 0;            // lowest index
  int32_t highest = 0;           // highest index
};

bool RecordArrayInitialised(const RecordArray& ra);

// Initialise as an empty byte stream.
void RecordArrayOpenStream(RecordArray& ra);
// Initialise as an array of highest - lowest + 1 elements of elementSize bytes.
void RecordArrayOpen(RecordArray& ra, int32_t lowest, int32_t highest, uint16_t elementSize);
// Free all blocks and clear the record (also when it was never initialised).
void RecordArrayFree(RecordArray& ra);
// Make sure that position + bytes lie within the capacity.
void RecordArrayGrow(RecordArray& ra, uint32_t bytes);
// Set the current position (0..bytes in use).
void RecordArraySeek(RecordArray& ra, uint32_t position);
// Read up to `bytes` bytes from the file into the stream at the position.
void RecordArrayReadFile(platform::DosFile& file, RecordArray& ra, uint32_t bytes, uint32_t& count);
// Write up to `bytes` bytes from the position to the file.
void RecordArrayWriteFile(RecordArray& ra, platform::DosFile& file, uint32_t bytes, uint32_t& count);
// Pointer to the bytes of element `index` (nullptr on error).
void RecordArrayElement(RecordArray& ra, int32_t index, uint8_t*& element);

// Inspection for callers that size their work by blocks: the number of data
// blocks (the head block not counted) and the data size of block k (0-based).
uint32_t RecordArrayBlockCount(const RecordArray& ra);
uint16_t RecordArrayBlockSize(const RecordArray& ra, uint32_t k);

}  // namespace kit
