#include "wordindex/memory_index_files.h"

#include <algorithm>

#include "store/engine.h"

namespace vn::wordindex {

using store::err::kDriverError;
using store::err::kDuplicateKey;
using store::err::kRecordNotFound;

bool MemoryWordIndexFiles::trip(int64_t& counter) {
  if (counter < 0) return false;
  if (counter == 0) {
    counter = -1;
    return true;
  }
  --counter;
  return false;
}

int MemoryWordIndexFiles::highestWordId(uint32_t* id) {
  *id = words_.empty() ? 0 : words_.rbegin()->first;
  return 0;
}

int MemoryWordIndexFiles::findWord(std::string_view word, WordRecord* out) {
  if (trip(faults.readWord)) return kDriverError;
  auto it = wordIds_.find(std::string(word));
  if (it == wordIds_.end()) return kRecordNotFound;
  *out = words_.at(it->second);
  return 0;
}

int MemoryWordIndexFiles::getWord(uint32_t id, WordRecord* out) {
  auto it = words_.find(id);
  if (it == words_.end()) return kRecordNotFound;
  *out = it->second;
  return 0;
}

int MemoryWordIndexFiles::putWordCount(uint32_t id, int32_t count) {
  if (trip(faults.putWordCount)) return kDriverError;
  auto it = words_.find(id);
  if (it == words_.end()) return kRecordNotFound;
  it->second.count = count;
  return 0;
}

int MemoryWordIndexFiles::addWord(const WordRecord& rec) {
  if (trip(faults.addWord)) return kDriverError;
  if (words_.count(rec.id) || wordIds_.count(rec.word)) return kDuplicateKey;
  words_[rec.id] = rec;
  wordIds_[rec.word] = rec.id;
  return 0;
}

int MemoryWordIndexFiles::removeWord(uint32_t id) {
  auto it = words_.find(id);
  if (it == words_.end()) return kRecordNotFound;
  wordIds_.erase(it->second.word);
  words_.erase(it);
  return 0;
}

int MemoryWordIndexFiles::readWords(WalkPosition* pos, std::size_t max, std::vector<WordRecord>* out,
                                    bool* done) {
  out->clear();
  auto it = words_.upper_bound(static_cast<uint32_t>(*pos));
  for (; it != words_.end() && out->size() < max; ++it) {
    out->push_back(it->second);
    *pos = it->first;
  }
  *done = it == words_.end();
  return 0;
}

int MemoryWordIndexFiles::emptyWords() {
  words_.clear();
  wordIds_.clear();
  return 0;
}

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
  keysCurrent_ = true;
}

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
  keysCurrent_ = false;
  return 0;
}

int MemoryWordIndexFiles::buildPairKeys() {
  if (trip(faults.buildPairKeys)) return kDriverError;
  // A unique key meeting duplicates keeps the first record and drops the
  // later ones, as the record store does.
  std::vector<uint64_t> seen;
  seen.reserve(pairs_.size());
  for (const auto& p : pairs_) seen.push_back(uint64_t{p.message} << 32 | p.word);
  std::sort(seen.begin(), seen.end());
  const bool duplicates = std::adjacent_find(seen.begin(), seen.end()) != seen.end();
  if (duplicates) {
    std::set<uint64_t> kept;
    std::vector<IndexPair> unique;
    for (const auto& p : pairs_)
      if (kept.insert(uint64_t{p.message} << 32 | p.word).second) unique.push_back(p);
    pairs_.swap(unique);
  }
  rebuildKeys();
  return duplicates ? kDuplicateKey : 0;
}

int MemoryWordIndexFiles::removeLastPairs(uint64_t n) {
  if (trip(faults.removeLastPairs)) return kDriverError;
  if (n > pairs_.size()) return kRecordNotFound;
  const bool wasCurrent = keysCurrent_;
  pairs_.resize(pairs_.size() - n);
  if (wasCurrent) rebuildKeys();
  return 0;
}

int MemoryWordIndexFiles::removePairsOfWord(uint32_t word, uint64_t* removed) {
  const std::size_t before = pairs_.size();
  std::erase_if(pairs_, [&](const IndexPair& p) { return p.word == word; });
  *removed = before - pairs_.size();
  if (keysCurrent_) rebuildKeys();
  return 0;
}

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

int MemoryWordIndexFiles::readPairs(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) {
  out->clear();
  std::size_t k = static_cast<std::size_t>(*pos);
  for (; k < pairs_.size() && out->size() < max; ++k) out->push_back(pairs_[k]);
  *pos = static_cast<WalkPosition>(k);
  *done = k >= pairs_.size();
  return 0;
}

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

int MemoryWordIndexFiles::emptyPairs() {
  pairs_.clear();
  rebuildKeys();
  return 0;
}

int MemoryWordIndexFiles::readPurge(WalkPosition* pos, std::size_t max, std::vector<IndexPair>* out, bool* done) {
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

int MemoryWordIndexFiles::loadIgnoreList(std::vector<std::string>* words) {
  words->assign(ignored_.begin(), ignored_.end());
  return 0;
}

int MemoryWordIndexFiles::addIgnored(std::string_view word) {
  ignored_.emplace(word);
  return 0;
}

}  // namespace vn::wordindex
