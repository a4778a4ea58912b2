#include "readers/decode/body_encoding.h"

#include <algorithm>
#include <string>

#include "readers/decode/base64.h"
#include "readers/decode/encoded_word.h"
#include "readers/decode/qp_char.h"
#include "base/text_util.h"

namespace vn::readers {

namespace {

std::string Convert(std::string_view text, const BodyEncoding& encoding) {
  if (!encoding.charsetName.empty()) return ToWindows1252(text, encoding.charsetName);
  if (encoding.charset == TextCharset::Utf8) return Utf8ToWindows1252(text);
  std::string out(text);
  if (encoding.charset == TextCharset::Latin2)
    for (char& c : out) c = Latin2ToWindows(c);
  return out;
}

bool NeedsConversion(const BodyEncoding& encoding) {
  if (!encoding.charsetName.empty()) return ToWindows1252("\xC3\xA9", encoding.charsetName) != "\xC3\xA9";
  return encoding.charset != TextCharset::Other;
}

// Converts the physical line made of entries [i, j) in place; the converted
// line is never longer, so it fits the same entries.
void ConvertLine(MessageLines& lines, std::size_t i, std::size_t j, const BodyEncoding& encoding) {
  std::string line;
  for (std::size_t k = i; k < j; ++k) line.append(lines.text(k));
  std::string converted = Convert(line, encoding);
  if (converted == line) return;
  converted.resize(std::min(converted.size(), line.size()));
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
    const std::string_view value = Trim(line.substr(26));
    encoding_.base64 = StartsWithNoCase(value, "base64");
    encoding_.quotedPrintable = StartsWithNoCase(value, "quoted-printable");
    return;
  }
  if (!inContentType_) return;
  const std::size_t at = FindNoCase(line, "charset=");
  if (at == std::string_view::npos) return;
  std::string_view name = line.substr(at + 8);
  if (!name.empty() && name[0] == '"') name.remove_prefix(1);
  name = name.substr(0, name.find_first_of("\"; \t"));
  encoding_.charset = CharsetOfName(name);
  encoding_.charsetName = std::string(name.substr(0, std::min<std::size_t>(name.size(), 40)));
}

void DecodeBody(MessageLines& lines, std::size_t first, const BodyEncoding& encoding) {
  const std::size_t end = lines.size();
  if (encoding.base64 || encoding.quotedPrintable) {
    std::string bytes;
    Base64Decoder decoder;
    char byte;
    for (std::size_t i = first; i < end; ++i) {
      if (lines.isRemoved(i)) continue;
      if (bytes.size() < kMaxDecodedBody) {
        if (encoding.base64) {
          for (char c : lines.text(i))
            if (decoder.feed(c, &byte)) bytes.push_back(byte);
        } else if (lines[i].Continued) {
          bytes.append(lines.text(i));  // the physical line goes on in the next entry
        } else {
          // The entries of one physical line were appended as they came; the
          // line is decoded once it is whole.
          std::size_t start = i;
          while (start > first && lines[start - 1].Continued && !lines.isRemoved(start - 1)) --start;
          std::size_t raw = 0;
          for (std::size_t k = start; k < i; ++k) raw += lines[k].Len;
          std::string line = bytes.substr(bytes.size() - raw);
          line.append(lines.text(i));
          bytes.resize(bytes.size() - raw);
          if (!DecodeQuotedPrintableLine(line, bytes)) bytes.push_back('\n');
        }
      }
      lines.markRemoved(i);
    }
    if (bytes.size() > kMaxDecodedBody) bytes.resize(kMaxDecodedBody);
    const std::string text = Convert(bytes, encoding);
    std::size_t added = 0;
    for (std::size_t at = 0; at < text.size() && added < kMaxDecodedLines; ++added) {
      std::size_t eol = text.find_first_of("\r\n", at);
      if (eol == std::string::npos) eol = text.size();
      lines.addLine(std::string_view(text).substr(at, eol - at));
      at = eol + (text.compare(eol, 2, "\r\n") == 0 ? 2 : 1);
    }
    return;
  }
  if (!NeedsConversion(encoding)) return;
  for (std::size_t i = first; i < end;) {
    std::size_t j = i + 1;
    while (j < end && lines[j - 1].Continued) ++j;
    if (!lines.isRemoved(i)) ConvertLine(lines, i, j, encoding);
    i = j;
  }
}

}  // namespace vn::readers
