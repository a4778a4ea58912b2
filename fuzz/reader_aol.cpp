// Fuzz target: random bytes read as a file of the binary mail-store reader of "AOL", "CompuServe 2000".

#include "binary_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static constexpr std::string_view kFormats[] = {"AOL", "CompuServe 2000"};
  return vn::fuzz::FuzzBinaryFamily(kFormats, data, size);
}
