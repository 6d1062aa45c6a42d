// The tests of copying one file, in their fixed order, on real files: one
// source A.TXT, a destination as the other window lists it, the options set
// through the menu's letters, and the question (if any) that comes before
// the file is copied or skipped.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "dialog_screens.h"
#include "dirwin/copy_engine.h"
#include "dirwin_test_support.h"
#include "kit/windows.h"

namespace {

using namespace dirwin;
using dialogtest::DialogTest;
using platform::faArchive;
using platform::faHidden;
using platform::faReadOnly;
using platform::faSysFile;

// Checks when a file is copied, skipped or asked about, by running CopySelected on real files and
// reading back the screens, the disk and the window entries. For each row of kCases, Run empties
// both directories, creates the files, reads the windows, queues the keys and then compares the
// outcome. The order matters: the listing is taken before the disk is changed behind its back, and
// the keys are queued before the copy starts. Two further tests use the same fixture for the
// source deletion of a move and for the archive bits.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

// Overwrite is answered by a single Y or N; System needs c and Enter to continue, and a bare Enter
// refuses.
enum class Ask { None, Overwrite, System };
// The last two make listing and disk disagree: ListedButGone is deleted after the windows are
// read, OnDiskNotListed is created after it.
enum class Dest { Absent, Present, ListedButGone, OnDiskNotListed };

struct Stamp {
  int year, month, day, hour, minute;
};
constexpr Stamp kOld{2001, 6, 10, 12, 0};
// kOld falls before the 15 June that GIVEN_DATE types and kNew after it.
constexpr Stamp kNew{2001, 6, 20, 12, 0};

struct RuleCase {
  const char* name;
  char key;                // o (options first) or O
  // Letters switch options starting from the conditional defaults: "SET" puts 11 on and takes 7
  // and 8 off. Run appends the final R; with key O no menu opens and this field is not used.
  const char* options;     // letters typed in the options menu before Run
  uint16_t sourceAttr;
  Stamp sourceTime;
  Dest dest;
  // Applied, like destTime, only when the destination exists before the windows are read.
  uint16_t destAttr;
  Stamp destTime;
  Ask ask;                 // the question expected before the copy
  const char* answer;      // its answer
  // When false, CopySelected must return false, the summary must report 0 out of 1 and the source
  // must stay selected.
  bool copied;
  bool destinationError;   // the " DESTINATION FILE ERROR " window comes
};

// The date of option 5 typed in the FILE DATE dialogue: 2001-06-15.
#define GIVEN_DATE "D2001<Enter>6<Enter>15<Enter>"

// Several rows leave a later test able to act, which proves the order. The "L" row keeps option 7
// on, yet the older source is skipped before option 7 can ask; the row with a given date and a
// present destination does the same for the date test.
const RuleCase kCases[] = {
    // 1. Source conditions come first, before anything about the destination.
    {"date: a later day is copied", 'o', GIVEN_DATE, faArchive, {2001, 6, 16, 0, 10}, Dest::Absent, 0, kOld,
     Ask::None, "", true, false},
    {"date: later on the given day itself is skipped", 'o', GIVEN_DATE, faArchive, {2001, 6, 15, 23, 0},
     Dest::Absent, 0, kOld, Ask::None, "", false, false},
    {"date: an earlier day is skipped", 'o', GIVEN_DATE, faArchive, {2001, 6, 14, 12, 0}, Dest::Absent, 0, kOld,
     Ask::None, "", false, false},
    {"date: skipped before the destination is asked about", 'o', GIVEN_DATE, faArchive, kOld, Dest::Present, 0,
     kOld, Ask::None, "", false, false},
    {"archive: set is copied", 'o', "A", faArchive, kNew, Dest::Absent, 0, kOld, Ask::None, "", true, false},
    {"archive: clear is skipped", 'o', "A", 0, kNew, Dest::Absent, 0, kOld, Ask::None, "", false, false},
    // 2. No destination in the listing: copied without a question.
    {"no destination", 'o', "", faArchive, kNew, Dest::Absent, 0, kOld, Ask::None, "", true, false},
    {"on disk but not listed counts as absent", 'o', "", faArchive, kNew, Dest::OnDiskNotListed, 0, kOld,
     Ask::None, "", false, true},
    // 3. The destination tests in order.
    {"option 3: skipped with no question", 'o', "N", faArchive, kNew, Dest::Present, faSysFile, kOld, Ask::None,
     "", false, false},
    {"read-only, option 9 off: skipped", 'o', "O", faArchive, kNew, Dest::Present, faReadOnly, kOld, Ask::None, "",
     false, false},
    {"hidden, option 10 off: skipped", 'o', "H", faArchive, kNew, Dest::Present, faHidden, kOld, Ask::None, "",
     false, false},
    {"system, option 11 off (default): skipped", 'o', "", faArchive, kNew, Dest::Present, faSysFile, kOld,
     Ask::None, "", false, false},
    {"option 4: older source skipped before any question", 'o', "L", faArchive, kOld, Dest::Present, 0, kNew,
     Ask::None, "", false, false},
    {"option 4: the same date and time is skipped", 'o', "LE", faArchive, kOld, Dest::Present, 0, kOld, Ask::None,
     "", false, false},
    {"option 4: a later source is copied", 'o', "LE", faArchive, kNew, Dest::Present, 0, kOld, Ask::None, "", true,
     false},
    {"option 7 asks: yes", 'o', "", faArchive, kNew, Dest::Present, 0, kOld, Ask::Overwrite, "Y", true, false},
    {"option 7 asks: no", 'o', "", faArchive, kNew, Dest::Present, 0, kOld, Ask::Overwrite, "N", false, false},
    {"options 7 and 8 off: plain destination replaced", 'o', "ET", faArchive, kNew, Dest::Present, faHidden, kOld,
     Ask::None, "", true, false},
    {"option 8 asks for a hidden destination", 'o', "E", faArchive, kNew, Dest::Present, faHidden, kOld,
     Ask::Overwrite, "Y", true, false},
    {"option 8 asks for a read-only destination", 'o', "E", faArchive, kNew, Dest::Present, faReadOnly, kOld,
     Ask::Overwrite, "N", false, false},
    {"option 7 off, no special attribute: no question", 'o', "E", faArchive, kNew, Dest::Present, 0, kOld,
     Ask::None, "", true, false},
    {"system allowed: always asked, continue", 'o', "SET", faArchive, kNew, Dest::Present, faSysFile, kOld,
     Ask::System, "c<Enter>", true, false},
    {"system allowed: always asked, refuse", 'o', "SET", faArchive, kNew, Dest::Present, faSysFile, kOld,
     Ask::System, "<Enter>", false, false},
    // Every destination option off: option 1 is off, only a system file is asked about.
    {"no destination options: read-only replaced", 'o', "ETOH", faArchive, kNew, Dest::Present, faReadOnly, kOld,
     Ask::None, "", true, false},
    {"no destination options: system asked", 'o', "ETOH", faArchive, kNew, Dest::Present, faSysFile, kOld,
     Ask::System, "c<Enter>", true, false},
    // A destination listed but gone from the disk is still there for the tests.
    {"listed but gone: asked, then its deletion fails", 'o', "", faArchive, kNew, Dest::ListedButGone, 0, kOld,
     Ask::Overwrite, "Y", false, true},
    {"listed but gone, option 3: skipped", 'o', "N", faArchive, kNew, Dest::ListedButGone, 0, kOld, Ask::None, "",
     false, false},
    // Unconditional: only a system destination is asked about.
    {"unconditional: special destination replaced", 'O', "", faArchive, kOld, Dest::Present, faReadOnly | faHidden,
     kNew, Ask::None, "", true, false},
    {"unconditional: system continue", 'O', "", faArchive, kNew, Dest::Present, faSysFile, kOld, Ask::System,
     "c<Enter>", true, false},
    {"unconditional: system refuse", 'O', "", faArchive, kNew, Dest::Present, faSysFile, kOld, Ask::System,
     "<Enter>", false, false},
    {"unconditional: listed but gone", 'O', "", faArchive, kNew, Dest::ListedButGone, 0, kOld, Ask::None, "",
     false, true},
    {"U in the menu loads the unconditional defaults", 'o', "U", faArchive, kOld, Dest::Present, faHidden, kNew,
     Ask::None, "", true, false},
};

struct CopyRules : DialogTest {
  // The cases run inside one test body, so SetUp does not run between them and this has to clear
  // what the previous case left: both directories, the dumps and the given date.
  void Fresh() {
    std::filesystem::remove_all(src);
    std::filesystem::remove_all(dst);
    mkdir(src.c_str(), 0755);
    mkdir(dst.c_str(), 0755);
    // Dumped parses the whole dump file, so screens of an earlier case would be taken for this
    // one's.
    ClearDumps();
    CopyGivenDate() = GivenDate{};
  }
  static void Stamped(const std::string& path, const Stamp& t) {
    fileopstest::SetHostTime(path, t.year, t.month, t.day, t.hour, t.minute);
  }
  void Run(const RuleCase& c) {
    SCOPED_TRACE(c.name);
    Fresh();
    kortest::WriteFile(src + "/A.TXT", "new");
    // Comes after the write, because writing the file sets its time to now.
    Stamped(src + "/A.TXT", c.sourceTime);
    fileopstest::SetDosAttributes(dosSrc + "\\A.TXT", c.sourceAttr);
    const bool listed = c.dest == Dest::Present || c.dest == Dest::ListedButGone;
    if (listed) {
      kortest::WriteFile(dst + "/A.TXT", "old");
      Stamped(dst + "/A.TXT", c.destTime);
      fileopstest::SetDosAttributes(dosDst + "\\A.TXT", c.destAttr);
    }
    // From here on the listing is fixed. The rules see the destination as it was at this moment,
    // whatever happens on disk afterwards.
    ReadWindows();
    Select();
    if (c.dest == Dest::ListedButGone) unlink((dst + "/A.TXT").c_str());
    // The copy asks nothing, since the listing has no such entry, and then stops with the
    // destination error, leaving the old text in place.
    if (c.dest == Dest::OnDiskNotListed) kortest::WriteFile(dst + "/A.TXT", "old");
    const std::string menu = c.key == 'o' ? std::string(c.options) + "R" : std::string();
    // The first dump catches the question or, without one, the next window that waits for a key.
    // The four Esc close whatever error and summary windows follow. Keys that nothing waits for
    // stay unread, so a copy without any window gives no screens.
    kortest::UseKeys(menu + "<dump>" + c.answer + "<dump><Esc><dump><Esc><dump><Esc><dump><Esc>");
    const bool done = CopySelected(c.key, false);
    const auto screens = Dumped();
    // An empty text fits Ask::None, as neither title can be found in it.
    const std::string first = screens.empty() ? std::string() : screens[0].Joined();
    // Comparing two booleans makes an unexpected question fail just as a missing one does.
    EXPECT_EQ(c.ask == Ask::Overwrite, first.find(" OVERWRITE CONFIRMATION REQUIRED ") != std::string::npos) << first;
    EXPECT_EQ(c.ask == Ask::System, first.find(" CONFIRM SYSTEM FILE DELETE/OVERWRITE ") != std::string::npos)
        << first;
    bool destinationError = false, summary = false;
    // The error and the summary may follow a question, so they are looked for on every screen, not
    // only the first.
    for (const kortest::Screen& s : screens) {
      destinationError = destinationError || s.Contains(" DESTINATION FILE ERROR ");
      summary = summary || s.Contains("Copy of 0 out of 1 selected files have being actioned");
    }
    EXPECT_EQ(c.destinationError, destinationError);
    // Only one file is selected, so it is either copied with no summary or counted as 0 out of 1.
    EXPECT_EQ(!c.copied, summary);
    EXPECT_EQ(c.copied, done);
    const std::string target = dst + "/A.TXT";
    if (c.copied) {
      EXPECT_EQ("new", kortest::ReadFile(target));
      EXPECT_EQ(kMarkNone, Entry(kLeftWindow, "A.TXT").mark);
    } else {
      // The old file must survive when it was on disk as the copy began: true for Present and
      // OnDiskNotListed, false for Absent and ListedButGone.
      EXPECT_EQ((listed && c.dest != Dest::ListedButGone) || c.dest == Dest::OnDiskNotListed,
                kortest::FileExists(target));
      if (kortest::FileExists(target)) {
        EXPECT_EQ("old", kortest::ReadFile(target));
      }
      EXPECT_EQ(kMarkSelected, Entry(kLeftWindow, "A.TXT").mark);
    }
    EXPECT_EQ("new", kortest::ReadFile(src + "/A.TXT"));
    // Applies to failed copies as well: no work file may remain in the destination.
    EXPECT_TRUE(LeftoverWorkFiles(dst).empty());
    EXPECT_EQ(0, kit::OpenWindowCount());
  }
};

TEST_F(CopyRules, EachTestInItsOrder) {
  // Run uses EXPECT checks only, so a failing row is named by its trace and the rows after it
  // still run.
  for (const RuleCase& c : kCases) Run(c);
}

// A move of a system file: copied, then the source deletion is asked about;
// refusing keeps the source and its selection.
TEST_F(CopyRules, MovingASystemFileAsksBeforeTheSourceGoes) {
  struct MoveCase {
    const char* answer;
    bool sourceGone;
  };
  // A bare Enter refuses the deletion of the source; c and Enter confirms it.
  for (const MoveCase& c : {MoveCase{"<Enter>", false}, MoveCase{"c<Enter>", true}}) {
    SCOPED_TRACE(c.answer);
    Fresh();
    kortest::WriteFile(src + "/SYS.DAT", "system");
    kortest::WriteFile(src + "/B.TXT", "b");
    fileopstest::SetDosAttributes(dosSrc + "\\SYS.DAT", faSysFile);
    ReadWindows();
    Select();
    kortest::UseKeys(std::string("<dump>") + c.answer + "<dump><Esc><dump><Esc>");
    // True in both rounds: the copy itself succeeded, and refusing the deletion still counts the
    // file as actioned.
    EXPECT_TRUE(CopySelected('M', true));
    const auto screens = Dumped();
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(screens[0].Contains(" CONFIRM SYSTEM FILE DELETE/OVERWRITE "));
    EXPECT_TRUE(screens[0].Contains(" DELETING SOURCE OF"));
    // The script holds two more dumps, which would be taken if another window waited for a key.
    EXPECT_EQ(1u, screens.size()) << "every file was actioned: no summary";
    EXPECT_EQ("system", kortest::ReadFile(dst + "/SYS.DAT"));
    EXPECT_EQ(c.sourceGone, !kortest::FileExists(src + "/SYS.DAT"));
    EXPECT_EQ(c.sourceGone ? kMarkRemoved : kMarkSelected, Entry(kLeftWindow, "SYS.DAT").mark);
    // B.TXT has no system attribute, so it is moved without a question in both rounds.
    EXPECT_FALSE(kortest::FileExists(src + "/B.TXT"));
    EXPECT_EQ(kMarkRemoved, Entry(kLeftWindow, "B.TXT").mark);
  }
}

// Options 12 and 13: the archive bits of source and destination after a copy.
TEST_F(CopyRules, ArchiveBitsAfterACopy) {
  struct ArchiveCase {
    const char* options;
    uint16_t sourceAttr;
    uint16_t sourceAfter;
    uint16_t destinationAfter;
  };
  // With option 13 on, the default, the destination gains the archive bit even from a source
  // without it. V switches 13 off and the destination just takes the source's attributes. M clears
  // the bit on the source after the copy, so in the "MV" case the destination still receives it
  // while the source ends at 0.
  const ArchiveCase cases[] = {
      {"", faArchive | faHidden, faArchive | faHidden, faArchive | faHidden},
      {"", 0, 0, faArchive},
      {"V", faReadOnly, faReadOnly, faReadOnly},
      {"M", faArchive | faReadOnly, faReadOnly, faArchive | faReadOnly},
      {"MV", faArchive, 0, faArchive},
  };
  for (const ArchiveCase& c : cases) {
    SCOPED_TRACE(std::string("options ") + c.options + " source " + std::to_string(c.sourceAttr));
    Fresh();
    kortest::WriteFile(src + "/A.TXT", "new");
    fileopstest::SetDosAttributes(dosSrc + "\\A.TXT", c.sourceAttr);
    ReadWindows();
    Select();
    // Fresh left the destination empty, so no question is due; the dump and Esc only serve a
    // window that should not come.
    kortest::UseKeys(std::string(c.options) + "R<dump><Esc>");
    EXPECT_TRUE(CopySelected('o', false));
    // 0x27 keeps the read-only, hidden, system and archive bits, 1 + 2 + 4 + 0x20, and drops any
    // other bit the host file may report.
    EXPECT_EQ(c.sourceAfter, fileopstest::DosAttributesOf(dosSrc + "\\A.TXT") & 0x27);
    // The entry in the window has to follow the disk, or a later copy with option 6 would judge
    // the file by an outdated archive bit.
    EXPECT_EQ(c.sourceAfter, Entry(kLeftWindow, "A.TXT").attributes & 0x27);
    EXPECT_EQ(c.destinationAfter, fileopstest::DosAttributesOf(dosDst + "\\A.TXT") & 0x27);
    EXPECT_EQ("new", kortest::ReadFile(dst + "/A.TXT"));
  }
}

}  // namespace
