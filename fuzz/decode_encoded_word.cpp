// Fuzz target: encoded words of header fields and the quoted-printable
// character decoder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_fakes.h"
#include "readers/decode/encoded_word.h"
#include "readers/decode/qp_char.h"

using namespace vn::readers;
using namespace vn::readers::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  for (std::size_t width : {60u, 100u}) Check(DecodeEncodedWord(in, width).size() <= width);
  vn::FixedString<60> name(in);
  DecodeEncodedWord(name);
  for (std::size_t i = 0; i + 3 <= in.size() && i < 64; ++i) DecodeQpChar(in.substr(i, 3));
  return 0;
}
