#pragma once
// Shared body of the reader fuzz targets: the input, written to a temporary
// file, is read as one of the formats of a reader family (the first byte
// picks the format) through the in-memory context.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "readers/mbox/mbox_readers.h"
#include "support/memory_context.h"

namespace vn::fuzz {

/// A file in a private temporary directory, rewritten for every input.
inline const std::string& FuzzDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/vn_fuzz_XXXXXX";
    const char* d = ::mkdtemp(pattern);
    if (d == nullptr) std::abort();
    return std::string(d);
  }();
  return dir;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

/// Reads `bytes` from the file `name` (in the fuzz directory) as `format`.
inline void ReadAs(std::string_view format, const std::string& name, std::string_view bytes) {
  const std::string path = FuzzDir() + "/" + name;
  WriteBytes(path, bytes);
  readers::MemoryReaderContext context;
  context.importOptions.formatName = format;
  context.importOptions.importMail = context.importOptions.importForum =
      context.importOptions.importNewsgroup = true;
  context.importOptions.recordsPerStep = 7;
  context.ownerIdentity.mainAddress = "me@example.com";
  context.ownerIdentity.name = "My Mail";
  context.addTarget("My Mail", vn::DatabaseKind::Mail);
  auto reader = readers::mbox::MakeMboxReader(format);
  if (!reader) std::abort();
  readers::RunToEnd(*reader, context, path);
  for (const auto& m : context.messages)
    if (m.text.size() > 64'000) std::abort();
  if (context.read != context.messages.size()) std::abort();
}

/// The usual target: the first byte picks one of `formats`.
inline int FuzzFamily(std::span<const std::string_view> formats, const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view format = formats[data[0] % formats.size()];
  ReadAs(format, "input", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  return 0;
}

}  // namespace vn::fuzz
