/*
 * Copies an archive's record files into an empty target data root, then rewrites each database's
 * saved text position so that it names the same record in the copy. copyArchive builds a Copier,
 * whose run makes a source and a target engine and plans one Job per file (its source and target
 * FileId). It then refuses a target that already holds records, and copies, verifies and reports
 * each job through the listener. Each file is written in batches inside one target transaction,
 * with keys built after the commit. The first failure stops the run and leaves its text in the
 * report's error; ok is set only at the end.
 */
#include "store/backends/archive_copy.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::store {

namespace {

// Records read and appended per batch: a file of 1234 records is written as batches of 500, 500
// and 234.
constexpr std::size_t kBatch = 500;

// True for the root itself or any path under it; the appended slash keeps "/data2/x" from counting
// as below "/data".
bool below(const std::string& path, const std::string& root) {
  return path == root || path.rfind(root + "/", 0) == 0;
}

// One file to copy: its descriptor and its identity under the source and the target roots.
struct Job {
  const FileDesc* desc;
  FileId from, to;
};

class Copier {
 public:
  Copier(Archive& a, const DataRoot& target, const CopyListener& listener)
      : a_(a), target_(target), listener_(listener) {}

  CopyReport run();

 private:
  // Keeps the failure text in the report and returns false, so callers can write `return
  // fail(...)`.
  bool fail(const std::string& what) {
    report_.error = what;
    return false;
  }
  bool plan();
  bool targetEmpty();
  bool copy(const Job& job);
  bool verify(const Job& job, RecordFile& from, RecordFile& to);
  bool mapResumePoint(const DatabaseInfo& db, const Job& texts);
  std::unique_ptr<RecordFile> open(Engine& e, const Job& job, const FileId& id, Access access, bool* missing);

  Archive& a_;
  const DataRoot& target_;
  const CopyListener& listener_;
  std::unique_ptr<Engine> from_, to_;
  std::vector<Job> jobs_;
  std::vector<std::pair<DatabaseInfo, std::size_t>> textJobs_;  // database, index of its MsgText job
  CopyReport report_;
};

// The target's paths are the source's, moved from its data root to the
// target's; the configuration area and every database directory of the
// catalogue are copied, temporary files are not.
bool Copier::plan() {
  const Paths src = a_.paths();
  for (const std::string* root : {&src.databaseRoot, &src.wordIndexRoot})
    if (!below(*root, src.dataRoot))
      return fail("the folder " + *root + " lies outside the data root " + src.dataRoot +
                  "; set the database and word-index roots below it before copying");
  // Swaps the source's data-root prefix for the target's: with data root "/srv/a" and target
  // "/mnt/b", "/srv/a/db" becomes "/mnt/b/db". The check above makes sure that prefix is present.
  auto moved = [&](const std::string& p) { return target_.localRoot + p.substr(src.dataRoot.size()); };
  Paths dst = src;
  dst.dataRoot = target_.localRoot;
  dst.databaseRoot = moved(src.databaseRoot);
  dst.wordIndexRoot = moved(src.wordIndexRoot);
  for (const FileDesc* d : allFiles())
    if (!d->foreign && d->dir == DirClass::Config)
      jobs_.push_back({d, recordFileId(d->number, src), recordFileId(d->number, dst)});

  std::vector<DatabaseInfo> dbs;
  if (!listDatabases(a_, &dbs)) return fail("the catalogue of the source cannot be read");
  for (const DatabaseInfo& db : dbs) {
    // A database without a directory has no files to copy.
    if (db.noDir) continue;
    Paths s = src, t = dst;
    s.dirName = t.dirName = "F" + std::to_string(db.dirNumber);
    for (const FileDesc* d : allFiles()) {
      if (d->foreign || (d->dir != DirClass::Database && d->dir != DirClass::WordIndex)) continue;
      // Records the index this MsgText job is about to get, so that run can map the resume point
      // once every file is copied.
      if (d->number == file::kMsgText) textJobs_.push_back({db, jobs_.size()});
      jobs_.push_back({d, recordFileId(d->number, s), recordFileId(d->number, t)});
    }
  }
  return true;
}

std::unique_ptr<RecordFile> Copier::open(Engine& e, const Job& job, const FileId& id, Access access,
                                         bool* missing) {
  int code = 0;
  std::string text;
  auto f = e.open(*job.desc, id, access, Sharing::Shared, &code, &text);
  *missing = code == err::kFileNotFound || code == err::kPathNotFound;
  if (!f && !*missing) fail("the file " + id.path() + " cannot be opened (error " + std::to_string(code) + "): " + text);
  return f;
}

bool Copier::targetEmpty() {
  for (const Job& job : jobs_) {
    if (!to_->exists(job.to)) continue;
    bool missing = false;
    auto f = open(*to_, job, job.to, Access::ReadOnly, &missing);
    if (!f && !missing) {
      report_.error = "the target " + target_.shown + " already holds " + job.to.path() +
                      " and it cannot be read; copy only into an empty target";
      return false;
    }
    // Existing files that are empty are accepted; a single record anywhere makes the target count
    // as not empty.
    if (f && f->records() > 0)
      return fail("the target " + target_.shown + " is not empty (" + job.to.path() +
                  " holds records); copy only into an empty target");
  }
  return true;
}

bool Copier::copy(const Job& job) {
  bool missing = false;
  auto from = open(*from_, job, job.from, Access::ReadOnly, &missing);
  // A source file that is missing yields true and the job is skipped; other open failures have
  // already set the error.
  if (!from) return missing;  // a file the source never made is not made either
  std::error_code ec;
  // A failure to make the directories is not reported here; the create call below fails with its
  // own text if the directory is unusable.
  std::filesystem::create_directories(job.to.dir, ec);
  std::string text;
  if (int rc = to_->create(*job.desc, job.to, &text))
    return fail("the file " + job.to.path() + " cannot be made (error " + std::to_string(rc) + "): " + text);
  auto to = open(*to_, job, job.to, Access::ReadWrite, &missing);
  if (!to) return missing ? fail("the file " + job.to.path() + " vanished after it was made") : false;

  const std::size_t size = job.desc->recordSize;
  // recs holds kBatch records back to back and memos holds one memo per slot; n counts the filled
  // slots.
  std::vector<char> recs(size * kBatch);
  std::vector<std::string> memos(kBatch);
  std::size_t n = 0;
  uint64_t total = 0;
  // Appends the filled slots as one batch, adds them to total and empties the buffer; a failure
  // keeps the engine's text.
  auto flush = [&] {
    if (n == 0) return true;
    std::size_t written = 0;
    if (int rc = to->appendBatch(recs.data(), n, memos.data(), &written))
      return fail("writing " + job.to.path() + " failed (error " + std::to_string(rc) + "): " + to->errorText());
    total += n;
    n = 0;
    return true;
  };
  // One transaction for the file: a file engine then syncs once, not per
  // record.
  RecordFile* const written[] = {to.get()};
  if (int t = to_->begin(5, written))
    return fail("writing " + job.to.path() + " failed (error " + std::to_string(t) + "): " + to_->errorText());
  from->setStart(kPhysicalOrder);
  int rc;
  bool ok = true;
  // Each read goes into slot n, and filling the last slot flushes. The loop ends at the first
  // non-zero code or at a failed flush.
  while (ok && (rc = from->next(recs.data() + n * size, &memos[n])) == 0)
    if (++n == kBatch) ok = flush();
  // kNotAvailable marks the end of the source; any other code is a read failure.
  if (ok && rc != err::kNotAvailable)
    ok = fail("reading " + job.from.path() + " failed (error " + std::to_string(rc) + "): " + from->errorText());
  if (ok) ok = flush();
  // Rolling back leaves no partly copied records committed in the target.
  if (!ok) {
    to_->rollback();
    return false;
  }
  if (int c = to_->commit())
    return fail("writing " + job.to.path() + " failed (error " + std::to_string(c) + "): " + to_->errorText());
  // Keys are built once, after all records are committed.
  if (int k = to->buildKeys())
    return fail("the keys of " + job.to.path() + " cannot be built (error " + std::to_string(k) + "): " +
                to->errorText());
  if (!verify(job, *from, *to)) return false;
  ++report_.files;
  report_.records += total;
  if (listener_) listener_(job.to.path(), total);
  return true;
}

bool Copier::verify(const Job& job, RecordFile& from, RecordFile& to) {
  const std::size_t size = job.desc->recordSize;
  std::vector<char> x(size), y(size);
  std::string mx, my;
  from.setStart(kPhysicalOrder);
  to.setStart(kPhysicalOrder);
  for (uint64_t i = 0;; ++i) {
    // Both files are read in lockstep in physical order, so records are compared by their place.
    const int rx = from.next(x.data(), &mx), ry = to.next(y.data(), &my);
    // Both files ending on the same step means they hold the same number of records.
    if (rx == err::kNotAvailable && ry == err::kNotAvailable) return true;
    if (rx != 0 || ry != 0)
      return fail("the copy of " + job.from.path() + " differs in its number of records (after " +
                  std::to_string(i) + ")");
    if (std::memcmp(x.data(), y.data(), size) != 0 || mx != my)
      return fail("record " + std::to_string(i + 1) + " of " + job.from.path() + " differs in the copy");
  }
}

// FOR:LASTMSGID names a position in MsgText; the record at that position in
// the source is found again in the target by its place in physical order.
bool Copier::mapResumePoint(const DatabaseInfo& db, const Job& texts) {
  bool missing = false;
  const Job* forums = nullptr;
  // Finds the catalogue file among the planned configuration jobs.
  for (const Job& j : jobs_)
    if (j.desc->number == file::kForums) forums = &j;
  if (!forums) return true;
  auto catalogue = open(*to_, *forums, forums->to, Access::ReadWrite, &missing);
  if (!catalogue) return missing;
  ForumsRecord rec, key;
  key.id = db.id;
  // No catalogue entry for this database, or a blank resume point, leaves nothing to map.
  if (catalogue->get(ForumsRecord::kForumKey, &key, &rec) != 0 || rec.lastMsgId.blank()) return true;
  uint32_t saved = 0;
  // The first four bytes hold the saved MsgText position.
  std::memcpy(&saved, rec.lastMsgId.bytes.data(), 4);
  auto from = open(*from_, texts, texts.from, Access::ReadOnly, &missing);
  auto to = open(*to_, texts, texts.to, Access::ReadOnly, &missing);
  if (!from || !to) return true;
  std::vector<char> buf(texts.desc->recordSize);
  uint32_t mapped = 0;
  if (from->getByPosition(saved, buf.data()) == 0) {
    // If the saved record has 2 records before it in physical order, the target skips 2 from the
    // start, and next reads the third record, whose position becomes the new resume point.
    const uint64_t place = from->countBefore(kPhysicalOrder, buf.data(), saved);
    to->setStart(kPhysicalOrder);
    // A place of 0 needs no skip: next after setStart reads the first record.
    if (place == 0 || to->skip(static_cast<int>(place)) == 0)
      if (to->next(buf.data()) == 0) mapped = static_cast<uint32_t>(to->position());
  }
  // A resume point that names no record makes the next run walk every text
  // again, skipping what is indexed; so does a blank one.
  if (mapped == 0)
    rec.lastMsgId.clear();
  else
    std::memcpy(rec.lastMsgId.bytes.data(), &mapped, 4);
  // put writes over the catalogue record that the get above read.
  if (int rc = catalogue->put(&rec))
    return fail("the resume point of " + db.description + " cannot be written (error " + std::to_string(rc) + ")");
  return true;
}

CopyReport Copier::run() {
  from_ = a_.makeEngine();
  // The target's engine comes from its factory; without a factory there is nothing to copy into.
  to_ = target_.factory ? target_.factory() : nullptr;
  if (!from_ || !to_) {
    report_.error = "no record store to copy from or to";
    return report_;
  }
  if (!plan() || !targetEmpty()) return report_;
  // All files are copied before any resume point is mapped, because mapping reads the copied
  // MsgText and Forums files.
  for (const Job& job : jobs_)
    if (!copy(job)) return report_;
  for (const auto& [db, index] : textJobs_)
    if (!mapResumePoint(db, jobs_[index])) return report_;
  report_.ok = true;
  return report_;
}

}  // namespace

CopyReport copyArchive(Archive& source, const DataRoot& target, const CopyListener& listener) {
  return Copier(source, target, listener).run();
}

}  // namespace vn::store
