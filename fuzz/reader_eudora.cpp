// Fuzz target: random bytes read as a Eudora mailbox with a table of
// contents (the first two bytes give the length of the table, which comes
// next; the rest is the mailbox).

#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t tocSize = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  vn::fuzz::WriteBytes(vn::fuzz::FuzzDir() + "/In.toc", bytes.substr(0, tocSize));
  vn::fuzz::ReadAs("Eudora", "In.mbx", bytes.substr(tocSize));
  return 0;
}
