/*
 * Asks for the user or master password in a small window and lets the user replace it.
 * CheckLeavePassword alternates between the two windows; PasswordWindow opens one and AskPassword
 * runs the attempts inside it. The password travels by reference to a field of ControlFiles.flow,
 * so ChangePassword alters the loaded record itself before SaveNewPassword has it written.
 */
#include "main/passwords.h"

#include "kit/colours.h"
#include "kit/field.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "main/control_files.h"
#include "main/startup_state.h"
#include "platform/console.h"

namespace mainprog {

namespace {

namespace con = platform::console;

constexpr int kAttempts = 5;
constexpr int kNewPasswordColumn = 16;
constexpr uint8_t kPasswordHelp = 16;

// A hidden field of at most 7 characters at the cursor; true for Esc.
bool ReadHidden(std::string& text, bool& up, bool& down) {
  con::TextAttr() = kit::InputAttr;
  return kit::ReadField(text, int(kPasswordMax), kit::kHiddenInputColumn, kit::kHiddenInputRow, up, down);
}

void WriteAt(int column, int row, const char* text) {
  con::GotoXY(column, row);
  con::TextAttr() = kit::MessageAttr;
  con::Write(text);
}

// Every character above code 32 and below code 128.
bool ValidCharacters(const std::string& text) {
  // Codes 33 to 127 pass, so a blank (32) is refused. An empty string passes too, which is why
  // ChangePassword tests for it separately.
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code <= 32 || code >= 128) return false;
  }
  return true;
}

// Writes the flow file with the new password and reports the outcome.
void SaveNewPassword() {
  const int code = WriteFlowFile();
  const int last = kit::WindowHeight();
  if (code == 0) {
    WriteAt(1, last, "New password installed");
  } else if (Startup.dataOnChangeableDevice) {
    WriteAt(1, last, "Unable to save new password");
  } else {
    // Write errors are reported as 30 plus the code: a result of 2 shows error 32.
    ShowControlFilesError(30 + code);
  }
  con::Delay(500);
}

// The new password, typed twice alike; Esc keeps the old one.
void ChangePassword(std::string& stored) {
  kit::ClearWindow();
  std::string previous;
  for (;;) {
    WriteAt(1, 1, "New Password : ");
    // The prompt has 15 characters, so the field starts at column 16; ReadHidden reads at the
    // cursor.
    con::GotoXY(kNewPasswordColumn, 1);
    std::string entry;
    bool up = false, down = false;
    if (ReadHidden(entry, up, down)) return;
    if (!ValidCharacters(entry)) {
      const int last = kit::WindowHeight();
      WriteAt(1, last - 1, "  Invalid character/s");
      WriteAt(1, last, "  Password cleared, please resubmit");
      con::Delay(1000);
      kit::ClearLastRows(2);
      previous.clear();
      continue;
    }
    // Each entry is compared with the one before it, without a limit on tries: "abc", "abd", "abd"
    // succeeds at the third, as a mismatch counts as the first half of a new pair. Two empty
    // entries do not match.
    if (!entry.empty() && entry == previous) {
      stored = entry;
      SaveNewPassword();
      return;
    }
    previous = entry;
  }
}

// The attempts inside the open window.
bool AskPassword(std::string& stored, PasswordKind kind, bool fresh, bool& switchRequested) {
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    kit::ClearWindow();
    WriteAt(1, 1, "Enter : ");
    std::string entry = fresh ? std::string() : stored;
    bool up = false, down = false;
    if (ReadHidden(entry, up, down)) return false;
    if (up && kind == PasswordKind::User) {
      switchRequested = true;
      return false;
    }
    if (entry == stored) {
      // Down together with the right password opens the change; the answer stays true even if the
      // change is left with Esc.
      if (down) ChangePassword(stored);
      return true;
    }
  }
  return false;
}

}  // namespace

bool PasswordWindow(std::string& stored, PasswordKind kind, bool fresh, bool& switchRequested) {
  // Cleared first, so the caller gets a defined value even when the window cannot be opened.
  switchRequested = false;
  const bool user = kind == PasswordKind::User;
  const int shift = user ? 0 : 2;
  const char* title = user ? " USER PASSWORD " : " MASTER PASSWORD ";
  if (!kit::OpenWindow(21 + shift, 11 + shift, 59 + shift, 15 + shift, title, kit::TitleAttr, kit::FrameAttr)) {
    return false;
  }
  const bool accepted = AskPassword(stored, kind, fresh, switchRequested);
  kit::CloseWindow();
  return accepted;
}

bool CheckLeavePassword() {
  const uint8_t savedHelp = kit::HelpContext;
  kit::HelpContext = kPasswordHelp;
  bool fresh = true;
  bool allowed = false;
  for (;;) {
    bool switchRequested = false;
    if (PasswordWindow(ControlFiles.flow.userPassword, PasswordKind::User, fresh, switchRequested)) {
      allowed = true;
      break;
    }
    if (!switchRequested) break;
    bool ignored = false;
    if (!PasswordWindow(ControlFiles.flow.masterPassword, PasswordKind::Master, true, ignored)) break;
    // The master password was right, so the next user window starts filled in and Enter accepts
    // it.
    fresh = false;
  }
  kit::HelpContext = savedHelp;
  return allowed;
}

}  // namespace mainprog
