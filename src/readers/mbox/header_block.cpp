#include "readers/mbox/header_block.h"

#include <algorithm>

namespace vn::readers::mbox {

bool IsHeaderBlockLine(std::string_view line, bool folded) {
  if (line.empty()) return false;
  if (line.front() == ' ' || line.front() == '\t')
    return folded && line.find_first_not_of(" \t") != line.npos;
  const std::size_t last = std::min<std::size_t>(line.size(), 49);
  // A field name holds no blank: the search starts at position 2, so that a
  // line like "- NEW: text" (blank at 2, colon-blank later) is body text.
  for (std::size_t i = 1; i < last; ++i) {
    if (line[i] == ' ' || line[i] == '\t') return line[i - 1] == ':';
  }
  return line.size() <= 49 && line.size() >= 2 && line.back() == ':';
}

}  // namespace vn::readers::mbox
