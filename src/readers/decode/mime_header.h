#pragma once
// Header lines of Internet messages: what kind a line is, and the multipart
// boundary a Content-Type header carries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/decode/message_lines.h"

namespace vn::readers {

/// Codes of ClassifyHeaderLine.
enum class HeaderLineClass : uint8_t {
  Body = 0,
  Sender = 1,       // From:
  Date = 2,         // Date:
  Receiver = 3,     // To:
  Subject = 4,      // Subject:
  Newsgroups = 5,   // Newsgroups:
  MessageId = 6,    // Message-ID:
  OtherHeader = 99  // a header that the readers skip, or a mailbox separator line
};

/// Classifies a line by its first 50 characters, case-insensitively.
HeaderLineClass ClassifyHeaderLine(std::string_view line);

/// What a Content-Type value says (type and subtype in lower case).
struct ContentType {
  std::string type;     // "text", "multipart", ...; empty when the value names none
  std::string subtype;  // "plain", "html", "alternative", ...
  std::string boundary;  // the boundary parameter, at most 100 characters
  std::string charset;   // the charset parameter
  bool is(std::string_view t, std::string_view s) const { return type == t && subtype == s; }
  /// An image, sound, program file, ...: no text to keep.
  bool isBinary() const {
    return !type.empty() && type != "text" && type != "multipart" && type != "message";
  }
};

/// Reads an (unfolded) Content-Type value: "type/subtype" and the
/// parameters after it, quoted or not, in any case.
ContentType ParseContentType(std::string_view value);

/// Joins the header field that begins at entry `i` into `out` (without its
/// line ends): the 400-character entries of its physical line and the
/// continuation lines after it, that is every following line that begins
/// with a blank or a tab and is not blank itself. The line break of a fold
/// goes, a tab that begins a continuation becomes a blank. Entries at and
/// after `end` are not read; at most 4,000 characters are kept. Returns the
/// index of the field's last entry.
std::size_t UnfoldField(const MessageLines& lines, std::size_t i, std::size_t end, std::string& out);

/// True for a line that begins a header field: a field name (printable
/// characters other than blank and colon) directly followed by a colon.
bool IsFieldLine(std::string_view line);

/// True for a line that continues the header field before it.
inline bool IsFoldLine(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t') && line.find_first_not_of(" \t") != line.npos;
}

/// Extracts the value of a "boundary=" parameter (any case) from a header line,
/// searching from 1-based position `start`. A quoted value ends at its closing
/// quote, an unquoted one at ";" or a blank. Returns false, leaving `boundary`
/// empty, while no usable value has been found. At most 100 characters.
bool FindBoundary(std::string_view line, std::size_t start, std::string& boundary);

}  // namespace vn::readers
