/*
 * Supplies the time of day and elapsed milliseconds from one shared state, g_clock. The first call
 * that needs the mode reads KOR_DATE once and settles whether the clock is real or virtual. Delays
 * that took no real time collect in addedMs, which is added to either kind of clock, so both the
 * date and the elapsed time move on with them.
 */
#include "platform/clock.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The program's clock: real time, or the KOR_DATE moment; plus the delays
// that took no real time (headless runs and the virtual clock).
struct ProgramClock {
  bool initialised = false;
  bool isVirtual = false;
  int64_t startUnix = 0;        // KOR_DATE as local time, when virtual
  uint64_t startMonotonic = 0;  // real milliseconds at start
  uint64_t addedMs = 0;         // delays that took no real time
} g_clock;

uint64_t RealMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

void Initialise() {
  if (g_clock.initialised) return;
  // Set before the parsing, so a rejected KOR_DATE is not read again by later calls.
  g_clock.initialised = true;
  g_clock.startMonotonic = RealMonotonicMs();
  const char* date = std::getenv("KOR_DATE");
  if (date == nullptr || *date == 0) return;
  tm t{};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  // "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD", nothing after it; anything else
  // leaves the clock real (Startup reports it).
  const int n = std::sscanf(date, "%d-%d-%d%n %d:%d:%d%n", &y, &mo, &d, &used, &h, &mi, &s, &used);
  // The %n marks store how far the text matched. "2024-05-01" gives n = 3 and used = 10, where the
  // string ends; "2024-05-01 12:30" gives n = 5 and is refused.
  if ((n != 3 && n != 6) || date[used] != 0) return;
  if (y < 1980 || y > 2107 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return;
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // A negative value makes mktime work out whether daylight saving time applies.
  t.tm_isdst = -1;
  g_clock.startUnix = static_cast<int64_t>(mktime(&t));
  g_clock.isVirtual = true;
}

}  // namespace

bool ClockIsVirtual() {
  Initialise();
  return g_clock.isVirtual;
}

uint64_t MonotonicMilliseconds() {
  Initialise();
  // A virtual clock takes nothing from real time, so it stands still between delays.
  const uint64_t real = g_clock.isVirtual ? 0 : RealMonotonicMs() - g_clock.startMonotonic;
  return real + g_clock.addedMs;
}

void AdvanceVirtualClock(uint64_t milliseconds) {
  Initialise();
  g_clock.addedMs += milliseconds;
}

uint64_t DelayMilliseconds() { return g_clock.addedMs; }

int64_t NowUnixSeconds() {
  Initialise();
  if (g_clock.isVirtual) return g_clock.startUnix + static_cast<int64_t>(g_clock.addedMs / 1000);
  return static_cast<int64_t>(time(nullptr)) + static_cast<int64_t>(g_clock.addedMs / 1000);
}

DateTime Now() {
  Initialise();
  int64_t seconds = 0;
  unsigned hundredths = 0;
  if (g_clock.isVirtual) {
    seconds = g_clock.startUnix + static_cast<int64_t>(g_clock.addedMs / 1000);
    // With addedMs = 12345 the clock has moved 12 seconds and 34 hundredths.
    hundredths = static_cast<unsigned>(g_clock.addedMs % 1000 / 10);
  } else {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The sum may pass one second and must carry: 900 ms plus 250 ms added gives 1150, so one more
    // second and 15 hundredths.
    const uint64_t ms = static_cast<uint64_t>(ts.tv_nsec / 1000000) + g_clock.addedMs;
    seconds = static_cast<int64_t>(ts.tv_sec) + static_cast<int64_t>(ms / 1000);
    hundredths = static_cast<unsigned>(ms % 1000 / 10);
  }
  const time_t tt = static_cast<time_t>(seconds);
  tm t{};
  localtime_r(&tt, &t);
  DateTime dt;
  dt.year = static_cast<uint16_t>(t.tm_year + 1900);
  dt.month = static_cast<uint8_t>(t.tm_mon + 1);
  dt.day = static_cast<uint8_t>(t.tm_mday);
  dt.hour = static_cast<uint8_t>(t.tm_hour);
  dt.minute = static_cast<uint8_t>(t.tm_min);
  dt.second = static_cast<uint8_t>(t.tm_sec);
  dt.hundredths = static_cast<uint8_t>(hundredths);
  dt.dayOfWeek = static_cast<uint8_t>(t.tm_wday);
  return dt;
}

}  // namespace platform
