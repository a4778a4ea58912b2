/*
 * Implements the word-index storage interface on four record-store files: the word list, the
 * message/word pair file, the purge list and the ignore list. Reads continue from a WalkPosition,
 * a store record position that resumeWalk turns back into a cursor just past the last record
 * handed out. Pair writes switch between keyed adds and keyless appends per batch. keysStale_
 * records when a key build is owed, and removePairsOfMessage builds the keys first when they are
 * stale. Errors are the store's integer codes, with not-found and end-of-list turned into plain
 * results where callers expect them.
 */
#include "wordindex/store_index_files.h"

#include <vector>

#include "store/schema/records.h"

namespace vn::wordindex {

using store::MasIdxRecord;
using store::PurgeListRecord;
using store::StopWordsRecord;
using store::WordListRecord;
namespace err = store::err;

namespace {

WordRecord fromRecord(const WordListRecord& r) {
  // Word ids are stored signed and handed out unsigned.
  return {static_cast<uint32_t>(r.wordId), r.theWord.str(), r.wordCount};
}

/// Batches at most this share of the file are added with keys.
constexpr uint64_t kAddWithKeysDivisor = 8;

}  // namespace

StoreIndexFiles::StoreIndexFiles(store::RecordFile& wordList, store::RecordFile& masIdx,
                                 store::RecordFile& purgeList, store::RecordFile& stopWords)
    : words_(wordList), pairs_(masIdx), purge_(purgeList), stop_(stopWords) {
  for (store::RecordFile* f : {&words_, &pairs_, &purge_, &stop_}) f->setBuffered(true);
}

StoreIndexFiles::~StoreIndexFiles() {
  for (store::RecordFile* f : {&words_, &pairs_, &purge_, &stop_}) f->setBuffered(false);
}

int StoreIndexFiles::flushAll() {
  int first = 0;
  // Every file is flushed even after a failure; the first error code is the one returned.
  for (store::RecordFile* f : {&words_, &pairs_, &purge_, &stop_})
    if (int rc = f->flush(); rc != 0 && first == 0) first = rc;
  return first;
}

int resumeWalk(store::RecordFile& file, int order, WalkPosition pos, bool forward) {
  // Position 0 means no record has been handed out yet.
  if (pos == 0) return file.setStart(order);
  if (int rc = file.setByPosition(order, pos)) return rc;
  if (!forward) return 0;  // previous() reads the record before it
  std::vector<char> scratch(file.desc().recordSize);
  const int rc = file.next(scratch.data());  // the record at pos was handed out already
  // When the record at pos was the last, the skip finds nothing; that is no error, and the
  // following next() reports the end.
  return rc == err::kNotAvailable ? 0 : rc;
}

int StoreIndexFiles::highestWordId(uint32_t* id) {
  *id = 0;
  WordListRecord r;
  // Stepping back from the start of the id order yields the highest id; an empty file gives 0 and
  // success.
  if (int rc = words_.setStart(WordListRecord::kByWordId)) return rc;
  const int rc = words_.previous(&r);
  if (rc == err::kNotAvailable) return 0;
  if (rc == 0) *id = static_cast<uint32_t>(r.wordId);
  return rc;
}

int StoreIndexFiles::findWord(std::string_view word, WordRecord* out) {
  WordListRecord key, r;
  key.theWord = word;
  // An absent word returns kRecordNotFound, which scanWordList treats as no hit.
  const int rc = words_.get(WordListRecord::kByTheWord, &key, &r);
  if (rc == 0) *out = fromRecord(r);
  return rc;
}

int StoreIndexFiles::getWord(uint32_t id, WordRecord* out) {
  WordListRecord key, r;
  key.wordId = static_cast<int32_t>(id);
  const int rc = words_.get(WordListRecord::kByWordId, &key, &r);
  if (rc == 0) *out = fromRecord(r);
  return rc;
}

int StoreIndexFiles::putWordCount(uint32_t id, int32_t count) {
  WordListRecord key, r;
  key.wordId = static_cast<int32_t>(id);
  // get makes the record current, so the put below rewrites that same record.
  if (int rc = words_.get(WordListRecord::kByWordId, &key, &r)) return rc;
  r.wordCount = count;
  return words_.put(&r);
}

int StoreIndexFiles::addWord(const WordRecord& rec) {
  WordListRecord r;
  r.wordId = static_cast<int32_t>(rec.id);
  r.theWord = rec.word;
  r.wordCount = rec.count;
  return words_.add(&r);
}

int StoreIndexFiles::removeWord(uint32_t id) {
  WordListRecord key, r;
  key.wordId = static_cast<int32_t>(id);
  // As in putWordCount, get selects the record that remove deletes.
  if (int rc = words_.get(WordListRecord::kByWordId, &key, &r)) return rc;
  return words_.remove();
}

int StoreIndexFiles::readWords(WalkPosition* pos, std::size_t max, std::vector<WordRecord>* out, bool* done) {
  out->clear();
  *done = false;
  // The walk uses physical order and resumes past pos. pos moves after every record, so it always
  // names the last record placed in out.
  if (int rc = resumeWalk(words_, store::kPhysicalOrder, *pos, true)) return rc;
  WordListRecord r;
  while (out->size() < max) {
    const int rc = words_.next(&r);
    if (rc == err::kNotAvailable) {
      *done = true;
      break;
    }
    if (rc != 0) return rc;
    out->push_back(fromRecord(r));
    *pos = words_.position();
  }
  return 0;
}

int StoreIndexFiles::messageIndexed(uint32_t message, bool* indexed) {
  *indexed = false;
  MasIdxRecord key, r;
  key.sysId = message;
  if (int rc = pairs_.setByKey(MasIdxRecord::kBySysId, &key)) return rc;
  const int rc = pairs_.next(&r);
  if (rc == err::kNotAvailable) return 0;
  // The record read after positioning may belong to a later message, so the message number is
  // compared.
  if (rc == 0) *indexed = r.sysId == message;
  return rc;
}

int StoreIndexFiles::hasPair(uint32_t message, uint32_t word, bool* found) {
  MasIdxRecord key, r;
  key.sysId = message;
  key.wordId = word;
  // The key holds both message and word, so this is an exact test; absence is success with found
  // false.
  const int rc = pairs_.get(MasIdxRecord::kBySysId, &key, &r);
  *found = rc == 0;
  return rc == err::kRecordNotFound ? 0 : rc;
}

void StoreIndexFiles::beginPairBatch(uint64_t count) {
  // Against 100,000 pairs, a batch of 10,000 (80,000 < 100,000) is added with keys, and one of
  // 20,000 is appended. An empty file, or keys already stale, always means appending.
  addWithKeys_ = !keysStale_ && count * kAddWithKeysDivisor < pairs_.records();
}

int StoreIndexFiles::appendPair(const IndexPair& pair) {
  MasIdxRecord r;
  r.sysId = pair.message;
  r.wordId = pair.word;
  if (addWithKeys_) return pairs_.add(&r);
  // Any keyless append leaves a key build owed.
  keysStale_ = true;
  return pairs_.append(&r);
}

int StoreIndexFiles::appendPairs(std::span<const IndexPair> pairs, std::size_t* appended) {
  // Keyed batches take the base-class path. Keyless ones are copied into the reused batch_ buffer
  // and written by one batch append, which reports how many were written.
  if (addWithKeys_) return WordIndexFiles::appendPairs(pairs, appended);
  batch_.resize(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    batch_[i] = store::MasIdxRecord{};
    batch_[i].sysId = pairs[i].message;
    batch_[i].wordId = pairs[i].word;
  }
  keysStale_ = true;
  return pairs_.appendBatch(batch_.data(), batch_.size(), nullptr, appended);
}

int StoreIndexFiles::buildPairKeys() {
  // Building ends the current batch: the next batch must call beginPairBatch again to add with
  // keys.
  addWithKeys_ = false;
  if (!keysStale_) return 0;
  if (int rc = pairs_.buildKeys()) return rc;
  keysStale_ = false;
  return 0;
}

int StoreIndexFiles::removeLastPairs(uint64_t n) {
  addWithKeys_ = false;
  MasIdxRecord r;
  // Walks back from the end of physical order, removing one record per step; any error, including
  // running out of records, stops it with that code.
  if (int rc = pairs_.setStart(store::kPhysicalOrder)) return rc;
  for (uint64_t k = 0; k < n; ++k) {
    if (int rc = pairs_.previous(&r)) return rc;
    if (int rc = pairs_.remove()) return rc;
  }
  return 0;
}

int StoreIndexFiles::removePairsOfWord(uint32_t word, uint64_t* removed) {
  *removed = 0;
  MasIdxRecord key, r;
  key.wordId = word;
  if (int rc = pairs_.setByKey(MasIdxRecord::kByWordId, &key)) return rc;
  for (;;) {
    const int rc = pairs_.next(&r);
    // Stops at the first pair of another word; removed counts the pairs taken out.
    if (rc == err::kNotAvailable || (rc == 0 && r.wordId != word)) break;
    if (rc != 0) return rc;
    if (int wrc = pairs_.remove()) return wrc;
    ++*removed;
  }
  return 0;
}

int StoreIndexFiles::removePairsOfMessage(uint32_t message, std::vector<uint32_t>* words) {
  words->clear();
  // The look-up below needs the message key, which keyless appends have not maintained.
  if (keysStale_) {
    if (int rc = buildPairKeys()) return rc;
  }
  MasIdxRecord key, r;
  key.sysId = message;
  // kNotAvailable from positioning means the message has no pairs and is not an error.
  if (int rc = pairs_.setByKey(MasIdxRecord::kBySysId, &key)) return rc == err::kNotAvailable ? 0 : rc;
  for (;;) {
    const int rc = pairs_.next(&r);
    if (rc == err::kNotAvailable || (rc == 0 && r.sysId != message)) break;
    if (rc != 0) return rc;
    if (int wrc = pairs_.remove()) return wrc;
    // The word ids of the removed pairs go back to the caller.
    words->push_back(r.wordId);
  }
  return 0;
}

int StoreIndexFiles::messagesOfWord(uint32_t word, WalkPosition* pos, std::size_t max,
                                    std::vector<uint32_t>* out, bool* done) {
  *done = false;
  MasIdxRecord key, r;
  key.wordId = word;
  // A fresh walk positions by key at the word's first pair, and a continued one resumes just past
  // pos in word-id order. Message numbers are appended to out, which is not cleared here.
  const int start = *pos == 0 ? pairs_.setByKey(MasIdxRecord::kByWordId, &key)
                              : resumeWalk(pairs_, MasIdxRecord::kByWordId, *pos, true);
  if (start) return start;
  for (std::size_t n = 0; n < max; ++n) {
    const int rc = pairs_.next(&r);
    if (rc == err::kNotAvailable || (rc == 0 && r.wordId != word)) {
      *done = true;
      return 0;
    }
    if (rc != 0) return rc;
    out->push_back(r.sysId);
    *pos = pairs_.position();
  }
  // Look one further so that a word ending exactly at the limit is done.
  const int rc = pairs_.next(&r);
  // A word with exactly 10,000 pairs read with max 10,000 meets another word or the end here, so
  // done is set and no empty extra call is needed.
  if (rc == err::kNotAvailable || (rc == 0 && r.wordId != word)) *done = true;
  return rc == err::kNotAvailable ? 0 : rc;
}

int StoreIndexFiles::readPairs(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) {
  out->clear();
  *done = false;
  if (int rc = resumeWalk(pairs_, store::kPhysicalOrder, *pos, true)) return rc;
  MasIdxRecord r;
  while (out->size() < max) {
    const int rc = pairs_.next(&r);
    if (rc == err::kNotAvailable) {
      *done = true;
      break;
    }
    if (rc != 0) return rc;
    out->push_back({r.sysId, r.wordId});
    *pos = pairs_.position();
  }
  return 0;
}

int StoreIndexFiles::readPairsBackward(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out,
                                       bool* done) {
  out->clear();
  *done = false;
  // A fresh walk steps back from the start position with previous(); a resumed one reads the
  // record before pos.
  if (int rc = resumeWalk(pairs_, store::kPhysicalOrder, *pos, false)) return rc;
  MasIdxRecord r;
  while (out->size() < max) {
    const int rc = pairs_.previous(&r);
    if (rc == err::kNotAvailable) {
      *done = true;
      break;
    }
    if (rc != 0) return rc;
    out->push_back({r.sysId, r.wordId});
    *pos = pairs_.position();
  }
  return 0;
}

// Emptying a file that holds nothing would still cost a commit of its own:
// a full run over a new database skips it.
int StoreIndexFiles::emptyWords() {
  return words_.records() == 0 ? 0 : words_.empty();
}

int StoreIndexFiles::emptyPairs() {
  // An empty file owes no key build, so both batch flags reset.
  keysStale_ = false;
  addWithKeys_ = false;
  return pairs_.records() == 0 ? 0 : pairs_.empty();
}

int StoreIndexFiles::emptyPurge() {
  return purge_.records() == 0 ? 0 : purge_.empty();
}

int StoreIndexFiles::readPurge(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) {
  out->clear();
  *done = false;
  if (int rc = resumeWalk(purge_, store::kPhysicalOrder, *pos, true)) return rc;
  PurgeListRecord r;
  while (out->size() < max) {
    const int rc = purge_.next(&r);
    if (rc == err::kNotAvailable) {
      *done = true;
      break;
    }
    if (rc != 0) return rc;
    // Purge records hold signed fields, returned as unsigned message and word numbers.
    out->push_back({static_cast<uint32_t>(r.sysId), static_cast<uint32_t>(r.wordId)});
    *pos = purge_.position();
  }
  return 0;
}

int StoreIndexFiles::appendPurge(const IndexPair& rec) {
  PurgeListRecord r;
  r.sysId = static_cast<int32_t>(rec.message);
  r.wordId = static_cast<int32_t>(rec.word);
  return purge_.add(&r);
}

int StoreIndexFiles::loadIgnoreList(std::vector<std::string>* words) {
  words->clear();
  if (int rc = stop_.setStart(StopWordsRecord::kByTheWord)) return rc;
  StopWordsRecord r;
  for (;;) {
    const int rc = stop_.next(&r);
    // Words come back in the order of the word key.
    if (rc == err::kNotAvailable) return 0;
    if (rc != 0) return rc;
    words->push_back(r.theWord.str());
  }
}

int StoreIndexFiles::addIgnored(std::string_view word) {
  StopWordsRecord r;
  r.theWord = word;
  const int rc = stop_.add(&r);
  // A word already on the list counts as added.
  return rc == err::kDuplicateKey ? 0 : rc;
}

}  // namespace vn::wordindex
