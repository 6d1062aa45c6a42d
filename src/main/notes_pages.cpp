/*
 * Shows up to five pages of text in a fixed order, each waiting for a key. ShowNotesPages chains
 * the page functions, which return true for Esc, and ends the chain at the first such result.
 * Three pages are constant tables; the other two are put together from the start-up state when
 * they are reached. At the end the caller's text attribute is back and the screen is blank, so
 * whoever called must draw its own screen again.
 */
#include "main/notes_pages.h"

#include <string>
#include <vector>

#include "kit/colours.h"
#include "kit/windows.h"
#include "main/banner.h"
#include "main/startup_state.h"
#include "platform/console.h"

namespace mainprog {

namespace {

using Lines = std::vector<std::string>;

// A page has to fit the screen, because WriteLn at the bottom row scrolls the top lines away. This
// one has 20 lines and shares the screen with the banner; the disclaimer has 21 on a cleared
// screen.
const Lines kAboutPage = {
    "The kor program:-",
    "  Is a menu system which runs in DOS, under the Windows DOS prompt",
    "    or as a non-windows application.",
    "  It finds files: by name, by string search or duplicate files by file content.",
    "  Can change directories by selecting, specifying or by using a directory map.",
    "  Can make or remove directories.",
    "  Can run programs or batches.  Can view and print files.",
    "  Has a twin directory display.",
    "  Compares, copies, moves, renames and deletes files. Can change file attribs.",
    "  Can edit text files.",
    "  Has a tree function which copies, moves and deletes files over sub-dirs.",
    "",
    "It does all the above in an easy to use fashion which is supported by",
    "Help{F1} and Action-Menu{F2} screens.",
    "",
    "Many of the above functions are used to tidy up disks and for this reason:-",
    "                 ***** TAKE GREAT CARE  *****",
    "Back up your disks before use. Mistakes can be made while tidying up disks.",
    "",
    "The menu system is isolated from the other functions by way of a password.",
};

const Lines kDisclaimerPage = {
    "",
    "By virtue of the nature of the programs in this suite the following",
    "disclaimer:-",
    "                                   DISCLAIMER",
    "                                   ----------",
    "Definitions:-",
    "  \"The system\" means the programs of this suite, their help and",
    "  documentation, and every file they create or change.",
    "  \"The user\" means any person or organisation that installs or uses the",
    "  system.",
    "",
    "The system is provided \"as is\", without warranty of any kind, express or",
    "implied, including but not limited to the warranties of merchantability,",
    "fitness for a particular purpose and freedom from errors.",
    "",
    "In no event shall the authors or distributors of the system be liable for",
    "any damage whatsoever, including the loss of data, files, time or profit,",
    "arising out of the use of, or the inability to use, the system, even if",
    "they have been advised of the possibility of such damage.",
    "",
    "The user accepts the whole risk of using the system.",
};

const Lines kGeneralPage = {
    "GENERAL INFORMATION",
    "Use the Esc key to escape/back-off/exit/terminate.",
    "To exit the editor use the Alt-F and Q sequence of keys.",
    "To exit the application menu to DOS press the End and then the Enter keys.",
};

// Built at the time of the call, because the directories are filled in during start-up; a constant
// table like those above would be set up before that and hold empty paths.
Lines DirectoriesPage() {
  const StartupState& s = Startup;
  Lines lines = {"GENERAL INFORMATION Continued ...", "Program files are in directory:-", "   " + s.programDirectory};
  // A temporary work directory adds two lines: the page then has 18 instead of 16. Paths may have
  // 79 characters, and with the indent of three such a line reaches 82 columns and wraps to a
  // second row, so leave some spare rows when adding text.
  if (s.temporaryWorkDirectoryInUse) {
    lines.push_back("Temporary Directory used because programs are on changable device is:-");
    lines.push_back("   " + s.workDirectory);
    lines.push_back("Data files are/will be placed in directory:-");
  } else {
    lines.push_back("Data and Work files are/will be placed in directory:-");
  }
  lines.push_back("   " + s.dataDirectory);
  const Lines rest = {
      "",
      "For Lan users the Program and Data directories MUST NOT be the same.  For a",
      "stand alone installation they should be the same.  When the directories differ",
      "the command line in the korRun.Bat file that executes korProg.exe must specify",
      "the full pathname to the Program directory.  It must also contain a /Ldirpath",
      "parameter where dirpath is the full pathname to the local Data/Work directory.",
      "If the above is unsatisfactory, quit program and amend the above mentioned",
      "batch file or reinstall kor.",
      "",
      "For more information select \"Notes about this program\" in the Main Menu",
      "and then the \"Program use and conventions\" in the Information Menu.",
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

Lines WindowsPage() {
  Lines lines = {"WINDOWS AND LANS", ""};
  // Start-up must have looked for WINDIR before this page is built. With the two extra lines the
  // page has 8 rows, which stays well above the prompt row used by ShowLastPage.
  if (Startup.runningUnderWindows) {
    lines.push_back("The program detects a  Windows  environment.");
    lines.push_back("");
  }
  const Lines rest = {
      "Some of the functions will be adversely effected when other programs",
      "are running in the machine at the same time.  This is particularly true",
      "for the \"find duplicate files\" function. Being unable to access files",
      "and/or directories is the reason.",
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

void WriteLines(const Lines& lines) {
  // Set after the callers have cleared the screen, so the cleared cells keep the earlier attribute
  // and the text gets the message colour.
  platform::console::TextAttr() = kit::MessageAttr;
  for (const std::string& line : lines) platform::console::WriteLn(line);
}

// Shows one page on the cleared screen; true when the user pressed Esc.
bool ShowPage(const Lines& lines) {
  namespace con = platform::console;
  con::Window(1, 1, 80, con::ScreenRows());
  con::ClrScr();
  WriteLines(lines);
  return kit::ShowMessage();
}

// Differs from ShowPage in that DrawBanner prepares the screen; the text starts where the banner
// leaves the cursor.
bool ShowFirstPage() {
  DrawBanner();
  WriteLines(kAboutPage);
  return kit::ShowMessage();
}

bool ShowLastPage() {
  namespace con = platform::console;
  con::Window(1, 1, 80, con::ScreenRows());
  con::ClrScr();
  WriteLines(WindowsPage());
  // The cursor is moved to row 21 and the input colour chosen before the wait, unlike on the other
  // pages, where the wait follows directly below the text.
  con::GotoXY(1, 21);
  con::TextAttr() = kit::InputAttr;
  return kit::ShowMessage();
}

}  // namespace

void ShowNotesPages() {
  namespace con = platform::console;
  // Saved because WriteLines and ShowLastPage both overwrite the current attribute.
  const uint8_t attr = con::TextAttr();
  // Esc at any page ends the sequence.
  if (!ShowFirstPage() && !ShowPage(kDisclaimerPage) && !ShowPage(kGeneralPage) &&
      !ShowPage(DirectoriesPage())) {
    ShowLastPage();
  }
  // Reached after Esc as well as after the last page. The attribute is restored before ClrScr, so
  // the blank screen takes the caller's colour.
  con::Window(1, 1, 80, con::ScreenRows());
  con::TextAttr() = attr;
  con::ClrScr();
}

}  // namespace mainprog
