// Fuzz target: CompuServe person fields, the mail splitter and person names.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_fakes.h"
#include "readers/decode/cis_address.h"

using namespace vn::readers;
using namespace vn::readers::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  for (CisKind kind : {CisKind::Forum, CisKind::Mail}) {
    const AddressName an = FindCISAdress(kind, in);
    Check(an.address.size() <= in.size() && an.name.size() <= in.size());
  }
  SplitCisMailField(in);
  const PersonName n = ParseName(in);
  Check(n.last.size() + n.first.size() <= in.size());
  return 0;
}
