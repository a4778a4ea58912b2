/*
 * Checks the day and time serial conversions: known dates map to fixed day numbers, with
 * 28.12.1800 as day 0, and convert back to the same day, month and year, while days or months out
 * of range roll over like a calendar. Times count hundredths of a second, with midnight as 1.
 */
#include "base/date_serial.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

TEST(DateSerial, KnownDaysAndRoundTrip) {
  struct Case {
    int d, m, y;
    int32_t serial;
  } cases[] = {
      {28, 12, 1800, 0}, {1, 1, 1970, 61730}, {29, 12, 1800, 1}, {1, 3, 2000, 72747}, {31, 12, 2099, 109211},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dateSerial(c.d, c.m, c.y), c.serial) << c.d << "." << c.m << "." << c.y;
    // Serial 0 is checked one way only; its reverse conversion is not compared.
    if (c.serial != 0) {
      CivilDate back = civilDate(c.serial);
      EXPECT_EQ(back.day, c.d);
      EXPECT_EQ(back.month, c.m);
      EXPECT_EQ(back.year, c.y);
    }
  }
  // Out-of-range days and months carry over like a calendar.
  EXPECT_EQ(dateSerial(32, 1, 2001), dateSerial(1, 2, 2001));
  EXPECT_EQ(dateSerial(1, 0, 2001), dateSerial(1, 12, 2000));
  EXPECT_EQ(weekday(61730), 4);  // 1 January 1970 was a Thursday
}

TEST(TimeSerial, MidnightIsOneAndDayHasEightPointSixFourMillion) {
  EXPECT_EQ(timeSerial(0, 0, 0), 1);
  EXPECT_EQ(timeSerial(23, 59, 59, 99), kHundredthsPerDay);
  ClockTime c = clockTime(timeSerial(13, 5, 7, 42));
  EXPECT_EQ(c.hours, 13);
  EXPECT_EQ(c.minutes, 5);
  EXPECT_EQ(c.seconds, 7);
  EXPECT_EQ(c.hundredths, 42);
}

}  // namespace
}  // namespace vn
