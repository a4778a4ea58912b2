/*
 * Writes an indexing run's buffers to the word-index files in resumable steps: each step() call
 * does one slice of the current phase and returns Working until the last phase ends. The phases
 * run in order: pairs appended, master-index keys rebuilt, dirty words written. next_ and
 * appended_ persist across calls, and fail() undoes what they record.
 */
#include "wordindex/buffer_write.h"

#include <algorithm>
#include <string>

#include "store/engine/engine.h"

namespace vn::wordindex {

namespace {
constexpr std::size_t kFlushEvery = 2000;  // pairs between flushes of the master index
}  // namespace

// Batch sizes below 1 count as 1, so a batch size of 0 gives 1,000 pairs and 250 words a step.
BufferWrite::BufferWrite(WordIndexFiles& files, IndexBuffers& buffers, int batchSize, UserChannel& user,
                         uint32_t lastMessage)
    : files_(files),
      buf_(buffers),
      user_(user),
      pairsPerStep_(static_cast<std::size_t>(std::max(batchSize, 1)) * 1000),
      wordsPerStep_(static_cast<std::size_t>(std::max(batchSize, 1)) * 250),
      lastMessage_(lastMessage) {
  // Pairs are sorted before the batch begins, so they are appended in sorted order.
  buf_.sortPairs();
  files_.beginPairBatch(buf_.pairs());
}

BufferWrite::Status BufferWrite::step() {
  switch (phase_) {
    case Phase::Pairs: {
      // Pairs go out in bulk appends that end where a flush is due (every
      // 2000 pairs of this write), so flushes fall where single appends put them.
      const std::size_t end = std::min(buf_.pairs(), next_ + pairsPerStep_);
      while (next_ < end) {
        // A chunk never crosses a multiple of 2,000 appended pairs. With 1,500 appended and 3,000
        // left, n is 500, and the flush follows it.
        const std::size_t n =
            std::min<std::size_t>(end - next_, kFlushEvery - static_cast<std::size_t>(appended_ % kFlushEvery));
        chunk_.resize(n);
        for (std::size_t i = 0; i < n; ++i) chunk_[i] = buf_.pairAt(next_ + i);
        std::size_t written = 0;
        const int rc = files_.appendPairs(chunk_, &written);
        // Both counters advance by what was written even on failure, so the rollback removes
        // exactly the appended pairs.
        next_ += written;
        appended_ += written;
        if (rc != 0) return fail("MASIDX", false);
        if (appended_ % kFlushEvery == 0 && files_.flushPairs() != 0) return fail("MASIDX", false);
      }
      // Returning Working after the last pair defers the key rebuild to the next call. An empty
      // buffer reaches this at once.
      if (next_ == buf_.pairs()) {
        if (files_.flushPairs() != 0) return fail("MASIDX", false);
        phase_ = Phase::PairKeys;
      }
      return Status::Working;
    }
    case Phase::PairKeys:
      if (files_.buildPairKeys() != 0) return fail("MASIDX", false);
      phase_ = Phase::Words;
      next_ = 0;
      return Status::Working;
    case Phase::Words: {
      const std::vector<uint32_t>& dirty = buf_.dirty();
      const std::size_t end = std::min(dirty.size(), next_ + wordsPerStep_);
      for (; next_ < end; ++next_) {
        const CachedWord& w = buf_.entry(dirty[next_]);
        const int rc = w.isNew ? files_.addWord({w.id, buf_.text(dirty[next_]), w.count})
                               : files_.putWordCount(w.id, w.count);
        if (rc != 0) return fail("Wordlist", true);
        // Flushes are counted by position in dirty: after 1,000 words, 2,000 words and so on.
        if ((next_ + 1) % 1000 == 0 && files_.flushWords() != 0) {
          // The word just written is counted so that the rollback undoes it too.
          ++next_;
          return fail("Wordlist", true);
        }
      }
      if (next_ < dirty.size()) return Status::Working;
      if (files_.flushWords() != 0) return fail("Wordlist", true);
      buf_.written();
      return Status::Done;
    }
  }
  return Status::Done;
}

// Pairs are removed for a failure in any phase. wordsToo is set only from the word phase, where
// the words below next_ were written.
BufferWrite::Status BufferWrite::fail(const char* fileName, bool wordsToo) {
  const std::string onMessage = "||on Message#" + std::to_string(lastMessage_);
  user_.message("Warning!", std::string("Unexpected file error:") + fileName + onMessage);
  user_.message("Rollback", "Will try to rollback changes.");

  const char* failedFile = nullptr;
  if (appended_ > 0 && files_.removeLastPairs(appended_) != 0) failedFile = "MASIDX";
  if (!failedFile && wordsToo) {
    // Dirty words below next_ were written; undo them newest first.
    for (std::size_t k = next_; k-- > 0 && !failedFile;) {
      const CachedWord& w = buf_.entry(buf_.dirty()[k]);
      const int rc = w.isNew ? files_.removeWord(w.id) : files_.putWordCount(w.id, w.storedCount);
      // kRecordNotFound is tolerated while undoing; the first other failure ends the undo.
      if (rc != 0 && rc != store::err::kRecordNotFound) failedFile = "Wordlist";
    }
    if (!failedFile && files_.flushWords() != 0) failedFile = "Wordlist";
  }
  if (failedFile) {
    user_.message("Warning!", std::string("Unexpected file error:") + failedFile + onMessage);
    user_.message("Corrupt Data",
                  "Unable to rollback changes.|The data set is corrupt.|Please restore from a backup.");
    return Status::Corrupt;
  }
  user_.message("Rollback Complete", "Rollback was sucessfull.");
  return Status::RolledBack;
}

}  // namespace vn::wordindex
