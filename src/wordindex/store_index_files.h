#pragma once
// The word-index files of a database on the record store: WordList (28),
// MasIdx (29), the purge list (33) and the ignore-word list (30), opened by
// the caller. Walk positions are record positions of the store. Master-index
// batches that are small against the file are added with their keys kept
// up to date (one insert per key and record); larger ones are appended
// without keys and the keys built once, since a key build reads the whole
// file. The files are kept in buffered mode while this object lives: writes
// become durable together at flushAll(), which the indexer calls at the end
// of every buffer write and removal, so a crash never leaves half a write
// behind. The intermediate flushes of a write (every 2,000 pairs, 1,000
// words, 500 deletions) keep nothing to do: a durable commit costs a disk
// sync, and a partial write is of no use to anyone.

#include "store/engine/engine.h"
#include "store/schema/records.h"
#include "wordindex/index_files.h"

namespace vn::wordindex {

class StoreIndexFiles : public WordIndexFiles {
 public:
  StoreIndexFiles(store::RecordFile& wordList, store::RecordFile& masIdx, store::RecordFile& purgeList,
                  store::RecordFile& stopWords);
  /// Flushes and leaves buffered mode.
  ~StoreIndexFiles() override;
  StoreIndexFiles(const StoreIndexFiles&) = delete;
  StoreIndexFiles& operator=(const StoreIndexFiles&) = delete;

  uint64_t wordRecords() override { return words_.records(); }
  int highestWordId(uint32_t* id) override;
  int findWord(std::string_view word, WordRecord* out) override;
  int getWord(uint32_t id, WordRecord* out) override;
  int putWordCount(uint32_t id, int32_t count) override;
  int addWord(const WordRecord& rec) override;
  int removeWord(uint32_t id) override;
  int buildWordCountKey() override { return words_.buildKeys(); }
  int readWords(WalkPosition* pos, std::size_t max, std::vector<WordRecord>* out, bool* done) override;
  int flushWords() override { return 0; }
  int emptyWords() override;

  uint64_t pairRecords() override { return pairs_.records(); }
  int messageIndexed(uint32_t message, bool* indexed) override;
  int hasPair(uint32_t message, uint32_t word, bool* found) override;
  void beginPairBatch(uint64_t count) override;
  int appendPair(const IndexPair& pair) override;
  int appendPairs(std::span<const IndexPair> pairs, std::size_t* appended) override;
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

  uint64_t purgeRecords() override { return purge_.records(); }
  int readPurge(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) override;
  int appendPurge(const IndexPair& rec) override;
  int emptyPurge() override;

  int loadIgnoreList(std::vector<std::string>* words) override;
  int addIgnored(std::string_view word) override;
  int flushAll() override;

 private:
  store::RecordFile& words_;
  store::RecordFile& pairs_;
  store::RecordFile& purge_;
  store::RecordFile& stop_;
  bool keysStale_ = false;    // pairs appended since the last key build
  bool addWithKeys_ = false;  // this batch keeps the keys as it goes
  std::vector<store::MasIdxRecord> batch_;  // records of appendPairs, reused
};

/// Positions a cursor of `file` in `order` to continue a walk: at the start
/// (pos 0) or just after (forward) / before (backward) the record at `pos`.
int resumeWalk(store::RecordFile& file, int order, WalkPosition pos, bool forward);

}  // namespace vn::wordindex
