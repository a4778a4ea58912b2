// Fuzz target: random bytes read as a CompuServe capture file. The first byte
// picks the format of the family and which message kinds the import takes.

#include <span>

#include "reader_fuzz.h"
#include "readers/cis/cis_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::string_view> formats(vn::readers::cis::kCisFormats);
  const std::string_view format = formats[data[0] % formats.size()];
  const bool forum = (data[0] & 0x40) == 0, mail = (data[0] & 0x80) == 0 || !forum;
  const std::string path = vn::fuzz::FuzzDir() + "/capture";
  vn::fuzz::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  vn::readers::MemoryReaderContext context;
  context.importOptions.formatName = format;
  context.importOptions.importForum = forum;
  context.importOptions.importMail = mail;
  context.importOptions.recordsPerStep = 3;
  context.importOptions.targetForumName = "CHOSEN";
  context.ownerIdentity.mainAddress = "me@example.com";
  context.ownerIdentity.altAddresses[0] = "11111,222";
  context.ownerIdentity.name = "My Mail";
  context.addTarget("My Mail", vn::DatabaseKind::Mail);
  auto reader = vn::readers::cis::MakeCisReader(format);
  if (!reader) std::abort();
  vn::readers::RunToEnd(*reader, context, path);
  for (const auto& m : context.messages) {
    if (m.text.size() > 64'000) std::abort();
    if (m.record.msgNumber == 0) std::abort();
  }
  if (context.read != context.messages.size()) std::abort();
  return 0;
}
