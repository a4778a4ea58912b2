#include "readers/decode/message_lines.h"

#include <algorithm>
#include <cstring>

namespace vn::readers {

void MessageLine::assign(std::string_view s) {
  Len = static_cast<uint32_t>(std::min(s.size(), kWidth));
  if (Len) std::memcpy(Text.data(), s.data(), Len);
  Continued = 0;
}

MessageLine& MessageLines::append() {
  if (used_ == entries_.size()) entries_.emplace_back();
  return entries_[used_++];
}

void MessageLines::addLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  do {
    MessageLine& e = append();
    e.assign(line);
    line.remove_prefix(e.Len);
    e.Continued = line.empty() ? 0 : 1;
  } while (!line.empty());
}

void MessageLines::addText(std::string_view text) {
  while (!text.empty()) {
    const auto nl = text.find('\n');
    if (nl == std::string_view::npos) {
      addLine(text);
      break;
    }
    addLine(text.substr(0, nl));
    text.remove_prefix(nl + 1);
  }
}

void MessageLines::markRemoved(std::size_t i) {
  entries_[i].assign(kRemovalMarker);
}

}  // namespace vn::readers
