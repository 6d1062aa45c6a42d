// Ownership of the terminal, shared by the terminal backend and its signal
// handlers: the one restore routine that serves normal exit, atexit, fatal
// signals and suspend, and the events the handlers leave for the backend.
//
// Signal policy:
//   SIGWINCH            flag: the backend re-reads the size and repaints.
//   SIGTSTP             restore the terminal, stop; on continue retake it and
//                       flag a full repaint.
//   SIGCONT             flag: retake the terminal and repaint (after SIGSTOP).
//   SIGINT/TERM/HUP     flag: the backend ends the program through Halt with
//                       128 + signal (exit procedures run); a second such
//                       signal before that restores and re-raises at once.
//   SIGSEGV/BUS/ABRT/FPE/ILL  restore, then re-raise under the action found.
// Handlers only set flags, write to the wake pipe and make the
// async-signal-safe calls of the restore routine.
#pragma once
#include <termios.h>

namespace platform::internal {

// Takes the terminal: raw mode, alternate screen, autowrap off,
// meta-sends-escape, modifyOtherKeys; installs the signal handlers and the
// atexit restore. saved is the mode to give back.
bool TakeTerminal(int inFd, int outFd, const termios& saved, const termios& raw);

// Gives the terminal back (mode and screen). Async-signal-safe, idempotent.
void RestoreTerminal();

// Restores the terminal, removes the handlers and forgets the descriptors.
void ReleaseTerminal();

// Sets raw mode and the screen modes again (after a stop). Async-signal-safe.
void RetakeTerminal();

// Read end of the pipe the handlers write to, so a wait on the terminal wakes.
int WakeDescriptor();
// Empties the wake pipe.
void DrainWake();

// Events the handlers left since the last call (resize, continue).
struct SignalEvents {
  bool resized = false;
  bool continued = false;
};
SignalEvents TakeSignalEvents();

// The terminating signal received (SIGINT, SIGTERM, SIGHUP), 0 if none.
int PendingTermination();
// Records a termination the backend found itself (the terminal hung up).
void NoteTermination(int signal);

// Writes all of the bytes (async-signal-safe); false when the write failed.
bool WriteAll(int fd, const char* data, unsigned long size);

}  // namespace platform::internal
