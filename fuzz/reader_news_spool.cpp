// Fuzz target: random bytes read as a file of the Netscape News, IE News, Outlook Express 4 News reader
// family.

#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static constexpr std::string_view kFormats[] = {"Netscape News", "IE News", "Outlook Express 4 News"};
  return vn::fuzz::FuzzFamily(kFormats, data, size);
}
