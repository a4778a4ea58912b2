// The readers of the import formats: every reader family registers its
// formats here, by the names of the format table.

#include <string>

#include "import/formats.h"
#include "import/reader.h"
#include "readers/cis/cis_reader.h"
#include "readers/mbox/mbox_readers.h"
#include "readers/outlook/pff_client.h"

namespace vn::import {

namespace {

bool registerBuiltInReaders() {
  for (std::string_view name : readers::mbox::kMboxFormats) {
    const Format* f = findFormatByName(name);
    if (f == nullptr) continue;
    registerReader(f->code,
                   [formatName = std::string(f->name)] { return readers::mbox::MakeMboxReader(formatName); });
  }
  for (std::string_view name : readers::cis::kCisFormats) {
    const Format* f = findFormatByName(name);
    if (f == nullptr) continue;
    registerReader(f->code,
                   [formatName = std::string(f->name)] { return readers::cis::MakeCisReader(formatName); });
  }
  registerReader(kOutlookMail, readers::outlook::MakeOutlookReader);
  return true;
}

const bool kRegistered = registerBuiltInReaders();

}  // namespace

}  // namespace vn::import
