#include "readers/decode/body_encoding.h"

#include <string>

#include "readers/decode/base64.h"
#include "readers/decode/encoded_word.h"
#include "readers/decode/text_util.h"

namespace vn::readers {

namespace {

std::string Convert(std::string_view text, TextCharset charset) {
  if (charset == TextCharset::Utf8) return Utf8ToWindows1252(text);
  std::string out(text);
  if (charset == TextCharset::Latin2)
    for (char& c : out) c = Latin2ToWindows(c);
  return out;
}

// Converts the physical line made of entries [i, j) in place; the converted
// line is never longer, so it fits the same entries.
void ConvertLine(MessageLines& lines, std::size_t i, std::size_t j, TextCharset charset) {
  std::string line;
  for (std::size_t k = i; k < j; ++k) line.append(lines.text(k));
  const std::string converted = Convert(line, charset);
  if (converted == line) return;
  std::size_t at = 0;
  for (std::size_t k = i; k < j; ++k) {
    const std::size_t n = k + 1 < j ? std::min(MessageLine::kWidth, converted.size() - at) : converted.size() - at;
    lines[k].assign(std::string_view(converted).substr(at, n));
    lines[k].Continued = k + 1 < j ? 1 : 0;
    at += n;
  }
}

}  // namespace

void BodyEncodingScan::line(std::string_view line) {
  const bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
  if (!folded) inContentType_ = StartsWithNoCase(line, "Content-Type:");
  if (StartsWithNoCase(line, "Content-Transfer-Encoding:")) {
    encoding_.base64 = StartsWithNoCase(Trim(line.substr(26)), "base64");
    return;
  }
  if (!inContentType_) return;
  const std::size_t at = FindNoCase(line, "charset=");
  if (at == std::string_view::npos) return;
  std::string_view name = line.substr(at + 8);
  if (!name.empty() && name[0] == '"') name.remove_prefix(1);
  encoding_.charset = CharsetOfName(name);
}

void DecodeBody(MessageLines& lines, std::size_t first, const BodyEncoding& encoding) {
  const std::size_t end = lines.size();
  if (encoding.base64) {
    std::string bytes;
    Base64Decoder decoder;
    char byte;
    for (std::size_t i = first; i < end; ++i) {
      if (lines.isRemoved(i)) continue;
      for (char c : lines.text(i))
        if (decoder.feed(c, &byte) && bytes.size() < kMaxDecodedBody) bytes.push_back(byte);
      lines.markRemoved(i);
    }
    const std::string text = Convert(bytes, encoding.charset);
    std::size_t added = 0;
    for (std::size_t at = 0; at < text.size() && added < kMaxDecodedLines; ++added) {
      std::size_t eol = text.find('\n', at);
      if (eol == std::string::npos) eol = text.size();
      lines.addLine(std::string_view(text).substr(at, eol - at));
      at = eol + 1;
    }
    return;
  }
  if (encoding.charset == TextCharset::Other) return;
  for (std::size_t i = first; i < end;) {
    std::size_t j = i + 1;
    while (j < end && lines[j - 1].Continued) ++j;
    if (!lines.isRemoved(i)) ConvertLine(lines, i, j, encoding.charset);
    i = j;
  }
}

}  // namespace vn::readers
