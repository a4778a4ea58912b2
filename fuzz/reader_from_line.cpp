// Fuzz target: random bytes read as a file of the Winvn, Generic Mail Type 2, Poco Mail reader family.

#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static constexpr std::string_view kFormats[] = {"Winvn", "Generic Mail Type 2", "Poco Mail"};
  return vn::fuzz::FuzzFamily(kFormats, data, size);
}
