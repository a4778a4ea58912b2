// Fuzz target: random bytes read as a file of the Gravity reader family.

#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static constexpr std::string_view kFormats[] = {"Gravity"};
  return vn::fuzz::FuzzFamily(kFormats, data, size);
}
