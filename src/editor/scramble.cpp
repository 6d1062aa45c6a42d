#include "editor/scramble.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"

namespace editor {

namespace {

// Offsets of the block header (see the header file's table).
constexpr size_t kPadFlag = 2;
constexpr size_t kShiftByte = 3;
constexpr size_t kRotationByte = 4;
constexpr size_t kChecksumByte = 5;
constexpr size_t kDataStart = 6;
constexpr size_t kRotatedStart = 4;  // the bit rotation starts at the rotation/checksum word

// The random generator's state (one per program).
uint64_t g_randomState = 0x4B6F722053637221ull;

uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutWord(uint8_t* p, uint16_t w) {
  p[0] = static_cast<uint8_t>(w & 0xFF);
  p[1] = static_cast<uint8_t>(w >> 8);
}

// The block's bytes come from source when it is another buffer; false when
// a buffer is too small for the length it gives.
bool TakeSource(std::span<const uint8_t> source, std::span<uint8_t> block, size_t room) {
  if (source.size() < 2) return false;
  const size_t length = GetWord(source.data());
  if (length + room > block.size()) return false;
  if (source.data() == block.data()) return true;
  if (source.size() < length) return false;
  std::memmove(block.data(), source.data(), length);
  return true;
}

// Rotates the first span data bytes left by count bytes (the bytes from
// data index count on move to the front).
void RotateBytesLeft(uint8_t* data, size_t span, size_t count, uint8_t* temp) {
  std::memcpy(temp, data + count, span - count);
  std::memcpy(temp + (span - count), data, count);
  std::memcpy(data, temp, span);
}

void RotateBytesRight(uint8_t* data, size_t span, size_t count, uint8_t* temp) {
  RotateBytesLeft(data, span, span - count, temp);
}

// The words from offset 4 as one bit string, rotated right by s (1..15).
void RotateBitsRight(uint8_t* words, size_t count, unsigned s) {
  const uint16_t mask = static_cast<uint16_t>((1u << s) - 1);
  uint16_t carry = GetWord(words + 2 * (count - 1)) & mask;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t w = GetWord(words + 2 * i);
    PutWord(words + 2 * i, static_cast<uint16_t>((w >> s) | (carry << (16 - s))));
    carry = w & mask;
  }
}

void RotateBitsLeft(uint8_t* words, size_t count, unsigned s) {
  uint16_t carry = static_cast<uint16_t>(GetWord(words) >> (16 - s));
  for (size_t i = count; i-- > 0;) {
    const uint16_t w = GetWord(words + 2 * i);
    PutWord(words + 2 * i, static_cast<uint16_t>((w << s) | carry));
    carry = static_cast<uint16_t>(w >> (16 - s));
  }
}

// Exchanges the bytes of every data word; the result is the sum of the
// words' low bytes (before the exchange when scrambling, after it when
// unscrambling) modulo 256.
uint8_t SwapDataWords(uint8_t* block, size_t length, bool lowBytesFirst) {
  unsigned sum = 0;
  for (size_t at = kDataStart; at + 1 < length; at += 2) {
    if (lowBytesFirst) sum += block[at];
    std::swap(block[at], block[at + 1]);
    if (!lowBytesFirst) sum += block[at];
  }
  return static_cast<uint8_t>(sum & 0xFF);
}

size_t RotationSpan(size_t length) { return std::min<size_t>(length - kDataStart, kRotationSpanLimit); }

// An odd shift from 1 to 15 other than the two given ones.
unsigned ChooseShift(unsigned avoidA, unsigned avoidB) {
  unsigned s = 0;
  do {
    s = 2 * Random(8) + 1;
  } while (s == avoidA || s == avoidB);
  return s;
}

}  // namespace

void RandomSeed(uint64_t seed) { g_randomState = seed; }

void Randomize() {
  const uint64_t seconds = static_cast<uint64_t>(platform::NowUnixSeconds());
  RandomSeed(seconds * 1000003u ^ (platform::MonotonicMilliseconds() << 20));
}

uint32_t Random(uint32_t range) {
  if (range == 0) return 0;
  g_randomState += 0x9E3779B97F4A7C15ull;
  uint64_t z = g_randomState;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z % range);
}

bool ScrambleBlock(std::span<const uint8_t> source, std::span<uint8_t> block, std::span<uint8_t> temp) {
  if (block.size() < kDataStart || source.size() < kDataStart) return false;
  const unsigned previousShift = block[kShiftByte] % kShiftModulus;
  const unsigned sourceShift = source[kShiftByte] % kShiftModulus;
  size_t length = GetWord(source.data());
  if (length < kDataStart || temp.size() < length) return false;
  if (!TakeSource(source, block, length % 2)) return false;
  uint8_t* b = block.data();

  // 1. Pad to an even length.
  b[kPadFlag] = static_cast<uint8_t>(length % 2);
  if (length % 2 != 0) {
    b[length] = 0;
    ++length;
    PutWord(b, static_cast<uint16_t>(length));
  }
  // 2. Word byte exchange and checksum.
  b[kChecksumByte] = SwapDataWords(b, length, true);
  // 3. Byte rotation by an odd offset.
  const size_t span = RotationSpan(length);
  b[kRotationByte] = 0;
  if (span > 4) {
    const size_t highest = std::min<size_t>(span - 1, 255);
    const size_t r = 3 + 2 * Random(static_cast<uint32_t>((highest - 3) / 2 + 1));
    b[kRotationByte] = static_cast<uint8_t>(r);
    RotateBytesLeft(b + kDataStart, span, r - 1, temp.data());
  }
  // 4. Shift, stored with a random multiple of the modulus.
  const unsigned s = ChooseShift(previousShift, sourceShift);
  b[kShiftByte] = static_cast<uint8_t>(s + kShiftModulus * Random((255 - s) / kShiftModulus + 1));
  // 5. Bit rotation of the words from offset 4.
  RotateBitsRight(b + kRotatedStart, (length - kRotatedStart) / 2, s);
  return true;
}

bool UnscrambleBlock(std::span<const uint8_t> source, std::span<uint8_t> block, std::span<uint8_t> temp) {
  if (source.size() < kDataStart) return true;
  size_t length = GetWord(source.data());
  if (length < kDataStart || length % 2 != 0 || temp.size() < length) return true;
  if (!TakeSource(source, block, 0)) return true;
  uint8_t* b = block.data();

  const unsigned s = b[kShiftByte] % kShiftModulus;
  if (s % 2 == 0 || s > 15 || b[kPadFlag] > 1) return true;
  RotateBitsLeft(b + kRotatedStart, (length - kRotatedStart) / 2, s);

  const size_t span = RotationSpan(length);
  const size_t r = b[kRotationByte];
  if (r != 0) {
    if (span <= 4 || r % 2 == 0 || r < 3 || r > span - 1) return true;
    RotateBytesRight(b + kDataStart, span, r - 1, temp.data());
  }
  const uint8_t sum = SwapDataWords(b, length, false);
  if (sum != b[kChecksumByte]) return true;
  if (b[kPadFlag] == 1) PutWord(b, static_cast<uint16_t>(length - 1));
  return false;
}

}  // namespace editor
