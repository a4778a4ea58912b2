#pragma once
// The one quoted-printable character decoder every reader uses.

#include <string_view>

namespace vn::readers {

/// Decodes the escape "=XY" given as its three characters (starting at "=").
/// Only upper-case hexadecimal digits count. "=20" and "=09" give a space,
/// "=2C" ",", "=2E" ".", "=3A" ":", "=3D" "=", "=3F" "?", and "=80" to "=FF"
/// the byte of that value; anything else gives 0 (no decoding: the caller
/// keeps the "=" and what follows as written).
char DecodeQpChar(std::string_view three);

}  // namespace vn::readers
