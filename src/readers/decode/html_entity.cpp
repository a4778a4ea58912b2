#include "readers/decode/html_entity.h"

#include <string>

#include "base/text_util.h"

namespace vn::readers {

namespace {

// An accented-letter family: the suffix, the first letters it takes and
// the byte of each.
struct LetterFamily {
  std::string_view suffix;   // upper case, without the first letter
  std::string_view letters;  // first letters accepted
  std::string_view bytes;    // result for each first letter
};

constexpr LetterFamily kFamilies[] = {
    {"UML", "aAeEiIoOuUy", "\xE4\xC4\xEB\xCB\xEF\xCF\xF6\xD6\xFC\xDC\xFF"},
    {"CIRC", "aAeEiIoOuU", "\xE2\xC2\xEA\xCA\xEE\xCE\xF4\xD4\xFB\xDB"},
    {"RING", "aA", "\xE5\xC5"},
    {"ZLIG", "s", "\xDF"},
    {"HORN", "tT", "\xFE\xDE"},
    {"ELIG", "aA", "\xE6\xC6"},
    {"ACUTE", "aAeEiIoOuUyY", "\xE1\xC1\xE9\xC9\xED\xCD\xF3\xD3\xFA\xDA\xFD\xDD"},
    {"GRAVE", "aAeEiIoOuU", "\xE0\xC0\xE8\xC8\xEC\xCC\xF2\xD2\xF9\xD9"},
    {"TILDE", "aAnNoO", "\xE3\xC3\xF1\xD1\xF5\xD5"},
    {"CEDIL", "cC", "\xE7\xC7"},
    {"SLASH", "oO", "\xF8\xD8"},
};

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

bool Numeric(std::string_view digits, char& out) {
  if (!AllDigits(digits)) return false;
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  if (v == 0 || v > 255) return false;
  out = static_cast<char>(v);
  return true;
}

bool Set(char& out, char c) {
  out = c;
  return true;
}

}  // namespace

bool DecodeEntity(std::string_view after, char& out, std::size_t& used) {
  const std::string_view window = after.substr(0, std::min<std::size_t>(7, after.size()));
  if (window.size() < 3) return false;
  const auto semi = window.find(';');
  if (semi == std::string_view::npos) {
    if (StartsWithNoCase(window, "NBSP")) {
      out = ' ';
      used = 4;
      return true;
    }
    if (window.size() >= 4 && window[0] == '#' && Numeric(window.substr(1, 3), out)) {
      used = 4;
      return true;
    }
    return false;
  }
  const std::string_view name = window.substr(0, semi);
  used = semi + 1;
  const char first = name.empty() ? 0 : name[0];
  const std::string_view rest = name.empty() ? name : name.substr(1);
  switch (name.size()) {
    case 2:
      if (EqualsNoCase(name, "GT")) return Set(out, '>');
      if (EqualsNoCase(name, "LT")) return Set(out, '<');
      return false;
    case 3:
      if (EqualsNoCase(name, "ETH")) return Set(out, first == 'e' ? '\xF0' : '\xD0');
      if (EqualsNoCase(name, "AMP")) return Set(out, '&');
      if (EqualsNoCase(name, "REG")) return Set(out, '\xAE');
      if (EqualsNoCase(name, "SHY")) return Set(out, '-');
      return first == '#' && Numeric(rest, out);
    case 4:
      if (EqualsNoCase(rest, "BSP") && (first == 'n' || first == 'N')) return Set(out, ' ');
      if (EqualsNoCase(rest, "OPY") && (first == 'c' || first == 'C')) return Set(out, '\xA9');
      if (EqualsNoCase(rest, "UOT") && (first == 'q' || first == 'Q')) return Set(out, '"');
      if (first == '#') return Numeric(rest, out);
      break;
    case 5:
    case 6:
      break;
    default:
      return false;
  }
  for (const auto& f : kFamilies) {
    if (!EqualsNoCase(rest, f.suffix)) continue;
    const auto k = f.letters.find(first);
    out = k == std::string_view::npos ? first : f.bytes[k];
    return out != 0;
  }
  return false;
}

}  // namespace vn::readers
