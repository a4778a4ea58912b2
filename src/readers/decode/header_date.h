#pragma once
// Dates and times of Internet "Date:" headers.
//
// Dates and times are taken exactly as written: a numeric zone or a zone name
// after the time is ignored, and no time-zone conversion is made.
//
// Century rule for years written with two digits (every reader uses it, as it
// goes through MonthDate): 00-49 are 2000-2049, 50-99 are 1950-1999; a
// three-digit year counts from 1900 (103 is 2003). A month name that is not
// in the table, a day outside 1-31 or a missing year give date 0 ("no date");
// the time is still read.

#include <cstdint>
#include <string_view>

namespace vn::readers {

/// Date and time serials of a parsed header (0 = none).
struct DateTime {
  int32_t date = 0;
  int32_t time = 0;
};

/// Full year of a year as written (two- and three-digit years get their
/// century by the rule above).
int FullYear(int year);

/// Date serial of a three-letter month name (English or German, exact case:
/// "JAN"/"Jan", "MÄR"/"Mär" with Ä and ä as single Windows-1252 bytes, …),
/// day and year; 0 for an unknown name or a day outside 1-31.
int32_t MonthDate(std::string_view month, int day, int year);

/// Time serial of "hh:mm:ss" or "hh:mm" (1- or 2-digit groups, ends at a
/// blank); 0 when the text is no valid time of day.
int32_t ReadClockTime(std::string_view text);

/// Parses the value of a Date: header (the first 100 characters count).
DateTime ParseHeaderDate(std::string_view value);

/// ParseHeaderDate for the mail header scan: for the format "Pegasus" a
/// leading weekday and comma are dropped and the rest is read as day, month,
/// year and time (a one-digit day gets a leading 0).
DateTime ParseMailDate(std::string_view value, std::string_view formatName);

}  // namespace vn::readers
