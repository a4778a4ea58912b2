#pragma once
// Encoded words of header fields ("=?charset?B|Q?text?=").
//
// Every encoded word of a field is decoded; blanks between two encoded words
// are dropped. The encoding letter may be "B", "b", "Q" or "q"; the charset
// is any that ToWindows1252 (charset.h) converts, adjacent words of one
// charset being converted together. A word that is not well formed is left
// as written.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/fixed_string.h"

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
