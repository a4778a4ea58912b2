#include "readers/decode/mime_part.h"

#include <string>

#include "readers/decode/mime_header.h"
#include "readers/decode/text_util.h"

namespace vn::readers {

namespace {

bool MatchesBoundary(std::string_view line, std::string_view boundary) {
  if (line.size() < boundary.size()) return false;
  if (line.size() == boundary.size()) return line == boundary;
  return line.find(boundary) != std::string_view::npos;
}

}  // namespace

bool SelectMimePart(MessageLines& lines, std::string_view initialBoundary, std::size_t first,
                    std::size_t end, BodyEncoding* keptEncoding) {
  if (keptEncoding) *keptEncoding = BodyEncoding{};
  if (initialBoundary.empty()) return false;
  BodyEncodingScan partEncoding;
  std::string boundary(initialBoundary);
  std::string nested;
  std::string upper;
  bool inPartHeader = false, removing = false, done = false, tookPlain = false, tookHtml = false;
  bool nestedMissing = false, sawContentType = false;

  end = std::min(end, lines.size());
  for (std::size_t i = first; i < end; ++i) {
    const std::string_view line = lines.text(i);
    if (done) {
      lines.markRemoved(i);
      continue;
    }
    if (inPartHeader) {
      if (IsBlank(line)) {
        inPartHeader = false;
        if (!sawContentType) {  // a part without a type is plain text
          tookPlain = true;
          removing = false;
        }
        lines.markRemoved(i);
        continue;
      }
      partEncoding.line(line);
      UpperInto(line, upper);
      if (std::string_view(upper).starts_with("CONTENT-TYPE")) {
        sawContentType = true;
        for (std::size_t p = 12; p < 35 && p < upper.size(); ++p) {
          const std::string_view at = std::string_view(upper).substr(p);
          if (at.starts_with("TEXT/PLAIN")) {
            tookPlain = true;
            removing = false;
            break;
          }
          if (at.starts_with("TEXT/HTML")) {
            tookHtml = true;
            removing = false;
            break;
          }
          if (at.starts_with("MULTIPART/")) {
            nestedMissing = !FindBoundary(line, p + 11, nested);
            if (!nestedMissing) boundary = nested;
            break;
          }
        }
      } else if (nestedMissing && line.size() > 9) {
        nestedMissing = !FindBoundary(line, 1, nested);
        if (!nestedMissing) boundary = nested;
      }
      lines.markRemoved(i);
      continue;
    }
    if (MatchesBoundary(line, boundary)) {
      if (tookPlain || tookHtml) {
        done = true;
      } else {
        inPartHeader = true;
        removing = true;
        partEncoding.reset();
        nestedMissing = false;
        sawContentType = false;
      }
      lines.markRemoved(i);
      continue;
    }
    if (removing) lines.markRemoved(i);
  }
  if (keptEncoding && (tookPlain || tookHtml)) *keptEncoding = partEncoding.result();
  return tookHtml;
}

}  // namespace vn::readers
