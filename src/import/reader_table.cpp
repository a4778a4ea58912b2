// The readers of the import formats: every reader family registers its
// formats here, by the names of the format table.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "import/formats.h"
#include "import/reader.h"
#include "readers/binary/binary_readers.h"
#include "readers/cis/cis_reader.h"
#include "readers/mbox/mbox_readers.h"
#include "readers/outlook/pff_client.h"

namespace vn::import {

namespace {

using MakeFamilyReader = std::unique_ptr<readers::ReaderStep> (*)(std::string_view formatName);

/// Registers one reader family for every format of `names` that the format
/// table knows; the family's factory is told which format it reads.
void registerFamily(std::span<const std::string_view> names, MakeFamilyReader make) {
  for (std::string_view name : names)
    if (const Format* f = findFormatByName(name))
      registerReader(f->code, [make, formatName = std::string(f->name)] { return make(formatName); });
}

bool registerBuiltInReaders() {
  registerFamily(readers::mbox::kMboxFormats, readers::mbox::MakeMboxReader);
  registerFamily(readers::cis::kCisFormats, readers::cis::MakeCisReader);
  registerFamily(readers::binary::kBinaryFormats, readers::binary::MakeBinaryReader);
  registerReader(kOutlookMail, readers::outlook::MakeOutlookReader);
  return true;
}

const bool kRegistered = registerBuiltInReaders();

}  // namespace

}  // namespace vn::import
