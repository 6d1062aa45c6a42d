// File-action confirmations shared by every place that deletes, overwrites or
// moves files, a small deletion driver, and the quick program quit menu.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// What a confirmation is about.
inline constexpr int kActionDeletion = 0;
inline constexpr int kActionOverwrite = 1;
inline constexpr int kActionSourceDeletion = 2;

// The names of the attributes set in attr, joined by slashes, after a
// leading blank: " System-File/Read-Only/Hidden/Archive/Volume-ID".
std::string AttributeNames(uint16_t attr);

// Asks before a file with attributes is deleted or overwritten, in a window
// whose left column and top row are given (the top two rows lower for a
// read-only, hidden or system file). A system file is asked about through
// ConfirmSystemFile instead. True when the action must NOT be carried out;
// Esc also sets TerminateRequested with EndReason 13.
bool ConfirmFileAction(int kind, int column, int row, std::string_view directory, std::string_view fileName,
                       uint16_t attr);

// The loud warning for a system file: the user must type C (continue,
// LastKey becomes 'Y') or N and Enter. True when the action must NOT be
// carried out; Esc also sets TerminateRequested with EndReason 13.
bool ConfirmSystemFile(std::string_view directory, std::string_view fileName, uint16_t attr, int kind);

// Reports a file that could not be deleted and waits for a key. True when
// the key was Esc (TerminateRequested is then set with EndReason 13).
bool ReportDeleteFailure(int column, int row, uint16_t errorCode, std::string_view directory,
                         std::string_view fileName, uint16_t attr);

// Starts a run of deletions: frames the screen, opens the
// " FILE DELETION IN PROGRESS " window and asks whether to proceed. On yes
// the window stays open with its labels for DeleteFileChecked (the caller
// closes it) and the result is false; otherwise the result is true (the
// window stays open too) and Esc sets TerminateRequested.
bool BeginDeletions();

// Deletes one file inside a run begun by BeginDeletions: shows it, asks about
// special files, removes a read-only attribute first and puts it back when
// the erase fails, reports failures. A file or path that no longer exists
// counts as deleted. True when the file is gone.
bool DeleteFileChecked(std::string_view file, std::string_view directoryText, std::string_view fileNameText);

// Called after DeleteFileChecked removed a file, with its directory text, so
// that a directory window showing that directory can mark its listing out of
// date. nullptr: nobody is told.
using DeletedFileObserver = void (*)(std::string_view directory);
void SetDeletedFileObserver(DeletedFileObserver observer);

// The directory the program was started in, shown by the quick quit menu and
// entered when the user quits to it.
void SetQuickQuitOriginalDirectory(std::string_view directory);

// The directory the user chose in the quick quit menu, for the program's exit
// procedure to return to instead of the original directory; empty when none
// was chosen.
const std::string& QuickQuitReturnDirectory();

// The " QUICK PROGRAM QUIT MENU ". callingKey is the key as typed: Ctrl-Q
// (17) quits to the requested directory at once, 'Q' to the original
// directory at once, any other key shows the menu. Quitting changes to the
// chosen directory and ends the program with exit code 0; returns only when
// the user leaves the menu with Esc.
void QuickQuitMenu(uint8_t callingKey, std::string_view requestedDirectory);

}  // namespace kit
