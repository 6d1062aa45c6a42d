// The PC speaker. A tone becomes the terminal bell (rate-limited); with
// KOR_SPEAKER_LOG every tone is logged as "FREQUENCY MILLISECONDS".
#pragma once
#include <cstdint>

namespace platform {

void Sound(unsigned frequency);
void NoSound();

}  // namespace platform
