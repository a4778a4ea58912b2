/*
 * Keeps the word records, master-index pairs, purge records and ignore list in vectors and sets,
 * and answers the WordIndexFiles calls from them. Each word record sits in the slot of its
 * identifier in words_, and wordIds_ maps its text back to that slot. Pairs are appended without
 * keys. buildPairKeys() folds the appended tail into two sorted 64-bit key vectors, and
 * messageIndexed, hasPair and messagesOfWord see only the records counted in keyed_. Writes
 * guarded by trip() fail with kDriverError once their Faults counter runs out.
 */
#include "wordindex/memory_index_files.h"

#include <algorithm>

#include "store/engine/engine.h"

namespace vn::wordindex {

using store::err::kDriverError;
using store::err::kDuplicateKey;
using store::err::kRecordNotFound;

// A counter of 2 lets two calls pass (2, then 1, then 0). The third call fails and sets the
// counter to -1, and every call after that passes.
bool MemoryWordIndexFiles::trip(int64_t& counter) {
  if (counter < 0) return false;
  if (counter == 0) {
    counter = -1;
    return true;
  }
  --counter;
  return false;
}

// Scans down from the top slot because removed words leave empty slots and words_ never shrinks.
// The result is 0 when no word is stored.
int MemoryWordIndexFiles::highestWordId(uint32_t* id) {
  *id = 0;
  for (std::size_t k = words_.size(); k-- > 0;)
    if (!words_[k].word.empty()) {
      *id = static_cast<uint32_t>(k);
      break;
    }
  return 0;
}

int MemoryWordIndexFiles::findWord(std::string_view word, WordRecord* out) {
  if (trip(faults.readWord)) return kDriverError;
  auto it = wordIds_.find(word);
  if (it == wordIds_.end()) return kRecordNotFound;
  *out = words_[it->second];
  return 0;
}

int MemoryWordIndexFiles::getWord(uint32_t id, WordRecord* out) {
  const WordRecord* w = wordAt(id);
  if (!w) return kRecordNotFound;
  *out = *w;
  return 0;
}

int MemoryWordIndexFiles::putWordCount(uint32_t id, int32_t count) {
  if (trip(faults.putWordCount)) return kDriverError;
  WordRecord* w = wordAt(id);
  if (!w) return kRecordNotFound;
  w->count = count;
  return 0;
}

// An empty word, an occupied identifier or a text already stored each count as a duplicate. Growth
// at least doubles the slots: adding identifiers 1, 2 and 3 in turn resizes to 2, then 4, then not
// at all.
int MemoryWordIndexFiles::addWord(const WordRecord& rec) {
  if (trip(faults.addWord)) return kDriverError;
  if (rec.word.empty() || wordAt(rec.id) || wordIds_.count(rec.word)) return kDuplicateKey;
  if (rec.id >= words_.size()) words_.resize(std::max<std::size_t>(rec.id + 1, words_.size() * 2));
  words_[rec.id] = rec;
  wordIds_.emplace(rec.word, rec.id);
  ++wordCount_;
  return 0;
}

// The slot is reset to an empty record, which frees the identifier for addWord while the vector
// keeps its size.
int MemoryWordIndexFiles::removeWord(uint32_t id) {
  WordRecord* w = wordAt(id);
  if (!w) return kRecordNotFound;
  wordIds_.erase(w->word);
  *w = WordRecord{};
  --wordCount_;
  return 0;
}

// With words at 1, 2 and 5 and max 2, the first call returns 1 and 2 and leaves *pos at 2. Empty
// slots after the last read are skipped, so *done turns true as soon as no live word follows.
int MemoryWordIndexFiles::readWords(WalkPosition* pos, std::size_t max, std::vector<WordRecord>* out,
                                    bool* done) {
  out->clear();
  // *pos is the identifier of the last record read.
  std::size_t k = static_cast<std::size_t>(*pos) + 1;
  for (; k < words_.size() && out->size() < max; ++k)
    if (!words_[k].word.empty()) {
      out->push_back(words_[k]);
      *pos = static_cast<WalkPosition>(k);
    }
  while (k < words_.size() && words_[k].word.empty()) ++k;
  *done = k >= words_.size();
  return 0;
}

int MemoryWordIndexFiles::emptyWords() {
  words_.clear();
  wordIds_.clear();
  wordCount_ = 0;
  return 0;
}

// bySysId_ orders by message then word for the presence checks. byWordId_ orders by word then
// physical index for messagesOfWord. Afterwards every record counts as keyed, including those
// appended since the last buildPairKeys().
void MemoryWordIndexFiles::rebuildKeys() {
  bySysId_.clear();
  byWordId_.clear();
  bySysId_.reserve(pairs_.size());
  byWordId_.reserve(pairs_.size());
  for (std::size_t k = 0; k < pairs_.size(); ++k) {
    bySysId_.push_back(uint64_t{pairs_[k].message} << 32 | pairs_[k].word);
    byWordId_.push_back(uint64_t{pairs_[k].word} << 32 | k);
  }
  std::sort(bySysId_.begin(), bySysId_.end());
  std::sort(byWordId_.begin(), byWordId_.end());
  keyed_ = pairs_.size();
}

// Sorts only the keys of the unkeyed tail and merges them in. Equal neighbours among the message
// keys mean a repeated message/word pair; in that case it returns false and leaves both key
// vectors and keyed_ untouched. byWordId_ keys cannot collide because each holds a distinct
// physical index.
bool MemoryWordIndexFiles::mergeNewKeys() {
  std::vector<uint64_t> sys, word;
  sys.reserve(pairs_.size() - keyed_);
  word.reserve(pairs_.size() - keyed_);
  for (std::size_t k = keyed_; k < pairs_.size(); ++k) {
    sys.push_back(uint64_t{pairs_[k].message} << 32 | pairs_[k].word);
    word.push_back(uint64_t{pairs_[k].word} << 32 | k);
  }
  std::sort(sys.begin(), sys.end());
  std::sort(word.begin(), word.end());
  std::vector<uint64_t> merged(bySysId_.size() + sys.size());
  std::merge(bySysId_.begin(), bySysId_.end(), sys.begin(), sys.end(), merged.begin());
  if (std::adjacent_find(merged.begin(), merged.end()) != merged.end()) return false;
  bySysId_.swap(merged);
  merged.resize(byWordId_.size() + word.size());
  std::merge(byWordId_.begin(), byWordId_.end(), word.begin(), word.end(), merged.begin());
  byWordId_.swap(merged);
  keyed_ = pairs_.size();
  return true;
}

// message << 32 is the smallest possible key of that message. The first key not below it belongs
// to the message exactly when its top half matches.
int MemoryWordIndexFiles::messageIndexed(uint32_t message, bool* indexed) {
  auto it = std::lower_bound(bySysId_.begin(), bySysId_.end(), uint64_t{message} << 32);
  *indexed = it != bySysId_.end() && (*it >> 32) == message;
  return 0;
}

int MemoryWordIndexFiles::hasPair(uint32_t message, uint32_t word, bool* found) {
  *found = std::binary_search(bySysId_.begin(), bySysId_.end(), uint64_t{message} << 32 | word);
  return 0;
}

int MemoryWordIndexFiles::appendPair(const IndexPair& pair) {
  if (trip(faults.appendPair)) return kDriverError;
  pairs_.push_back(pair);
  return 0;
}

int MemoryWordIndexFiles::buildPairKeys() {
  if (trip(faults.buildPairKeys)) return kDriverError;
  // Returns 0 when the tail is already keyed or merges without duplicates. Otherwise it falls
  // through to a full deduplication.
  if (keyed_ == pairs_.size() || mergeNewKeys()) return 0;
  // A unique key meeting duplicates keeps the first record and drops the
  // later ones, as the record store does.
  std::set<uint64_t> kept;
  std::vector<IndexPair> unique;
  for (const auto& p : pairs_)
    if (kept.insert(uint64_t{p.message} << 32 | p.word).second) unique.push_back(p);
  pairs_.swap(unique);
  rebuildKeys();
  return kDuplicateKey;
}

// When keys covered every record, they are rebuilt so that no key points past the new end.
int MemoryWordIndexFiles::removeLastPairs(uint64_t n) {
  if (trip(faults.removeLastPairs)) return kDriverError;
  if (n > pairs_.size()) return kRecordNotFound;
  const bool wasCurrent = keyed_ == pairs_.size();
  pairs_.resize(pairs_.size() - n);
  if (wasCurrent) rebuildKeys();
  keyed_ = std::min(keyed_, pairs_.size());
  return 0;
}

// Collects the word of each of the message's pairs before erasing them. When none match, the keys
// stay as they are. Otherwise the rebuild also keys any unkeyed tail.
int MemoryWordIndexFiles::removePairsOfMessage(uint32_t message, std::vector<uint32_t>* words) {
  words->clear();
  for (const IndexPair& p : pairs_)
    if (p.message == message) words->push_back(p.word);
  if (words->empty()) return 0;
  std::erase_if(pairs_, [&](const IndexPair& p) { return p.message == message; });
  rebuildKeys();
  return 0;
}

int MemoryWordIndexFiles::removePairsOfWord(uint32_t word, uint64_t* removed) {
  const std::size_t before = pairs_.size();
  if (keyed_ != pairs_.size()) {
    std::erase_if(pairs_, [&](const IndexPair& p) { return p.word == word; });
    *removed = before - pairs_.size();
    rebuildKeys();
    return 0;
  }
  // Keys stay sorted when entries are dropped: filter them and renumber the
  // physical places instead of sorting again.
  std::vector<uint32_t> newPlace(before);
  std::size_t out = 0;
  for (std::size_t k = 0; k < before; ++k) {
    newPlace[k] = static_cast<uint32_t>(out);
    if (pairs_[k].word != word) pairs_[out++] = pairs_[k];
  }
  pairs_.resize(out);
  *removed = before - out;
  std::erase_if(bySysId_, [&](uint64_t key) { return (key & 0xFFFFFFFFu) == word; });
  std::erase_if(byWordId_, [&](uint64_t key) { return (key >> 32) == word; });
  for (uint64_t& key : byWordId_) key = (key & ~uint64_t{0xFFFFFFFFu}) | newPlace[key & 0xFFFFFFFFu];
  keyed_ = pairs_.size();
  return 0;
}

// The keys of one word lie in [word << 32, (word + 1) << 32); the 64-bit increment keeps word
// 0xFFFFFFFF from wrapping. *pos is an offset into that range, clamped to its length. Results are
// appended to out without clearing it.
int MemoryWordIndexFiles::messagesOfWord(uint32_t word, WalkPosition* pos, std::size_t max,
                                         std::vector<uint32_t>* out, bool* done) {
  auto first = std::lower_bound(byWordId_.begin(), byWordId_.end(), uint64_t{word} << 32);
  auto last = std::lower_bound(first, byWordId_.end(), uint64_t{word + 1ull} << 32);
  auto it = first + std::min<int64_t>(*pos, last - first);
  for (; it != last && max > 0; ++it, --max) out->push_back(pairs_[*it & 0xFFFFFFFFu].message);
  *pos = it - first;
  *done = it == last;
  return 0;
}

int MemoryWordIndexFiles::readPairs(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out,
                                    bool* done) {
  out->clear();
  std::size_t k = static_cast<std::size_t>(*pos);
  for (; k < pairs_.size() && out->size() < max; ++k) out->push_back(pairs_[k]);
  *pos = static_cast<WalkPosition>(k);
  *done = k >= pairs_.size();
  return 0;
}

// With 5 pairs and max 2, the first call returns indices 4 and 3 and leaves *pos at 2.
int MemoryWordIndexFiles::readPairsBackward(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out,
                                            bool* done) {
  out->clear();
  // *pos counts the records already read from the end.
  std::size_t read = static_cast<std::size_t>(*pos);
  while (read < pairs_.size() && out->size() < max) out->push_back(pairs_[pairs_.size() - 1 - read++]);
  *pos = static_cast<WalkPosition>(read);
  *done = read >= pairs_.size();
  return 0;
}

// Rebuilding on an empty vector clears both key vectors and resets keyed_ to 0.
int MemoryWordIndexFiles::emptyPairs() {
  pairs_.clear();
  rebuildKeys();
  return 0;
}

int MemoryWordIndexFiles::readPurge(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out,
                                    bool* done) {
  out->clear();
  std::size_t k = static_cast<std::size_t>(*pos);
  for (; k < purge_.size() && out->size() < max; ++k) out->push_back(purge_[k]);
  *pos = static_cast<WalkPosition>(k);
  *done = k >= purge_.size();
  return 0;
}

int MemoryWordIndexFiles::appendPurge(const IndexPair& rec) {
  if (trip(faults.appendPurge)) return kDriverError;
  purge_.push_back(rec);
  return 0;
}

int MemoryWordIndexFiles::emptyPurge() {
  purge_.clear();
  return 0;
}

// Words come out sorted and without repeats because ignored_ is a set.
int MemoryWordIndexFiles::loadIgnoreList(std::vector<std::string>* words) {
  words->assign(ignored_.begin(), ignored_.end());
  return 0;
}

int MemoryWordIndexFiles::addIgnored(std::string_view word) {
  ignored_.emplace(word);
  return 0;
}

}  // namespace vn::wordindex
