// Fuzz target: both HTML converters and the enriched-text converter. The
// input is cut to the 64,000 bytes a message text can hold.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_fakes.h"
#include "readers/decode/body_assembly.h"
#include "readers/decode/enriched_text.h"
#include "readers/decode/html_text.h"

using namespace vn::readers;
using namespace vn::readers::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), std::min(size, kMaxBodyText));
  std::string a = in;
  HtmlToText(a);
  Check(a.size() <= kMaxBodyText);
  std::string b = in;
  AolHtmlToText(b);
  Check(b.size() <= kMaxBodyText);
  std::string c = in;
  EnrichedToText(c);
  Check(c.size() <= in.size());
  return 0;
}
