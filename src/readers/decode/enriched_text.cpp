#include "readers/decode/enriched_text.h"

#include "readers/decode/body_assembly.h"
#include "base/text_util.h"

namespace vn::readers {

void EnrichedToText(std::string& text) {
  const std::string_view in = text;
  std::string out;
  out.reserve(std::min(in.size(), kMaxBodyText));
  bool copying = true;
  bool inCommand = false;
  std::size_t cmdStart = 0;  // index of the "<" that opened the command
  auto copy = [&](std::string_view s) {
    if (copying && out.size() < kMaxBodyText) out.append(s.substr(0, kMaxBodyText - out.size()));
  };

  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (!inCommand) {
      if (c == '<') {
        inCommand = true;
        cmdStart = i;
      } else {
        copy(in.substr(i, 1));
      }
      continue;
    }
    if (c == '<') {
      if (i == cmdStart + 1) {
        // "<<": literal text up to and including the next ">".
        const auto gt = in.find('>', i);
        const std::size_t stop = gt == std::string_view::npos ? in.size() : gt + 1;
        copy(in.substr(i, stop - i));
        inCommand = false;
        i = stop - 1;
      } else {
        copy(in.substr(cmdStart, i - cmdStart));  // the earlier "<" was text
        cmdStart = i;
      }
      continue;
    }
    if (c == '>') {
      inCommand = false;
      std::string_view name = in.substr(cmdStart + 1, std::min<std::size_t>(i - cmdStart - 1, 1000));
      const bool closing = !name.empty() && name.front() == '/';
      if (closing) name.remove_prefix(1);
      name = TrimRight(name);
      if (name.size() == 5 && StartsWithNoCase(name, "PARAM")) copying = closing;
    }
  }
  if (inCommand) copy(in.substr(cmdStart));
  text = std::move(out);
}

}  // namespace vn::readers
