#pragma once
// The one decoding path of message bodies. The archive stores the readable
// text of a message in Windows-1252, so the kept body (or the kept MIME part)
// is decoded from base64 or quoted-printable when its header says so, and
// converted from the charset its header names (charset.h). Lines are read
// as written (the line scanner decodes nothing), so this is the only place
// where a transfer encoding is undone.

#include <cstddef>
#include <string>
#include <string_view>

#include "readers/decode/charset.h"
#include "readers/decode/message_lines.h"

namespace vn::readers {

/// What a MIME header says about the bytes of the body it heads.
struct BodyEncoding {
  bool base64 = false;
  TextCharset charset = TextCharset::Other;  // the charset parameter, as far as this enum tells it
  bool quotedPrintable = false;
  std::string charsetName;  // the charset parameter as written; empty when none
};

/// Reads the header fields of a message or of a MIME part one at a time and
/// notes the transfer encoding and the charset. A field may be given
/// unfolded or as its physical lines (the charset is then also found on a
/// folded continuation of the Content-Type field).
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
/// `encoding` asks. Base64 and quoted-printable lines are decoded (up to
/// kMaxDecodedBody bytes and kMaxDecodedLines lines), converted from their
/// charset, marked removed and the text appended as new lines; a body
/// without transfer encoding is converted from its charset in place.
/// Nothing happens for a plain body in Latin-1, Windows-1252 or without a
/// charset.
void DecodeBody(MessageLines& lines, std::size_t first, const BodyEncoding& encoding);

}  // namespace vn::readers
