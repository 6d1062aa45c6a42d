/*
 * Turns low-level failures and key presses into state the program can ask for later. CheckIo takes
 * the DOS result of a file operation and keeps it for LastFileResult and AccessDenied. PollEsc and
 * HeapErrorHook both record a wish to stop in TerminateRequested and EndReason, and EndReasonText
 * turns that reason into a sentence. The name check goes from length tests through a character
 * test to the 8.3 or path form, and its result is true for a bad name.
 */
#include "kit/checks.h"

#include "kit/colours.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/video.h"

namespace kit {

namespace con = platform::console;

namespace {

// Results of the file checks and the heap-failure mode.
struct CheckState {
  uint16_t lastResult = 0;    // DOS error of the last CheckIo
  bool accessDenied = false;  // the last error was 5 or 146
  // While false, a failed allocation does not request termination, so code that copes with the
  // failure itself can carry on.
  bool heapFailureMode = true;
} g_checks;

void ShowTooManyFiles() {
  if (!OpenWindow(8, 15, 72, 20, " TOO MANY FILES OPEN ", TitleAttr, FrameAttr)) return;
  con::TextAttr() = MessageAttr;
  con::WriteLn(" The program needs to have more open files than DOS is");
  con::WriteLn(" setup to handle.  The FILES command in the Config.Sys file");
  con::WriteLn(" needs to be changed to reflect more files.  Say FILES= 20");
  con::Write("  ");
  con::TextAttr() = EmphasisAttr;
  ShowMessage();
  CloseWindow();
}

// Replaces a reason that is already set: 16 overwrites an earlier 13, whereas PollEsc leaves an
// earlier reason alone.
void HeapErrorHook(size_t size) {
  if (size == 0 || !g_checks.heapFailureMode) return;
  TerminateRequested = true;
  EndReason = 16;
}

struct ReasonText {
  uint16_t code;
  const char* text;
};

constexpr ReasonText kReasons[] = {
    {3, "Not enough memory for sort"},
    {10, "Sort work file write error. Faulty disk or disk full"},
    {11, "Sort work file read error. Faulty disk"},
    {12, "Unable to create sort work file in current directory"},
    {13, "User termination requested"},
    {14, "Cannot open printer/print-file. Path in error or access denied."},
    {15, "Too many dirs to be held in mem. Try split by file length range"},
    {16, "Insufficient memory to run function."},
    {17, "Unable to output to printer. User termination."},
    {18, "Unable to create the browse file. Path in error or access denied."},
    {19, "Unable to write Browse/Find work file"},
    {40, "Insufficient memory for directory processing."},
};

bool CapsLockOn() { return (platform::Bios().keyboardFlags & platform::kFlagCapsLock) != 0; }

// A name of the DOS 8.3 form: at most one dot, not at either end, 1 to 8
// characters before it and at most 3 after it.
bool NameAcceptable(std::string_view name) {
  // "AB.TXT" has its dot at 2 and an extension of 6 - 2 - 1 = 3 characters, so it passes; "." and
  // ".." fail.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return !name.empty() && name.size() <= 8;
  if (name.find('.', dot + 1) != std::string_view::npos) return false;
  const size_t extension = name.size() - dot - 1;
  return dot >= 1 && dot <= 8 && extension >= 1 && extension <= 3;
}

bool CharactersAcceptable(std::string_view text, bool wildcardsForbidden, bool pathAllowed) {
  constexpr std::string_view kRefused = "\"/[]|<>+;,";
  for (size_t i = 0; i < text.size(); ++i) {
    // Made unsigned so that characters above 127 compare as large numbers, not as negative ones.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 33 || c > 127 || kRefused.find(static_cast<char>(c)) != std::string_view::npos) return false;
    if (wildcardsForbidden && (c == '*' || c == '?')) return false;
    // A colon may only follow a drive letter, hence index 1 and only in a path.
    if (c == ':' && !(pathAllowed && i == 1)) return false;
    if (c == '\\' && !pathAllowed) return false;
  }
  return true;
}

// The part after any drive: names separated by single backslashes, an
// optional trailing backslash.
bool DirectoryPartsAcceptable(std::string_view rest) {
  // "DOS\UTIL" is checked as "DOS", then "UTIL". An empty rest is accepted, which covers the root
  // and a trailing backslash; a doubled backslash gives an empty part and is refused.
  while (!rest.empty()) {
    const size_t slash = rest.find('\\');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part.size() > 12 || !NameAcceptable(part)) return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

// The text must not be empty, because the branch without a drive reads text[0]; CheckPathName
// returns before this for empty text.
bool PathAcceptable(std::string_view text, bool fullPathRequired) {
  const bool hasDrive = text.size() >= 2 && text[1] == ':';
  if (fullPathRequired && !(hasDrive && text.size() >= 3 && text[2] == '\\')) return false;
  if (hasDrive) {
    // Clearing bit 0x20 makes a lower-case letter upper case: 'c' (0x63) becomes 'C' (0x43).
    const char drive = static_cast<char>(text[0] & ~0x20);
    if (drive < 'A' || drive > 'Z') return false;
    // Only the root's backslash goes with the drive: in "C:NAME" the name is
    // checked whole, so its first character is never skipped unchecked.
    text.remove_prefix(2);
    if (!text.empty() && text[0] == '\\') text.remove_prefix(1);
    if (!text.empty() && text[0] == '\\') return false;
  } else if (text[0] == '\\') {
    text.remove_prefix(1);
  }
  return DirectoryPartsAcceptable(text);
}

}  // namespace

bool CheckIo() {
  const uint16_t result = platform::IoResult();
  g_checks.lastResult = result;
  // Success leaves accessDenied as it was: after error 5 and then a good operation, AccessDenied()
  // is still true while LastFileResult() is 0.
  if (result == 0) return false;
  g_checks.accessDenied = result == 5 || result == 146;
  if (result == platform::kDosTooManyOpenFiles) ShowTooManyFiles();
  return true;
}

bool CheckIoOk() { return !CheckIo(); }

uint16_t LastFileResult() { return g_checks.lastResult; }
bool AccessDenied() { return g_checks.accessDenied; }

bool PollEsc() {
  bool escRead = false;
  while (con::KeyPressed()) {
    const char ch = con::ReadKey();
    if (ch == 0) {
      // Takes the scan code of the extended key, so that it is not mistaken for a typed character
      // such as Esc.
      con::ReadKey();
      continue;
    }
    if (ch != 27) continue;
    escRead = true;
    if (!TerminateRequested) {
      TerminateRequested = true;
      EndReason = 13;
    }
  }
  return TerminateRequested || escRead;
}

void FlushKeyboard() {
  while (con::KeyPressed()) con::ReadKey();
  platform::Bios().keyboardFlags &= static_cast<uint8_t>(~platform::kFlagCapsLock);
}

char ReadMenuKey() {
  if (CapsLockOn()) FlushKeyboard();
  for (;;) {
    const char ch = con::ReadKey();
    // Tested again after the read, since Caps Lock may have been switched on while waiting for the
    // key.
    if (!CapsLockOn()) return ch;
    FlushKeyboard();  // drops the scan code of an extended key too
    Beep();
  }
}

std::string EndReasonText() {
  for (const ReasonText& r : kReasons) {
    if (r.code == EndReason) return r.text;
  }
  return {};
}

void InstallHeapErrorHook() { platform::SetHeapFailureHook(HeapErrorHook); }
bool HeapFailureMode() { return g_checks.heapFailureMode; }
void SetHeapFailureMode(bool on) { g_checks.heapFailureMode = on; }

bool CheckPathName(std::string_view text, bool wildcardsForbidden, bool pathAllowed, bool fullPathRequired) {
  if (text.empty()) return true;
  // The longest 8.3 name has 8 + 1 + 3 = 12 characters.
  if (!pathAllowed && text.size() >= 13) return true;
  // The shortest full path is a root such as "C:\", with 3 characters.
  if (fullPathRequired && text.size() <= 2) return true;
  if (!CharactersAcceptable(text, wildcardsForbidden, pathAllowed)) return true;
  if (!pathAllowed) return !NameAcceptable(text);
  return !PathAcceptable(text, fullPathRequired);
}

}  // namespace kit
