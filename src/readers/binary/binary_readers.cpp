#include "readers/binary/binary_readers.h"

#include "readers/binary/aol_reader.h"
#include "readers/binary/dbx_reader.h"
#include "readers/binary/pegasus_reader.h"
#include "readers/binary/thebat_reader.h"
#include "base/text_util.h"

namespace vn::readers::binary {

std::unique_ptr<ReaderStep> MakeBinaryReader(std::string_view name) {
  name = TrimRight(name);
  if (name == "Outlook Express 5 Mail" || name == "Outlook Express 5 News")
    return std::make_unique<DbxReader>();
  if (name == "Pegasus") return std::make_unique<PegasusReader>();
  if (name == "TheBat") return std::make_unique<TheBatReader>();
  if (name == "AOL" || name == "CompuServe 2000") return std::make_unique<AolReader>();
  return nullptr;
}

}  // namespace vn::readers::binary
