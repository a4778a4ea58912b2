#pragma once
// Cutting a message text held in memory into the line list, with the line
// rules of the mbox-family readers (the scan machine of readers/scan does the
// same for texts read straight from a file): lines end at CR LF or LF, a line
// longer than 400 characters continues in further entries, and the bytes are
// kept as written. Quoted-printable escapes and soft breaks are decoded later,
// with the body, and only where the message declares that encoding.
//
// The binary stores rebuild each message in memory first (from a chain of
// blocks, or from a length-delimited record), so they cut it here.

#include <string_view>

#include "readers/decode/message_lines.h"

namespace vn::readers::binary {

/// Appends the lines of `text` to `out`. A last line without a line end is
/// added too. Lines stop being added once `maxEntries` entries (give or take
/// the entries of the last line) were added: the stored text is cut
/// at 64,000 bytes, which even empty lines (two bytes each) fill with 32,000
/// entries, so the default keeps every line that can reach the archive while
/// a message of nothing but line ends cannot make the list huge.
void CutLines(std::string_view text, MessageLines& out, std::size_t maxEntries = 40'000);

}  // namespace vn::readers::binary
