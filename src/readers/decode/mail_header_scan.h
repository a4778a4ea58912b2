#pragma once
// The header scan of the mail readers: the four fields a mail needs, the body
// kind, the multipart boundary and the text part, and whether the owner sent
// or received the mail.

#include <cstddef>
#include <string>
#include <string_view>

#include "readers/decode/header_fields.h"
#include "readers/decode/message_lines.h"
#include "readers/reader_context.h"

namespace vn::readers {

/// Result of ScanMailHeader.
struct MailHeaderResult {
  bool accepted = false;  // false: a news article
  BodyKind bodyKind = BodyKind::Plain;
  std::size_t firstBodyLine = 0;  // the line after the blank line that ends the header
  std::string boundary;           // handed to the "Outlook Express 5 Mail" reader, which selects itself
  HeaderFields fields;            // date, time, subject, sender, receiver, mail type
};

/// Scans the header of one mail from `first` to the first blank line (each
/// field unfolded), then selects the text part of a multipart body and
/// decodes the kept body (DecodeBody). A multipart body without a boundary
/// is kept as plain text.
MailHeaderResult ScanMailHeader(MessageLines& lines, std::size_t first, std::string_view formatName,
                                const OwnerIdentity& owner);

/// The smaller scan for readers that take sender, date and subject
/// themselves: finds body kind and boundary, moves `index` to the first
/// non-blank body line, selects the text part and (when `count` covers the
/// whole list) decodes the kept body. Returns true when the body is HTML.
/// Lines at and after `count` are not read.
bool ScanMimeHeader(MessageLines& lines, std::size_t count, std::size_t& index);

}  // namespace vn::readers
