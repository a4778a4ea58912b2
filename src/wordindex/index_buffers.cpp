/*
 * Implements the indexing run's word cache and pair list. IndexBuffers keeps word entries and
 * texts in parallel vectors indexed by slot, with WordTable mapping text to slot by linear
 * probing. pair() records each new word-message pair and the first count change since the last
 * write. written() then commits the counts and empties the pairs.
 */
#include "wordindex/index_buffers.h"

#include <algorithm>

namespace vn::wordindex {

int64_t WordTable::find(std::string_view word, std::size_t hash,
                        const std::vector<std::string>& texts) const {
  // Checked first because an empty table has no mask to probe with.
  if (cells_.empty()) return -1;
  const std::size_t mask = cells_.size() - 1;
  const auto h32 = static_cast<uint32_t>(hash);
  // The cell count is a power of two, starting at 1024 and doubling, so `& mask` wraps the probe.
  // Since insert keeps at most half the cells used, the probe always reaches an empty cell.
  for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
    const Cell& c = cells_[k];
    if (c.slotPlusOne == 0) return -1;
    // The stored 32-bit hash is compared before the text to skip most string comparisons.
    if (c.hash == h32 && texts[c.slotPlusOne - 1] == word) return c.slotPlusOne - 1;
  }
}

void WordTable::insert(uint32_t slot, std::size_t hash) {
  // Grows before the table would pass half full; e.g. with 1024 cells, the 513th insert doubles it
  // to 2048.
  if ((used_ + 1) * 2 > cells_.size()) grow();
  const std::size_t mask = cells_.size() - 1;
  std::size_t k = hash & mask;
  while (cells_[k].slotPlusOne != 0) k = (k + 1) & mask;
  cells_[k] = {slot + 1, static_cast<uint32_t>(hash)};
  ++used_;
}

void WordTable::grow() {
  std::vector<Cell> old;
  old.swap(cells_);
  cells_.assign(old.empty() ? 1024 : old.size() * 2, Cell{});
  const std::size_t mask = cells_.size() - 1;
  // The low 32 bits of the hash pick the cell, so they are enough to move.
  for (const Cell& c : old) {
    if (c.slotPlusOne == 0) continue;
    std::size_t k = c.hash & mask;
    while (cells_[k].slotPlusOne != 0) k = (k + 1) & mask;
    cells_[k] = c;
  }
}

void WordTable::clear() {
  cells_.clear();
  used_ = 0;
}

int64_t IndexBuffers::find(std::string_view word) const {
  return table_.find(word, WordHash{}(word), texts_);
}

uint32_t IndexBuffers::insert(std::string_view word, const CachedWord& entry) {
  const auto slot = static_cast<uint32_t>(words_.size());
  words_.push_back(entry);
  texts_.emplace_back(word);
  table_.insert(slot, WordHash{}(word));
  return slot;
}

void IndexBuffers::pair(uint32_t slot, uint32_t message) {
  CachedWord& w = words_[slot];
  // The same message is skipped only while the word has unwritten pairs (count above storedCount).
  if (w.lastMessage == message && w.count > w.storedCount) return;
  w.lastMessage = message;
  // A slot joins the dirty list only on its first change since the last write. E.g. with
  // storedCount 3 and count 3, pairing message 7 adds the slot and raises count to 4; pairing 7
  // again is skipped.
  if (w.count == w.storedCount) dirty_.push_back(slot);
  ++w.count;
  // The word id is placed in the high half, so sorting the packed values orders by word id, then
  // message.
  pairs_.push_back(uint64_t{w.id} << 32 | message);
}

void IndexBuffers::sortPairs() {
  std::sort(pairs_.begin(), pairs_.end());
}

void IndexBuffers::written() {
  for (uint32_t slot : dirty_) {
    words_[slot].storedCount = words_[slot].count;
    words_[slot].isNew = false;
  }
  dirty_.clear();
  pairs_.clear();
}

void IndexBuffers::clear() {
  table_.clear();
  words_.clear();
  texts_.clear();
  pairs_.clear();
  dirty_.clear();
}

}  // namespace vn::wordindex
