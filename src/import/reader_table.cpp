// The readers of the import formats: every reader family registers its
// formats here, by the names of the format table.

#include <string>

#include "import/formats.h"
#include "import/reader.h"
#include "readers/binary/binary_readers.h"
#include "readers/mbox/mbox_readers.h"

namespace vn::import {

namespace {

bool registerBuiltInReaders() {
  for (std::string_view name : readers::mbox::kMboxFormats) {
    const Format* f = findFormatByName(name);
    if (f == nullptr) continue;
    registerReader(f->code,
                   [formatName = std::string(f->name)] { return readers::mbox::MakeMboxReader(formatName); });
  }
  for (std::string_view name : readers::binary::kBinaryFormats)
    if (const Format* f = findFormatByName(name))
      registerReader(f->code, [n = std::string(name)] { return readers::binary::MakeBinaryReader(n); });
  return true;
}

const bool kRegistered = registerBuiltInReaders();

}  // namespace

}  // namespace vn::import
