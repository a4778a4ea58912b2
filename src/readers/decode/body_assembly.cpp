#include "readers/decode/body_assembly.h"

#include <algorithm>

#include "readers/decode/enriched_text.h"
#include "readers/decode/html_text.h"
#include "base/text_util.h"

namespace vn::readers {

bool IsAolFormat(std::string_view formatName) {
  formatName = TrimRight(formatName);
  return formatName == "AOL" || formatName == "CompuServe 2000";
}

std::string AssembleBody(BodyKind kind, const MessageLines& lines, std::size_t first, std::size_t end,
                         std::string_view formatName) {
  const bool aol = IsAolFormat(formatName);
  constexpr std::size_t kRoom = kMaxBodyText - 2;  // 63,998: room for a last CR LF
  std::string text;
  text.reserve(kMaxBodyText);
  bool taken = false;
  end = std::min(end, lines.size());
  for (std::size_t i = first; i < end && text.size() < kRoom; ++i) {
    if (lines.isRemoved(i)) continue;
    const std::string_view line = lines.text(i);
    if (!taken && IsBlank(line)) continue;
    taken = true;
    const bool breakAfter = !aol && lines[i].Continued == 0;
    if (text.size() + line.size() + 2 < kMaxBodyText) {
      text.append(line);
      if (breakAfter) text.append("\r\n");
      continue;
    }
    text.append(line.substr(0, kRoom - text.size()));
    if (!aol) text.append("\r\n");
    break;
  }

  if (aol) {
    AolHtmlToText(text);
  } else if (kind == BodyKind::Html) {
    HtmlToText(text);
  } else if (kind == BodyKind::Enriched) {
    EnrichedToText(text);
  } else if (FindNoCase(std::string_view(text).substr(0, std::min<std::size_t>(8, text.size())), "HTML") !=
             std::string_view::npos) {
    HtmlToText(text);
  }
  return text;
}

}  // namespace vn::readers
