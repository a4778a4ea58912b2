#pragma once
// Choice of the one text part of a multipart body worth archiving.
//
// The first text part (text/plain or text/html, whichever comes first, also
// inside a nested multipart part, whose boundary then takes over) survives;
// every attachment, every later alternative and everything after the kept
// part is marked removed. A part without any Content-Type line is plain text,
// as in MIME. The preamble before the first delimiter stays.

#include <cstddef>
#include <string_view>

#include "readers/decode/body_encoding.h"
#include "readers/decode/message_lines.h"

namespace vn::readers {

/// Marks every line of [first, end) outside the chosen text part with the
/// removal marker. Returns true when the kept part is HTML. An empty boundary
/// selects nothing. `keptEncoding`, when given, receives what the kept
/// part's header says about its transfer encoding and charset.
bool SelectMimePart(MessageLines& lines, std::string_view boundary, std::size_t first, std::size_t end,
                    BodyEncoding* keptEncoding = nullptr);

}  // namespace vn::readers
