// Dates of Date: headers, the month table and the century rule.

#include "readers/decode/header_date.h"

#include <gtest/gtest.h>

#include "base/date_serial.h"

namespace vn::readers {
namespace {

struct DateCase {
  const char* value;
  int day, month, year;  // expected date (0 = no date)
  int h, m, s;           // expected time (-1 = no time)
};

class HeaderDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(HeaderDateTest, ReadsDateAndTime) {
  const DateCase& c = GetParam();
  const DateTime dt = ParseHeaderDate(c.value);
  EXPECT_EQ(dt.date, c.day == 0 ? 0 : dateSerial(c.day, c.month, c.year)) << c.value;
  EXPECT_EQ(dt.time, c.h < 0 ? 0 : timeSerial(c.h, c.m, c.s)) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HeaderDateTest,
    ::testing::Values(
        // weekday, one-digit day, four-digit year, hours and minutes, numeric zone ignored
        DateCase{" Tue, 5 Jan 2003 10:42 +0100", 5, 1, 2003, 10, 42, 0},
        DateCase{"\tTue, 05 Jan 2003 10:42:17 -0800 (PST)", 5, 1, 2003, 10, 42, 17},
        // two-digit day, hyphens, German month, two-digit year, full time
        DateCase{"12-Okt-98 23:01:02", 12, 10, 1998, 23, 1, 2},
        DateCase{"12-Okt-03 23:01:02", 12, 10, 2003, 23, 1, 2},
        // full weekday name, month, day, comma, year
        DateCase{"Wednesday, Jan 15, 2003 08:30:00", 15, 1, 2003, 8, 30, 0},
        DateCase{"Wed Feb  1 19:06:09 2006", 1, 2, 2006, 19, 6, 9},  // the C library form some mailers write
        // one-digit day with "Mär" and a four-digit year (rule of one-digit days)
        DateCase{"3 M\xE4r 2001 07:05:09", 3, 3, 2001, 7, 5, 9},
        DateCase{"03 Mar 2001 07:05", 3, 3, 2001, 7, 5, 0},
        DateCase{"Thu, 31 Dec 1998 23:59:59 GMT", 31, 12, 1998, 23, 59, 59},
        DateCase{"Mon, 1 Mai 2000 12:00:00", 1, 5, 2000, 12, 0, 0},
        DateCase{"Mon, 1 Dez 2000 12:00:00", 1, 12, 2000, 12, 0, 0},
        // unknown month: no date, the time is still read
        DateCase{"Tue, 5 Foo 2003 10:42:00", 0, 0, 0, 10, 42, 0},
        // a one-digit hour reads as well
        DateCase{"Tue, 5 Jan 2003 9:05:00 +0000", 5, 1, 2003, 9, 5, 0},
        // malformed values give no date and no time
        DateCase{"", 0, 0, 0, -1, 0, 0}, DateCase{"yesterday", 0, 0, 0, -1, 0, 0},
        DateCase{"Tue, 5 Jan 2003 99:99:99", 5, 1, 2003, -1, 0, 0}));

TEST(MonthDateTest, NamesAreCaseExact) {
  EXPECT_EQ(MonthDate("Jan", 1, 2000), dateSerial(1, 1, 2000));
  EXPECT_EQ(MonthDate("JAN", 1, 2000), dateSerial(1, 1, 2000));
  EXPECT_EQ(MonthDate("jan", 1, 2000), 0);
  EXPECT_EQ(MonthDate("M\xC4R", 2, 2000), dateSerial(2, 3, 2000));
  EXPECT_EQ(MonthDate("Okt", 2, 2000), dateSerial(2, 10, 2000));
  EXPECT_EQ(MonthDate("Jan", 0, 2000), 0);
  EXPECT_EQ(MonthDate("Jan", 32, 2000), 0);
}

TEST(MonthDateTest, CenturyRule) {
  EXPECT_EQ(FullYear(0), 2000);
  EXPECT_EQ(FullYear(49), 2049);
  EXPECT_EQ(FullYear(50), 1950);
  EXPECT_EQ(FullYear(99), 1999);
  EXPECT_EQ(FullYear(103), 2003);
  EXPECT_EQ(FullYear(1997), 1997);
}

TEST(ParseMailDateTest, PegasusDropsWeekdayAndPadsTheDay) {
  EXPECT_EQ(ParseMailDate("Tue, 5 Jan 2003 10:42:17", "Pegasus").date, dateSerial(5, 1, 2003));
  EXPECT_EQ(ParseMailDate("Tue, 5 Jan 2003 10:42:17", "Pegasus").time, timeSerial(10, 42, 17));
  EXPECT_EQ(ParseMailDate(" Tue, 15 Jan 2003 10:42", "Pegasus").date, dateSerial(15, 1, 2003));
  EXPECT_EQ(ParseMailDate("15 Jan 2003 10:42", "Pegasus").date, dateSerial(15, 1, 2003));
  // Other formats read the value like any Date: header.
  EXPECT_EQ(ParseMailDate("Tue, 5 Jan 2003 10:42:17", "Eudora").date, dateSerial(5, 1, 2003));
}

}  // namespace
}  // namespace vn::readers
