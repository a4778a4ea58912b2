#include "readers/decode/encoded_word.h"

#include <algorithm>

#include "readers/decode/base64.h"
#include "readers/decode/charset.h"
#include "readers/decode/qp_char.h"
#include "base/text_util.h"

namespace vn::readers {

namespace {

// Replacement of each ISO-8859-2 byte 160..255, three decimal digits per byte.
constexpr std::string_view kLatin2Table =
    "160065063076164076083167168138083084090173090090"
    "176097063108180108115063184154115116122063122122"
    "082193194065196076067199067201069203069205206068"
    "068078078211212079214215082085218085220221084223"
    "114225226097228108099231099233101235101237238100"
    "100110110243244111246247114117250117252253116063";
static_assert(kLatin2Table.size() == 288);

}  // namespace

char Latin2ToWindows(char c) {
  const auto v = static_cast<unsigned char>(c);
  if (v < 160) return c;
  const std::size_t at = 3 * (v - 160);
  const int value =
      (kLatin2Table[at] - '0') * 100 + (kLatin2Table[at + 1] - '0') * 10 + (kLatin2Table[at + 2] - '0');
  return static_cast<char>(value);
}

namespace {

// One encoded word: its charset as named and its bytes before conversion.
struct RawWord {
  std::string_view charset;
  std::size_t length = 0;  // characters of the word, "=?" and "?=" included
};

// Reads the encoded word that starts at `word` ("=?...") and appends its
// bytes to `bytes`. False when it is no well-formed encoded word.
bool ReadOneWord(std::string_view word, std::string& bytes, RawWord& w) {
  const std::string_view afterOpen = word.substr(2);
  const auto q1 = afterOpen.find('?');
  if (q1 == 0 || q1 == std::string_view::npos || q1 > 40 || q1 + 2 >= afterOpen.size() ||
      afterOpen[q1 + 2] != '?')
    return false;
  std::string_view charset = afterOpen.substr(0, q1);
  if (charset.find_first_of(" \t\"=") != std::string_view::npos) return false;
  charset = charset.substr(0, charset.find('*'));  // a language tag ("utf-8*en") is not part of the name
  const char letter = afterOpen[q1 + 1];
  if (letter != 'B' && letter != 'Q' && letter != 'b' && letter != 'q') return false;
  const std::size_t textStart = q1 + 3;
  const auto close = afterOpen.find("?=", textStart);
  if (close == std::string_view::npos) return false;
  const std::string_view encoded = afterOpen.substr(textStart, close - textStart);
  if (encoded.find_first_of(" \t") != std::string_view::npos) return false;
  w.charset = charset;
  w.length = 2 + close + 2;

  if (letter == 'Q' || letter == 'q') {
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      const char c = encoded[i];
      const int v = c == '=' ? QpHexByte(encoded.substr(i + 1)) : -1;
      if (c == '_') {
        bytes.push_back(' ');
      } else if (v >= 0) {
        bytes.push_back(static_cast<char>(v));
        i += 2;
      } else {
        bytes.push_back(c);
      }
    }
  } else {
    Base64Decoder decoder;
    char byte;
    for (char c : encoded)
      if (decoder.feed(c, &byte)) bytes.push_back(byte);
  }
  return true;
}

}  // namespace

std::string DecodeEncodedWord(std::string_view field, std::size_t width) {
  if (field.find("=?") == std::string_view::npos || field.find("?=") == std::string_view::npos)
    return std::string(field.substr(0, std::min(field.size(), width)));
  std::string out, bytes;
  std::string_view charset;  // of the words in `bytes`
  // Adjacent words of one charset are converted together: a multi-byte
  // character may be split between two of them.
  auto flush = [&] {
    if (!bytes.empty()) out.append(ToWindows1252(bytes, charset));
    bytes.clear();
  };
  std::string_view rest = field;
  bool afterWord = false;  // the text so far ends with an encoded word
  while (!rest.empty() && out.size() < 4 * width) {
    const auto open = rest.find("=?");
    if (open == std::string_view::npos) break;
    RawWord w;
    const std::size_t mark = bytes.size();
    const std::string_view gap = rest.substr(0, open);
    const bool blanks = gap.find_first_not_of(" \t") == std::string_view::npos;
    if (!ReadOneWord(rest.substr(open), bytes, w)) {
      bytes.resize(mark);
      flush();
      out.append(rest.substr(0, open + 2));
      rest.remove_prefix(open + 2);
      afterWord = false;
      continue;
    }
    // Blanks between two encoded words belong to neither.
    if (!(afterWord && blanks) || !EqualsNoCase(w.charset, charset)) {
      const std::string word = bytes.substr(mark);
      bytes.resize(mark);
      flush();
      if (!(afterWord && blanks)) out.append(gap);
      bytes = word;
      charset = w.charset;
    }
    rest.remove_prefix(open + w.length);
    afterWord = true;
  }
  flush();
  out.append(rest);
  out.resize(TrimRight(out).size());
  if (out.size() > width) out.resize(width);
  return out;
}

}  // namespace vn::readers
