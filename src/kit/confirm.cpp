/*
 * Asks before files are deleted or overwritten, carries out deletions and offers the quick quit.
 * BeginDeletions resets the prompting state for a run; DeleteFileChecked then shows a file, puts a
 * special one through the confirmation windows, erases it and reports a failure. The confirmations
 * return true for a refusal, so a window that cannot be opened counts as a refusal, while
 * DeleteFileChecked returns true for success. Esc in these questions is both a refusal and a
 * termination request.
 */
#include "kit/confirm.h"

#include "kit/colours.h"
#include "kit/field.h"
#include "kit/menus.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/program.h"

namespace kit {

namespace con = platform::console;

namespace {

// The archive attribute is left out, so a file with only that one is deleted without a question.
constexpr uint16_t kSpecialAttributes = platform::faReadOnly | platform::faHidden | platform::faSysFile;
constexpr uint16_t kEndReasonUser = 13;
constexpr size_t kQuitDirectoryMax = 67;

// State kept between the calls of this module.
struct ConfirmState {
  // Switched on by BeginDeletions and off by a yes in AskSuppression. System files are asked about
  // whatever its value.
  bool specialPrompting = false;       // DeleteFileChecked asks about special files
  bool askSuppression = true;          // the "Suppress output ..." question is still to come
  // Flipped for each window, so the closing lines alternate between two positions;
  // failureAlternate does the same for the failure report.
  bool confirmAlternate = false;       // ConfirmFileAction: last lines one row lower
  bool failureAlternate = false;       // ReportDeleteFailure: last line one row lower
  DeletedFileObserver observer = nullptr;  // told of every deleted file's directory
  std::string originalDirectory;       // where the program was started
  std::string returnDirectory;         // chosen in the quick quit menu; empty: none
} g_confirm;

bool Special(uint16_t attr) { return (attr & kSpecialAttributes) != 0; }

// Sets the reason without looking at an earlier one, so the user's Esc replaces it.
void RequestTermination() {
  TerminateRequested = true;
  EndReason = kEndReasonUser;
}

// The low bytes hold the left and right columns: 7 and 73 give a width of 73 - 7 + 1 = 67.
int WindowWidth() { return (con::WindMax() & 0xFF) - (con::WindMin() & 0xFF) + 1; }

// Writes text at the cursor in the attribute, then goes back to the text
// attribute it found.
void WriteIn(std::string_view text, uint8_t attr) {
  const uint8_t saved = con::TextAttr();
  con::TextAttr() = attr;
  con::Write(text);
  con::TextAttr() = saved;
}

// Rows taken by `length` characters written from column 1 with the cursor
// behind them; the last of them is the cursor's row.
int RowsFor(size_t length) { return static_cast<int>(length) / WindowWidth() + 1; }

// First row of a closing text whose first line takes `firstLength`
// characters and that has `moreLines` one-row lines after it, placed so that
// its last line is the window's second-last row, or its last row when
// `lower`. Nothing written there reaches the last cell of the last row, so
// the window never scrolls.
int ClosingTop(size_t firstLength, int moreLines, bool lower) {
  // With a window height of 9, a first line that fits one row and one more line, last is 8 and the
  // text starts on row 7; with lower set it starts on row 8. A first line that needs two rows
  // starts one row higher.
  const int last = WindowHeight() - (lower ? 0 : 1);
  return last - moreLines - (RowsFor(firstLength) - 1);
}

// The labels and values of a file shared by the confirmation windows.
void ShowFileDetails(int firstRow, std::string_view directory, std::string_view fileName, uint16_t attr,
                     std::string_view attributesLabel) {
  FastWrite(1, firstRow, "Directory  :", MessageAttr);
  FastWrite(1, firstRow + 2, "File name  :", MessageAttr);
  FastWrite(1, firstRow + 3, attributesLabel, MessageAttr);
  FastWrite(14, firstRow, directory, InputAttr);
  FastWrite(14, firstRow + 2, fileName, InputAttr);
  if (attr != 0) FastWrite(14, firstRow + 3, AttributeNames(attr), EmphasisAttr);
}

// Any kind other than overwrite and source deletion gets the deletion wording, here and in the two
// functions below.
std::string_view ConfirmTitle(int kind) {
  if (kind == kActionOverwrite) return " OVERWRITE CONFIRMATION REQUIRED ";
  if (kind == kActionSourceDeletion) return " SOURCE DELETION CONFIRMATION REQUIRED ";
  return " DELETION CONFIRMATION REQUIRED ";
}

std::string_view SystemActionHeading(int kind) {
  if (kind == kActionOverwrite) return "   OVERWRITE OF";
  if (kind == kActionSourceDeletion) return " DELETING SOURCE OF";
  return "   DELETION OF";
}

std::string_view SystemActionWord(int kind) {
  if (kind == kActionOverwrite) return "OVERWRITING";
  if (kind == kActionSourceDeletion) return "DELETING (source)";
  return "DELETING";
}

// The blinking box, the warnings and the file of the system-file window.
void ShowSystemWarning(std::string_view directory, std::string_view fileName, uint16_t attr, int kind) {
  constexpr uint8_t kLoud = 0x8F;
  FastWrite(19, 1, "****************************", kLoud);
  // The blanks of these rows cover the inside of the box, so the heading and warnings must be
  // written after the loop.
  for (int row = 2; row <= 5; ++row) FastWrite(19, row, "*                          *", kLoud);
  FastWrite(19, 6, "****************************", kLoud);
  FastWrite(24, 4, SystemActionHeading(kind), kLoud);
  FastWrite(25, 2, "MOST IMPORTANT,", MessageAttr);
  FastWrite(25, 3, "TAKE GREAT CARE!", MessageAttr);
  FastWrite(22, 5, "S Y S T E M    F I L E", MessageAttr);
  ShowFileDetails(8, directory, fileName, attr, "Attributes : ");
  con::GotoXY(1, 13);
  con::Write(" Great care must be exercised when ");
  // Bit 0x80 makes the word blink in the ordinary message colours; WriteIn then restores the
  // attribute for the rest of the sentence.
  WriteIn(SystemActionWord(kind), static_cast<uint8_t>(MessageAttr | 0x80));
  con::WriteLn(" a system");
  con::WriteLn(" file as it usually contains vital data and if not present or");
  con::WriteLn(" valid, may make the operating/application system inoperable.");
  con::WriteLn();
  FastWrite(2, 19, "Key in:-  C and Enter-Key to continue with action;", MessageAttr);
  FastWrite(1, 20, "          N and Enter-Key to DO NOT carry out action :", MessageAttr);
}

// Reads the C / N answer of the system-file window; true to refuse.
bool ReadSystemFileAnswer() {
  for (;;) {
    // The answer and LastKey go back to N before each try, so a rejected entry is not offered
    // again.
    std::string answer = "N";
    bool up = false, down = false;
    LastKey = 'N';
    con::GotoXY(56, 20);
    con::TextAttr() = InputAttr;
    // The tests below know only the capitals C and N.
    FieldUpperCase = true;
    const bool esc = ReadField(answer, 1, 0, 0, up, down);
    con::TextAttr() = MessageAttr;
    if (esc) {
      RequestTermination();
      return true;
    }
    if (answer == "C") {
      // Makes a typed C look like a yes to code that checks LastKey after the confirmation.
      LastKey = 'Y';
      return false;
    }
    if (answer == "N") return true;
    Beep();
  }
}

// Quick quit: changes to the directory and ends the program.
[[noreturn]] void QuitTo(const std::string& directory) {
  if (!directory.empty()) {
    platform::ChDir(directory);
    // The result is fetched and ignored: the program ends even when the directory cannot be
    // entered.
    platform::IoResult();
  }
  platform::Halt(0);
}

// Tries the requested directory; on success it becomes the directory to
// return to at exit and the program ends. False when it cannot be entered.
bool QuitToRequested(const std::string& directory) {
  platform::ChDir(directory);
  if (platform::IoResult() != 0) return false;
  // Stored before Halt because the exit procedure reads it. QuitTo leaves it empty, which stands
  // for the original directory.
  g_confirm.returnDirectory = directory;
  platform::Halt(0);
}

std::string QuitDirectoryText(std::string_view requested) {
  std::string directory(requested.substr(0, kQuitDirectoryMax));
  // "C:\DOS\" becomes "C:\DOS", but "C:\" has only 3 characters and keeps the backslash that makes
  // it the root.
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  return directory;
}

void ShowQuitMenu(MenuState& menu, const std::string& requested) {
  menu = MenuState{};
  menu.pointerColumn = 1;
  // Character 17 is the "o" of "original" here and the "r" of "requested" in the next item,
  // matching the 'O' and 'R' that QuickQuitMenu tests.
  AddMenuItem(2, 1, 17, menu, "Quit program to original directory:-");
  AddMenuItem(2, 3, 17, menu, "Quit program to requested dirctory:-");
  AddMenuItem(4, 6, 0, menu, "Select : ");
  FastWrite(4, 2, g_confirm.originalDirectory, InputAttr);
  FastWrite(4, 4, requested, InputAttr);
  PointMenuAt('R', menu);
}

void ShowAccessDenied() {
  // Clears the whole row first, so nothing of an earlier text remains beside the message.
  FastFill(1, WindowHeight(), WindowWidth(), ' ', BackgroundAttr);
  FastWrite(1, WindowHeight(), "Access to requested directory denied", MessageAttr);
}

}  // namespace

std::string AttributeNames(uint16_t attr) {
  std::string names;
  if (attr & platform::faSysFile) names += "System-File";
  if (attr & platform::faReadOnly) names += "/Read-Only";
  if (attr & platform::faHidden) names += "/Hidden";
  if (attr & platform::faArchive) names += "/Archive";
  if (attr & platform::faVolumeID) names += "/Volume-ID";
  // Only the system name comes without a slash. Read-only plus archive gives "/Read-Only/Archive",
  // which loses its first slash here.
  if (!names.empty() && names.front() == '/') names.erase(0, 1);
  return " " + names;
}

bool ConfirmFileAction(int kind, int column, int row, std::string_view directory, std::string_view fileName,
                       uint16_t attr) {
  // System files leave before confirmAlternate is flipped, so they do not disturb the alternation.
  if (attr & platform::faSysFile) return ConfirmSystemFile(directory, fileName, attr, kind);
  g_confirm.confirmAlternate = !g_confirm.confirmAlternate;
  const bool special = Special(attr);
  const int top = row + (special ? 2 : 0);
  if (!OpenWindow(column, top, column + 67, top + 10, ConfirmTitle(kind), TitleAttr, FrameAttr)) return true;
  con::TextAttr() = MessageAttr;
  ShowFileDetails(1, directory, fileName, attr, "Attributes : ");

  const std::string subject = std::string(kind == kActionSourceDeletion ? "Source f" : "F") + "ile to be " +
                              (kind == kActionOverwrite ? "overwritten" : "deleted");
  const std::string_view ending = special ? " has special attributes." : ".";
  // Both parts share one line, so their lengths are added to find the rows it takes: "File to be
  // deleted" with the special ending is 18 + 24 = 42 characters.
  const size_t length = subject.size() + ending.size();
  const int first = ClosingTop(length, 1, g_confirm.confirmAlternate);
  con::GotoXY(1, first);
  con::Write(subject);
  WriteIn(ending, special ? static_cast<uint8_t>(EmphasisAttr | 0x80) : MessageAttr);
  con::GotoXY(1, first + RowsFor(length));
  con::Write(std::string("Ok to ") + (kind == kActionOverwrite ? "overwrite" : "delete") + " file");
  const bool yes = AskYesNo();
  // A refusal by Esc also ends the run; any other refusal concerns this file alone.
  if (LastKey == 27) RequestTermination();
  CloseWindow();
  return !yes;
}

bool ConfirmSystemFile(std::string_view directory, std::string_view fileName, uint16_t attr, int kind) {
  if (!OpenWindow(7, 2, 74, 25, " CONFIRM SYSTEM FILE DELETE/OVERWRITE ", TitleAttr, FrameAttr)) return true;
  con::TextAttr() = MessageAttr;
  ShowSystemWarning(directory, fileName, attr, kind);
  const bool refused = ReadSystemFileAnswer();
  CloseWindow();
  return refused;
}

bool ReportDeleteFailure(int column, int row, uint16_t errorCode, std::string_view directory,
                         std::string_view fileName, uint16_t attr) {
  g_confirm.failureAlternate = !g_confirm.failureAlternate;
  const bool special = Special(attr);
  const int top = row + (special ? 2 : 0);
  // Without a window the failure goes unreported and the result is the same as for a key other
  // than Esc.
  if (!OpenWindow(column, top, column + 67, top + 12, " FILE DELETION FAILED ", TitleAttr, FrameAttr)) {
    return false;
  }
  con::TextAttr() = MessageAttr;
  ShowFileDetails(1, directory, fileName, attr, "Attributes :");
  FastWrite(1, 5, "Error code : ", MessageAttr);
  // Only the access error is put in words; any other code is shown as its number.
  FastWrite(14, 5, errorCode == platform::kDosAccessDenied ? "Access denied" : std::to_string(errorCode),
            EmphasisAttr);

  const std::string text = std::string("Unable to delete file") + (special ? " with special attributes." : ".") +
                           "  ";
  // The key prompt follows on the same line, so its 19 characters count towards the rows needed.
  con::GotoXY(1, ClosingTop(text.size() + std::string_view(" - press any key : ").size(), 0,
                            g_confirm.failureAlternate));
  con::Write(text);
  const bool esc = ShowMessage();
  if (esc) RequestTermination();
  CloseWindow();
  return esc;
}

bool BeginDeletions() {
  // Clears a request left from earlier work, so that an Esc given before this run does not count
  // against it.
  TerminateRequested = false;
  g_confirm.specialPrompting = true;
  g_confirm.askSuppression = true;
  WindowState caller;
  // Drawing the outer frame needs the full screen as window, so the caller's window state is saved
  // around it and is back in place before OpenWindow.
  SaveWindowState(caller);
  con::Window(1, 1, 80, 25);
  DrawFrame("", SingleFrame, FrameAttr, FrameAttr);
  RestoreWindowState(caller);
  if (!OpenWindow(1, 1, 80, 6, " FILE DELETION IN PROGRESS ", TitleAttr, FrameAttr)) return true;
  con::TextAttr() = MessageAttr;
  FastWrite(2, 4, " Proceed with deletions", EmphasisAttr);
  con::GotoXY(25, 4);
  const bool yes = AskYesNo();
  if (!yes) {
    if (LastKey == 27) RequestTermination();
    return true;
  }
  // Removes the question from row 4, which AskSuppression uses again later. The labels on rows 1
  // and 3 belong to the values ShowDeletion writes from column 13.
  con::GotoXY(1, 4);
  con::ClrEol();
  FastWrite(1, 1, "Directory :", MessageAttr);
  FastWrite(1, 3, "File name :", MessageAttr);
  return false;
}

namespace {

// Asks once per run of deletions whether further special files may be
// deleted without asking.
void AskSuppression() {
  if (!g_confirm.askSuppression) return;
  // Lowered before asking, so the question comes once in a run whichever answer is given.
  g_confirm.askSuppression = false;
  con::GotoXY(2, 4);
  con::Write("Suppress output of further 'Special File' messages");
  if (AskYesNo()) g_confirm.specialPrompting = false;
  con::GotoXY(1, 4);
  con::ClrEol();
}

// Asks about a special file; true when the user refused.
bool RefuseSpecialFile(std::string_view directoryText, std::string_view fileNameText, uint16_t attr) {
  // Comes before the specialPrompting test, so suppressing the messages never silences the
  // system-file warning.
  if (attr & platform::faSysFile) return ConfirmSystemFile(directoryText, fileNameText, attr, kActionDeletion);
  if (!Special(attr) || !g_confirm.specialPrompting) return false;
  // A refused file returns before AskSuppression, so that question waits for the first special
  // file the user agrees to delete.
  if (ConfirmFileAction(kActionDeletion, 2, 4, directoryText, fileNameText, attr)) return true;
  AskSuppression();
  return false;
}

// Removes the read-only attribute when set, then erases; the DOS error.
uint16_t EraseFile(platform::DosFile& f, uint16_t attr, bool& readOnlyRemoved) {
  readOnlyRemoved = false;
  if (attr & platform::faReadOnly) {
    // Takes away only the read-only bit and keeps the others: attributes 0x21 become 0x20.
    platform::SetFAttr(f, attr & ~platform::faReadOnly);
    // readOnlyRemoved is still false here, so the caller does not put back an attribute that was
    // not removed.
    if (const uint16_t error = platform::IoResult(); error != 0) return error;
    readOnlyRemoved = true;
  }
  platform::Erase(f);
  return platform::IoResult();
}

void ShowDeletion(std::string_view directoryText, std::string_view fileNameText) {
  con::GotoXY(1, 2);
  con::ClrEol();
  FastFill(13, 1, WindowWidth(), ' ', BackgroundAttr);
  FastWrite(13, 1, directoryText, InputAttr);
  // The 11 blanks wipe what is left of a longer name: "A" after a 12-character name is written as
  // 1 + 11 = 12 characters.
  FastWrite(13, 3, std::string(fileNameText) + std::string(11, ' '), InputAttr);
}

}  // namespace

bool DeleteFileChecked(std::string_view file, std::string_view directoryText, std::string_view fileNameText) {
  ShowDeletion(directoryText, fileNameText);
  platform::DosFile f;
  platform::Assign(f, file);
  uint16_t attr = 0;
  platform::GetFAttr(f, attr);
  // An error here skips the question and the erase; the code below then decides whether the file
  // counts as gone or as failed.
  uint16_t error = platform::IoResult();
  bool readOnlyRemoved = false;
  if (error == 0) {
    if (RefuseSpecialFile(directoryText, fileNameText, attr)) return false;
    error = EraseFile(f, attr, readOnlyRemoved);
  }
  if (error == 0 || error == platform::kDosFileNotFound || error == platform::kDosPathNotFound) {
    // Also called when the file was already missing, since a listing that still shows it is out of
    // date too.
    if (g_confirm.observer != nullptr) g_confirm.observer(directoryText);
    return true;
  }
  if (readOnlyRemoved) {
    platform::SetFAttr(f, attr);
    // Fetched and dropped, so the report below shows the error of the erase and not that of
    // restoring the attributes.
    platform::IoResult();
  }
  ReportDeleteFailure(7, 5, error, directoryText, fileNameText, attr);
  return false;
}

// There is one observer at a time; a new one replaces the one before, and nullptr removes it.
void SetDeletedFileObserver(DeletedFileObserver observer) { g_confirm.observer = observer; }

void SetQuickQuitOriginalDirectory(std::string_view directory) {
  g_confirm.originalDirectory = std::string(directory);
}

// Refers to the module's own string, so a caller that needs to keep the value should copy it.
const std::string& QuickQuitReturnDirectory() { return g_confirm.returnDirectory; }

void QuickQuitMenu(uint8_t callingKey, std::string_view requestedDirectory) {
  const std::string requested = QuitDirectoryText(requestedDirectory);
  if (!OpenWindow(1, 17, 80, 25, " QUICK PROGRAM QUIT MENU ", TitleAttr, FrameAttr)) return;
  con::TextAttr() = InputAttr;
  MenuState menu;
  // Drawn before the calling key is acted on, so that when Ctrl-Q meets a directory that cannot be
  // entered, the message appears in a complete menu and the user can choose again.
  ShowQuitMenu(menu, requested);
  if (callingKey == 'Q') QuitTo(g_confirm.originalDirectory);
  if (callingKey == 17 && !QuitToRequested(requested)) ShowAccessDenied();
  for (;;) {
    con::GotoXY(13, 6);
    const MenuKey key = ReadMenuSelection(menu);
    if (key.key == 27) break;
    if (key.key == 'O') QuitTo(g_confirm.originalDirectory);
    // On success this does not return, since the program ends inside the call; a failure shows the
    // message and stays in the loop.
    if (key.key == 'R' && !QuitToRequested(requested)) ShowAccessDenied();
  }
  CloseWindow();
}

}  // namespace kit
