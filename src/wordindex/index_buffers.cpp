#include "wordindex/index_buffers.h"

#include <algorithm>

namespace vn::wordindex {

int64_t IndexBuffers::find(std::string_view word) const {
  auto it = slots_.find(word);
  return it == slots_.end() ? int64_t{-1} : int64_t{it->second};
}

uint32_t IndexBuffers::insert(std::string_view word, const CachedWord& entry) {
  const auto slot = static_cast<uint32_t>(words_.size());
  words_.push_back(entry);
  texts_.emplace_back(word);
  slots_.emplace(texts_.back(), slot);
  return slot;
}

void IndexBuffers::pair(uint32_t slot, uint32_t message) {
  CachedWord& w = words_[slot];
  if (w.lastMessage == message && w.count > w.storedCount) return;
  w.lastMessage = message;
  ++w.count;
  pairs_.push_back(uint64_t{w.id} << 32 | message);
}

void IndexBuffers::sortPairs() { std::sort(pairs_.begin(), pairs_.end()); }

void IndexBuffers::clear() {
  slots_.clear();
  words_.clear();
  texts_.clear();
  pairs_.clear();
}

}  // namespace vn::wordindex
