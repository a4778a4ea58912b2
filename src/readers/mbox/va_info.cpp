#include "readers/mbox/va_info.h"

#include <algorithm>

#include "readers/decode/header_date.h"
#include "base/text_util.h"

namespace vn::readers::mbox {

namespace {

constexpr uint32_t kMaxParentDistance = 30'000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Day, month name and 2- or 4-digit year at the start of `s`
// ("05 Mar 1998", "5-Mar-98").
int32_t ReadInfoDate(std::string_view s) {
  s = TrimLeft(s);
  std::size_t i = 0;
  int day = 0;
  while (i < s.size() && i < 2 && IsDigit(s[i])) day = day * 10 + (s[i++] - '0');
  if (i == 0 || i >= s.size() || (s[i] != ' ' && s[i] != '-')) return 0;
  ++i;
  const std::string_view month = Sub(s, i, 3);
  i += 3;
  if (month.size() < 3 || i >= s.size() || (s[i] != ' ' && s[i] != '-')) return 0;
  ++i;
  int year = 0, digits = 0;
  while (i < s.size() && digits < 4 && IsDigit(s[i])) {
    year = year * 10 + (s[i++] - '0');
    ++digits;
  }
  if (digits != 2 && digits != 4) return 0;
  return MonthDate(month, day, year);
}

}  // namespace

VaInfo ParseVaInfo(std::string_view info, std::string_view reference) {
  VaInfo v;
  const std::size_t slash = info.find('/');
  v.forum = Upper(Trim(info.substr(0, slash)));
  if (slash != std::string_view::npos) {
    const std::string_view afterSlash = info.substr(slash + 1);
    const std::size_t blank = afterSlash.find(' ');
    const std::string_view section = afterSlash.substr(0, blank);
    const std::size_t underscore = Sub(section, 1, 29).find('_');
    if (underscore == std::string_view::npos) {
      v.sectionName = std::string(section);
    } else {
      v.sectionNumber = static_cast<uint32_t>(LeadingNumber(section.substr(0, underscore + 1)));
      v.sectionName = std::string(section.substr(underscore + 2));
    }
    // "#" right after the section text and its blank; the number runs to the
    // next comma within the first 50 characters of the line.
    if (blank != std::string_view::npos) {
      const std::size_t hash = slash + 1 + blank + 1;
      if (hash < info.size() && info[hash] == '#') {
        const std::size_t limit = std::min<std::size_t>(info.size(), 50);
        std::size_t end = hash + 1;
        while (end < limit && info[end] != ',') ++end;
        const std::string_view number = Trim(Sub(info, hash + 1, end - hash - 1));
        if (IsDigits(number)) v.msgNumber = static_cast<uint32_t>(LeadingNumber(number));
      }
    }
  }
  const std::size_t chars = info.find("chars, ");
  if (chars != std::string_view::npos) v.date = ReadInfoDate(info.substr(chars + 7));

  if (reference.starts_with("Comment to ")) {
    const std::string_view number = TrimLeft(Sub(reference, 11));
    const uint32_t parent = static_cast<uint32_t>(LeadingNumber(number));
    if (!number.empty() && IsDigit(number[0]) && parent != 0 && parent <= v.msgNumber &&
        v.msgNumber - parent <= kMaxParentDistance)
      v.refNumber = parent;
  }
  return v;
}

}  // namespace vn::readers::mbox
