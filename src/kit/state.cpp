/*
 * Gives the shared screen state its values at program start.
 */
#include "kit/state.h"

namespace kit {

uint8_t LastKey = 0;
bool TerminateRequested = false;
uint16_t EndReason = 0;
uint8_t HelpContext = 255;

}  // namespace kit
