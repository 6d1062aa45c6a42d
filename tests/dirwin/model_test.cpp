/*
 * Checks the byte layouts of the directory entry and the sort record, the order of sort records,
 * the list of changed drives and the colour of a row. The encoders write field after field, low
 * byte first, with a length byte before the name, and DirSortLess compares the encoded bytes
 * directly. Those tests use local buffers only, while the drive list and the row colours are
 * shared state that their tests set first.
 */
#include "dirwin/model.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace dirwin;

TEST(DirEntryTest, EncodesFieldByFieldLittleEndian) {
  DirEntry e;
  e.size = 0x01020304;
  e.time = 0xA1B2C3D4;
  e.attributes = 0x0021;
  e.name = "README.TXT";
  e.linkNumber = 0x0506;
  e.linkRecord = -1;
  e.mark = kMarkSelected;
  uint8_t b[kDirEntryBytes];
  // The filler exposes any byte the encoder leaves unwritten; the zero at 21 shows that it clears
  // the rest of the name.
  std::memset(b, 0xEE, sizeof b);
  EncodeDirEntry(e, b);
  // Size and time take four bytes each and the attributes two, which puts the name length, 10, at
  // offset 10.
  const uint8_t expectStart[] = {0x04, 0x03, 0x02, 0x01, 0xD4, 0xC3, 0xB2, 0xA1, 0x21, 0x00, 10};
  EXPECT_EQ(0, std::memcmp(b, expectStart, sizeof expectStart));
  EXPECT_EQ(0, std::memcmp(b + 11, "README.TXT", 10));
  EXPECT_EQ(0, b[21]);  // unused name bytes are zero
  EXPECT_EQ(0x06, b[23]);
  EXPECT_EQ(0x05, b[24]);
  for (int i = 25; i < 29; ++i) EXPECT_EQ(0xFF, b[i]);
  EXPECT_EQ(1, b[29]);
  const DirEntry d = DecodeDirEntry(b);
  EXPECT_EQ(e.size, d.size);
  EXPECT_EQ(e.time, d.time);
  EXPECT_EQ(e.attributes, d.attributes);
  EXPECT_EQ(e.name, d.name);
  EXPECT_EQ(e.linkNumber, d.linkNumber);
  EXPECT_EQ(e.linkRecord, d.linkRecord);
  EXPECT_EQ(e.mark, d.mark);
}

TEST(DirEntryTest, NameIsCutToTwelveCharacters) {
  DirEntry e;
  // Of 16 characters only 12 fit: the name ends at offset 22, and the link number starts at 23.
  e.name = "ABCDEFGHIJKLMNOP";
  uint8_t b[kDirEntryBytes];
  EncodeDirEntry(e, b);
  EXPECT_EQ("ABCDEFGHIJKL", DecodeDirEntry(b).name);
}

TEST(DirSortRecordTest, RoundTripsAndLaysOutTwentyFourBytes) {
  DirSortRecord r{kKindDirectory, -1, 0x12345678, 0x10, "SUBDIR"};
  uint8_t b[kDirSortRecordBytes];
  EncodeDirSortRecord(r, b);
  EXPECT_EQ(kKindDirectory, b[0]);
  // The size -1 fills offsets 1 to 4 with 0xFF.
  EXPECT_EQ(0xFF, b[1]);
  EXPECT_EQ(0x78, b[5]);
  EXPECT_EQ(0x10, b[9]);
  EXPECT_EQ(6, b[11]);
  EXPECT_EQ('S', b[12]);
  const DirSortRecord d = DecodeDirSortRecord(b);
  EXPECT_EQ(r.kind, d.kind);
  EXPECT_EQ(r.size, d.size);
  EXPECT_EQ(r.time, d.time);
  EXPECT_EQ(r.name, d.name);
}

TEST(DirSortRecordTest, OrdersParentThenDirectoriesThenFilesByNameBytes) {
  struct Case {
    DirSortRecord a, b;
    bool less;
  };
  // The kind decides before the name, so directory ZZZ precedes file A. Equal records give false
  // both ways, as a strict order requires.
  const Case cases[] = {
      {{kKindParent, -2, 0, 0, ".."}, {kKindDirectory, -1, 0, 0, "A"}, true},
      {{kKindDirectory, -1, 0, 0, "ZZZ"}, {kKindFile, 0, 0, 0, "A"}, true},
      {{kKindFile, 0, 0, 0, "AB"}, {kKindFile, 0, 0, 0, "ABC"}, true},  // prefix first
      {{kKindFile, 0, 0, 0, "ABC"}, {kKindFile, 0, 0, 0, "AB"}, false},
      {{kKindFile, 0, 0, 0, "A.TXT"}, {kKindFile, 0, 0, 0, "A~1"}, true},
      {{kKindFile, 0, 0, 0, "\x80"}, {kKindFile, 0, 0, 0, "Z"}, false},  // bytes unsigned
      {{kKindFile, 0, 0, 0, "SAME"}, {kKindFile, 0, 0, 0, "SAME"}, false},
  };
  for (const Case& c : cases) {
    uint8_t a[kDirSortRecordBytes], b[kDirSortRecordBytes];
    EncodeDirSortRecord(c.a, a);
    EncodeDirSortRecord(c.b, b);
    EXPECT_EQ(c.less, DirSortLess(a, b)) << c.a.name << " vs " << c.b.name;
  }
}

TEST(ChangedDrivesTest, PutsALetterOnceIntoTheFirstFreePlace) {
  // A blank is a free place. The letter is stored in upper case, and when no blank is left it is
  // appended.
  Windows().changedDrives = "A  B";
  MarkDriveChanged('c');
  MarkDriveChanged('C');
  EXPECT_EQ("AC B", Windows().changedDrives);
  MarkDriveChanged('D');
  EXPECT_EQ("ACDB", Windows().changedDrives);
  MarkDriveChanged('E');
  EXPECT_EQ("ACDBE", Windows().changedDrives);
  Windows().changedDrives = "AB";
}

TEST(EntryColourTest, PicksByMarkAndLink) {
  // The order is plain, selected, linked, and linked and selected.
  SetBrowseRowColours({0x1E, 0x61, 0x1F, 0x71});
  DirEntry e;
  EXPECT_EQ(0x1E, EntryColour(e));
  e.mark = kMarkSelected;
  EXPECT_EQ(0x61, EntryColour(e));
  e.linkRecord = 5;
  EXPECT_EQ(0x71, EntryColour(e));
  e.mark = kMarkNone;
  EXPECT_EQ(0x1F, EntryColour(e));
}

}  // namespace
