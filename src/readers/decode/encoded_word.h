#pragma once
// Encoded words of header fields ("=?charset?B|Q?text?=").
//
// Every encoded word of a field is decoded; blanks between two encoded words
// are dropped. Charsets ISO-8859-1, ISO-8859-2, US-ASCII, WINDOWS-1252 and
// UTF-8 (any case) are known; ISO-8859-2 bytes are translated to
// Windows-1252 or a plain look-alike through the Latin-2 table, UTF-8 text
// to Windows-1252. The encoding letter must be an upper-case "B" or "Q". A
// word not recognised is left as written. Each word yields at most 100
// characters.

#include <cstddef>
#include <string>
#include <string_view>

#include "store/fixed_string.h"

namespace vn::readers {

/// Windows-1252 byte (or ASCII look-alike) for an ISO-8859-2 byte; bytes
/// below 160 are returned unchanged.
char Latin2ToWindows(char c);

/// Decodes the encoded words of `field`; the result is cut to `width`.
std::string DecodeEncodedWord(std::string_view field, std::size_t width);

/// In place on a record field.
template <std::size_t N>
void DecodeEncodedWord(FixedString<N>& field) {
  field = DecodeEncodedWord(field.view(), N);
}

}  // namespace vn::readers
