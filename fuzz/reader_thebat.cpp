// Fuzz target: random bytes read as a file of the binary mail-store reader of "TheBat".

#include "binary_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static constexpr std::string_view kFormats[] = {"TheBat"};
  return vn::fuzz::FuzzBinaryFamily(kFormats, data, size);
}
