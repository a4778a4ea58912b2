#pragma once
// Shared body of the fuzz targets of the binary mail-store readers: the input,
// written to a temporary file, is read as one of the formats of a reader
// (the first byte picks the format) through the in-memory context.

#include <cstdint>
#include <span>
#include <string_view>

#include "reader_fuzz.h"
#include "readers/binary/binary_readers.h"

namespace vn::fuzz {

inline int FuzzBinaryFamily(std::span<const std::string_view> formats, const uint8_t* data,
                            std::size_t size) {
  if (size == 0) return 0;
  const std::string_view format = formats[data[0] % formats.size()];
  const std::string path = FuzzDir() + "/binary-input";
  WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  readers::MemoryReaderContext context;
  context.importOptions.formatName = format;
  context.importOptions.importMail = context.importOptions.importNewsgroup = true;
  context.importOptions.recordsPerStep = 3;
  context.importOptions.compactDateOrder = data[0] & 0x80 ? 5 : 1;
  context.ownerIdentity.mainAddress = "me@example.com";
  context.ownerIdentity.name = "My Mail";
  context.addTarget("My Mail", vn::DatabaseKind::Mail);
  auto reader = readers::binary::MakeBinaryReader(format);
  if (!reader) std::abort();
  readers::RunToEnd(*reader, context, path);
  for (const auto& m : context.messages)
    if (m.text.size() > 64'000) std::abort();
  if (context.read != context.messages.size()) std::abort();
  return 0;
}

}  // namespace vn::fuzz
