/*
 * ASCII text helpers: case folding that leaves non-ASCII bytes unchanged, trimming of blanks, and
 * grouping of digits with commas.
 */
#include "import/text_util.h"

namespace vn::import {

namespace {
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
}  // namespace

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trim(std::string_view s) {
  s = trimRight(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

std::string withThousands(unsigned long long n) {
  std::string digits = std::to_string(n);
  std::string out;
  // lead is the length of the first group. 1234567 has 7 digits and lead 1, so commas go before
  // indexes 1 and 4, giving 1,234,567. With 6 digits lead is 0, and 999999 becomes 999,999.
  const std::size_t lead = digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (i % 3) == lead % 3) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace vn::import
