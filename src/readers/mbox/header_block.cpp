#include "readers/mbox/header_block.h"

#include <algorithm>
#include <array>

#include "readers/decode/mime_header.h"
#include "base/text_util.h"

namespace vn::readers::mbox {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A month name ("Jan" ... "Dec") standing as a word, and a time "h:mm" or
// "hh:mm" somewhere in `s`.
bool HasMonthAndTime(std::string_view s) {
  static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  bool month = false;
  for (const auto m : kMonths) {
    for (std::size_t p = s.find(m); p != std::string_view::npos && !month; p = s.find(m, p + 1)) {
      const bool before = p == 0 || s[p - 1] == ' ' || s[p - 1] == '\t' || s[p - 1] == ',';
      const bool after = p + 3 == s.size() || s[p + 3] == ' ' || s[p + 3] == '\t' || s[p + 3] == ',';
      month = before && after;
    }
    if (month) break;
  }
  if (!month) return false;
  for (std::size_t p = 1; p + 2 < s.size(); ++p)
    if (s[p] == ':' && IsDigit(s[p - 1]) && IsDigit(s[p + 1]) && IsDigit(s[p + 2])) return true;
  return false;
}

}  // namespace

bool IsHeaderBlockLine(std::string_view line, bool folded) {
  if (line.empty()) return false;
  if (line.front() == ' ' || line.front() == '\t') return folded;
  return IsFieldLine(line.substr(0, std::min<std::size_t>(line.size(), 77)));
}

bool IsMboxFromLine(std::string_view line) {
  if (!line.starts_with("From ")) return false;
  const std::string_view rest = line.substr(5);
  // A bare "From " and Mozilla's "From - " carry no sender; the header block
  // after them decides.
  if (rest.find_first_not_of(" \t") == std::string_view::npos) return true;
  if (rest[0] == ' ' || rest[0] == '\t') return false;
  const std::string_view sender = rest.substr(0, rest.find_first_of(" \t"));
  if (sender.find('@') != std::string_view::npos) return true;
  if (sender == "-" && IsBlank(rest.substr(1))) return true;
  return HasMonthAndTime(rest.substr(sender.size()));
}

bool IsNetscapeFromLine(std::string_view line) {
  if (!line.starts_with("From -")) return false;
  const std::string_view rest = line.substr(6);
  return rest.find_first_not_of(" \t") == std::string_view::npos || (rest[0] == ' ' && HasMonthAndTime(rest));
}

}  // namespace vn::readers::mbox
