/*
 * Stores and reloads predefined imports in the configuration files. saveBatch checks that every
 * path fits, takes two numbers from nextNr for the batch and its task, and writes the batch
 * record, its deduplicated file-list rows, the task and the task-batch link in one transaction;
 * storeFileList writes only the rows. loadBatch reads the batch record back into a fresh ImportJob
 * and rebuilds its list from the rows through loadFileList. Which list the job holds depends on
 * the selection method: chosen files for the Files method, masks otherwise.
 */
#include "import/batch_store.h"

#include <ctime>
#include <set>

#include "import/file_selection.h"
#include "import/formats.h"
#include "store/access/access.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::import {

using namespace store::file;
using store::Report;
using store::Table;

namespace {

bool isOutlook(const ImportJob& job) {
  return job.formatCode == kOutlookMail;
}

std::vector<std::string> fileEntries(const ImportJob& job) {
  // The Files method splits the chosen list, with the Outlook flag when the format is Outlook
  // Mail; other methods split the mask list.
  if (job.method == SelectionMethod::Files) return splitList(job.chosenList, isOutlook(job));
  return splitList(job.maskList, false, true);
}

// Adds the file-list rows inside the caller's transaction.
bool addFileList(Table<store::FileListRecord>& fileList, const ImportJob& job, uint32_t batchId) {
  // Duplicate entries are written once, keeping the first occurrence; a failed add returns at
  // once, leaving the caller's transaction to roll the rows back.
  std::set<std::string> seen;
  for (const std::string& entry : fileEntries(job)) {
    if (!seen.insert(entry).second) continue;
    store::FileListRecord rec;
    rec.id = batchId;
    rec.fileSpec = entry;
    if (!fileList.add(rec, nullptr, Report::RollBack)) return false;
  }
  return true;
}

}  // namespace

// Example: a six-letter weekday and three-letter month give a 20-character date, so the text is 25
// + 20 + 1 + 5 = 51 characters and is cut to 50, losing the last digit of the time; longer names
// lose more.
std::string savedBatchDescription() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[80], time[20];
  std::strftime(date, sizeof date, "%A, %B %d, %Y", &local);
  std::strftime(time, sizeof time, "%H:%M", &local);
  std::string d = std::string("Saved from ImportWizard  ") + date + " " + time;
  if (d.size() > 50) d.resize(50);
  return d;
}

bool storeFileList(store::Archive& a, const ImportJob& job, uint32_t batchId) {
  Table<store::FileListRecord> fileList = store::configFiles(a).table<store::FileListRecord>();
  store::Transaction tx(a, {&fileList});
  // The transaction is tested first, so no row is added when it cannot start, and commit runs only
  // after every row was added.
  return tx && addFileList(fileList, job, batchId) && tx.commit();
}

bool loadFileList(store::Archive& a, ImportJob& job, uint32_t batchId) {
  Table<store::FileListRecord> fileList = store::configFiles(a).table<store::FileListRecord>();
  store::FileListRecord key, rec;
  key.id = batchId;
  // A key with this batch id and an empty spec positions on the batch's first row; reading stops
  // at the first row of another batch.
  key.fileSpec = "";
  std::vector<std::string> entries;
  if (fileList.setByKey(store::FileListRecord::kIdKey, &key))
    while (fileList.next(rec) && rec.id == batchId) entries.push_back(rec.fileSpec.str());
  if (entries.empty()) return false;
  if (job.method == SelectionMethod::Files)
    job.chosenList = joinList(entries, isOutlook(job));
  else
    job.maskList = joinList(entries);
  return true;
}

uint32_t saveBatch(store::Archive& a, ImportJob& job) {
  // A path the batch cannot hold whole would run another import later.
  bool fits = job.importDir.size() <= kMaxBatchPath;
  for (const std::string& entry : fileEntries(job)) fits = fits && entry.size() <= kMaxBatchPath;
  if (!fits) {
    job.saveAsBatch = false;
    return 0;
  }
  // Two numbers are needed; the second is asked for only when the first is non-zero, and 0 from
  // either disables saving.
  const uint32_t batchId = store::nextNr(a);
  const uint32_t taskId = batchId != 0 ? store::nextNr(a) : 0;
  if (taskId == 0) {
    job.saveAsBatch = false;
    return 0;
  }
  const std::string description = savedBatchDescription();
  const store::Database config = store::configFiles(a);
  Table<store::BatchRecord> batches = config.table<store::BatchRecord>();
  Table<store::FileListRecord> fileList = config.table<store::FileListRecord>();
  Table<store::TasksRecord> tasks = config.table<store::TasksRecord>();
  Table<store::TaskItemsRecord> taskItems = config.table<store::TaskItemsRecord>();
  store::Transaction tx(a, {&batches, &fileList, &tasks, &taskItems});
  bool ok = tx.result().ok();
  if (ok) {
    store::BatchRecord b;
    b.id = batchId;
    b.type = kImportBatchType;
    b.description = description;
    b.database = job.targetForum;
    b.fileType = job.formatCode;
    b.impPath = job.importDir;
    b.selMethod = uint8_t(job.method);
    b.mailBox = job.targetMail;
    b.mailMsg = job.importMail;
    b.forumMsg = job.importForum;
    b.newsgroupMsg = job.importNewsgroup;
    b.msgFilter = job.messageFilter;
    b.allowReimp = job.allowReimport;
    b.mailTopic = job.mailTopic;
    // Each later step runs only when all earlier ones succeeded; any failure leaves the
    // transaction uncommitted and clears the save flag below.
    ok = batches.add(b, nullptr, Report::RollBack) && addFileList(fileList, job, batchId);
    if (ok) {
      store::TasksRecord t;
      t.id = taskId;
      t.description = description;
      t.active = 1;
      ok = tasks.add(t, nullptr, Report::RollBack).ok();
    }
    if (ok) {
      store::TaskItemsRecord link;
      link.taskId = taskId;
      link.batchId = batchId;
      ok = taskItems.add(link, nullptr, Report::RollBack).ok();
    }
    if (ok) ok = tx.commit().ok();
  }
  if (!ok) {
    job.saveAsBatch = false;
    return 0;
  }
  return batchId;
}

bool loadBatch(store::Archive& a, uint32_t batchId, ImportJob* job) {
  // The batch file is opened shared for this one read and released right after, whether or not the
  // record was found.
  store::opClose(a, store::open_mode::kShared, {kBatch});
  store::BatchRecord key, b;
  key.id = batchId;
  const bool found = a.file(kBatch)->get(store::BatchRecord::kIdKey, &key, &b) == 0;
  store::opClose(a, store::open_mode::kRelease, {kBatch});
  if (!found) return false;
  *job = ImportJob{};
  chooseFormat(*job, b.fileType);
  job->importDir = b.impPath.str();
  // A stored method above 2 falls back to method 0.
  job->method = SelectionMethod(b.selMethod <= 2 ? b.selMethod : 0);
  job->targetForum = b.database;
  job->targetMail = b.mailBox;
  // These flags are true only when stored as exactly 1.
  job->importMail = b.mailMsg == 1;
  job->importForum = b.forumMsg == 1;
  job->importNewsgroup = b.newsgroupMsg == 1;
  job->messageFilter = b.msgFilter;
  job->allowReimport = b.allowReimp == 1;
  job->mailTopic = b.mailTopic;
  // A batch without file-list rows still loads; its list then stays as the reset job has it.
  loadFileList(a, *job, batchId);
  return true;
}

}  // namespace vn::import
