// SetDate and SetTime: the date and time display formats (settings 10, 13
// and 66) and the formatting of date and time serials with them.
//
// "Windows setting" is the short date and time format of the user's locale
// (the environment's LC_TIME); where the locale is the plain C/POSIX one,
// ISO formats ("yyyy-mm-dd", "hh:mm") stand in for it.

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "base/date_serial.h"
#include "store/settings/settings.h"

namespace vn::store {

namespace {

constexpr const char* kWindowsSetting = "Windows setting";

// The user's locale, or nullptr when it is the C/POSIX locale or unknown.
const std::locale* userLocale() {
  static const std::locale* loc = []() -> const std::locale* {
    try {
      static const std::locale l("");
      if (l.name() == "C" || l.name() == "POSIX") return nullptr;
      return &l;
    } catch (const std::runtime_error&) {
      return nullptr;
    }
  }();
  return loc;
}

std::string put(const std::tm& tm, const std::string& picture) {
  std::ostringstream out;
  const std::locale* loc = userLocale();
  out.imbue(loc ? *loc : std::locale::classic());
  out << std::put_time(&tm, picture.c_str());
  return out.str();
}

std::string twoDigits(int v) {
  char b[4];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

}  // namespace

std::string datePicture(int32_t setting10) {
  switch (setting10) {
    case 2:
      return "%m-%d-%Y";
    case 6:
      return "%d-%m-%Y";
    case 10:
      return "%Y-%m-%d";
    case 17:
      return userLocale() ? "%x" : "%Y-%m-%d";
    default:
      return {};
  }
}

std::string timePicture(int32_t setting13) {
  switch (setting13) {
    case 1:
      return "%H:%M";
    case 3:
      return "%I:%M%p";
    case 7:
      return userLocale() ? "%X" : "%H:%M";
    default:
      return {};
  }
}

int32_t setDate(Archive& a, std::string* label, std::string* picture) {
  const int32_t v = generalSetting(a, 10);
  std::string l;
  switch (v) {
    case 2:
      l = "mm-dd-yyyy";
      break;
    case 6:
      l = "dd-mm-yyyy";
      break;
    case 10:
      l = "yyyy-mm-dd";
      break;
    case 17:
      l = kWindowsSetting;
      break;
  }
  if (label) *label = l;
  if (picture) *picture = datePicture(v);
  return v;
}

int32_t setTime(Archive& a, std::string* label, std::string* picture) {
  const int32_t v = generalSetting(a, 13);
  std::string l;
  switch (v) {
    case 1:
      l = "hh:mm";
      break;
    case 3:
      l = "hh:mmXM";
      break;
    case 7:
      l = kWindowsSetting;
      break;
  }
  if (label) *label = l;
  if (picture) *picture = timePicture(v);
  return v;
}

std::string formatDate(Archive& a, int32_t dateSerial) {
  if (dateSerial <= 0) return {};
  std::string picture;
  setDate(a, nullptr, &picture);
  if (picture.empty()) return {};
  const CivilDate d = civilDate(dateSerial);
  std::tm tm{};
  tm.tm_mday = d.day;
  tm.tm_mon = d.month - 1;
  tm.tm_year = d.year - 1900;
  tm.tm_wday = weekday(dateSerial);
  return put(tm, picture);
}

std::string formatTime(Archive& a, int32_t timeSerial) {
  if (timeSerial <= 0) return {};
  std::string picture;
  setTime(a, nullptr, &picture);
  if (picture.empty()) return {};
  const ClockTime t = clockTime(timeSerial);
  std::tm tm{};
  tm.tm_hour = t.hours;
  tm.tm_min = t.minutes;
  tm.tm_sec = t.seconds;
  return put(tm, picture);
}

std::string compactDate(Archive& a, int32_t dateSerial) {
  const CivilDate d = civilDate(dateSerial);
  const std::string mm = twoDigits(d.month), dd = twoDigits(d.day), yy = twoDigits(d.year);
  switch (generalSetting(a, 66)) {
    case 5:
      return dd + mm + yy;
    case 9:
      return yy + mm + dd;
    default:
      return mm + dd + yy;
  }
}

}  // namespace vn::store
