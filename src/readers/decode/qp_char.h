#pragma once
// The one quoted-printable character decoder every reader uses.

#include <string>
#include <string_view>

namespace vn::readers {

/// The byte written as two hexadecimal digits (either case) at the start of
/// `two`, or -1 when they are not two such digits.
int QpHexByte(std::string_view two);

/// Decodes one physical line of a quoted-printable body and appends it to
/// `out`: "=XY" escapes (either case) become their byte, an "=" that ends the
/// line (trailing blanks allowed) is a soft line break and leaves nothing,
/// any other "=" stays as written. Returns true when the line ended in a soft
/// break, so the next line continues it.
bool DecodeQuotedPrintableLine(std::string_view line, std::string& out);

/// The narrow decoder of the HTML converter, for escapes left in HTML text.
/// Decodes the escape "=XY" given as its three characters (starting at "=").
/// Only upper-case hexadecimal digits count. "=20" and "=09" give a space,
/// "=2C" ",", "=2E" ".", "=3A" ":", "=3D" "=", "=3F" "?", and "=80" to "=FF"
/// the byte of that value; anything else gives 0 (no decoding: the caller
/// keeps the "=" and what follows as written).
char DecodeQpChar(std::string_view three);

}  // namespace vn::readers
