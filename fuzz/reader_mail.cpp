// Fuzz target: random bytes read as a file of the Netscape Mail, IE Mail, Outlook Express 4 Mail reader
// family.

#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static constexpr std::string_view kFormats[] = {"Netscape Mail", "IE Mail", "Outlook Express 4 Mail"};
  return vn::fuzz::FuzzFamily(kFormats, data, size);
}
