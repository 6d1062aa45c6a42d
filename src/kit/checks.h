// File-result checks, Esc polling, menu keys with Caps Lock kept off, the
// end-reason texts, the DOS name check and the soft heap-failure hook.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// Fetches the DOS result of the last file operation and keeps it; true when
// it failed. Error 4 (too many open files) shows the " TOO MANY FILES OPEN "
// advice and waits for a key.
bool CheckIo();
bool CheckIoOk();  // !CheckIo()

// The DOS error number kept by the last CheckIo.
uint16_t LastFileResult();
// Set by CheckIo for errors 5 and 146, cleared by any other error.
bool AccessDenied();

// Reads every waiting key; an Esc sets TerminateRequested with EndReason 13
// (unless already set). True when TerminateRequested is set or an Esc was read.
bool PollEsc();

// Discards waiting keys and switches Caps Lock off.
void FlushKeyboard();

// The next key as console::ReadKey gives it (0 for an extended key, whose
// scan code the next ReadKey returns), with Caps Lock kept off: a key typed
// with Caps Lock on is dropped with a beep and another is read.
char ReadMenuKey();

// The sentence for EndReason; empty for codes without one.
std::string EndReasonText();

// True when the text is not an acceptable DOS file or path name.
bool CheckPathName(std::string_view text, bool wildcardsForbidden, bool pathAllowed, bool fullPathRequired);

// Installs the heap-failure hook: a failed allocation of a non-zero size
// returns nothing and, while the heap-failure mode is on, sets
// TerminateRequested with EndReason 16.
void InstallHeapErrorHook();
// The heap-failure mode (on by default); OpenWindow switches it off while it
// handles failed allocations itself.
bool HeapFailureMode();
void SetHeapFailureMode(bool on);

}  // namespace kit
