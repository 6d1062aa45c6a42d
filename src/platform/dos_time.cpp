// Packed DOS date and time: date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | second / 2, packed = date << 16 | time.
#include <ctime>

#include "platform/dos.h"

namespace platform {

namespace {

// Month and day count from 1, so the earliest date is 0x00210000 and not 0.
constexpr uint32_t kMinPacked = (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
constexpr uint32_t kMaxPacked = ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);  // 2107-12-31 23:59:58

}  // namespace

// A year out of range gives the nearest limit as a whole. Other fields are only masked to their
// width, not checked. 1995-03-15 12:30:45 gives date 0x1E6F and time 0x63D6; the odd second is
// lost and unpacks as 44.
uint32_t PackTime(const DosDateTime& dt) {
  if (dt.year < 1980) return kMinPacked;
  if (dt.year > 2107) return kMaxPacked;
  const uint32_t date = static_cast<uint32_t>(dt.year - 1980) << 9 | (dt.month & 15u) << 5 | (dt.day & 31u);
  const uint32_t time = (dt.hour & 31u) << 11 | (dt.minute & 63u) << 5 | ((dt.second / 2) & 31u);
  return date << 16 | time;
}

// Fields are not validated: 0 unpacks to month 0 and day 0 of 1980.
DosDateTime UnpackTime(uint32_t packed) {
  DosDateTime dt;
  const uint32_t date = packed >> 16;
  const uint32_t time = packed & 0xFFFF;
  dt.year = static_cast<uint16_t>(1980 + (date >> 9));
  dt.month = static_cast<uint16_t>(date >> 5 & 15);
  dt.day = static_cast<uint16_t>(date & 31);
  dt.hour = static_cast<uint16_t>(time >> 11);
  dt.minute = static_cast<uint16_t>(time >> 5 & 63);
  dt.second = static_cast<uint16_t>((time & 31) * 2);
  return dt;
}

uint32_t HostTimeToDos(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  tm local{};
  // The conversion fails when the year does not fit a tm, so the sign tells which limit is nearer.
  if (localtime_r(&t, &local) == nullptr) return unixSeconds < 0 ? kMinPacked : kMaxPacked;
  DosDateTime dt;
  const int year = local.tm_year + 1900;
  // Tested on the int, before the cast to 16 bits could wrap a far year into the valid range.
  if (year < 1980) return kMinPacked;
  if (year > 2107) return kMaxPacked;
  dt.year = static_cast<uint16_t>(year);
  dt.month = static_cast<uint16_t>(local.tm_mon + 1);
  dt.day = static_cast<uint16_t>(local.tm_mday);
  dt.hour = static_cast<uint16_t>(local.tm_hour);
  dt.minute = static_cast<uint16_t>(local.tm_min);
  // A leap second of 60 would pack as 30 and unpack as 60, so it is held at 59.
  dt.second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  return PackTime(dt);
}

int64_t DosTimeToHost(uint32_t packed) {
  const DosDateTime dt = UnpackTime(packed);
  tm local{};
  local.tm_year = dt.year - 1900;
  local.tm_mon = dt.month - 1;
  local.tm_mday = dt.day;
  local.tm_hour = dt.hour;
  local.tm_min = dt.minute;
  local.tm_sec = dt.second;
  // Lets mktime work out whether summer time applied at that local time. It also normalises fields
  // out of range, so month 0 becomes December of the year before.
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

}  // namespace platform
