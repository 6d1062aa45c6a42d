// The block scrambler: a reversible byte and bit shuffle with a damage
// checksum, used for the blocks of scrambled documents and for the flow
// control file, and the small random generator its choices come from.
//
// A block is a byte buffer whose first word (little-endian) is its length L
// in bytes, these two bytes included. Scrambled layout:
//
//   offset  size   meaning
//   0       2      L, always even after scrambling
//   2       1      1 when a pad byte was added to make L even, else 0
//   3       1      shift byte: s + kShiftModulus * j (s odd, 1..15; j random)
//   4       1      rotation offset r of the byte rotation (0: none)
//   5       1      checksum: sum of the data words' low bytes mod 256
//   6       L - 6  data words (16-bit little-endian)
//
// The words from offset 4 to the end are bit-rotated right by s as one bit
// string (each word's bits from the most significant down).
#pragma once
#include <cstdint>
#include <span>

namespace editor {

// Implementation constants shared by writer and reader.
// The shift byte holds s + kShiftModulus * j; the reader takes s = byte mod 19.
inline constexpr uint8_t kShiftModulus = 19;
// The byte rotation covers at most this many data bytes (even).
inline constexpr uint16_t kRotationSpanLimit = 4096;
// Largest block the scrambler takes (the scrambled-document blocks).
inline constexpr uint16_t kMaxScrambleBlock = 8224;

// The random generator (64-bit state, splitmix output).
void RandomSeed(uint64_t seed);
// Seeds from the program's clock (date, time and milliseconds since start),
// so runs with a virtual clock are reproducible.
void Randomize();
// A number from 0 to range - 1 (0 when range is 0).
uint32_t Random(uint32_t range);

// Scrambles the block in place, copying it from source first when source
// is another buffer. temp is work space of at least the block's size. The
// block needs room for L + 1 bytes when L is odd (the pad byte). The shift
// chosen differs from the one byte 3 of the block buffer held before (the
// previous block's when the buffer is reused). False, with nothing changed,
// when L is below 6 or the block does not fit the buffers.
bool ScrambleBlock(std::span<const uint8_t> source, std::span<uint8_t> block, std::span<uint8_t> temp);

// The inverse, in place, copying from source first when it is another
// buffer. True when the block is corrupt: the checksum does not match, or
// the length, shift or rotation offset is impossible for a scrambled block.
// On success the length word again holds the original length (pad removed).
bool UnscrambleBlock(std::span<const uint8_t> source, std::span<uint8_t> block, std::span<uint8_t> temp);

}  // namespace editor
