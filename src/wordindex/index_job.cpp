/*
 * Drives one indexing run of the current database for the window or a scheduled task. open() reads
 * the catalogue entry and computes the recommendation. start() takes an exclusive IndexUse, opens
 * a DatabaseIndex and builds an IndexRun over them. step() advances the run and caches its
 * progress. finish() writes the run's position, count and key flag back to the catalogue and then
 * releases all three objects together.
 */
#include "wordindex/index_job.h"

#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"

namespace vn::wordindex {

std::string indexingTitle(int databaseKind, const std::string& description) {
  // Kinds 2 and 3 select mail and newsgroup; any other value gives the forum title.
  const char* kind = databaseKind == 2 ? " Indexing of Mail database ["
                     : databaseKind == 3 ? " Indexing of Newsgroup database ["
                                         : " Indexing of Forum database [";
  std::string name = description;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return kind + name + "]";
}

IndexRunParams indexRunParams(store::Archive& a, const store::DatabaseInfo& db, const IndexState& state, bool full) {
  IndexRunParams params;
  params.full = full;
  const int32_t batch = store::speedValue(a, 28);
  // A zero or negative preference falls back to 4 messages a step.
  params.batchSize = batch > 0 ? batch : 4;
  params.savedPosition = state.savedPosition;
  params.indexedCount = state.indexedCount;
  params.wordListNeedsKeyRebuild = state.wordListNeedsKeyRebuild;
  params.description = db.description;
  // The lambda copies the state and the id but holds the archive by reference, so the archive must
  // outlive the run.
  params.markIncomplete = [&a, id = db.id, state] {
    // A database never indexed is marked so already: no catalogue commit.
    if (state.savedPosition == 0 && state.indexedCount == 0) return true;
    IndexState incomplete = state;
    incomplete.savedPosition = 0;
    incomplete.indexedCount = 0;
    incomplete.wordListNeedsKeyRebuild = true;
    return writeIndexState(a, id, incomplete);
  };
  return params;
}

bool IndexingJob::indexFree(const IndexUse& use) {
  if (use.granted()) return true;
  user_.message("Indexing Not Possible",
                "The word index of this database is in use by another indexing run or a search.|Try again when "
                "it has finished.");
  return false;
}

IndexingJob::IndexingJob(store::Archive& a, UserChannel& user, bool* inProgress)
    : a_(a), user_(user), inProgress_(inProgress) {}

IndexingJob::~IndexingJob() {
  // Cancelling still lets the run write what it read; stepping until false reaches finish(), which
  // writes the catalogue and releases the index.
  if (run_) {
    run_->cancel();
    while (step()) {
    }
  }
}

bool IndexingJob::open() {
  if (!store::findDatabase(a_, a_.forumNumber, &db_) || !readIndexState(a_, db_.id, &state_)) {
    user_.message("Disk Error", "Unable to read forum data!|Indexing not possible now.");
    return false;
  }
  // The use is only tested here and ends with open(), so the index is not held while the window
  // waits for a choice.
  const IndexUse use(a_, IndexUse::Kind::Run);
  if (!indexFree(use)) return false;
  DatabaseIndex index(a_);
  advice_ = indexFixup(index.files(), index.source(), &state_.savedPosition, &state_.indexedCount, false);
  writeIndexState(a_, db_.id, state_);
  opened_ = true;
  return true;
}

int IndexingJob::recount() {
  // Before open() or during a run the last advice is returned unchanged.
  if (!opened_ || run_) return advice_;
  const IndexUse use(a_, IndexUse::Kind::Run);
  if (!indexFree(use)) return advice_;
  {
    DatabaseIndex index(a_);
    advice_ = indexFixup(index.files(), index.source(), &state_.savedPosition, &state_.indexedCount, true);
  }
  writeIndexState(a_, db_.id, state_);
  user_.message("Recommended Action", adviceText(advice_));
  return advice_;
}

bool IndexingJob::start(Choice choice, bool scheduled) {
  if (!opened_ || run_) return false;
  // With no indexing advised, only an explicit Partial or Full choice starts a run.
  if (choice == Choice::Recommended && advice_ == kNoIndexing) return false;
  use_ = std::make_unique<IndexUse>(a_, IndexUse::Kind::Run);
  if (!indexFree(*use_)) {
    use_.reset();
    return false;
  }
  index_ = std::make_unique<DatabaseIndex>(a_);
  IndexRunParams params = indexRunParams(
      a_, db_, state_, choice == Choice::Full || (choice == Choice::Recommended && advice_ == kFullIndexing));
  params.scheduled = scheduled;
  run_ = std::make_unique<IndexRun>(index_->files(), index_->source(), user_, loadIndexTables(a_),
                                    loadIndexOptions(a_), params);
  if (inProgress_) *inProgress_ = true;
  started_ = std::chrono::steady_clock::now();
  finished_ = false;
  result_ = 0;
  return true;
}

bool IndexingJob::step() {
  if (!run_) return false;
  const bool more = run_->step();
  lastDone_ = run_->progressDone();
  lastTotal_ = run_->progressTotal();
  lastText_ = run_->progressText();
  lastIndexed_ = run_->messagesIndexed();
  if (!more) finish();
  return more;
}

void IndexingJob::stop() {
  if (run_) run_->cancel();
}

void IndexingJob::finish() {
  const IndexRunResult r = run_->result();
  // Result 2 (options unreadable) leaves the catalogue entry as it was; results 0 and 1 save what
  // the run wrote.
  if (r.result != 2) {
    state_.savedPosition = r.savedPosition;
    state_.indexedCount = r.indexedCount;
    state_.wordListNeedsKeyRebuild = r.wordListNeedsKeyRebuild;
    writeIndexState(a_, db_.id, state_);
  }
  result_ = r.result == 1 ? 1 : 0;
  // After a finished run the recommendation is computed again from the new state, so a later
  // advice() reflects the run.
  if (result_ == 1 && index_)
    advice_ = indexFixup(index_->files(), index_->source(), &state_.savedPosition, &state_.indexedCount, false);
  run_.reset();
  index_.reset();
  use_.reset();
  finished_ = true;
  if (inProgress_) *inProgress_ = false;
}

std::string IndexingJob::title() const { return indexingTitle(db_.type != DatabaseKind::None ? StoredKind(db_.type) : a_.forumType, db_.description); }
std::string IndexingJob::progressText() const { return lastText_; }
uint64_t IndexingJob::done() const { return lastDone_; }
uint64_t IndexingJob::total() const { return lastTotal_; }
uint64_t IndexingJob::messagesIndexed() const { return lastIndexed_; }

int64_t IndexingJob::secondsLeft() const {
  // With no run or no progress the answer is -1, except that a reached total (done >= total > 0)
  // gives 0.
  if (!run_ || lastDone_ == 0 || lastTotal_ <= lastDone_) return lastTotal_ && lastDone_ >= lastTotal_ ? 0 : -1;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // The estimate extrapolates linearly: 30 s for 100 of 400 messages gives 30 / 100 × 300 = 90 s,
  // rounded to the nearest second.
  return static_cast<int64_t>(elapsed / static_cast<double>(lastDone_) * static_cast<double>(lastTotal_ - lastDone_) + 0.5);
}

bool IndexingJob::runUnattended(store::Archive& a, bool* inProgress) {
  const bool wasUnattended = a.unattended();
  // The archive's unattended flag is set for the job and restored afterwards, whatever the
  // outcome.
  a.setUnattended(true);
  IndexingJob job(a, a.channel(), inProgress);
  bool ok = job.open();
  if (ok && job.advice() != kNoIndexing) {
    ok = job.start(Choice::Recommended, true);
    while (ok && job.step()) {
    }
    // Success needs a finished run; with kNoIndexing nothing starts and ok stays the result of
    // open().
    ok = ok && job.result() == 1;
  }
  a.setUnattended(wasUnattended);
  return ok;
}

}  // namespace vn::wordindex
