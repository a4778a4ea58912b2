/*
 * Converts between calendar dates and day-count serials, and between clock times and
 * hundredth-of-a-second serials, using era arithmetic on a year that starts in March; the current
 * date and time come from the machine's local clock.
 */
#include "base/date_serial.h"

#include <ctime>

namespace vn {
namespace {

// Days from 1 March of year 0 (proleptic Gregorian) to the given date, using
// the usual era arithmetic. Valid for any year >= 0 with month 1..12.
int64_t daysFromCivil(int64_t y, int m, int d) {
  // January and February count as the last months of the year before, so a leap day falls at the
  // end of the shifted year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// Serial of 28 December 1800 is 0.
const int64_t kEpoch = daysFromCivil(1800, 12, 28);

}  // namespace

int32_t dateSerial(int day, int month, int year) {
  // Carry months outside 1..12 into the year, then let the day count run on.
  int64_t y = year;
  int64_t m = month - 1;
  // Example: month 0 of 2000 gives m -1, so y becomes 1999 and m 11, December; month 13 gives y
  // 2001 and m 0, January.
  y += m >= 0 ? m / 12 : (m - 11) / 12;
  m = ((m % 12) + 12) % 12;
  const int64_t days = daysFromCivil(y, static_cast<int>(m) + 1, 1) + (day - 1) - kEpoch;
  if (days > INT32_MAX) return INT32_MAX;
  if (days < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(days);
}

CivilDate civilDate(int32_t serial) {
  if (serial == 0) return {};
  int64_t z = serial + kEpoch;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t y = yoe + era * 400 + (m <= 2);
  return {d, m, static_cast<int>(y)};
}

// The double modulo keeps negative serials in 0..6: serial -1 gives 6.
int weekday(int32_t serial) {
  // 28 December 1800 was a Sunday.
  return static_cast<int>(((serial % 7) + 7) % 7);
}

int32_t timeSerial(int hours, int minutes, int seconds, int hundredths) {
  // Example: 01:02:03.04 gives ((62*60)+3)*100+4+1 = 372305; clockTime takes the 1 off again and
  // splits the rest.
  return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1;
}

ClockTime clockTime(int32_t serial) {
  if (serial <= 0) return {};
  int32_t t = serial - 1;
  ClockTime c;
  c.hundredths = t % 100;
  t /= 100;
  c.seconds = t % 60;
  t /= 60;
  c.minutes = t % 60;
  c.hours = t / 60;
  return c;
}

int32_t todaySerial() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return dateSerial(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

int32_t nowTimeSerial() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  // Nanoseconds divided by 10,000,000 give hundredths 0..99.
  return timeSerial(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 10'000'000));
}

}  // namespace vn
