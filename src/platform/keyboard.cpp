/*
 * Serves BIOS key words from the key script when one is active, otherwise from the terminal.
 * Terminal keys queue in g_typeAhead, which PollTerminal fills and ReadKeyWord empties from the
 * front; script keys bypass that queue. Either way a key that is read passes through Deliver,
 * which updates the keyboard flags. A read or a pause that needs more than the script still holds
 * ends the program with code 99.
 */
#include "platform/keyboard.h"

#include <time.h>

#include <deque>

#include "platform/clock.h"
#include "platform/internal/display.h"
#include "platform/internal/script.h"
#include "platform/internal/terminal.h"
#include "platform/internal/timing.h"
#include "platform/keys.h"
#include "platform/program.h"
#include "platform/video.h"

namespace platform {

namespace {

constexpr uint8_t kModifierBits = kFlagRightShift | kFlagLeftShift | kFlagCtrl | kFlagAlt;
constexpr size_t kBufferKeys = 15;  // the BIOS type-ahead buffer holds 15 keys

struct TypedKey {
  uint16_t key;
  uint8_t modifiers;
};

// Keys read from the terminal but not yet taken by the program.
std::deque<TypedKey> g_typeAhead;

[[noreturn]] void ScriptExhausted() {
  internal::DumpScreen(" exhausted");
  Halt(99);
}

// The flags change when the program takes a key, not when it is typed, so KeyAvailable leaves them
// alone. Only the Shift, Ctrl and Alt bits are replaced; each Ins flips the insert bit.
uint16_t Deliver(uint16_t key, uint8_t modifiers) {
  BiosData& bios = Bios();
  bios.keyboardFlags = static_cast<uint8_t>((bios.keyboardFlags & ~kModifierBits) | (modifiers & kModifierBits));
  if (key == kKeyIns) bios.keyboardFlags ^= kFlagInsert;
  return key;
}

// Only the first read may wait; the rest use timeout 0 to collect what has already arrived. A key
// read while 15 are queued is dropped.
void PollTerminal(int timeoutMs) {
  uint8_t modifiers = 0;
  const uint16_t key = internal::TerminalReadKey(timeoutMs, modifiers);
  if (key != 0 && g_typeAhead.size() < kBufferKeys) g_typeAhead.push_back({key, modifiers});
  while (g_typeAhead.size() < kBufferKeys) {
    const uint16_t more = internal::TerminalReadKey(0, modifiers);
    if (more == 0) break;
    g_typeAhead.push_back({more, modifiers});
  }
}

bool TerminalActive() { return internal::ActiveDisplay() == internal::DisplayKind::Terminal; }

}  // namespace

uint16_t ReadKeyWord() {
  internal::RefreshScreen();
  if (internal::ScriptActive()) {
    if (!internal::ScriptWaitForKey()) ScriptExhausted();
    const internal::ScriptItem item = internal::ScriptTakeKey();
    return Deliver(item.key, item.modifiers);
  }
  if (!TerminalActive()) ScriptExhausted();  // headless without a script: nothing will ever come
  while (g_typeAhead.empty()) {
    // A wait can end without a key, hence the loop.
    PollTerminal(-1);
    internal::RefreshScreen();
  }
  const TypedKey typed = g_typeAhead.front();
  g_typeAhead.pop_front();
  return Deliver(typed.key, typed.modifiers);
}

bool KeyAvailable() {
  internal::RefreshIfDue();
  if (internal::ScriptActive()) return internal::ScriptKeyAvailable();
  if (!TerminalActive()) return false;
  if (g_typeAhead.empty()) PollTerminal(0);
  return !g_typeAhead.empty();
}

void DropWaitingKeys() {
  if (internal::ScriptActive()) {
    internal::ScriptDropAvailable();
    return;
  }
  // Pulls in keys still held by the terminal so that the clear drops them too.
  if (TerminalActive()) PollTerminal(0);
  g_typeAhead.clear();
}

namespace internal {

void PauseFor(unsigned milliseconds) {
  if (ScriptActive()) {
    if (!ScriptKeyAvailable() && !ScriptDelayTick()) ScriptExhausted();
  }
  if (ActiveDisplay() == DisplayKind::Terminal) {
    RefreshScreen();
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep leaves the remaining time in ts, so a signal does not shorten the
    // pause.
    while (nanosleep(&ts, &ts) != 0) {
    }
    if (!ClockIsVirtual()) return;
  }
  AdvanceVirtualClock(milliseconds);
}

}  // namespace internal

}  // namespace platform
