// Packed DOS date and time: packing, 2-second steps, local time, clamping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/dos.h"

namespace {

using namespace platform;

// Takes values there and back between date fields, the packed 32-bit DOS form and host seconds
// since 1970. The conversions go through local time, so the fixture sets the zone to UTC before
// each test; the expected second counts then hold on a machine in any zone. LocalTimeIsUsed
// switches the zone again in its body.
class DosTime : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
};

TEST_F(DosTime, PackAndUnpackFieldByField) {
  struct Case {
    DosDateTime dt;
    uint32_t packed;
  };
  // Year counts from 1980 and seconds are halved: 1994-06-15 13:45:30 packs year 14 and seconds
  // 15.
  const Case cases[] = {
      {{1980, 1, 1, 0, 0, 0}, 0x00210000},
      {{1994, 6, 15, 13, 45, 30}, (14u << 9 | 6u << 5 | 15u) << 16 | (13u << 11 | 45u << 5 | 15u)},
      {{2107, 12, 31, 23, 59, 58}, (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackTime(c.dt), c.packed);
    const DosDateTime back = UnpackTime(c.packed);
    EXPECT_EQ(back.year, c.dt.year);
    EXPECT_EQ(back.month, c.dt.month);
    EXPECT_EQ(back.day, c.dt.day);
    EXPECT_EQ(back.hour, c.dt.hour);
    EXPECT_EQ(back.minute, c.dt.minute);
    EXPECT_EQ(back.second, c.dt.second);
  }
  EXPECT_EQ(UnpackTime(PackTime({2000, 2, 29, 12, 0, 59})).second, 58);  // odd seconds round down
}

TEST_F(DosTime, HostTimesRoundTripInTwoSecondSteps) {
  // Every 2-second step of one day, then one time a day across the whole range.
  const int64_t day = DosTimeToHost(PackTime({2024, 3, 9, 0, 0, 0}));
  for (int64_t t = day; t < day + 86400; t += 2) {
    ASSERT_EQ(DosTimeToHost(HostTimeToDos(t)), t);
    ASSERT_EQ(HostTimeToDos(t + 1), HostTimeToDos(t));
  }
  // The extra 7 seconds shift the time of day at each step and make t odd every other time, so
  // rounding down to the even second is tested too.
  for (int64_t t = DosTimeToHost(0x00210000); t < DosTimeToHost(PackTime({2107, 12, 31, 0, 0, 0})); t += 86400 + 7) {
    const int64_t even = t - t % 2;
    ASSERT_EQ(DosTimeToHost(HostTimeToDos(t)), even);
  }
  EXPECT_EQ(HostTimeToDos(951825600), PackTime({2000, 2, 29, 12, 0, 0}));
}

TEST_F(DosTime, ClampedToTheDosRange) {
  const uint32_t first = PackTime({1980, 1, 1, 0, 0, 0});
  const uint32_t last = PackTime({2107, 12, 31, 23, 59, 58});
  EXPECT_EQ(HostTimeToDos(0), first);            // 1970
  EXPECT_EQ(HostTimeToDos(-86400 * 365), first);  // 1969
  EXPECT_EQ(HostTimeToDos(315532799), first);     // 1979-12-31 23:59:59
  EXPECT_EQ(HostTimeToDos(315532800), first);     // 1980-01-01 00:00:00
  EXPECT_EQ(HostTimeToDos(4354819200), last);     // 2108-01-01
  EXPECT_EQ(HostTimeToDos(int64_t{1} << 40), last);
  // The whole date is clamped, not just the year, which would have given 1980-12-31.
  EXPECT_EQ(PackTime({1979, 12, 31, 23, 59, 58}), first);
  EXPECT_EQ(PackTime({2300, 1, 1, 0, 0, 0}), last);
}

TEST_F(DosTime, LocalTimeIsUsed) {
  // POSIX zone strings count hours west of UTC, so EST5 turns 12:00 UTC into 7:00.
  setenv("TZ", "EST5", 1);
  tzset();
  const DosDateTime dt = UnpackTime(HostTimeToDos(951825600));  // 2000-02-29 12:00 UTC
  EXPECT_EQ(dt.hour, 7);
  EXPECT_EQ(DosTimeToHost(PackTime({2000, 2, 29, 7, 0, 0})), 951825600);
}

}  // namespace
