#pragma once
// Small text helpers shared by the decoders. Texts are Windows-1252 bytes;
// upper and lower case follow that code page (so "ä" and "Ä" pair up).

#include <cstddef>
#include <string>
#include <string_view>

namespace vn::readers {

/// Upper case of one Windows-1252 byte.
char UpperChar(char c);
/// Lower case of one Windows-1252 byte.
char LowerChar(char c);

/// Upper-cased copy of at most `limit` bytes of s (reuses `out`'s storage).
void UpperInto(std::string_view s, std::string& out, std::size_t limit = std::string::npos);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

/// Copies of s with only the ASCII letters changed in case; every other byte,
/// Windows-1252 letters included, passes unchanged. For keys that must fold
/// exactly as the stored texts were folded when written (format names,
/// import target names, file masks, mail addresses).
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
/// True when a and b are equal with ASCII letters compared case-insensitively.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

/// A count with thousands separators ("5,000,000").
std::string WithThousands(unsigned long long n);

/// True when s holds nothing but blanks (an empty text is blank).
bool IsBlank(std::string_view s);
/// s without leading / trailing / surrounding blanks.
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);
std::string_view Trim(std::string_view s);

/// True when the first bytes of s equal `prefix`, case-insensitively.
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
/// True when a and b are equal, case-insensitively.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}
/// Position of `needle` in s at or after `from`, case-insensitively; npos when absent.
std::size_t FindNoCase(std::string_view s, std::string_view needle, std::size_t from = 0);

/// The bytes of s from 0-based `pos` on (empty when pos is past the end),
/// at most `count` of them.
inline std::string_view Sub(std::string_view s, std::size_t pos, std::size_t count = std::string_view::npos) {
  return pos >= s.size() ? std::string_view() : s.substr(pos, count);
}

/// Reads the leading decimal digits of s (after blanks) as a number, the way
/// a text field is read as a number; 0 when there are none. Saturates at
/// 999,999,999.
long LeadingNumber(std::string_view s);

/// True when s, without surrounding blanks, is a non-empty run of digits.
bool IsDigits(std::string_view s);

}  // namespace vn::readers
