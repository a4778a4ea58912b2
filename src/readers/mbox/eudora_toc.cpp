#include "readers/mbox/eudora_toc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace vn::readers::mbox {

namespace {

constexpr uint64_t kHeaderSize = 104;
constexpr uint64_t kEntrySize = 218;
constexpr uint64_t kTrailer = 10;

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string EudoraTocPath(const std::string& mailboxPath) {
  const std::size_t slash = mailboxPath.rfind('/');
  const std::size_t dot = mailboxPath.rfind('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? mailboxPath.substr(0, dot)
                               : mailboxPath;
  for (const char* ext : {".toc", ".TOC", ".Toc"})
    if (IsFile(stem + ext)) return stem + ext;
  return {};
}

std::vector<uint64_t> ReadEudoraToc(const std::string& tocPath) {
  std::vector<uint64_t> offsets;
  if (tocPath.empty()) return offsets;
  std::FILE* f = std::fopen(tocPath.c_str(), "rb");
  if (f == nullptr) return offsets;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  if (size > 0) {
    const uint64_t end = static_cast<uint64_t>(size) > kTrailer ? static_cast<uint64_t>(size) - kTrailer : 0;
    for (uint64_t pos = kHeaderSize; pos < end && pos + 4 <= static_cast<uint64_t>(size); pos += kEntrySize) {
      unsigned char b[4];
      if (std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0 || std::fread(b, 1, 4, f) != 4) break;
      const uint32_t offset = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
      offsets.push_back(static_cast<uint64_t>(offset) + 1);
    }
  }
  std::fclose(f);
  std::sort(offsets.begin(), offsets.end());
  return offsets;
}

}  // namespace vn::readers::mbox
