#pragma once
// Header lines of Internet messages: what kind a line is, and the multipart
// boundary a Content-Type header carries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

/// Extracts the value of a "boundary=" parameter (any case) from a header line,
/// searching from 1-based position `start`. A quoted value ends at its closing
/// quote, an unquoted one at ";" or a blank. Returns false, leaving `boundary`
/// empty, while no usable value has been found. At most 100 characters.
bool FindBoundary(std::string_view line, std::size_t start, std::string& boundary);

}  // namespace vn::readers
