// Pauses of the program (console Delay), honouring the key-script rule that
// a delay is a moment when the next script key becomes available.
#pragma once

namespace platform::internal {

void PauseFor(unsigned milliseconds);

}  // namespace platform::internal
