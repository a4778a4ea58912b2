#include "readers/binary/text_lines.h"

namespace vn::readers::binary {

void CutLines(std::string_view s, MessageLines& out, std::size_t maxEntries) {
  const std::size_t limit = out.size() + maxEntries;
  while (!s.empty() && out.size() < limit) {
    const std::size_t lf = s.find('\n');
    out.addLine(s.substr(0, lf));  // a CR before the LF is dropped there
    if (lf == std::string_view::npos) break;
    s.remove_prefix(lf + 1);
  }
}

}  // namespace vn::readers::binary
