#include "readers/decode/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "readers/decode/encoded_word.h"
#include "base/text_util.h"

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

namespace vn::readers {

namespace {

// The charset name cleaned for comparison and for iconv: no quotes or
// blanks, upper case, at most 40 characters.
std::string CleanName(std::string_view name) {
  name = Trim(name);
  while (!name.empty() && (name.front() == '"' || name.front() == '\'')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == '"' || name.back() == '\'')) name.remove_suffix(1);
  return Upper(Trim(name.substr(0, std::min<std::size_t>(name.size(), 40))));
}

bool KeptAsBytes(std::string_view n) {
  static constexpr std::string_view kKept[] = {"US-ASCII", "ASCII", "ISO-8859-1", "ISO8859-1", "LATIN1",
                                               "ISO_8859-1", "WINDOWS-1252", "CP1252", "X-UNKNOWN",
                                               "UNKNOWN-8BIT", "UNKNOWN", "DEFAULT", "X-USER-DEFINED"};
  for (auto k : kKept)
    if (n == k) return true;
  return false;
}

// Converters opened so far, by cleaned name (a failed open is kept as
// (iconv_t)-1 so it is not tried again). Opening a converter is costly and
// a run meets few character sets.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (auto& e : entries_)
      if (e.second != reinterpret_cast<iconv_t>(-1)) iconv_close(e.second);
  }
  iconv_t get(const std::string& name) {
    for (auto& e : entries_)
      if (e.first == name) return e.second;
    if (entries_.size() >= 64) return reinterpret_cast<iconv_t>(-1);  // a hostile file naming endless charsets
    entries_.emplace_back(name, iconv_open("UTF-8", name.c_str()));
    return entries_.back().second;
  }

 private:
  std::vector<std::pair<std::string, iconv_t>> entries_;
};

// Text in another character set to UTF-8; rejected bytes become "?".
// False when iconv does not know the character set.
bool IconvToUtf8(std::string_view text, const std::string& name, std::string& utf8) {
  thread_local ConverterCache cache;
  const iconv_t cd = cache.get(name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial shift state (iso-2022-jp)
  utf8.clear();
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    utf8.append(buffer, static_cast<std::size_t>(out - buffer));
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: an invalid or cut sequence. One byte becomes "?".
    utf8.push_back('?');
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* out = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out, &outLeft);  // a closing shift sequence, if any
  utf8.append(buffer, static_cast<std::size_t>(out - buffer));
  return true;
}

}  // namespace

std::string ToWindows1252(std::string_view text, std::string_view charsetName) {
  const std::string name = CleanName(charsetName);
  if (name.empty() || KeptAsBytes(name)) return std::string(text);
  switch (CharsetOfName(name)) {
    case TextCharset::Utf8:
      return Utf8ToWindows1252(text);
    case TextCharset::Latin2: {
      std::string out(text);
      for (char& c : out) c = Latin2ToWindows(c);
      return out;
    }
    case TextCharset::Other:
      break;
  }
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && c != 0x1B;
  if (ascii) return std::string(text);  // nothing to convert (iso-2022 needs its escape byte)
  std::string utf8;
  if (!IconvToUtf8(text, name, utf8)) return std::string(text);
  return Utf8ToWindows1252(utf8);
}

}  // namespace vn::readers
