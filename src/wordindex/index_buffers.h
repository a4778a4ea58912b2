#pragma once
// What an indexing run collects: the word cache (one entry per distinct word
// met, with its identifier, message count and whether it is new to the word
// list) and the pair list (one entry per distinct word and message, emptied
// by every write). Both are flat: the cache is a hash from word to a slot of
// a vector, and the pair list a vector of packed pairs sorted once when it is
// written. The cache outlives the writes, so the word list is read only for
// words the run has not met yet; a write touches only the words whose count
// changed since the last write (the dirty list). A word is paired with a
// message at most once because the cache remembers the last message each
// word was met in, and every message is indexed at most once per run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wordindex/index_files.h"

namespace vn::wordindex {

struct CachedWord {
  uint32_t id = 0;
  int32_t count = 0;         // messages containing the word, unwritten pairs included
  int32_t storedCount = 0;   // WOR:WORDCOUNT as last read or written
  bool isNew = false;        // to be added to the word list by the next write
  uint32_t lastMessage = 0;  // last message the word was paired with
};

/// Hash of words that also accepts string_view keys.
struct WordHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

/// Open-addressing table from word to slot: one probe array of slot numbers
/// with the hashes beside them, so a lookup touches one cache line in the
/// common case.
class WordTable {
 public:
  /// The slot of `word` among `texts`, or -1.
  int64_t find(std::string_view word, std::size_t hash, const std::vector<std::string>& texts) const;
  /// Records `slot` (whose text is not in the table yet) under `hash`.
  void insert(uint32_t slot, std::size_t hash);
  void clear();

 private:
  void grow();
  struct Cell {
    uint32_t slotPlusOne = 0;  // 0: empty
    uint32_t hash = 0;
  };
  std::vector<Cell> cells_;
  std::size_t used_ = 0;
};

class IndexBuffers {
 public:
  /// The slot of `word`, or -1.
  int64_t find(std::string_view word) const;
  /// Adds a word to the cache and returns its slot.
  uint32_t insert(std::string_view word, const CachedWord& entry);
  CachedWord& entry(uint32_t slot) { return words_[slot]; }
  const std::string& text(uint32_t slot) const { return texts_[slot]; }
  std::size_t words() const { return words_.size(); }
  /// Slots whose count changed since the last write, in order of change.
  const std::vector<uint32_t>& dirty() const { return dirty_; }

  /// Pairs the word in `slot` with `message` unless already paired; raises
  /// the word's count when the pair is new.
  void pair(uint32_t slot, uint32_t message);
  std::size_t pairs() const { return pairs_.size(); }
  /// Sorts the pair list (word identifier, then message number).
  void sortPairs();
  IndexPair pairAt(std::size_t k) const {
    return {static_cast<uint32_t>(pairs_[k] & 0xFFFFFFFFu), static_cast<uint32_t>(pairs_[k] >> 32)};
  }

  /// After a successful write: the written counts become the stored ones and
  /// the pair list is emptied.
  void written();
  void clear();

 private:
  WordTable table_;
  std::vector<CachedWord> words_;
  std::vector<std::string> texts_;
  std::vector<uint64_t> pairs_;  // word << 32 | message
  std::vector<uint32_t> dirty_;
};

}  // namespace vn::wordindex
