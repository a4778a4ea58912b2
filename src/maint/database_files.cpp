/*
 * Opens the record files of one archive database on demand, keeps them in a table indexed by file
 * number, and wraps the engine's transaction calls. DatabaseFiles remembers whether it began a
 * transaction, so its destructor and rollback() roll back only their own. PassTransaction builds
 * on it for maintenance passes: setFiles picks the files, ready() begins lazily, changed() commits
 * after enough changes, and each commit is followed by a free-space check that can cancel the
 * pass.
 */
#include "maint/database_files.h"

#include <memory>

#include "base/user_channel.h"
#include "import/disk_space.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/schema/schema.h"

namespace vn::maint {

using namespace store;

namespace {

/// A table of the record struct of file `number` on `db`, or null when the
/// number is not one a maintenance run opens.
std::shared_ptr<TableBase> tableOf(Database& db, int number) {
  using namespace file;
  // Each case builds a typed table for the file's record struct. Numbers not listed give null,
  // which open() reports as a file that cannot be opened.
  switch (number) {
    case kCodes: return std::make_shared<Table<CodesRecord>>(db.table<CodesRecord>());
    case kForums: return std::make_shared<Table<ForumsRecord>>(db.table<ForumsRecord>());
    case kMsgNmbr: return std::make_shared<Table<MsgNmbrRecord>>(db.table<MsgNmbrRecord>());
    case kMsgText: return std::make_shared<Table<MsgTextRecord>>(db.table<MsgTextRecord>());
    case kPerson: return std::make_shared<Table<PersonRecord>>(db.table<PersonRecord>());
    case kSections: return std::make_shared<Table<SectionsRecord>>(db.table<SectionsRecord>());
    case kThreads: return std::make_shared<Table<ThreadsRecord>>(db.table<ThreadsRecord>());
    case kSIndex: return std::make_shared<Table<SIndexRecord>>(db.table<SIndexRecord>());
    case kMail: return std::make_shared<Table<MailRecord>>(db.table<MailRecord>());
    case kCCR: return std::make_shared<Table<CCRRecord>>(db.table<CCRRecord>());
    case kRef: return std::make_shared<Table<RefRecord>>(db.table<RefRecord>());
    case kPLINK: return std::make_shared<Table<PLINKRecord>>(db.table<PLINKRecord>());
    case kMsgString: return std::make_shared<Table<MsgStringRecord>>(db.table<MsgStringRecord>());
    case kWordList: return std::make_shared<Table<WordListRecord>>(db.table<WordListRecord>());
    case kMasIdx: return std::make_shared<Table<MasIdxRecord>>(db.table<MasIdxRecord>());
    case kStopWords: return std::make_shared<Table<StopWordsRecord>>(db.table<StopWordsRecord>());
    case kPurgeList: return std::make_shared<Table<PurgeListRecord>>(db.table<PurgeListRecord>());
    default: return nullptr;
  }
}

}  // namespace

DatabaseFiles::DatabaseFiles(Archive& a, const DatabaseInfo& info, Access access) : a_(a), access_(access) {
  // Three cases: id and directory number both 0 give the configuration files, and id 0 with a
  // number gives directory F<n> without a catalogue entry. Anything else uses the properties of
  // the catalogued database.
  db_ = info.id == 0 && info.dirNumber == 0 ? configFiles(a) : Database(a, propsOf(info));
  if (info.id == 0 && info.dirNumber != 0) {
    DatabaseProps props;
    props.dirName = "F" + std::to_string(info.dirNumber);
    db_ = Database(a, props);
  }
  // One slot for each number from 0 to kMaxFileNumber, so a file number indexes directly.
  tables_.resize(kMaxFileNumber + 1);
}

DatabaseFiles::~DatabaseFiles() {
  // Rolls back only a transaction that this object began and that the engine still has open.
  if (inTransaction_ && a_.engine().inTransaction()) a_.engine().rollback();
  for (auto& t : tables_) t.reset();
}

std::string DatabaseFiles::path(int number) const { return db_.fullName(number); }

std::string DatabaseFiles::directory() const { return a_.fileDir + "/" + db_.dirName(); }

bool DatabaseFiles::open(std::initializer_list<int> numbers, bool create, std::string* error) {
  for (int n : numbers) {
    if (tables_[n]) continue;
    if (!findFile(n)) continue;
    const std::string name = path(n);
    // A missing file that may not be created (create false or read-only access) is passed over
    // without error, so callers must check file() for null.
    if (!a_.engine().exists(name) && (!create || access_ == Access::ReadOnly)) continue;
    try {
      tables_[n] = tableOf(db_, n);
    } catch (const Halt& h) {
      *error = name + ": " + h.what();
      return false;
    }
    if (!tables_[n] || !tables_[n]->isOpen()) {
      tables_[n].reset();
      *error = name + ": the file cannot be opened";
      return false;
    }
  }
  return true;
}

RecordFile* DatabaseFiles::file(int number) {
  if (number <= 0 || number > kMaxFileNumber || !tables_[number]) return nullptr;
  return &tables_[number]->file();
}

void DatabaseFiles::close(int number) { tables_[number].reset(); }

bool DatabaseFiles::begin(const std::vector<RecordFile*>& files, std::string* error) {
  if (a_.engine().begin(5, files) != 0) {
    *error = "Transaction Frame Error! " + a_.engine().errorText();
    return false;
  }
  inTransaction_ = true;
  return true;
}

bool DatabaseFiles::commit(std::string* error) {
  // Cleared first, since a failed commit rolls back right here and must not be rolled back again
  // by rollback() or the destructor.
  inTransaction_ = false;
  if (a_.engine().commit() == 0) return true;
  *error = a_.engine().errorText();
  if (a_.engine().inTransaction()) a_.engine().rollback();
  return false;
}

void DatabaseFiles::rollback() {
  if (inTransaction_ && a_.engine().inTransaction()) a_.engine().rollback();
  inTransaction_ = false;
}

int DatabaseFiles::probe(int number, uint64_t* records, std::string* error) {
  *records = 0;
  const FileDesc* desc = findFile(number);
  const std::string name = path(number);
  if (!desc || !a_.engine().exists(name)) return err::kFileNotFound;
  // A file the archive already holds open gives its record count directly.
  if (auto open = a_.openFileNamed(name); open && open->file) {
    *records = open->file->records();
    return 0;
  }
  // A second engine, so a file the archive opens meanwhile is no conflict.
  std::unique_ptr<Engine> own = a_.makeEngine();
  Engine& engine = own ? *own : a_.engine();
  int code = 0;
  auto f = engine.open(*desc, name, Access::ReadOnly, Sharing::Shared, &code, error);
  // Keys that need rebuilding still let the record count be read, so that result counts as
  // success.
  if (f && code == err::kKeysNeedRebuild) code = 0;
  // A failed open without a code is reported as a driver error.
  if (!f) return code ? code : err::kDriverError;
  *records = f->records();
  return code;
}

// --- PassTransaction ----------------------------------------------------------------------

PassTransaction::PassTransaction(DatabaseFiles& files, UserChannel& user, FreeSpaceProbe probe, uint64_t minFree)
    : files_(files), user_(user), probe_(std::move(probe)), minFree_(minFree) {}

PassTransaction::~PassTransaction() { rollback(); }

void PassTransaction::setFiles(std::initializer_list<int> numbers) {
  set_.clear();
  for (int n : numbers)
    if (RecordFile* f = files_.file(n)) set_.push_back(f);
}

bool PassTransaction::ready() {
  if (open_) return true;
  if (set_.empty()) return fail("no file to write");
  std::string cause;
  if (!files_.begin(set_, &cause)) return fail(cause);
  open_ = true;
  changes_ = 0;
  return true;
}

// Adds n changes and commits once the total exceeds kEvery.
bool PassTransaction::changed(uint32_t n) { return (changes_ += n) > kEvery ? commit() : true; }

bool PassTransaction::commit() {
  if (!open_) return true;
  // The beforeCommit_ hook can veto the commit. The pass is then rolled back with the hook's
  // error_, or with a generic cause.
  if (beforeCommit_ && !beforeCommit_()) {
    const std::string cause = error_.empty() ? "a write failed" : error_;
    return fail(cause);
  }
  std::string cause;
  if (!files_.commit(&cause)) {
    open_ = false;
    return fail(cause);
  }
  open_ = false;
  changes_ = 0;
  if (afterCommit_) afterCommit_();
  const std::string where = files_.directory();
  // Checked after every good commit, with probe_, when set, in place of freeBytes. A true result
  // cancels the pass although the commit itself stands.
  if (import::checkSpaceWith(minFree_, probe_ ? probe_(where) : import::freeBytes(where), where, user_)) {
    cancelled_ = true;
    error_ = "too little free disk space";
    return false;
  }
  return true;
}

void PassTransaction::rollback() {
  if (open_) files_.rollback();
  open_ = false;
  changes_ = 0;
}

bool PassTransaction::fail(const std::string& cause) {
  // The rollback comes before the cause is stored, so error_ holds this failure's cause.
  rollback();
  error_ = cause;
  return false;
}

}  // namespace vn::maint
