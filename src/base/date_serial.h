#pragma once
// Date and time serials used by every date and time field of the archive.
//
// Date serial: days since 28 December 1800 in the Gregorian calendar, so
// 1 January 1970 is 61730; 0 means "no date". Time serial: hundredths of a
// second since midnight plus 1 (a day has 8,640,000 hundredths); 0 means
// "no time". Times are kept as written in the source files, without any
// time-zone conversion.

#include <cstdint>

namespace vn {

constexpr int32_t kHundredthsPerDay = 8'640'000;

/// Date serial of day/month/year (full four-digit year). Days and months out
/// of range are carried over the way a calendar does (32 January is
/// 1 February; month 0 is December of the year before). Years before 1801
/// give serials of 0 or below and are treated as "no date" by callers.
int32_t dateSerial(int day, int month, int year);

struct CivilDate {
  int day = 0, month = 0, year = 0;
};
/// The calendar date of a serial; {0,0,0} for serial 0.
CivilDate civilDate(int32_t serial);

/// Day of the week of a serial: 0 Sunday … 6 Saturday.
int weekday(int32_t serial);

/// Time serial of hours, minutes, seconds and hundredths (0 = midnight gives 1).
int32_t timeSerial(int hours, int minutes, int seconds, int hundredths = 0);

struct ClockTime {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};
/// The clock time of a serial; midnight for serial 0.
ClockTime clockTime(int32_t serial);

/// Today's date and the current time as serials (local time of the machine).
int32_t todaySerial();
int32_t nowTimeSerial();

}  // namespace vn
