#pragma once
// The line tests of the readers that find a message by its separator line
// or its header block (From-line, header-start and mail readers).

#include <string_view>

namespace vn::readers::mbox {

/// True when `line` can stand in a header block: a field name (printable
/// characters other than blank and colon) directly followed by a colon
/// within the first 76 characters. When `folded` is true (a header line came
/// before), a line beginning with a blank or a tab (even one of blanks
/// only) continues the previous header and counts as well.
bool IsHeaderBlockLine(std::string_view line, bool folded);

/// True when `line` is a mailbox separator in the shape mail programs write
/// it: "From ", a sender (not blank) and either an at sign in the sender or
/// a date after it with a month name and a time ("From jane@example.com Mon
/// Mar  2 10:00:00 1998", "From news!anna Sun Mar 15 10:00:00 1998",
/// "From 1844@xxx"), or a bare "From " or "From - " (the header block that
/// must follow decides). Body text that merely begins with "From " ("From
/// what I read, do this:") is no separator.
bool IsMboxFromLine(std::string_view line);

/// True when `line` is the "From - " line a Netscape folder puts before
/// each message: "From - " and a date with a month name and a time (or
/// nothing more).
bool IsNetscapeFromLine(std::string_view line);

}  // namespace vn::readers::mbox
