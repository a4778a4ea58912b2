#include <array>

#include "import/formats.h"
#include "import/reader.h"

namespace vn::import {

namespace {
std::array<ReaderFactory, kFormatSlots + 1>& registry() {
  static std::array<ReaderFactory, kFormatSlots + 1> r;
  return r;
}
}  // namespace

ReaderFactory registerReader(uint8_t formatCode, ReaderFactory factory) {
  if (formatCode == 0 || formatCode > kFormatSlots) return {};
  std::swap(registry()[formatCode], factory);
  return factory;
}

std::unique_ptr<readers::ReaderStep> makeReader(uint8_t formatCode) {
  if (!hasReader(formatCode)) return nullptr;
  return registry()[formatCode]();
}

bool hasReader(uint8_t formatCode) {
  return formatCode != 0 && formatCode <= kFormatSlots && static_cast<bool>(registry()[formatCode]);
}

}  // namespace vn::import
