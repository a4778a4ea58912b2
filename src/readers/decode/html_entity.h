#pragma once
// Character entities of HTML text, decoded to Windows-1252 bytes.

#include <cstddef>
#include <string_view>

namespace vn::readers {

/// Decodes the entity whose name follows an "&". `after` is the text after the
/// "&". On success stores the byte in `out` and the number of characters of
/// `after` the entity used (its name and ";") in `used`. Unknown names, and
/// numeric values of 0 or beyond 255, are no entity: the caller writes the
/// "&" and goes on. A known suffix after an unusual first letter ("&xuml;")
/// gives that first letter.
bool DecodeEntity(std::string_view after, char& out, std::size_t& used);

}  // namespace vn::readers
