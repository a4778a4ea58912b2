#include "readers/mbox/mbox_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "readers/decode/mime_header.h"
#include "base/text_util.h"
#include "base/user_channel.h"

namespace vn::readers::mbox {

uint32_t MboxReader::batchSize(const ReaderContext& context) const {
  return std::max<uint32_t>(1, context.options().recordsPerStep);
}

std::string MboxReader::MultipartBoundary(const MessageLines& lines, std::size_t first) {
  std::string field;
  for (std::size_t i = first; i < lines.size() && !IsBlank(lines.text(i)); ++i) {
    if (IsFoldLine(lines.text(i))) continue;
    i = UnfoldField(lines, i, lines.size(), field);
    if (!StartsWithNoCase(field, "Content-Type:")) continue;
    const ContentType type = ParseContentType(std::string_view(field).substr(13));
    if (type.type == "multipart") return type.boundary;
  }
  return {};
}

bool MboxReader::EndsParts(const MessageLines& lines, std::string_view boundary) {
  if (lines.empty()) return false;
  const std::string_view last = TrimRight(lines.text(lines.size() - 1));
  return last.size() == boundary.size() + 4 && last.starts_with("--") && last.ends_with("--") &&
         last.substr(2, boundary.size()) == boundary;
}

HeaderServices MboxReader::Services(ReaderContext& context) {
  return HeaderServices{FormatName(context), context.owner(), context, context, context};
}

bool MboxReader::step(ReaderContext& context, uint8_t& phase, const std::string& path, uint64_t& progress) {
  if (phase == 0) {
    lines_.clear();
    progress = 0;
    if (!scanner_.open(path)) {
      const int error = errno;
      context.user().message("Warning!", path + " cannot be opened\r\n" + std::strerror(error) +
                                             "\r\nThis file will be skipped!");
      return true;
    }
    // An empty file has no first record: nothing to read, nothing to say.
    // A byte-order mark is not part of the first line.
    if (scanner_.window().ahead(3) == "\xEF\xBB\xBF") scanner_.window().advance(3);
    if (scanner_.window().fileSize() == 0 || !begin(context, path)) {
      scanner_.close();
      return true;
    }
    phase = kPhaseReading;
    messagesFound_ = 0;
    messageOffset_ = 0;
    return false;
  }
  for (uint32_t n = batchSize(context); n > 0; --n) {
    if (!readMessage(context)) {
      // A file that gave no message is named once, so it is not lost unseen.
      if (messagesFound_ == 0) context.countMalformed(0, "not a mail file");
      progress = scanner_.window().fileSize();
      scanner_.close();
      lines_.clear();
      return true;
    }
  }
  progress = scanner_.window().consumed();
  return false;
}

}  // namespace vn::readers::mbox
