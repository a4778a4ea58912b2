#pragma once
// Bodies sent in base64 or in UTF-8. The archive stores the readable text of
// a message in Windows-1252, so the kept body (or the kept MIME part) is
// decoded from base64 when its header says so, and converted from UTF-8 or
// ISO-8859-2 when its charset says so. Quoted-printable escapes are decoded
// earlier, while the lines are read.

#include <cstddef>
#include <string_view>

#include "readers/decode/charset.h"
#include "readers/decode/message_lines.h"

namespace vn::readers {

/// What a MIME header says about the bytes of the body it heads.
struct BodyEncoding {
  bool base64 = false;
  TextCharset charset = TextCharset::Other;
};

/// Reads the header lines of a message or of a MIME part one at a time and
/// notes the transfer encoding and the charset (also from a folded
/// continuation of the Content-Type field).
class BodyEncodingScan {
 public:
  void line(std::string_view line);
  void reset() { *this = BodyEncodingScan{}; }
  const BodyEncoding& result() const { return encoding_; }

 private:
  BodyEncoding encoding_;
  bool inContentType_ = false;
};

/// Most bytes and lines a base64 body is decoded to: more than the 64,000
/// characters the archive keeps (so HTML shrunk to text still fills them),
/// and a bound on the memory a hostile body can claim.
inline constexpr std::size_t kMaxDecodedBody = 512 * 1024;
inline constexpr std::size_t kMaxDecodedLines = 32'000;

/// Decodes the lines [first, lines.size()) that are not removed, as
/// `encoding` asks: base64 lines are decoded (up to kMaxDecodedBody bytes
/// and kMaxDecodedLines lines), marked removed and the text appended as new
/// lines; then UTF-8 or
/// ISO-8859-2 text is converted to Windows-1252 in place. Nothing happens
/// for a plain body in another charset.
void DecodeBody(MessageLines& lines, std::size_t first, const BodyEncoding& encoding);

}  // namespace vn::readers
