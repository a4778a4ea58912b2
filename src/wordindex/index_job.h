#pragma once
// The indexing of the current database as the indexing window and the
// scheduled tasks run it: read the catalogue state, give the recommendation,
// run the full or partial indexing step by step with progress, and write the
// state back to the catalogue. The window drives it from a timer; a task
// calls runUnattended(), which needs no window.
//
// States:
//   Closed    open() not called or failed ("Disk Error")
//   Ready     recommendation known; start() or recount()
//   Running   step() until false; stop() ends it safely after the current step
//   Finished  the catalogue entry holds the state the run left
//
// Invariants: while Running the index is held exclusively (no search or
// other run meets a half-built index) and `inProgress` is set; the catalogue
// entry is written back after every run, also a stopped or failed one, and
// only ever covers messages whose index entries were written.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/user_channel.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "wordindex/database_index.h"
#include "wordindex/index_fixup.h"
#include "wordindex/indexer.h"

namespace vn::wordindex {

/// The title of the indexing window: " Indexing of Forum database [" ... "]".
std::string indexingTitle(int databaseKind, const std::string& description);

/// The parameters of an indexing run over catalogue entry `db` from its
/// saved state: the batch size of preference 28 (4 when unset), and a
/// markIncomplete that records in the catalogue that the index is no longer
/// complete.
IndexRunParams indexRunParams(store::Archive& a, const store::DatabaseInfo& db, const IndexState& state, bool full);

class IndexingJob {
 public:
  enum class Choice { Recommended, Partial, Full };

  /// `inProgress` is set while a run is active (the frame's
  /// IndexingInProgress); may be null.
  IndexingJob(store::Archive& a, UserChannel& user, bool* inProgress = nullptr);
  ~IndexingJob();
  IndexingJob(const IndexingJob&) = delete;
  IndexingJob& operator=(const IndexingJob&) = delete;

  /// Reads the catalogue entry and gives the recommendation. False with
  /// "Disk Error" when the entry cannot be read, or when the index is in use.
  bool open();
  /// kPartialIndexing, kFullIndexing, kPartialForRemoval or kNoIndexing.
  int advice() const { return advice_; }
  /// The partial button is enabled for the partial recommendations.
  bool partialAllowed() const { return advice_ == kPartialIndexing || advice_ == kPartialForRemoval; }
  /// Recount: the recommendation again with a recount, shown under
  /// "Recommended Action".
  int recount();

  /// Starts a run. Partial runs with the recommendation as run choice.
  bool start(Choice choice, bool scheduled = false);
  /// One step of the run; false once it has ended (the catalogue is then
  /// written).
  bool step();
  /// Ends the run after the current step; what was read is still written.
  void stop();
  bool running() const { return run_ != nullptr; }
  bool finished() const { return finished_; }
  /// 1 finished, 0 not run or failed or stopped part way.
  int result() const { return result_; }

  std::string title() const;
  std::string progressText() const;
  uint64_t done() const;
  uint64_t total() const;
  /// Estimated seconds left from the pace so far (-1 while unknown).
  int64_t secondsLeft() const;
  uint64_t messagesIndexed() const;

  /// Task mode: takes the recommendation without asking; with "No indexing
  /// needed!" nothing runs. True when the database is indexed afterwards.
  static bool runUnattended(store::Archive& a, bool* inProgress = nullptr);

 private:
  void finish();
  /// False (the user told) when another run or a search holds the index.
  bool indexFree(const IndexUse& use);

  store::Archive& a_;
  UserChannel& user_;
  bool* inProgress_;
  store::DatabaseInfo db_;
  IndexState state_;
  int advice_ = kNoIndexing;
  bool opened_ = false;
  bool finished_ = false;
  int result_ = 0;
  std::unique_ptr<IndexUse> use_;
  std::unique_ptr<DatabaseIndex> index_;
  std::unique_ptr<IndexRun> run_;
  std::chrono::steady_clock::time_point started_;
  uint64_t lastDone_ = 0, lastTotal_ = 0, lastIndexed_ = 0;
  std::string lastText_;
};

}  // namespace vn::wordindex
