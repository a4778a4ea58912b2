/*
 * Removes a set of words from the word index as a state machine: the caller repeats `step` while
 * it returns Working, and each call does one bounded piece of the current phase. `marked` starts
 * by loading the words marked on the purge list, while `moved` starts from given word IDs. Both
 * fill `queued_`, its lookup set `queuedSet_` and the sum of the words' counts `total_`. `Measure`
 * uses that sum to choose in-place deletion or a rebuild of the master index by copy. `next_`,
 * `walk_` and `chunk_` carry progress between calls, and a failure in any phase but the last
 * empties the index files through `failRebuild`.
 */
#include "wordindex/word_removal.h"

#include <cmath>

#include "store/engine/engine.h"

namespace vn::wordindex {

namespace {
// Records read per chunk from the purge list or the master index.
constexpr std::size_t kCopyPerStep = 2000;
constexpr std::size_t kWordsPerStep = 1000;
// Far fewer words per step in place, since each word's master-index records are deleted one by
// one.
constexpr std::size_t kInPlaceWordsPerStep = 8;
}  // namespace

WordRemoval WordRemoval::marked(WordIndexFiles& files, bool fullRun) {
  return WordRemoval(files, fullRun, Phase::LoadMarked);
}

WordRemoval WordRemoval::moved(WordIndexFiles& files, std::vector<uint32_t> wordIds) {
  WordRemoval r(files, false, Phase::Measure);
  for (uint32_t id : wordIds) {
    WordRecord w;
    // IDs without a word record and repeated IDs are skipped; a negative count adds nothing to
    // total_.
    if (files.getWord(id, &w) != 0 || !r.queuedSet_.insert(id).second) continue;
    r.queued_.push_back(id);
    r.total_ += static_cast<uint64_t>(std::max(w.count, 0));
  }
  return r;
}

const char* WordRemoval::progressText() const {
  switch (phase_) {
    case Phase::LoadMarked:
      return "Moving deleted index words to Ignore list";
    case Phase::Measure:
    case Phase::DeleteInPlace:
      return "Deleting orphaned word indexes";
    case Phase::CopyOut:
      return "Purging orphaned word indexes";
    case Phase::EmptyIndex:
    case Phase::CopyBack:
      return "Rebuilding index file";
    case Phase::RebuildKeys:
      return "Rebuilding index keys";
    case Phase::DeleteWords:
    case Phase::WordCountKey:
      return "Deleting index words";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

WordRemoval::Status WordRemoval::failRebuild() {
  // Return codes of the emptying calls are not checked; the caller learns only that everything
  // must be indexed again.
  files_.emptyWords();
  files_.emptyPairs();
  files_.emptyPurge();
  return Status::FullRunNeeded;
}

WordRemoval::Status WordRemoval::step() {
  switch (phase_) {
    case Phase::LoadMarked: {
      WalkPosition pos = 0;
      bool done = false;
      std::vector<IndexPair> marks;
      // The whole purge list is read in this one step, and the marks are gathered before anything
      // else because the list is emptied below.
      while (!done) {
        if (files_.readPurge(&pos, kCopyPerStep, &chunk_, &done) != 0) return failRebuild();
        for (const auto& m : chunk_)
          if (m.message == 0) marks.push_back(m);
      }
      for (const auto& m : marks) {
        WordRecord w;
        if (files_.getWord(m.word, &w) != 0 || !queuedSet_.insert(m.word).second) continue;
        queued_.push_back(m.word);
        total_ += static_cast<uint64_t>(std::max(w.count, 0));
        files_.addIgnored(w.word);
        newlyIgnored_.push_back(w.word);
      }
      files_.emptyPurge();
      phase_ = Phase::Measure;
      return Status::Working;
    }
    case Phase::Measure: {
      const uint64_t pairs = files_.pairRecords();
      // No counted records, an empty master index or a full run skip the pair phases and go
      // straight to deleting the words.
      if (total_ == 0 || pairs == 0 || fullRun_) {
        phase_ = Phase::DeleteWords;
      } else {
        // Share in percent, rounded to two decimals. Example: 50 of 10000 records gives 0.50 and
        // in-place deletion; 51 gives 0.51 and a rebuild by copy.
        const double share =
            std::round(static_cast<double>(total_) / static_cast<double>(pairs) * 100.0 * 100.0) / 100.0;
        phase_ = share <= 0.5 ? Phase::DeleteInPlace : Phase::CopyOut;
        // The purge list must be empty before it receives the records to keep.
        if (phase_ == Phase::CopyOut && files_.emptyPurge() != 0) return failRebuild();
      }
      next_ = 0;
      walk_ = 0;
      return Status::Working;
    }
    case Phase::DeleteInPlace: {
      for (std::size_t n = 0; n < kInPlaceWordsPerStep && next_ < queued_.size(); ++n, ++next_) {
        uint64_t removed = 0;
        if (files_.removePairsOfWord(queued_[next_], &removed) != 0) return failRebuild();
      }
      if (next_ == queued_.size()) {
        // The master index is flushed once, after the last word.
        if (files_.flushPairs() != 0) return failRebuild();
        phase_ = Phase::DeleteWords;
        next_ = 0;
      }
      return Status::Working;
    }
    case Phase::CopyOut: {
      bool done = false;
      // walk_ keeps the read position between steps; records of queued words are simply not
      // copied.
      if (files_.readPairs(&walk_, kCopyPerStep, &chunk_, &done) != 0) return failRebuild();
      for (const auto& p : chunk_)
        if (!queuedSet_.count(p.word) && files_.appendPurge(p) != 0) return failRebuild();
      if (done) phase_ = Phase::EmptyIndex;
      return Status::Working;
    }
    case Phase::EmptyIndex:
      if (files_.emptyPairs() != 0) return failRebuild();
      // Rewinds so CopyBack reads the purge list from its start.
      walk_ = 0;
      phase_ = Phase::CopyBack;
      return Status::Working;
    case Phase::CopyBack: {
      bool done = false;
      if (files_.readPurge(&walk_, kCopyPerStep, &chunk_, &done) != 0) return failRebuild();
      for (const auto& p : chunk_)
        if (files_.appendPair(p) != 0) return failRebuild();
      if (done) {
        if (files_.flushPairs() != 0 || files_.emptyPurge() != 0) return failRebuild();
        // Keys are rebuilt once, in the next step, after every record is back.
        phase_ = Phase::RebuildKeys;
      }
      return Status::Working;
    }
    case Phase::RebuildKeys:
      if (files_.buildPairKeys() != 0) return failRebuild();
      phase_ = Phase::DeleteWords;
      next_ = 0;
      return Status::Working;
    case Phase::DeleteWords: {
      for (std::size_t n = 0; n < kWordsPerStep && next_ < queued_.size(); ++n, ++next_) {
        const int rc = files_.removeWord(queued_[next_]);
        // A word record already gone does not stop the removal.
        if (rc != 0 && rc != store::err::kRecordNotFound) return failRebuild();
      }
      if (next_ == queued_.size()) phase_ = Phase::WordCountKey;
      return Status::Working;
    }
    case Phase::WordCountKey:
      // A failure here only sets the flag; the words are already deleted, so the removal still
      // ends with Done.
      if (files_.flushWords() != 0 || files_.buildWordCountKey() != 0) wordCountKeyFailed_ = true;
      return Status::Done;
  }
  return Status::Done;
}

}  // namespace vn::wordindex
