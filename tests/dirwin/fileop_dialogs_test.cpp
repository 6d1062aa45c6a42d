// The dialogues of the file operations, each checked whole: statistics
// (both sides, the destination drive line only for another drive), the two
// attribute windows, rename, the deletion options menu and its run, the
// local copy, and the " SELECT " picker.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dialog_screens.h"
#include "dirwin/attributes_ops.h"
#include "dirwin/delete_ops.h"
#include "dirwin/dialog_text.h"
#include "dirwin/local_copy.h"
#include "dirwin/paging.h"
#include "dirwin/picker.h"
#include "dirwin/rename.h"
#include "dirwin/statistics.h"
#include "dirwin/work_directory.h"
#include "dirwin_test_support.h"
#include "kit/sort_engine.h"
#include "kit/windows.h"
#include "platform/internal/drives.h"
#include "support/kit_screen.h"

namespace {

using namespace dirwin;
using dialogtest::Box;
using dialogtest::DialogTest;
using dialogtest::ExpectWindow;
using kortest::FileExists;
using kortest::ReadFile;
using kortest::Screen;
using kortest::WriteFile;
using platform::faArchive;
using platform::faHidden;
using platform::faReadOnly;
using platform::faSysFile;

// Compares whole dialogue windows, with their frame position, title, rows and selected colours,
// against expected text, then checks what the operation did to the files. A test builds the rows
// of one window and changes only the entries that differ before comparing the next dump. Row i of
// such a list stands on screen row top + 1 + i, and its text starts one column right of the box's
// left edge. Dumps accumulate in key order, so ClearDumps comes before a second round whose
// screens are counted from 0 again. Injected faults and mounted disks supply failures and
// free-space figures that ordinary files cannot give reliably.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

// These six rows open both attribute windows, so the rows a test appends start at index 6. The
// indices used below for the answer and message rows depend on that count.
const std::vector<std::string> kInstructions = {" Change the attributes by using letters", "R, H, S and/or A", "and/or",
                                                "r, h, s and/or a", " Upper case will set attributes, and",
                                                "   lower case will remove them."};

// An option line's colours: from the cell right of the pointer to the
// window's right edge AltItemAttr when on; its text in MessageAttr when off;
// the hot letter KeyAttr.
void ExpectOptionLine(const Screen& s, int row, int from, int to, int textColumn, int textLength, int hotColumn,
                      bool on) {
  // The hot letter is tested first because it lies inside the text and keeps its own colour
  // whether the option is on or off.
  for (int c = from; c <= to; ++c) {
    const int a = s.Attribute(row, c);
    if (c == hotColumn) {
      EXPECT_EQ(kit::KeyAttr, a) << "row " << row;
    } else if (on) {
      EXPECT_EQ(kit::AltItemAttr, a) << "row " << row << " column " << c;
    } else if (c >= textColumn && c < textColumn + textLength) {
      EXPECT_EQ(kit::MessageAttr, a) << "row " << row << " column " << c;
    } else {
      // Outside the text an option that is off only has to lack the bar colour; the exact colour
      // of those blank cells is left open.
      EXPECT_NE(kit::AltItemAttr, a) << "row " << row << " column " << c;
    }
  }
}

// Adds to the dialogue fixture a way to give listed entries attributes and marks that the files on
// disk do not have.
struct FileOpDialogs : DialogTest {
  // Sets the attributes of a listed entry (the counts read the listing).
  void ListedAttributes(int side, const std::string& name, uint16_t attributes, uint8_t mark) {
    DirectoryWindow& w = Windows().windows[size_t(side)];
    // The entry is read into a local copy, so it takes WriteEntry to put the change back. The new
    // attributes replace the old ones rather than joining them, and a name that is not listed
    // changes nothing.
    for (int32_t i = 0; i <= w.lastIndex; ++i) {
      DirEntry e;
      ReadEntry(w, i, e);
      if (e.name != name) continue;
      e.attributes = attributes;
      e.mark = mark;
      WriteEntry(w, i, e);
    }
  }
};

// Two small disks, D: and E:, whose free space stays put during the test.
struct TwoDrives : FileOpDialogs {
  std::string d = root.Sub("DDISK"), e = root.Sub("EDISK");
  bool mounted = false;
  void SetUp() override {
    FileOpDialogs::SetUp();
    mkdir(d.c_str(), 0755);
    mkdir(e.c_str(), 0755);
    // Mounting needs privileges that the test run may lack. If E: fails after D: succeeded, D: is
    // unmounted again, so mounted is true only when both disks are there.
    mounted = mount("tmpfs", d.c_str(), "tmpfs", 0, "size=1m") == 0;
    if (mounted && mount("tmpfs", e.c_str(), "tmpfs", 0, "size=2m") != 0) {
      umount(d.c_str());
      mounted = false;
    }
    // The skip leaves SetUp before the drive table is touched. TearDown still runs after a skip,
    // which is why it tests mounted before unmounting.
    if (!mounted) GTEST_SKIP() << "cannot mount a tmpfs";
    // The drive table counts from 0 for A:, so D: is 3 and E: is 4.
    platform::internal::Dos().drives[3] = platform::internal::Drive{true, d, {}, {}};
    platform::internal::Dos().drives[4] = platform::internal::Drive{true, e, {}, {}};
  }
  // The disks are unmounted here, before the fixture's members are destroyed, so the temporary
  // root no longer has a mount inside it when it goes away.
  void TearDown() override {
    platform::internal::Dos().drives[3] = platform::internal::Drive{};
    platform::internal::Dos().drives[4] = platform::internal::Drive{};
    if (mounted) {
      umount(d.c_str());
      umount(e.c_str());
    }
    FileOpDialogs::TearDown();
  }
};

// The number replaces the first 7 characters of the label, which therefore has to be at least 7
// long. Counted(3, "         files,") keeps two of the nine blanks and gives "      3  files,".
std::string Counted(int64_t value, const std::string& label) { return RightAligned(value, 7) + label.substr(7); }
// The value ends at position 25 of the row. A label longer than that supplies the words to the
// right of the number, such as "source drive", from its own characters after the 25th.
std::string Bytes(const std::string& label, int64_t value) {
  std::string row = dialogtest::Padded(label, 15) + RightAligned(value, 10);
  return label.size() > 25 ? row + label.substr(25) : row;
}

TEST_F(TwoDrives, StatisticsOnBothSides) {
  mkdir((d + "/SUB").c_str(), 0755);
  WriteFile(d + "/A.TXT", "12345");
  WriteFile(d + "/B.TXT", "123");
  WriteFile(d + "/C.TXT", "1234567");
  WriteFile(d + "/GONE.TXT", "123456789");
  WriteFile(d + "/SUB/X.TXT", "x");
  // Set before ReadWindows, which loads whatever these two paths name, so the windows show the
  // small disks instead of the fixture's SRC and DST.
  dosSrc = "D:\\";
  dosDst = "E:\\";
  ReadWindows();
  Select({"A.TXT", "C.TXT", "GONE.TXT"});
  // A.TXT counts once as a system file and once as read-only, while C.TXT is the hidden one.
  // GONE.TXT, with its 9 bytes, drops out of both totals: 5 + 3 + 7 gives 15 in the directory and
  // 5 + 7 gives 12 selected.
  ListedAttributes(kLeftWindow, "A.TXT", faSysFile | faReadOnly | faArchive, kMarkSelected);
  ListedAttributes(kLeftWindow, "C.TXT", faHidden, kMarkSelected);
  ListedAttributes(kLeftWindow, "GONE.TXT", 0, kMarkRemoved);  // a deleted entry is not counted
  kortest::UseKeys("<dump> ");
  ShowDirectoryStatistics();
  // DiskFree counts drives from 1 for A:, one more than the index in the drive table, so 4 is D:
  // and 5 is E:.
  const int64_t freeD = platform::DiskFree(4), freeE = platform::DiskFree(5);
  std::vector<std::string> rows = {
      "DIRECTORY : D:\\",
      "CONTAINS :-",
      "",
      Counted(3, "         files,"),
      Counted(2, "         of which are selected."),
      "",
      "Of the Selected items :-",
      Counted(1, "         are System files"),
      Counted(1, "         are Hidden files"),
      Counted(1, "         are Read-Only files"),
      "           some of which may have a combination of these",
      "",
      Bytes("Bytes in dir", 15),
      Bytes("Bytes free                source drive", freeD),
      Bytes("Bytes selected", 12),
      Bytes("Bytes free                destination drive.", freeE),
      "",
      " - press any key : ",
  };
  auto screens = Dumped();
  ASSERT_EQ(1u, screens.size());
  ExpectWindow(screens[0], {2, 4, 60, 23}, " DIRECTORY STATISTICS (Left Directory) ", rows);
  // The count fills columns 3 to 9, so column 9 holds its last digit, and column 12 is the f of
  // "files,". Number and label have different colours.
  EXPECT_EQ(kit::InputAttr, screens[0].Attribute(8, 9));
  EXPECT_EQ(kit::MessageAttr, screens[0].Attribute(8, 12));
  EXPECT_EQ(0, kit::OpenWindowCount());
  // The right window on the same drive: no destination drive line.
  ClearDumps();
  // Read changes the window but not which one is active, so the right side has to be made active
  // separately. With the left window still on D:, source and destination now share a drive.
  Read(kRightWindow, "D:\\SUB");
  Windows().active = kRightWindow;
  kortest::UseKeys("<dump> ");
  ShowDirectoryStatistics();
  rows = {"DIRECTORY : D:\\SUB", "CONTAINS :-", "", Counted(1, "         files,"),
          Counted(0, "         of which are selected."), "", "Of the Selected items :-",
          Counted(0, "         are System files"), Counted(0, "         are Hidden files"),
          Counted(0, "         are Read-Only files"), "           some of which may have a combination of these", "",
          Bytes("Bytes in dir", 1), Bytes("Bytes free                source drive", platform::DiskFree(4)),
          Bytes("Bytes selected", 0), "", "", " - press any key : "};
  screens = Dumped();
  ASSERT_EQ(1u, screens.size());
  ExpectWindow(screens[0], {21, 4, 79, 23}, " DIRECTORY STATISTICS (Right Directory) ", rows);
}

TEST_F(FileOpDialogs, ChangeFileAttributesWindow) {
  WriteFile(src + "/A.TXT", "a");
  ReadWindows();
  CursorOn("A.TXT");
  std::string error;
  // The first attempt to set attributes fails with code 5 and the second with 31; the third goes
  // through. "X" and the empty answer are refused before any attempt, so they do not use up a
  // fault.
  ASSERT_TRUE(platform::ConfigureFaults("setattr@1=5,setattr@2=31", error)) << error;
  kortest::UseKeys("<dump>X<Enter><dump><Enter><dump>RH<Enter><dump>RH<Enter><dump>RH<Enter>");
  kortest::SpeakerLog speaker;
  EXPECT_TRUE(ChangeFileAttributes());
  platform::ResetFaults();
  EXPECT_EQ(2, speaker.Beeps());  // "X" and the empty answer
  auto rows = kInstructions;
  rows.insert(rows.end(), {"", " Path : " + dosSrc, " Name : A.TXT", " Attributes    : A", "", " Enter changes : ", ""});
  const auto screens = Dumped();
  ASSERT_EQ(5u, screens.size());
  const Box box{10, 7, 70, 21};
  ExpectWindow(screens[0], box, " CHANGE FILE ATTRIBUTES ", rows);
  // Code 5 has its own message, and 31 gets the general one below. The answer field is empty again
  // in both dumps, so RH can be typed anew without <C-y>.
  rows[12] = "Access denied";
  ExpectWindow(screens[3], box, " CHANGE FILE ATTRIBUTES ", rows);
  rows[12] = "Unable to set new file attributes";
  ExpectWindow(screens[4], box, " CHANGE FILE ATTRIBUTES ", rows);
  // The prompt is 17 characters long and starts in column 11, which puts the cursor in column 28.
  // Its row is the twelfth inside a box whose top is row 7, hence 19.
  EXPECT_NE(std::string::npos, screens[0].header.find("cursor 28,19")) << screens[0].header;
  EXPECT_EQ(faReadOnly | faHidden | faArchive, Entry(kLeftWindow, "A.TXT").attributes & 0x27);
  EXPECT_EQ("0x23", fileopstest::DosAttrib(src + "/A.TXT"));
}

TEST_F(FileOpDialogs, ChangeSelectedFilesAttributesWindow) {
  const Box box{10, 7, 70, 18};
  const std::string title = " CHANGE SELECTED FILES' ATTRIBUTES ";
  auto rows = kInstructions;
  rows.insert(rows.end(), {"", " Enter changes : ", "", ""});
  WriteFile(src + "/A.TXT", "a");
  WriteFile(src + "/B.TXT", "b");
  WriteFile(src + "/C.TXT", "c");
  ReadWindows();
  // Nothing selected.
  kortest::UseKeys("<dump> ");
  // With nothing selected the window shows only the message and waits for a key; no letters are
  // asked for and the result is false.
  EXPECT_FALSE(ChangeSelectedAttributes());
  auto screens = Dumped();
  ASSERT_EQ(1u, screens.size());
  rows[9] = " No files selected - press any key : ";
  ExpectWindow(screens[0], box, title, rows);
  // A wrong letter, then one file that refuses.
  ClearDumps();
  Select();
  std::string error;
  // The files are handled in listing order and the refused Q makes no attempt, so the second
  // attempt is the one for B.TXT.
  ASSERT_TRUE(platform::ConfigureFaults("setattr@2=5", error)) << error;
  kortest::UseKeys("Q<Enter><dump>Hr<Enter><dump> ");
  // The result is true although one file refused: the error is shown, and the run goes on to C.TXT
  // after the key.
  EXPECT_TRUE(ChangeSelectedAttributes());
  platform::ResetFaults();
  screens = Dumped();
  ASSERT_EQ(2u, screens.size());
  rows[9] = " Invalid attribute";
  ExpectWindow(screens[0], box, title, rows);
  // While the run reports its error the accepted letters stay visible, unlike after the refused Q,
  // where the field was empty.
  rows[7] = " Enter changes : Hr";
  rows[8] = "B.TXT Access denied";
  rows[9] = " - press any key : ";
  ExpectWindow(screens[1], box, title, rows);
  // Hr adds hidden, 0x02, to the archive bit 0x20 and clears a read-only bit that was not set,
  // giving 0x22. The listing entry of B.TXT keeps its old value because the disk refused the
  // change.
  EXPECT_EQ("0x22", fileopstest::DosAttrib(src + "/A.TXT"));
  EXPECT_EQ(faArchive, Entry(kLeftWindow, "B.TXT").attributes & 0x27);
  EXPECT_EQ("0x22", fileopstest::DosAttrib(src + "/C.TXT"));
  EXPECT_EQ(faHidden | faArchive, Entry(kLeftWindow, "C.TXT").attributes & 0x27);
}

TEST_F(FileOpDialogs, RenameWindow) {
  WriteFile(src + "/A.TXT", "a");
  WriteFile(src + "/B.TXT", "b");
  ReadWindows();
  CursorOn("A.TXT");
  kortest::UseKeys("<dump>A*B<Enter><dump><C-y>B.TXT<Enter><dump><C-y>new.txt<Enter>");
  EXPECT_TRUE(RenameFileAtCursor());
  const auto screens = Dumped();
  ASSERT_EQ(3u, screens.size());
  std::vector<std::string> rows = {"Current directory : " + dosSrc, "", "Rename file :       A.TXT", "",
                                   "Enter new file name : ", "", ""};
  const Box box{10, 9, 70, 17};
  ExpectWindow(screens[0], box, " RENAME FILE ", rows);
  // The 22 characters of the prompt start in column 11, so typing begins in column 33.
  EXPECT_NE(std::string::npos, screens[0].header.find("cursor 33,14")) << screens[0].header;
  // The refused name remains in its field under the message. That is why the keys contain <C-y>
  // before each new name.
  rows[4] = "Enter new file name : A*B";
  rows[6] = "Invalid file name";
  ExpectWindow(screens[1], box, " RENAME FILE ", rows);
  rows[4] = "Enter new file name : B.TXT";
  rows[6] = "Rename failed - file with same name?";
  ExpectWindow(screens[2], box, " RENAME FILE ", rows);
  EXPECT_EQ("a", ReadFile(src + "/NEW.TXT"));
  EXPECT_EQ("b", ReadFile(src + "/B.TXT"));
}

TEST_F(FileOpDialogs, DeletionOptionsMenuAndRun) {
  WriteFile(src + "/A.TXT", "a");
  WriteFile(src + "/GONE.TXT", "g");
  WriteFile(src + "/SYS.DAT", "s");
  // Set before ReadWindows so that the listing carries the attribute; the menu takes its count of
  // system files from there.
  fileopstest::SetDosAttributes(dosSrc + "\\SYS.DAT", faSysFile);
  ReadWindows();
  Select();
  // Esc in the menu, and No to the question about all files, delete nothing.
  kortest::UseKeys("<Esc>EN");
  // The first call uses up <Esc>, the second E and N. Neither clears the marks, so the run further
  // down works on the same selection without another Select.
  EXPECT_FALSE(DeleteSelectedFiles());
  EXPECT_FALSE(DeleteSelectedFiles());
  EXPECT_TRUE(FileExists(src + "/A.TXT"));
  EXPECT_EQ(0, kit::OpenWindowCount());

  unlink((src + "/GONE.TXT").c_str());
  // The first seven dumps show the menu, before any key and after each of the six option keys.
  // Dump 7 is the question about all files, 8 the system file confirmation and 9 the final count.
  kortest::UseKeys("<dump>U<dump>P<dump>U<dump>P<dump>S<dump>P<dump>E<dump>Y<dump>N<Enter><dump> ");
  EXPECT_TRUE(DeleteSelectedFiles());
  const auto screens = Dumped();
  ASSERT_EQ(10u, screens.size());
  // One expected menu state: echo is the letter shown after "Select :", with 0 for none yet, and
  // pointerRow counts rows inside the window from 1.
  struct Step {
    char echo;
    int pointerRow;             // window row of the pointer
    std::array<bool, 3> on;     // U, S, P
  };
  // While U is on, P only moves the pointer. Turning U off restores S, to which P can then be
  // added. S off leaves P alone, and P off would leave nothing, so U comes back on.
  const Step steps[] = {
      {0, 18, {false, true, false}},   {'U', 15, {true, false, false}}, {'P', 17, {true, false, false}},
      {'U', 15, {false, true, false}}, {'P', 17, {false, true, true}},  {'S', 16, {false, false, true}},
      {'P', 17, {true, false, false}},
  };
  const Box box{2, 4, 60, 25};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("menu screen " + std::to_string(i));
    std::vector<std::string> rows = {
        "DIRECTORY : " + dosSrc, "CONTAINS :-", "", Counted(3, "         files,"),
        Counted(3, "         of which are selected."), "", "Of the Selected items :-",
        Counted(1, "         are System files"), Counted(0, "         are Hidden files"),
        Counted(0, "         are Read-Only files"), "           some of which may have a combination of these", "",
        "DELETIONS OPTIONS/ACTION MENU", "", "   Delete ALL Unconditionally",
        "   Prompt when files have special attributes", "   Prompt for all selected files", "   Execute file deletion", "",
        "         Select : " + (steps[i].echo ? std::string(1, steps[i].echo) : std::string())};
    // Row 15 of the window is rows[14], and the pointer takes the second of the three blanks
    // before the option text.
    rows[size_t(steps[i].pointerRow - 1)][1] = '>';
    ExpectWindow(screens[i], box, " FILE DELETIONS (Left Directory) ", rows);
    // The options stand on screen rows 19 to 21, with their text from column 6. The hot letter is
    // the one that names the key, not always the first: U is the twelfth character of its line,
    // column 17, and the s of "special" is in column 29.
    ExpectOptionLine(screens[i], 19, 5, 59, 6, 26, 17, steps[i].on[0]);
    ExpectOptionLine(screens[i], 20, 5, 59, 6, 41, 29, steps[i].on[1]);
    ExpectOptionLine(screens[i], 21, 5, 59, 6, 29, 6, steps[i].on[2]);
    // The cursor stays on the echoed letter instead of moving past it: column 3 plus the 18
    // characters of "         Select : " is 21.
    EXPECT_NE(std::string::npos, screens[i].header.find("cursor 21,24")) << screens[i].header;
  }
  // Every file selected: the question on the last row.
  EXPECT_EQ(dialogtest::Padded(" ALL files to be deleted! Are you sure? (Y or N) : ", 57), screens[7].Text(24, 3, 57));
  // The system file asks even with Delete ALL Unconditionally; N skips it.
  EXPECT_TRUE(screens[8].Contains(" CONFIRM SYSTEM FILE DELETE/OVERWRITE "));
  // The window still names SYS.DAT, the last file handled, though it was kept. The 2 consists of
  // A.TXT and the vanished GONE.TXT.
  ExpectWindow(screens[9], {3, 13, 80, 19}, " DELETIONS IN PROGRESS ",
               {"Dir  :", dosSrc, "", "File : SYS.DAT", "2 out of 3 tagged files have being deleted - press any key : "});
  EXPECT_FALSE(FileExists(src + "/A.TXT"));
  EXPECT_TRUE(FileExists(src + "/SYS.DAT"));
  EXPECT_EQ(kMarkRemoved, Entry(kLeftWindow, "GONE.TXT").mark);
  EXPECT_EQ(kMarkSelected, Entry(kLeftWindow, "SYS.DAT").mark);
  EXPECT_EQ(0, kit::OpenWindowCount());
}

TEST_F(FileOpDialogs, LocalCopyWindowAndItsOverwriteQuestion) {
  WriteFile(src + "/A.TXT", "a");
  WriteFile(src + "/B.TXT", "b");
  WriteFile(src + "/S.DAT", "s");
  fileopstest::SetDosAttributes(dosSrc + "\\S.DAT", faSysFile);
  ReadWindows();
  CursorOn("A.TXT");
  // l: an existing file is asked about; N asks for another name.
  kortest::UseKeys("<dump>A*<Enter><dump><C-y>A.TXT<Enter><dump><C-y>B.TXT<Enter><dump>N<dump><C-y>C.TXT<Enter>");
  EXPECT_TRUE(LocalCopy(true));
  auto screens = Dumped();
  ASSERT_EQ(5u, screens.size());
  const Box box{6, 7, 74, 14};
  std::vector<std::string> rows = {"Current directory : " + dosSrc, "", "Copy From : A.TXT", "", "Copy to   : ", ""};
  ExpectWindow(screens[0], box, " LOCAL FILE COPY ", rows);
  EXPECT_NE(std::string::npos, screens[0].header.find("cursor 19,12")) << screens[0].header;
  rows[4] = "Copy to   : A*";
  rows[5] = "Invalid file name";
  ExpectWindow(screens[1], box, " LOCAL FILE COPY ", rows);
  rows[4] = "Copy to   : A.TXT";
  rows[5] = "Source and Destination cannot be the same";
  ExpectWindow(screens[2], box, " LOCAL FILE COPY ", rows);
  EXPECT_TRUE(screens[3].Contains(" OVERWRITE CONFIRMATION REQUIRED "));
  // After N the name B.TXT is still in the field but the message row is blank, so the earlier
  // refusal does not linger.
  rows[4] = "Copy to   : B.TXT";
  rows[5] = "";
  ExpectWindow(screens[4], box, " LOCAL FILE COPY ", rows);
  EXPECT_EQ("b", ReadFile(src + "/B.TXT"));
  EXPECT_EQ("a", ReadFile(src + "/C.TXT"));
  // L: an ordinary existing file is replaced without a question, a system
  // file is still asked about.
  ClearDumps();
  // The first copy added C.TXT to the disk, so the window is read again, and CursorOn has to
  // follow because it searches the loaded entries.
  ReadWindows();
  CursorOn("A.TXT");
  kortest::UseKeys("B.TXT<Enter>");
  EXPECT_TRUE(LocalCopy(false));
  EXPECT_EQ("a", ReadFile(src + "/B.TXT"));
  EXPECT_TRUE(Dumped().empty());
  ReadWindows();
  CursorOn("A.TXT");
  // A bare <Enter> at the confirmation does not overwrite; it leads back to the name field, where
  // <Esc> gives up and makes the result false. S.DAT therefore keeps its content.
  kortest::UseKeys("S.DAT<Enter><dump><Enter><dump><Esc>");
  EXPECT_FALSE(LocalCopy(false));
  screens = Dumped();
  ASSERT_EQ(2u, screens.size());
  EXPECT_TRUE(screens[0].Contains(" CONFIRM SYSTEM FILE DELETE/OVERWRITE "));
  EXPECT_EQ("s", ReadFile(src + "/S.DAT"));
  EXPECT_TRUE(LeftoverWorkFiles(src).empty());
}

TEST_F(FileOpDialogs, PickerWindow) {
  // The picker and the sort engine each have their own work directory setting. Both are pointed at
  // the temporary directory before the first pick, so the work files land where the test can look
  // for them.
  SetDirwinWorkDirectory(dosSrc);
  kit::SetSortWorkDirectory(DirwinWorkDirectory());
  // No match: the message on the last row of the caller's window.
  kortest::UseKeys("x");
  EXPECT_TRUE(SelectDataFile("*.TRE", "   TREE FILE  ", "").name.empty());
  EXPECT_EQ("No files found", kortest::RowText(25, 1, 14));
  // Created out of order so that the sorting shows. The expected order is underscore, other
  // symbols, digits, letters, which differs from plain character order, where $ comes first and _
  // follows the capitals. OTHER.PRM must not match the pattern.
  for (const char* n : {"ZED.TRE", "_UND.TRE", "9NINE.TRE", "ALPHA.TRE", "$DOL.TRE", "1NUM.TRE", "OTHER.PRM"}) {
    WriteFile(src + "/" + n, "t");
  }
  kortest::UseKeys("<dump><Down><dump><Enter>");
  const PickedFile picked = SelectDataFile("*.TRE", "   PRINTER    ", "  PARAMETERS  ");
  EXPECT_EQ("$DOL", picked.name);
  EXPECT_FALSE(picked.deleteRequested);
  const auto screens = Dumped();
  ASSERT_EQ(2u, screens.size());
  const std::vector<std::string> rows = {"   PRINTER    ", "  PARAMETERS  ", "  _UND", "  $DOL", "  1NUM",
                                         "  9NINE",       "  ALPHA",        "  ZED"};
  ExpectWindow(screens[0], {38, 1, 53, 25}, "    SELECT    ", rows);
  // The two heading rows are 2 and 3, so the first entry is on row 4. The selection bar covers the
  // full inner width, columns 39 to 52, not just the name.
  for (int c = 39; c <= 52; ++c) {
    EXPECT_EQ(kit::TitleAttr, screens[0].Attribute(2, c));
    EXPECT_EQ(kit::TitleAttr, screens[0].Attribute(3, c));
    EXPECT_EQ(kit::InputAttr, screens[0].Attribute(4, c));
  }
  EXPECT_NE(std::string::npos, screens[0].header.find("cursor 39,4")) << screens[0].header;
  // One <Down> moves the cursor a single row, to $DOL, which is the name <Enter> returned, without
  // its extension.
  EXPECT_NE(std::string::npos, screens[1].header.find("cursor 39,5")) << screens[1].header;
  EXPECT_FALSE(FileExists(src + "/__KORSEL.$$$"));
  EXPECT_EQ(0, kit::OpenWindowCount());
}

}  // namespace
