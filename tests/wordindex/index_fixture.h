#pragma once
// A database in memory for the word-index tests: messages, word-index files,
// a recording user channel, and helpers that run the indexer to its end and
// check the invariants of the index.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/recording_channel.h"
#include "wordindex/indexer.h"
#include "wordindex/memory_index_files.h"
#include "wordindex/memory_message_source.h"

namespace vn::wordindex::test {

struct IndexFixture {
  explicit IndexFixture(DatabaseKind kind = DatabaseKind::Forum) : source(kind) {}

  MemoryWordIndexFiles files;
  MemoryMessageSource source;
  vn::test::RecordingChannel user;
  WordIndexOptions options;
  uint32_t savedPosition = 0;
  uint32_t indexedCount = 0;
  uint32_t nextNumber = 1000;
  std::size_t pairsBeforeWrite = 0;  // 0: the run's default
  std::vector<std::string> progress;  // every distinct progress text, in order

  uint32_t addMessage(const std::string& text, const std::string& heading = "") {
    SourceMessage m;
    m.number = nextNumber++;
    m.text = text;
    m.heading = heading;
    m.date = 70000 + static_cast<int32_t>(m.number);
    m.sender = "SENDER";
    source.add(m);
    return m.number;
  }

  /// Runs INDEXFILE1 to its end and keeps its saved position and count.
  IndexRunResult run(bool full, int batchSize = 4, uint64_t* indexed = nullptr) {
    IndexRunParams p;
    p.full = full;
    p.batchSize = batchSize;
    p.savedPosition = savedPosition;
    p.indexedCount = indexedCount;
    p.description = "Test base";
    if (pairsBeforeWrite) p.pairsBeforeWrite = pairsBeforeWrite;
    IndexRun r(files, source, user, CharTables::defaults(), options, p);
    bool more = true;
    while (more) {
      more = r.step();
      if (progress.empty() || progress.back() != r.progressText()) progress.push_back(r.progressText());
    }
    savedPosition = r.result().savedPosition;
    indexedCount = r.result().indexedCount;
    if (indexed) *indexed = r.messagesIndexed();
    return r.result();
  }

  bool sawProgress(const std::string& text) const {
    for (const auto& p : progress)
      if (p == text) return true;
    return false;
  }

  /// Word -> count as stored in the word list.
  std::map<std::string, int32_t> wordCounts() {
    std::map<std::string, int32_t> out;
    WalkPosition pos = 0;
    bool done = false;
    std::vector<WordRecord> chunk;
    while (!done) {
      files.readWords(&pos, 1000, &chunk, &done);
      for (const auto& w : chunk) out[w.word] = w.count;
    }
    return out;
  }

  /// Messages that hold `word` according to the master index.
  std::set<uint32_t> messagesWith(const std::string& word) {
    std::set<uint32_t> out;
    WordRecord w;
    if (files.findWord(word, &w) != 0) return out;
    for (const auto& p : files.pairs())
      if (p.word == w.id) out.insert(p.message);
    return out;
  }

  /// The invariants of the index: counts equal master-index records, no pair
  /// twice, every pair's word listed, ignored words absent.
  void expectInvariants() {
    std::map<uint32_t, int32_t> perWord;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const auto& p : files.pairs()) {
      EXPECT_TRUE(seen.insert({p.message, p.word}).second) << "pair twice: " << p.message << "/" << p.word;
      ++perWord[p.word];
    }
    WalkPosition pos = 0;
    bool done = false;
    std::vector<WordRecord> chunk;
    std::vector<std::string> ignored;
    files.loadIgnoreList(&ignored);
    const std::set<std::string> ignoredSet(ignored.begin(), ignored.end());
    std::size_t listed = 0;
    while (!done) {
      files.readWords(&pos, 1000, &chunk, &done);
      for (const auto& w : chunk) {
        ++listed;
        EXPECT_EQ(w.count, perWord[w.id]) << "count of " << w.word;
        EXPECT_FALSE(ignoredSet.count(w.word)) << "ignored word listed: " << w.word;
        perWord.erase(w.id);
      }
    }
    for (const auto& [id, n] : perWord) ADD_FAILURE() << "pairs of unlisted word " << id << ": " << n;
    EXPECT_EQ(listed, files.wordRecords());
  }
};

}  // namespace vn::wordindex::test
