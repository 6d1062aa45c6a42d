/*
 * Checks that scrambled editor blocks can be restored, that their stored layout is as expected and
 * that damaged or impossible blocks are refused. A block begins with a 6-byte header: the length
 * in bytes 0-1, the padding flag in 2, the shift in 3, the rotation offset in 4 and the checksum
 * in 5; data follows from byte 6. The two calls report in opposite senses: ScrambleBlock returns
 * true on success, UnscrambleBlock returns true for a corrupt block. Test data and scrambling draw
 * on the same seeded generator, so the order of calls affects the results.
 */
#include "editor/scramble.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A block of the given length with random data bytes (header bytes zero).
Bytes RandomBlock(size_t length, size_t room) {
  // room may exceed length; an odd length needs at least one spare byte for padding.
  Bytes b(room, 0);
  b[0] = uint8_t(length & 0xFF);
  b[1] = uint8_t(length >> 8);
  for (size_t i = 6; i < length; ++i) b[i] = uint8_t(editor::Random(256));
  return b;
}

// The length is stored low byte first and includes the header.
size_t LengthOf(const Bytes& b) { return size_t(b[0] | (b[1] << 8)); }

Bytes Scrambled(const Bytes& plain) {
  Bytes block(plain.size(), 0);
  Bytes temp(plain.size(), 0);
  EXPECT_TRUE(editor::ScrambleBlock(plain, block, temp));
  return block;
}

// Unscrambles a copy; corrupt is the scrambler's verdict.
Bytes Unscrambled(const Bytes& stored, bool& corrupt) {
  Bytes block(stored.size(), 0);
  Bytes temp(stored.size(), 0);
  corrupt = editor::UnscrambleBlock(stored, block, temp);
  return block;
}

// Compares data bytes only, leaving out header and padding. At length 6 the range is empty and the
// result is true.
bool SameData(const Bytes& a, const Bytes& b, size_t length) {
  return std::equal(a.begin() + 6, a.begin() + long(length), b.begin() + 6);
}

TEST(Scramble, RoundTripOverManyLengths) {
  editor::RandomSeed(1);
  std::vector<size_t> lengths = {6, 7, 8, 9, 10, 11, 12, 13, 40, 41, 255, 256, 257, 1001, 4101, 4102, 4103, 8223, 8224};
  for (int i = 0; i < 200; ++i) lengths.push_back(6 + editor::Random(8224 - 6 + 1));
  for (const size_t length : lengths) {
    SCOPED_TRACE(length);
    const Bytes plain = RandomBlock(length, 8224);
    const Bytes stored = Scrambled(plain);
    const size_t storedLength = LengthOf(stored);
    // An odd length is rounded up and flagged in byte 2: 7 is stored as 8 with flag 1, from which
    // unscrambling gets 7 back.
    EXPECT_EQ(storedLength, length + length % 2);
    EXPECT_EQ(stored[2], length % 2);
    // Short blocks are left out: with no data or very few bytes, the scrambled data can equal the
    // plain data.
    if (length > 12) {
      EXPECT_FALSE(SameData(plain, stored, length));
    }
    bool corrupt = true;
    const Bytes back = Unscrambled(stored, corrupt);
    EXPECT_FALSE(corrupt);
    EXPECT_EQ(LengthOf(back), length);
    EXPECT_TRUE(SameData(plain, back, length));
  }
}

TEST(Scramble, InPlaceRoundTrip) {
  editor::RandomSeed(2);
  const Bytes plain = RandomBlock(333, 334);
  Bytes block = plain;
  Bytes temp(334, 0);
  // Source and destination are the same buffer here; temp has to be a separate one.
  ASSERT_TRUE(editor::ScrambleBlock(block, block, temp));
  ASSERT_FALSE(editor::UnscrambleBlock(block, block, temp));
  EXPECT_EQ(LengthOf(block), 333u);
  EXPECT_TRUE(SameData(plain, block, 333));
}

// The stored form of a 12-byte block, undone step by step by hand: the words
// from offset 4 are one 64-bit string rotated right by s; below it the data
// bytes are the byte-exchanged words rotated left by r - 1; byte 5 is the sum
// of the low bytes.
TEST(Scramble, StoredLayoutFollowsTheSteps) {
  editor::RandomSeed(3);
  for (int round = 0; round < 50; ++round) {
    const Bytes plain = RandomBlock(12, 12);
    const Bytes stored = Scrambled(plain);
    const unsigned s = stored[3] % editor::kShiftModulus;
    ASSERT_EQ(s % 2, 1u);
    ASSERT_LE(s, 15u);
    uint64_t bits = 0;
    // Each word is read low byte first, and the first word becomes the top 16 bits.
    for (int w = 0; w < 4; ++w) bits = bits << 16 | uint64_t(stored[4 + 2 * w] | stored[5 + 2 * w] << 8);
    // Rotating left by s undoes the rotation right. The checks above keep s within 1-15, so
    // neither shift count reaches 64, which would be undefined.
    bits = bits << s | bits >> (64 - s);
    uint8_t header[8];
    for (int w = 0; w < 4; ++w) {
      const uint16_t word = uint16_t(bits >> (48 - 16 * w));
      header[2 * w] = uint8_t(word & 0xFF);
      header[2 * w + 1] = uint8_t(word >> 8);
    }
    const unsigned r = header[0];
    // Six data bytes leave 3 and 5 as the possible odd offsets.
    ASSERT_TRUE(r == 3 || r == 5) << r;
    EXPECT_EQ(header[1], uint8_t(plain[6] + plain[8] + plain[10]));
    uint8_t swapped[6];
    for (int i = 0; i < 6; i += 2) {
      swapped[i] = plain[6 + i + 1];
      swapped[i + 1] = plain[6 + i];
    }
    // With r = 3, stored data bytes 0-5 come from swapped bytes 2, 3, 4, 5, 0, 1. As r is odd, r -
    // 1 is even and byte pairs stay together.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(header[2 + i], swapped[(i + r - 1) % 6]) << i;
  }
}

TEST(Scramble, SuccessiveBlocksInOneBufferGetDifferentShifts) {
  editor::RandomSeed(4);
  Bytes block(100, 0), temp(100, 0);
  unsigned previous = 0;
  bool multipleSeen = false;
  for (int i = 0; i < 300; ++i) {
    const Bytes fresh = RandomBlock(99, 100);
    // Copying from byte 6 on leaves byte 3 as the last scrambling set it. The length must be set
    // again, because scrambling rounded 99 up to 100.
    std::copy(fresh.begin() + 6, fresh.end(), block.begin() + 6);
    block[0] = 99;
    block[1] = 0;
    ASSERT_TRUE(editor::ScrambleBlock(block, block, temp));
    const unsigned s = block[3] % editor::kShiftModulus;
    EXPECT_TRUE(s % 2 == 1 && s <= 15) << s;
    EXPECT_NE(s, previous);
    // Byte 3 can hold the shift plus a multiple of kShiftModulus, so the shift has to be read as a
    // remainder.
    multipleSeen = multipleSeen || block[3] >= editor::kShiftModulus;
    previous = s;
  }
  EXPECT_TRUE(multipleSeen);
}

TEST(Scramble, RotationOffsetIsOddAndInRange) {
  editor::RandomSeed(5);
  for (const size_t length : {10, 12, 14, 40, 300, 8224}) {
    // Length 10 gives a span of 4 and no rotation (r = 0); length 12 gives a span of 6 and r from
    // 3 to 5.
    const size_t span = std::min<size_t>(length - 6, editor::kRotationSpanLimit);
    for (int i = 0; i < 40; ++i) {
      bool corrupt = true;
      const Bytes back = Unscrambled(Scrambled(RandomBlock(length, length)), corrupt);
      ASSERT_FALSE(corrupt);
      const unsigned r = back[4];
      if (span <= 4) {
        EXPECT_EQ(r, 0u);
      } else {
        EXPECT_EQ(r % 2, 1u);
        EXPECT_GE(r, 3u);
        EXPECT_LE(r, std::min<size_t>(span - 1, 255));
      }
    }
  }
}

// Every single flipped bit of the rotated words ends up as one flipped bit
// of the unscrambled block (unless it hits the rotation offset). Flips that
// land in a low data byte (even offset) or in the checksum are detected;
// flips that land in a high data byte (odd offset) are not covered.
TEST(Scramble, FlippedBitsInCheckedBytesAreDetected) {
  editor::RandomSeed(6);
  for (const size_t length : {40, 41, 300}) {
    SCOPED_TRACE(length);
    const Bytes stored = Scrambled(RandomBlock(length, length + 1));
    bool corrupt = true;
    const Bytes reference = Unscrambled(stored, corrupt);
    ASSERT_FALSE(corrupt);
    const size_t storedLength = LengthOf(stored);
    int lowDetected = 0, highMissed = 0;
    // Bytes 0-3 lie outside the rotated words, so the flips start at bit 32.
    for (size_t bit = 4 * 8; bit < storedLength * 8; ++bit) {
      Bytes flipped = stored;
      flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
      const Bytes back = Unscrambled(flipped, corrupt);
      int differing = 0;
      size_t where = 0;
      for (size_t i = 4; i < storedLength; ++i) {
        if (back[i] != reference[i]) {
          ++differing;
          where = i;
        }
      }
      // A changed rotation offset moves the data bytes as a whole, so such flips are not counted.
      if (back[4] != reference[4] || differing != 1) continue;
      if (where == 5 || where % 2 == 0) {
        EXPECT_TRUE(corrupt) << "bit " << bit << " -> byte " << where;
        if (where != 5) ++lowDetected;
      } else {
        EXPECT_FALSE(corrupt) << "bit " << bit << " -> byte " << where;
        ++highMissed;
      }
    }
    const int dataWords = int(storedLength - 6) / 2;
    // Each data word has 8 low and 8 high bits. Length 40 has 17 words, hence 136 flips of either
    // kind; length 41 is stored as 42 bytes and has 18 words, the padding byte included.
    EXPECT_EQ(lowDetected, dataWords * 8);
    EXPECT_EQ(highMissed, dataWords * 8);
  }
}

TEST(Scramble, SameSeedSameStoredBlock) {
  const Bytes plain = RandomBlock(77, 78);
  // Seed again right before each call, since scrambling itself uses up random numbers.
  editor::RandomSeed(42);
  const Bytes a = Scrambled(plain);
  editor::RandomSeed(42);
  const Bytes b = Scrambled(plain);
  EXPECT_EQ(a, b);
}

TEST(Scramble, ImpossibleBlocksAreRefused) {
  Bytes temp(64, 0);
  // A length of 5 is shorter than the header.
  Bytes tiny = {5, 0, 0, 0, 0, 0};
  EXPECT_FALSE(editor::ScrambleBlock(tiny, tiny, temp));
  Bytes noPadRoom = RandomBlock(9, 9);
  // Nine bytes need a tenth for padding, which this buffer lacks.
  EXPECT_FALSE(editor::ScrambleBlock(noPadRoom, noPadRoom, temp));
  Bytes tooLong = RandomBlock(40, 40);
  // The block now claims 60 bytes in a 40-byte buffer.
  tooLong[0] = 60;
  EXPECT_TRUE(editor::UnscrambleBlock(tooLong, tooLong, temp));
  Bytes stored = Scrambled(RandomBlock(40, 40));
  stored[3] = uint8_t(stored[3] - stored[3] % editor::kShiftModulus + 2);  // an even shift
  Bytes out(40, 0);
  EXPECT_TRUE(editor::UnscrambleBlock(stored, out, temp));
}

}  // namespace
