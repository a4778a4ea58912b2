#pragma once
// INDEXFILE1: the indexing run over the messages of one database, as a
// state machine. Each step() does a bounded slice of work (a batch of
// messages, a slice of a buffer write or of a word removal) so that a window
// or the command line can drive it, show progress and cancel between steps.
//
// Steps: start (confirmation of a full run, removal of marked words,
// emptying the files for a full run), prepare, index (batch size messages a
// step), write buffers whenever the pair list passes its memory bound or
// words wait for removal, end (last write, WOR:by_WordCount). The pairs of a
// whole run are normally held in memory (8 bytes each: a 10,000-message mail
// database needs about 14 MB) and written once, sorted, so that every word
// count is written once and the master-index keys are built once per run;
// the bound only splits runs over very large databases. The saved position
// and count handed back for the catalogue only ever cover messages whose
// pairs were written, so a cancelled or failed run leaves a sound index.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/user_channel.h"
#include "wordindex/buffer_write.h"
#include "wordindex/char_tables.h"
#include "wordindex/index_buffers.h"
#include "wordindex/index_files.h"
#include "wordindex/message_source.h"
#include "wordindex/options.h"
#include "wordindex/word_removal.h"

namespace vn::wordindex {

/// What the caller passes from the catalogue entry of the database.
struct IndexRunParams {
  bool full = false;                     // run choice 1; anything else is partial
  int batchSize = 4;                     // messages per step / 250 words / 1,000 pairs
  uint32_t savedPosition = 0;            // FOR:LASTMSGID (0: none)
  uint32_t indexedCount = 0;             // FOR:RECSLASTTIME
  bool wordListNeedsKeyRebuild = false;  // FOR:WORDLISTINDEXNEEDSUPDATE
  std::string description;               // the database's description, for the title
  /// The pair list is written when it passes this many pairs (and more than
  /// a few messages are left): 16 M pairs are 128 MB.
  std::size_t pairsBeforeWrite = 16'000'000;
  bool scheduled = false;                // started by a scheduled task
  /// Called once before a full run removes or empties index entries: the
  /// caller records that the index is no longer complete (saved position
  /// and count 0), so that a run killed part way is followed by a full one
  /// and never by "No indexing needed!". False stops the run untouched.
  std::function<bool()> markIncomplete;
};

/// What goes back into the catalogue entry.
struct IndexRunResult {
  uint8_t result = 0;  // 1 finished, 0 not run or failed, 2 options unreadable
  uint32_t savedPosition = 0;
  uint32_t indexedCount = 0;
  bool wordListNeedsKeyRebuild = false;  // FOR:WORDLISTINDEXNEEDSUPDATE
};

class IndexRun {
 public:
  /// `options` is empty when they could not be read.
  IndexRun(WordIndexFiles& files, MessageSource& source, UserChannel& user, const CharTables& tables,
           std::optional<WordIndexOptions> options, IndexRunParams params);

  /// One step; false once the run has ended.
  bool step();
  /// Ends the run after the current step: what was read is still written
  /// and the saved position covers it.
  void cancel() { cancelled_ = true; }

  std::string title() const;
  const std::string& progressText() const { return progressText_; }
  uint64_t progressDone() const { return done_; }
  uint64_t progressTotal() const { return total_; }
  const IndexRunResult& result() const { return result_; }
  /// Messages indexed (not skipped) by this run.
  uint64_t messagesIndexed() const { return indexedNow_; }

 private:
  enum class Phase { Start, MarkedRemoval, Prepare, Index, Write, MovedRemoval, End, Done };

  void startRun();
  void prepare();
  void indexBatch();
  bool indexMessage(const SourceMessage& msg);
  bool indexText(std::string_view text, uint32_t message);
  bool indexWord(std::string_view word, uint32_t message);
  void startWrite(bool final);
  void afterWrite(BufferWrite::Status status);
  void afterRemoval(WordRemoval::Status status, bool wordCountKeyFailed);
  void finish();
  void becomeFull();
  bool incompleteMarked();

  WordIndexFiles& files_;
  MessageSource& source_;
  UserChannel& user_;
  CharTables tables_;
  std::optional<WordIndexOptions> options_;
  IndexRunParams params_;
  IndexRunResult result_;

  Phase phase_ = Phase::Start;
  bool cancelled_ = false;
  bool keepFooter_ = false;
  bool autoIgnore_ = false;
  std::unordered_set<std::string, WordHash, std::equal_to<>> ignored_;
  IndexBuffers buffers_;
  std::vector<uint32_t> toRemove_;
  std::unique_ptr<BufferWrite> write_;
  bool finalWrite_ = false;
  std::optional<WordRemoval> removal_;
  bool wordListHasRecords_ = false;
  uint32_t nextWordId_ = 1;
  bool sourceEnded_ = false;
  bool markedIncomplete_ = false;
  bool wordCountKeyBuilt_ = false;   // by the last write, in its commit
  bool wordCountKeyFailed_ = false;  // that build failed

  uint32_t position_ = 0;  // last MsgText record read
  uint32_t count_ = 0;     // MsgText records passed, saved count included
  uint32_t lastMessage_ = 0;
  uint64_t done_ = 0, total_ = 0, indexedNow_ = 0;
  std::string progressText_;
  std::string word_;
};

}  // namespace vn::wordindex
