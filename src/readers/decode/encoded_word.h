#pragma once
// Encoded words of header fields ("=?charset?B|Q?text?=").
//
// Only the first encoded word of a field is decoded. Charsets ISO-8859-1,
// ISO-8859-2, US-ASCII and WINDOWS-1252 (any case) are known; ISO-8859-2
// bytes are translated to Windows-1252 or a plain look-alike through the
// Latin-2 table. The encoding letter must be an upper-case "B" or "Q".
// Anything not recognised leaves the field unchanged.

#include <cstddef>
#include <string>
#include <string_view>

#include "store/fixed_string.h"

namespace vn::readers {

/// Windows-1252 byte (or ASCII look-alike) for an ISO-8859-2 byte; bytes
/// below 160 are returned unchanged.
char Latin2ToWindows(char c);

/// Decodes the first encoded word of `field`; the result is cut to `width`.
std::string DecodeEncodedWord(std::string_view field, std::size_t width);

/// In place on a record field.
template <std::size_t N>
void DecodeEncodedWord(FixedString<N>& field) {
  field = DecodeEncodedWord(field.view(), N);
}

}  // namespace vn::readers
