#pragma once
// Word-index files held in memory: the same contract as the record files
// (keys of the master index cover only what buildPairKeys() has seen), used
// by the tests and the benchmark, and with switches that make chosen writes
// fail so that the rollback paths can be exercised.

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "wordindex/index_buffers.h"
#include "wordindex/index_files.h"

namespace vn::wordindex {

class MemoryWordIndexFiles : public WordIndexFiles {
 public:
  /// Writes that fail with err::kDriverError: a counter n >= 0 lets n more
  /// calls succeed and fails the one after; -1 never fails.
  struct Faults {
    int64_t appendPair = -1;
    int64_t buildPairKeys = -1;
    int64_t addWord = -1;
    int64_t putWordCount = -1;
    int64_t removeLastPairs = -1;
    int64_t appendPurge = -1;
    int64_t readWord = -1;  // findWord
  };
  Faults faults;

  uint64_t wordRecords() override { return wordCount_; }
  int highestWordId(uint32_t* id) override;
  int findWord(std::string_view word, WordRecord* out) override;
  int getWord(uint32_t id, WordRecord* out) override;
  int putWordCount(uint32_t id, int32_t count) override;
  int addWord(const WordRecord& rec) override;
  int removeWord(uint32_t id) override;
  int buildWordCountKey() override { return 0; }
  int readWords(WalkPosition* pos, std::size_t max, std::vector<WordRecord>* out, bool* done) override;
  int flushWords() override { return 0; }
  int emptyWords() override;

  uint64_t pairRecords() override { return pairs_.size(); }
  int messageIndexed(uint32_t message, bool* indexed) override;
  int hasPair(uint32_t message, uint32_t word, bool* found) override;
  int appendPair(const IndexPair& pair) override;
  int flushPairs() override { return 0; }
  int buildPairKeys() override;
  int removeLastPairs(uint64_t n) override;
  int removePairsOfWord(uint32_t word, uint64_t* removed) override;
  int removePairsOfMessage(uint32_t message, std::vector<uint32_t>* words) override;
  int messagesOfWord(uint32_t word, WalkPosition* pos, std::size_t max, std::vector<uint32_t>* out,
                     bool* done) override;
  int readPairs(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) override;
  int readPairsBackward(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) override;
  int emptyPairs() override;

  uint64_t purgeRecords() override { return purge_.size(); }
  int readPurge(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) override;
  int appendPurge(const IndexPair& rec) override;
  int emptyPurge() override;

  int loadIgnoreList(std::vector<std::string>* words) override;
  int addIgnored(std::string_view word) override;
  int flushAll() override { return 0; }

  /// Bytes the records would take in fixed-width form (word 48, pair 8).
  uint64_t recordBytes() const { return wordCount_ * 48 + pairs_.size() * 8 + purge_.size() * 8; }
  /// Every master-index record in physical order (for checks).
  const std::vector<IndexPair>& pairs() const { return pairs_; }

 private:
  static bool trip(int64_t& counter);
  void rebuildKeys();
  bool mergeNewKeys();

  // Word records by identifier (an empty word marks a free place); file
  // order is identifier order.
  std::vector<WordRecord> words_;
  uint64_t wordCount_ = 0;
  WordRecord* wordAt(uint32_t id) {
    return id < words_.size() && !words_[id].word.empty() ? &words_[id] : nullptr;
  }
  std::unordered_map<std::string, uint32_t, WordHash, std::equal_to<>> wordIds_;
  std::vector<IndexPair> pairs_;
  std::size_t keyed_ = 0;           // records covered by the keys
  std::vector<uint64_t> bySysId_;   // message << 32 | word, sorted
  std::vector<uint64_t> byWordId_;  // word << 32 | physical index, sorted
  std::vector<IndexPair> purge_;
  std::set<std::string> ignored_;
};

}  // namespace vn::wordindex
