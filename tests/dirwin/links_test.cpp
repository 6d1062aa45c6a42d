// The link files: records written as a finder writes "__LnkTmp", the
// indexes built from them, and directories read in linked mode.
#include "dirwin/links.h"

#include <unistd.h>

#include "dirwin/work_directory.h"
#include "dirwin_test_support.h"
#include "fileops_fixture.h"
#include "kit/sort_engine.h"
#include "platform/heap.h"

namespace {

using namespace dirwin;
using fileopstest::FileOpsTest;
using kortest::WriteFile;

// The initialiser runs before main, so the environment is registered before any test starts.
// GoogleTest takes ownership of the object, which is why nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

TEST(LinkRecords, EncodeFieldByFieldAtTheirOffsets) {
  uint8_t b[kLinkTempBytes] = {};
  // The path takes a length byte and up to 67 characters (0 to 67), the name a length byte and up
  // to 12 (68 to 80). Numbers follow low byte first, so 0x01020304 puts 0x04 at 81 and 0x01 at 84.
  EncodeLinkTemp({"C:\\X", "A.TXT", 0x01020304, 0x0506, 1}, b);
  EXPECT_EQ(4, b[0]);
  EXPECT_EQ('C', b[1]);
  EXPECT_EQ(5, b[68]);
  EXPECT_EQ('A', b[69]);
  EXPECT_EQ(0x04, b[81]);
  EXPECT_EQ(0x01, b[84]);
  EXPECT_EQ(0x06, b[85]);
  EXPECT_EQ(1, b[87]);
  EXPECT_EQ("A.TXT", DecodeLinkTemp(b).name);
  uint8_t d[kDirLinkBytes] = {};
  EncodeDirLink({7, 9, "C:\\Y"}, d);
  EXPECT_EQ(7, d[0]);
  EXPECT_EQ(9, d[4]);
  EXPECT_EQ(4, d[8]);
  uint8_t f[kFileLinkBytes] = {};
  EncodeFileLink({3, 12, 2, "B.DAT"}, f);
  EXPECT_EQ(12, f[4]);
  EXPECT_EQ(2, f[6]);
  EXPECT_EQ(5, f[7]);
  EXPECT_EQ("B.DAT", DecodeFileLink(f).name);
}

struct LinksTest : FileOpsTest {
  // The inherited root is constructed before this member, so the initialiser may use it. The
  // directory itself is only made in SetUp.
  std::string work = root.Sub("WORK");
  void SetUp() override {
    FileOpsTest::SetUp();
    mkdir(work.c_str(), 0755);
    SetDirwinWorkDirectory(platform::DosPathOfHost(work));
    // The sort engine gets the path back from DirwinWorkDirectory, so the directory has to be set
    // first.
    kit::SetSortWorkDirectory(DirwinWorkDirectory());
  }
  void TearDown() override {
    // Open link files and linked mode are not part of the fixture object. Without this reset the
    // next test would start in linked mode.
    CloseLinkFiles();
    SetLinkedMode(false);
    FileOpsTest::TearDown();
  }
  // "__LnkTmp" as a finder writes it: records in browse order.
  void WriteLinkTemp(const std::vector<LinkTempRecord>& records) {
    std::string bytes;
    for (const LinkTempRecord& r : records) {
      uint8_t b[kLinkTempBytes];
      EncodeLinkTemp(r, b);
      bytes.append(reinterpret_cast<char*>(b), kLinkTempBytes);
    }
    WriteFile(work + "/__LnkTmp", bytes);
  }
  std::vector<FileLinkRecord> FileIndex() {
    const std::string bytes = kortest::ReadFile(work + "/_FileLnk");
    std::vector<FileLinkRecord> out;
    // The condition asks for a whole record, so a partial one at the end is never decoded.
    for (size_t at = 0; at + kFileLinkBytes <= bytes.size(); at += kFileLinkBytes)
      out.push_back(DecodeFileLink(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
    return out;
  }
};

TEST_F(LinksTest, DirectoriesReadInAnyOrderShowLinkNumbersAndMarkVanishedFiles) {
  WriteFile(src + "/A.TXT", "a");
  WriteFile(src + "/C.TXT", "c");
  WriteFile(dst + "/Z.DAT", "z");
  WriteLinkTemp({{dosDst, "Z.DAT", 0, 1, 0},
                 {dosSrc, "C.TXT", 1, 2, 1},
                 {dosSrc, "B.TXT", 2, 3, 0},   // deleted outside the program
                 {dosSrc, "A.TXT", 3, 4, 0}});
  // False means that there is enough memory. The order is check, switch the mode on, build, then
  // read the windows.
  ASSERT_FALSE(LinkMemoryCheck());
  SetLinkedMode(true);
  BuildLinkFiles();
  ASSERT_TRUE(LinkFilesOpen());
  EXPECT_FALSE(kortest::FileExists(work + "/__LnkTmp"));
  // The destination sorts after the source: read it first, then the source.
  ReadWindows();
  EXPECT_EQ(1, Entry(kRightWindow, "Z.DAT").linkNumber);
  EXPECT_EQ(4, Entry(kLeftWindow, "A.TXT").linkNumber);
  EXPECT_EQ(2, Entry(kLeftWindow, "C.TXT").linkNumber);
  EXPECT_NE(-1, Entry(kLeftWindow, "C.TXT").linkRecord);
  // Reading the source found no B.TXT on disk, and its record was marked in the index.
  EXPECT_TRUE(LinkIndexChanged());
  const std::vector<FileLinkRecord> index = FileIndex();
  ASSERT_EQ(4u, index.size());
  for (const FileLinkRecord& r : index) {
    // C.TXT keeps the state 1 it was written with; only the vanished file changes.
    EXPECT_EQ(r.name == "B.TXT" ? kLinkStateRemoved : (r.name == "C.TXT" ? 1 : 0), r.state) << r.name;
  }
  // Reading the destination again after the source restarts from the first record.
  Read(kRightWindow, dosDst);
  EXPECT_EQ(1, Entry(kRightWindow, "Z.DAT").linkNumber);
  EXPECT_TRUE(LinkedMode());
  CloseLinkFiles();
  EXPECT_FALSE(kortest::FileExists(work + "/_DirLink"));
  EXPECT_FALSE(kortest::FileExists(work + "/_FileLnk"));
}

TEST_F(LinksTest, AFileDeletedFromALinkedWindowIsMarkedRemoved) {
  WriteFile(src + "/A.TXT", "a");
  WriteLinkTemp({{dosSrc, "A.TXT", 0, 9, 0}});
  LinkMemoryCheck();
  SetLinkedMode(true);
  BuildLinkFiles();
  ReadWindows();
  const DirEntry e = Entry(kLeftWindow, "A.TXT");
  EXPECT_FALSE(MarkLinkRemoved(e.linkRecord));
  // FileIndex reads the disk while the link files are still open, so the new state must already be
  // written when MarkLinkRemoved returns.
  EXPECT_EQ(kLinkStateRemoved, FileIndex().at(0).state);
  // An entry without a link has record -1, which is accepted without reporting a failure.
  EXPECT_FALSE(MarkLinkRemoved(-1));
}

TEST_F(LinksTest, TooLittleMemoryShowsTheLinkFailure) {
  const int64_t saved = platform::HeapBudget();
  // Budget less available memory is what is already in use, so adding 3500 leaves exactly that
  // much available.
  platform::SetHeapBudget(saved - platform::MaxAvail() + 3500);
  // The dump records the message, then the blank answers its prompt for a key.
  kortest::UseKeys("<dump> ");
  EXPECT_TRUE(LinkMemoryCheck());
  platform::SetHeapBudget(saved);
  const auto s = Screens().at(0);
  EXPECT_EQ(" LINK FAILURE ", fileopstest::Cut(s[6], 34, 14));
  EXPECT_EQ(" Insufficient memory to establish link to directory files", fileopstest::Cut(s[7], 3, 57));
  EXPECT_EQ(" - press any key : ", fileopstest::Cut(s[8], 3, 19));
}

}  // namespace
