#include "readers/decode/charset.h"

#include "readers/decode/text_util.h"

namespace vn::readers {

const char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char Windows1252Of(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  for (int i = 0; i < 32; ++i)
    if (kWindows1252High[i] != 0 && kWindows1252High[i] == u) return static_cast<char>(0x80 + i);
  return 0;
}

namespace {

// Length of the UTF-8 sequence at s[i] and its character, or 0 when the
// bytes there are not a valid (shortest-form) sequence.
std::size_t DecodeSequence(std::string_view s, std::size_t i, char32_t* u) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t n;
  char32_t v;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    v = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    v = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    v = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b & 0x3F);
  }
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  *u = v;
  return n;
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t u = 0;
    const std::size_t n = b < 0x80 ? 0 : DecodeSequence(s, i, &u);
    if (n == 0) {
      out.push_back(s[i++]);
      continue;
    }
    const char c = Windows1252Of(u);
    if (c != 0) {
      out.push_back(c);
    } else if (u == 0x2212 || u == 0x2010 || u == 0x2011) {
      out.push_back('-');  // minus sign and hyphens
    } else if (u == 0x200B || u == 0xFEFF || u == 0x200C || u == 0x200D) {
      // zero-width characters and byte-order marks leave nothing
    } else if (u >= 0x2000 && u <= 0x200A) {
      out.push_back(' ');  // the typographic spaces
    } else {
      out.push_back('?');
    }
    i += n;
  }
  return out;
}

TextCharset CharsetOfName(std::string_view name) {
  if (StartsWithNoCase(name, "UTF-8") || StartsWithNoCase(name, "UTF8")) return TextCharset::Utf8;
  if (StartsWithNoCase(name, "ISO-8859-2")) {
    // "ISO-8859-2" but not "ISO-8859-2x" (there is none; guard against digits anyway)
    if (name.size() == 10 || name[10] < '0' || name[10] > '9') return TextCharset::Latin2;
  }
  return TextCharset::Other;
}

}  // namespace vn::readers
