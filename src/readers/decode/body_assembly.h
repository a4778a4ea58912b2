#pragma once
// Joins the kept lines of a message into the text that the archive stores
// (at most 64,000 bytes) and turns HTML and enriched text into plain text.

#include <cstddef>
#include <string>
#include <string_view>

#include "readers/decode/message_lines.h"

namespace vn::readers {

/// Longest message text the archive stores.
inline constexpr std::size_t kMaxBodyText = 64'000;

/// True for the formats whose bodies are HTML fragments joined without line
/// breaks ("AOL" and "CompuServe 2000").
bool IsAolFormat(std::string_view formatName);

/// Assembles lines [first, end): removed lines are skipped, leading blank
/// lines too; each line ends in CR LF unless it is continued (AOL formats:
/// no separators). A line that would reach the limit is cut so that the text
/// with its CR LF is exactly 64,000 bytes; later lines are dropped. Then
/// AOL formats go through AolHtmlToText, HTML (or a plain body beginning
/// with "HTML" in its first 8 characters) through HtmlToText, enriched text
/// through EnrichedToText.
std::string AssembleBody(BodyKind kind, const MessageLines& lines, std::size_t first, std::size_t end,
                         std::string_view formatName);

}  // namespace vn::readers
