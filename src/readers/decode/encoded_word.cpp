#include "readers/decode/encoded_word.h"

#include <algorithm>

#include "readers/decode/base64.h"
#include "readers/decode/charset.h"
#include "readers/decode/qp_char.h"
#include "readers/decode/text_util.h"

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

enum class Charset { None, Latin1, Latin2, Ascii, Utf8 };

Charset ReadCharset(std::string_view afterOpen) {
  const std::string head = Upper(afterOpen.substr(0, std::min<std::size_t>(12, afterOpen.size())));
  const std::string_view h = head;
  if (h.starts_with("ISO-8859")) {
    if (h.size() >= 10 && h[8] == '-') {
      if (h[9] == '1') return Charset::Latin1;
      if (h[9] == '2') return Charset::Latin2;
    }
    return Charset::None;
  }
  if (h.starts_with("US-ASCII")) return Charset::Ascii;
  if (h.starts_with("UTF-8?")) return Charset::Utf8;
  if (h == "WINDOWS-1252") return Charset::Latin1;
  return Charset::None;
}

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

// Decodes the encoded word that starts at `word` ("=?..."). On success sets
// `decoded` and `length` (the characters of the word, "?=" included).
bool DecodeOneWord(std::string_view word, std::string& decoded, std::size_t& length) {
  const std::string_view afterOpen = word.substr(2);
  const Charset charset = ReadCharset(afterOpen);
  if (charset == Charset::None) return false;
  // The charset ends at the next "?", which introduces the encoding letter.
  const auto q1 = afterOpen.find('?');
  if (q1 == std::string_view::npos || q1 + 2 >= afterOpen.size() || afterOpen[q1 + 2] != '?') return false;
  const char letter = afterOpen[q1 + 1];
  if (letter != 'B' && letter != 'Q') return false;
  const std::size_t textStart = q1 + 3;
  const auto close = afterOpen.find("?=", textStart);
  if (close == std::string_view::npos) return false;
  const std::string_view encoded = afterOpen.substr(textStart, close - textStart);
  length = 2 + close + 2;

  // UTF-8 takes up to four bytes a character: keep room for 100 characters.
  const std::size_t room = charset == Charset::Utf8 ? 400 : 100;
  decoded.clear();
  if (letter == 'Q') {
    for (std::size_t i = 0; i < encoded.size() && decoded.size() < room; ++i) {
      const char c = encoded[i];
      if (c == '_') {
        decoded.push_back(' ');
      } else if (c == '=') {
        const char d = DecodeQpChar(encoded.substr(i, 3));
        if (d == 0) {
          decoded.push_back('=');
        } else {
          decoded.push_back(d);
          i += 2;
        }
      } else {
        decoded.push_back(c);
      }
    }
  } else {
    Base64Decoder decoder;
    char byte;
    for (char c : encoded)
      if (decoder.feed(c, &byte) && decoded.size() < room) decoded.push_back(byte);
  }
  if (charset == Charset::Latin2)
    for (char& c : decoded) c = Latin2ToWindows(c);
  if (charset == Charset::Utf8) decoded = Utf8ToWindows1252(decoded);
  if (decoded.size() > 100) decoded.resize(100);
  return true;
}

}  // namespace

std::string DecodeEncodedWord(std::string_view field, std::size_t width) {
  if (field.find("=?") == std::string_view::npos || field.find("?=") == std::string_view::npos)
    return std::string(field.substr(0, std::min(field.size(), width)));
  std::string out, decoded;
  std::string_view rest = field;
  bool afterWord = false;  // the text so far ends with a decoded word
  while (!rest.empty()) {
    const auto open = rest.find("=?");
    if (open == std::string_view::npos) {
      out.append(rest);
      break;
    }
    std::size_t length = 0;
    if (!DecodeOneWord(rest.substr(open), decoded, length)) {
      out.append(rest.substr(0, open + 2));
      rest.remove_prefix(open + 2);
      afterWord = false;
      continue;
    }
    // Blanks between two encoded words belong to neither.
    const std::string_view gap = rest.substr(0, open);
    const bool blanks = gap.find_first_not_of(" \t") == std::string_view::npos;
    if (!(afterWord && blanks)) out.append(gap);
    out.append(decoded);
    rest.remove_prefix(open + length);
    afterWord = true;
  }
  out.resize(TrimRight(out).size());
  if (out.size() > width) out.resize(width);
  return out;
}

}  // namespace vn::readers
