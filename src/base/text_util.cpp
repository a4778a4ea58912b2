/*
 * Provides byte-wise text helpers for single-byte record text: case mapping over ASCII plus a set
 * of high bytes, ASCII-only variants, blank trimming, case-blind search, thousands grouping and
 * digit parsing. The functions take string_view and copy only when they return a std::string.
 */
#include "base/text_util.h"

namespace vn::readers {

char UpperChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Each high range shifts by 32 like ASCII, skipping the one byte the test excludes; the switch
  // covers the few pairs outside the ranges, and LowerChar is the mirror mapping.
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
  switch (u) {
    case 0x9A:
      return static_cast<char>(0x8A);  // š
    case 0x9C:
      return static_cast<char>(0x8C);  // œ
    case 0x9E:
      return static_cast<char>(0x8E);  // ž
    case 0xFF:
      return static_cast<char>(0x9F);  // ÿ
    default:
      return c;
  }
}

char LowerChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  switch (u) {
    case 0x8A:
      return static_cast<char>(0x9A);
    case 0x8C:
      return static_cast<char>(0x9C);
    case 0x8E:
      return static_cast<char>(0x9E);
    case 0x9F:
      return static_cast<char>(0xFF);
    default:
      return c;
  }
}

void UpperInto(std::string_view s, std::string& out, std::size_t limit) {
  // Input longer than limit is cut before mapping, so out never holds more than limit bytes; out
  // is resized, so earlier contents are replaced.
  if (s.size() > limit) s = s.substr(0, limit);
  out.resize(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = UpperChar(s[i]);
}

std::string Upper(std::string_view s) {
  std::string out;
  UpperInto(s, out);
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerChar(c);
  return out;
}

namespace {
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
}  // namespace

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAscii(c);
  return out;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

// Only ASCII letters fold here, unlike StartsWithNoCase and FindNoCase, which use UpperChar.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

std::string WithThousands(unsigned long long n) {
  const std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  // Example: 1234567 has 7 digits and lead 1, so commas go before indices 1 and 4, giving
  // 1,234,567; with lead 0 the check skips index 0.
  const std::size_t lead = digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (i % 3) == lead) out += ',';
    out += digits[i];
  }
  return out;
}

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view TrimLeft(std::string_view s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string_view() : s.substr(p);
}

std::string_view TrimRight(std::string_view s) {
  const auto p = s.find_last_not_of(' ');
  return p == std::string_view::npos ? std::string_view() : s.substr(0, p + 1);
}

std::string_view Trim(std::string_view s) {
  return TrimRight(TrimLeft(s));
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (UpperChar(s[i]) != UpperChar(prefix[i])) return false;
  return true;
}

std::size_t FindNoCase(std::string_view s, std::string_view needle, std::size_t from) {
  // An empty needle matches at from when from lies inside or at the end of s; a from past the end
  // leaves the loop without a match.
  if (needle.empty()) return from <= s.size() ? from : std::string_view::npos;
  if (s.size() < needle.size()) return std::string_view::npos;
  for (std::size_t p = from; p + needle.size() <= s.size(); ++p)
    if (StartsWithNoCase(s.substr(p), needle)) return p;
  return std::string_view::npos;
}

long LeadingNumber(std::string_view s) {
  s = TrimLeft(s);
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // Up to nine digits are read exactly; once n reaches 100,000,000, any further digit pins it at
    // 999,999,999. A leading sign or no digit gives 0.
    if (n < 100'000'000)
      n = n * 10 + (c - '0');
    else
      n = 999'999'999;
  }
  return n;
}

bool IsDigits(std::string_view s) {
  // Surrounding blanks are ignored, but blank or empty input is not a number.
  s = Trim(s);
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace vn::readers
