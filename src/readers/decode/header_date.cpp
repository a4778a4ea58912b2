#include "readers/decode/header_date.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/text_util.h"
#include "base/date_serial.h"

namespace vn::readers {

namespace {

struct MonthName {
  const char* name;
  int month;
};

// Names compared exactly; "\xC4" is Ä and "\xE4" is ä in Windows-1252.
constexpr std::array<MonthName, 32> kMonths{{
    {"JAN", 1},    {"Jan", 1},  {"FEB", 2},  {"Feb", 2},  {"MAR", 3},  {"Mar", 3},  {"M\xC4R", 3},
    {"M\xE4r", 3}, {"APR", 4},  {"Apr", 4},  {"MAY", 5},  {"May", 5},  {"MAI", 5},  {"Mai", 5},
    {"JUN", 6},    {"Jun", 6},  {"JUL", 7},  {"Jul", 7},  {"AUG", 8},  {"Aug", 8},  {"SEP", 9},
    {"Sep", 9},    {"OCT", 10}, {"Oct", 10}, {"OKT", 10}, {"Okt", 10}, {"NOV", 11}, {"Nov", 11},
    {"DEC", 12},   {"Dec", 12}, {"DEZ", 12}, {"Dez", 12},
}};

int MonthNumber(std::string_view name) {
  for (const auto& m : kMonths)
    if (name == m.name) return m.month;
  return 0;
}

// 1-based character access of a blank-padded text.
char At(std::string_view s, std::size_t pos) {
  return pos >= 1 && pos <= s.size() ? s[pos - 1] : ' ';
}

bool SameSeparator(char a, char b) {
  return (a == '-' && b == '-') || (a == ' ' && b == ' ');
}

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

std::size_t ToBlank(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] != ' ') ++i;
  return i;
}

// Reads the time that starts at 0-based index t: eight characters when the
// sixth is not blank, else five (hours and minutes).
int32_t TimeAt(std::string_view s, std::size_t t) {
  const std::size_t n = At(s, t + 6) != ' ' ? 8 : 5;
  return ReadClockTime(Sub(s, t, n));
}

// Day, month name, year and the start of the time, as 0-based positions of
// the upper-cased, left-justified value.
DateTime ReadByFixedColumns(std::string_view v, bool oneDigitDay) {
  DateTime dt;
  std::size_t dayLen = oneDigitDay ? 1 : 2;
  const std::size_t monthAt = dayLen + 1;
  const std::size_t yearAt = monthAt + 4;
  const bool fourDigits = At(v, yearAt + 3) != ' ';
  const std::size_t yearLen = fourDigits ? 4 : 2;
  const std::size_t timeAt = yearAt + yearLen + 1;
  const int day = static_cast<int>(LeadingNumber(Sub(v, 0, dayLen)));
  const int year = static_cast<int>(LeadingNumber(Sub(v, yearAt, yearLen)));
  dt.date = MonthDate(Sub(v, monthAt, 3), day, IsDigits(Sub(v, yearAt, yearLen)) ? year : -1);
  dt.time = TimeAt(v, timeAt);
  return dt;
}

DateTime ReadByComma(std::string_view v) {
  DateTime dt;
  const auto comma = v.find(',');
  if (comma == std::string_view::npos) return dt;
  int day = 0, year = -1;
  std::string_view month;
  std::size_t i = SkipBlanks(v, comma + 1);
  if (comma == 3) {
    // "Tue, 5 Jan 2003 10:00:00": weekday, comma, day, month, year, time.
    const std::size_t dayLen = At(v, i + 2) == ' ' ? 1 : 2;
    day = static_cast<int>(LeadingNumber(Sub(v, i, dayLen)));
    i = SkipBlanks(v, i + dayLen);
    month = Sub(v, i, 3);
    i = SkipBlanks(v, i + 3);
  } else {
    // "Tuesday, Jan 05, 2003 10:00:00": weekday, comma, month, day, comma, year, time.
    month = Sub(v, i, 3);
    const auto comma2 = v.find(',', i);
    if (comma2 == std::string_view::npos) return dt;
    day = comma2 >= 2 ? static_cast<int>(LeadingNumber(v.substr(comma2 - 2, 2))) : 0;
    i = SkipBlanks(v, comma2 + 1);
  }
  const std::size_t yearEnd = ToBlank(v, i);
  const std::string_view yearText = Sub(v, i, yearEnd - i);
  if (IsDigits(yearText)) year = static_cast<int>(LeadingNumber(yearText));
  dt.date = MonthDate(month, day, year);
  dt.time = TimeAt(v, SkipBlanks(v, yearEnd));
  return dt;
}

}  // namespace

int FullYear(int year) {
  if (year < 0) return year;
  if (year < 50) return 2000 + year;
  if (year < 1000) return 1900 + year;
  return year;
}

int32_t MonthDate(std::string_view month, int day, int year) {
  const int m = MonthNumber(month);
  if (m == 0 || day < 1 || day > 31 || year < 0) return 0;
  const int32_t serial = dateSerial(day, m, FullYear(year));
  return serial > 0 ? serial : 0;
}

int32_t ReadClockTime(std::string_view text) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t i = 0;
  while (count < 3) {
    int digits = 0, value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 2) {
      value = value * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0) break;
    parts[count++] = value;
    if (i >= text.size() || text[i] != ':') break;
    ++i;
  }
  if (count < 2) return 0;
  if (i < text.size() && text[i] != ' ') return 0;  // trailing junk
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return 0;
  return timeSerial(parts[0], parts[1], parts[2]);
}

// The C library's form, as some mailers write it into Date: lines:
// "Wed Feb  1 19:06:09 2006" (weekday, month, day, time, four-digit year).
DateTime ReadAsctime(std::string_view v) {
  std::string_view tokens[6];
  std::size_t n = 0;
  for (std::size_t p = 0; p < v.size() && n < 6;) {
    p = v.find_first_not_of(" \t,", p);
    if (p == std::string_view::npos) break;
    const std::size_t e = std::min(v.find_first_of(" \t,", p), v.size());
    tokens[n++] = v.substr(p, e - p);
    p = e;
  }
  if (n < 5 || tokens[1].size() != 3 || !IsDigits(tokens[2]) || tokens[3].find(':') == std::string_view::npos ||
      tokens[4].size() != 4 || !IsDigits(tokens[4]))
    return {};
  DateTime dt;
  dt.date = MonthDate(tokens[1], static_cast<int>(LeadingNumber(tokens[2])), static_cast<int>(LeadingNumber(tokens[4])));
  dt.time = ReadClockTime(tokens[3]);
  return dt;
}

DateTime ParseHeaderDate(std::string_view value) {
  if (value.size() > 100) value = value.substr(0, 100);
  std::string v;
  std::size_t start = 0;  // the first character above blank
  while (start < value.size() && static_cast<unsigned char>(value[start]) <= ' ') ++start;
  if (start == value.size()) return {};
  UpperInto(value.substr(start), v);
  DateTime dt;
  if (SameSeparator(At(v, 3), At(v, 7)))
    dt = ReadByFixedColumns(v, false);
  else if (SameSeparator(At(v, 2), At(v, 6)))
    dt = ReadByFixedColumns(v, true);
  else
    dt = ReadByComma(v);
  if (dt.date == 0) {
    const DateTime asc = ReadAsctime(v);
    if (asc.date != 0) return asc;
  }
  return dt;
}

DateTime ParseMailDate(std::string_view value, std::string_view formatName) {
  if (TrimRight(formatName) != "Pegasus") return ParseHeaderDate(value);
  if (value.size() > 100) value = value.substr(0, 100);
  std::string_view v = TrimLeft(value);
  if (At(v, 4) == ',') v = TrimLeft(v.substr(4));  // weekday, comma, blank
  std::string u;
  if (At(v, 2) == ' ') u = "0";  // one-digit day
  u += Upper(v);
  return ReadByFixedColumns(u, false);
}

}  // namespace vn::readers
