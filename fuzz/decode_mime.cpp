// Fuzz target: MIME part selection and body assembly. The first byte picks
// the body kind and the format; the second the boundary length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_fakes.h"
#include "readers/decode/body_assembly.h"
#include "readers/decode/mail_header_scan.h"
#include "readers/decode/mime_header.h"
#include "readers/decode/mime_part.h"

using namespace vn::readers;
using namespace vn::readers::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static constexpr std::string_view kFormats[] = {"Eudora", "AOL", "CompuServe 2000", "Netscape Mail"};
  const uint8_t mode = data[0];
  const std::size_t boundaryLen = data[1] % 16;
  std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string boundary(text.substr(0, boundaryLen));
  text.remove_prefix(std::min(boundaryLen, text.size()));
  const auto kind = static_cast<BodyKind>(mode % 3);
  const std::string_view format = kFormats[(mode >> 2) % 4];

  static MessageLines lines;
  lines.clear();
  lines.addText(text);
  const bool html = SelectMimePart(lines, boundary, 0, lines.size());
  const std::string body = AssembleBody(html ? BodyKind::Html : kind, lines, 0, lines.size(), format);
  Check(body.size() <= kMaxBodyText);

  lines.clear();
  lines.addText(text);
  std::size_t index = 0;
  ScanMimeHeader(lines, lines.size(), index);
  Check(index <= lines.size());
  const std::string body2 = AssembleBody(kind, lines, index, lines.size(), format);
  Check(body2.size() <= kMaxBodyText);

  std::string found;
  for (std::size_t i = 0; i < lines.size() && i < 50; ++i) {
    ClassifyHeaderLine(lines.text(i));
    FindBoundary(lines.text(i), 1 + mode % 30, found);
    Check(found.size() <= 100);
  }
  return 0;
}
