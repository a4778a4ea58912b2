#pragma once
// Removing words from the index, in steps. Words reach removal either as
// records of the purge list with PUR:SYSID 0 (marked by the user), which are
// moved to the ignore list first, or as words the frequent-word rule moved
// during a run. Their master-index records go one of two ways, chosen by
// their share of all master-index records: up to 0.5 % they are deleted in
// place through MAS:by_WordId; above it the master index is rebuilt by copy
// (the records to keep go to the purge list, the master index is emptied,
// the copies come back in their physical order and the keys are rebuilt
// once). Then the word records are deleted and WOR:by_WordCount rebuilt.
// A failure while rebuilding empties the word list, master index and purge
// list: the run must then index everything again.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "wordindex/index_files.h"

namespace vn::wordindex {

class WordRemoval {
 public:
  enum class Status { Working, Done, FullRunNeeded };

  /// Removal of the words marked in the purge list (start of a run).
  static WordRemoval marked(WordIndexFiles& files, bool fullRun);
  /// Removal of words already on the ignore list (moved during a run).
  static WordRemoval moved(WordIndexFiles& files, std::vector<uint32_t> wordIds);

  Status step();
  /// The progress text of the current step.
  const char* progressText() const;
  /// Set when WOR:by_WordCount could not be rebuilt.
  bool wordCountKeyFailed() const { return wordCountKeyFailed_; }
  /// Words read from the purge list and added to the ignore list.
  const std::vector<std::string>& newlyIgnored() const { return newlyIgnored_; }

 private:
  enum class Phase {
    LoadMarked,
    Measure,
    DeleteInPlace,
    CopyOut,
    EmptyIndex,
    CopyBack,
    RebuildKeys,
    DeleteWords,
    WordCountKey
  };
  WordRemoval(WordIndexFiles& files, bool fullRun, Phase start)
      : files_(files), fullRun_(fullRun), phase_(start) {}
  Status failRebuild();

  WordIndexFiles& files_;
  bool fullRun_;
  Phase phase_;
  std::vector<uint32_t> queued_;
  std::unordered_set<uint32_t> queuedSet_;
  std::vector<std::string> newlyIgnored_;
  uint64_t total_ = 0;
  std::size_t next_ = 0;
  WalkPosition walk_ = 0;
  std::vector<IndexPair> chunk_;
  bool wordCountKeyFailed_ = false;
};

}  // namespace vn::wordindex
