#pragma once
// Choice of the one text part of a multipart body worth archiving.
//
// The body is split at its delimiter lines ("--" and the boundary at the
// start of a line, nothing but blanks after it, or "--" for the last one).
// In multipart/alternative the text/plain part is kept, else the first other
// text part (HTML); in every other multipart (mixed, signed, encrypted,
// related, report, ...) the first text part that is no attachment. Nested
// multiparts are followed to any reasonable depth. A part without any
// Content-Type line is plain text, as in MIME. Everything else (preamble,
// part headers, attachments, signatures, epilogue) is marked removed; when
// there is no text part at all the preamble stays.

#include <cstddef>
#include <string_view>

#include "readers/decode/body_encoding.h"
#include "readers/decode/message_lines.h"

namespace vn::readers {

/// Marks every line of [first, end) outside the chosen text part with the
/// removal marker. Returns true when the kept part is HTML. An empty boundary
/// selects nothing. `keptEncoding`, when given, receives what the kept
/// part's header says about its transfer encoding and charset (the caller
/// hands it to DecodeBody). `alternative` is true when the message itself is
/// multipart/alternative.
bool SelectMimePart(MessageLines& lines, std::string_view boundary, std::size_t first, std::size_t end,
                    BodyEncoding* keptEncoding = nullptr, bool alternative = false);

}  // namespace vn::readers
