#pragma once
// What an indexing run collects between two writes: the word cache (one
// entry per distinct word met, with its identifier, message count and
// whether it is new to the word list) and the pair list (one entry per
// distinct word and message). Both are flat: the cache is a hash from word
// to a slot of a vector, and the pair list a vector of packed pairs sorted
// once when it is written. A word is paired with a message at most once
// because the cache remembers the last message each word was met in, and
// every message is indexed at most once per run.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wordindex/index_files.h"

namespace vn::wordindex {

struct CachedWord {
  uint32_t id = 0;
  int32_t count = 0;        // messages containing the word, this write included
  int32_t storedCount = 0;  // WOR:WORDCOUNT when the word entered the cache
  bool isNew = false;       // to be added to the word list
  uint32_t lastMessage = 0; // last message the word was paired with
};

/// Hash of words that also accepts string_view keys.
struct WordHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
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

  /// Pairs the word in `slot` with `message` unless already paired; raises
  /// the word's count when the pair is new.
  void pair(uint32_t slot, uint32_t message);
  std::size_t pairs() const { return pairs_.size(); }
  /// Sorts the pair list (word identifier, then message number).
  void sortPairs();
  IndexPair pairAt(std::size_t k) const {
    return {static_cast<uint32_t>(pairs_[k] & 0xFFFFFFFFu), static_cast<uint32_t>(pairs_[k] >> 32)};
  }

  void clear();

 private:
  std::unordered_map<std::string, uint32_t, WordHash, std::equal_to<>> slots_;
  std::vector<CachedWord> words_;
  std::vector<std::string> texts_;
  std::vector<uint64_t> pairs_;  // word << 32 | message
};

}  // namespace vn::wordindex
