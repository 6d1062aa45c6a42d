// Date and time of day. With KOR_DATE the clock starts at the given moment and
// then advances only by the program's own delays.
#pragma once
#include <cstdint>

namespace platform {

struct DateTime {
  uint16_t year = 1980;
  uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
  uint8_t hundredths = 0;
  uint8_t dayOfWeek = 0;  // 0 Sunday
};

DateTime Now();
// Milliseconds since the start of the program on the program's clock.
uint64_t MonotonicMilliseconds();
// Whether the clock is virtual (set by KOR_DATE).
bool ClockIsVirtual();
// Advances the virtual clock (used by delays).
void AdvanceVirtualClock(uint64_t milliseconds);
// The delays so far that took no real time (every delay of a headless run).
uint64_t DelayMilliseconds();
// Seconds since the epoch on the program's clock.
int64_t NowUnixSeconds();

}  // namespace platform
