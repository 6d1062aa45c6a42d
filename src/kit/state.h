// Global state of a windowed program, shared by every screen.
#pragma once
#include <cstdint>

namespace kit {

// The last key read by AskYesNo (27 after Esc; 0 then the scan code for a
// function key); ConfirmSystemFile also sets it.
extern uint8_t LastKey;

// The current action must stop, and why (codes of EndReasonText).
extern bool TerminateRequested;
extern uint16_t EndReason;

// Help topic of the current screen; 255: no help can be opened now.
extern uint8_t HelpContext;

}  // namespace kit
