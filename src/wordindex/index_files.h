#pragma once
// The word-index files of one database as the indexer and the search use
// them: the word list (file 28, WOR), the master index (file 29, MAS), the
// purge list (file 33, PUR) and the shared ignore-word list (file 30, STO).
//
// Invariants kept by the indexer (indexer.h) and the word removal:
//   - every (message, word) pair occurs at most once in the master index;
//   - WOR:WORDCOUNT equals the number of master-index records of the word;
//   - a word of the ignore list has no word record and no master-index
//     records once the removal steps have run;
//   - a message counts as indexed exactly when the master index holds at
//     least one record for it.
// Master-index records are appended without key maintenance and the keys
// rebuilt once per write; the physical order is the order of writing.
//
// Every operation returns an engine error code (store/engine.h, 0 success).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vn::wordindex {

/// One record of the word list.
struct WordRecord {
  uint32_t id = 0;    // WOR:WORDID
  std::string word;   // WOR:THEWORD, upper-cased, at most 40 characters
  int32_t count = 0;  // WOR:WORDCOUNT
};

/// One record of the master index (MAS:SYSID, MAS:WORDID) or of the purge
/// list (PUR:SYSID, PUR:WORDID).
struct IndexPair {
  uint32_t message = 0;
  uint32_t word = 0;
  friend bool operator==(const IndexPair&, const IndexPair&) = default;
};

/// Where a walk over a file stopped; 0 is the start. Opaque to callers.
using WalkPosition = int64_t;

class WordIndexFiles {
 public:
  virtual ~WordIndexFiles() = default;

  // --- word list ------------------------------------------------------------
  virtual uint64_t wordRecords() = 0;
  /// The highest WOR:WORDID (0 when the list is empty).
  virtual int highestWordId(uint32_t* id) = 0;
  /// By WOR:by_theWord; not found is err::kRecordNotFound.
  virtual int findWord(std::string_view word, WordRecord* out) = 0;
  /// By WOR:by_WordId; not found is err::kRecordNotFound.
  virtual int getWord(uint32_t id, WordRecord* out) = 0;
  virtual int putWordCount(uint32_t id, int32_t count) = 0;
  virtual int addWord(const WordRecord& rec) = 0;
  virtual int removeWord(uint32_t id) = 0;
  /// Rebuilds WOR:by_WordCount, which writes do not maintain.
  virtual int buildWordCountKey() = 0;
  /// Reads up to `max` word records in file order from *pos on; *done is set
  /// at the end of the file.
  virtual int readWords(WalkPosition* pos, std::size_t max, std::vector<WordRecord>* out, bool* done) = 0;
  virtual int flushWords() = 0;
  virtual int emptyWords() = 0;

  // --- master index -----------------------------------------------------------
  virtual uint64_t pairRecords() = 0;
  /// True when MAS:by_SysID holds some record of `message`.
  virtual int messageIndexed(uint32_t message, bool* indexed) = 0;
  /// True when MAS:by_SysID holds the pair.
  virtual int hasPair(uint32_t message, uint32_t word, bool* found) = 0;
  /// Announces that `count` pairs will be appended and their keys built:
  /// a backend may then choose to maintain the keys as it goes when the
  /// batch is small against the file. Physical order is the same either way.
  virtual void beginPairBatch(uint64_t /*count*/) {}
  /// Appends without key maintenance.
  virtual int appendPair(const IndexPair& pair) = 0;
  /// Appends `pairs` in order like appendPair(), as one batch (a backend
  /// writes them with one bulk append). Stops at the first failure;
  /// *appended tells how many were written before it.
  virtual int appendPairs(std::span<const IndexPair> pairs, std::size_t* appended) {
    *appended = 0;
    for (const IndexPair& p : pairs) {
      if (int rc = appendPair(p)) return rc;
      ++*appended;
    }
    return 0;
  }
  virtual int flushPairs() = 0;
  virtual int buildPairKeys() = 0;
  /// Removes the last `n` records in physical order.
  virtual int removeLastPairs(uint64_t n) = 0;
  /// Removes every record of `word`, found by MAS:by_WordId.
  virtual int removePairsOfWord(uint32_t word, uint64_t* removed) = 0;
  /// Removes every record of `message`, found by MAS:by_SysID, and tells
  /// the words they named (a purge lowers their counts by one each).
  virtual int removePairsOfMessage(uint32_t message, std::vector<uint32_t>* words) = 0;
  /// Up to `max` messages of `word` in MAS:by_WordId order from *pos on.
  virtual int messagesOfWord(uint32_t word, WalkPosition* pos, std::size_t max, std::vector<uint32_t>* out,
                             bool* done) = 0;
  /// Up to `max` records in physical order from *pos on.
  virtual int readPairs(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) = 0;
  /// Up to `max` records backwards in physical order from *pos on (0: from
  /// the last record).
  virtual int readPairsBackward(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out,
                                bool* done) = 0;
  virtual int emptyPairs() = 0;

  // --- purge list -------------------------------------------------------------
  virtual uint64_t purgeRecords() = 0;
  virtual int readPurge(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) = 0;
  virtual int appendPurge(const IndexPair& rec) = 0;
  virtual int emptyPurge() = 0;

  // --- ignore-word list (shared by every database) ----------------------------
  virtual int loadIgnoreList(std::vector<std::string>* words) = 0;
  /// Adds a word; a word already listed is no error.
  virtual int addIgnored(std::string_view word) = 0;

  /// Makes every write so far durable (the end of a write or removal step).
  virtual int flushAll() = 0;
};

}  // namespace vn::wordindex
