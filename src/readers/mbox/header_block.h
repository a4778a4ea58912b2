#pragma once
// The header-line test of the readers that find a message by its header
// block (From-line and header-start readers).

#include <string_view>

namespace vn::readers::mbox {

/// True when `line` can stand in a header block: it does not begin with a
/// blank or a tab, and its first blank or tab (looked for from position 2 to
/// 49) follows a colon; a line that ends right after such a colon ("X-Spam-
/// Level:") counts too. When `folded` is true (a header line came before),
/// a line beginning with a blank or a tab continues the previous header and
/// counts as well.
bool IsHeaderBlockLine(std::string_view line, bool folded);

}  // namespace vn::readers::mbox
