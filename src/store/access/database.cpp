// Database handles, tables with places of their own over shared open files,
// and transactions as objects.

#include "store/access/database.h"

#include <cstring>

namespace vn::store {

namespace {

// Added to the message for any report mode other than Silent and Show, after the rollback.
constexpr const char* kRolledBack = "The last transaction is rolled back.";
constexpr const char* kDiskFullText =
    "The disk is full. Free some space on it and run the job again; what was saved before is kept.";

}  // namespace

// --- failure texts ---------------------------------------------------------

std::string recordErrorText(RecordOp op, int code, const std::string& engineText) {
  // Builds the operation's caption and the reason, joined by CRLF; Add and Append share a caption,
  // and codes not listed use the engine's text. Example: Put with kDuplicateKey gives "Record
  // update error!" then "A record with identical key already exists!".
  std::string text;
  switch (op) {
    case RecordOp::Add:
    case RecordOp::Append:
      text = "Record add error!";
      break;
    case RecordOp::Put:
      text = "Record update error!";
      break;
    case RecordOp::Delete:
      text = "Record delete error!";
      break;
  }
  text += "\r\n";
  switch (code) {
    case err::kAccessDenied:
    case err::kNotAvailable:
    case err::kRecordNotFound:
      text += "Record not available!";
      break;
    case err::kDuplicateKey:
      text += "A record with identical key already exists!";
      break;
    case err::kDiskFull:
      text += kDiskFullText;
      break;
    default:
      text += engineText;
  }
  return text;
}

void reportRecordError(Archive& a, RecordFile* f, const std::string& caption, RecordOp op, int code,
                       const std::string& engineText, Report report) {
  // Silent reports nothing and leaves both the hold and the transaction alone.
  if (report == Report::Silent) return;
  const std::string text = recordErrorText(op, code, engineText);
  if (report == Report::Show) {
    // Show releases the hold that a Put or Delete works under, so a failed save leaves no record
    // held.
    if (f && (op == RecordOp::Put || op == RecordOp::Delete)) f->release();
    a.channel().message(caption, text);
  } else {
    // Any other mode rolls back the engine's open transaction before showing the message.
    if (a.hasEngine() && a.engine().inTransaction()) a.engine().rollback();
    a.channel().message(caption, text + "\r\n" + kRolledBack);
  }
}

// Not-available and not-found read as deleted by another user, a held record as locked, and
// anything else as unreadable; each message says the update is cancelled.
void reportHoldFailure(Archive& a, const std::string& name, int code) {
  UserChannel& ch = a.channel();
  switch (code) {
    case err::kNotAvailable:
    case err::kRecordNotFound:
      ch.message(name,
                 "The record has been deleted by another user!\r\n                   Update is cancelled!");
      break;
    case err::kRecordHeld:
      ch.message("The record is not accessible!",
                 "The record is locked by another user!\r\nUpdate is cancelled, try again later!");
      break;
    default:
      ch.message("The record is not accessible!",
                 "               The record cannot be read!\r\nUpdate is cancelled, try again later!");
  }
}

// Compares only the bytes of the described fields, width times count from each offset, so bytes
// between fields never matter; a field of width 4 and count 3 compares 12 bytes.
bool sameRecord(const FileDesc& desc, const void* x, const void* y) {
  const auto* p = static_cast<const unsigned char*>(x);
  const auto* q = static_cast<const unsigned char*>(y);
  for (const FieldDesc& f : desc.fields) {
    const std::size_t n = static_cast<std::size_t>(f.width) * f.count;
    if (std::memcmp(p + f.offset, q + f.offset, n) != 0) return false;
  }
  return true;
}

// --- shared files ------------------------------------------------------------

SharedFile::~SharedFile() {
  // The file is closed before the map is touched, and the entry is erased only if expired, so an
  // entry already pointing to a newer live shared file of that name stays.
  file.reset();
  if (!archive) return;
  auto it = archive->openFiles_.find(name);
  if (it != archive->openFiles_.end() && it->second.expired()) archive->openFiles_.erase(it);
}

// --- tables --------------------------------------------------------------------

TableBase::TableBase(Archive& a, std::shared_ptr<SharedFile> shared, const FileDesc& desc)
    : a_(&a), shared_(std::move(shared)), desc_(&desc), id_(shared_->nextTable++), kept_(desc.recordSize) {}

// Raw access may move the cursor or the current record, so both ownerships are cleared and each
// table restores its own place and read before its next use.
RecordFile& TableBase::file() {
  shared_->placeOwner = 0;
  shared_->readOwner = 0;
  return *shared_->file;
}

// A placeOwner equal to this table's id means the shared cursor is still where this table left it.
// Otherwise place_ decides: Start and ByKey seek again by key_ and kept_, and After reads the
// record at placePos_ again.
int TableBase::restorePlace() {
  SharedFile& s = *shared_;
  if (s.placeOwner == id_) return err::kNone;
  RecordFile& f = *s.file;
  int rc = err::kNotAvailable;
  switch (place_) {
    case Place::None:
      return err::kNotAvailable;
    case Place::Start:
      rc = f.setStart(key_);
      break;
    case Place::ByKey:
      rc = f.setByKey(key_, kept_.data());
      break;
    case Place::After:
      // Read the record the place follows once more, so that next() and
      // previous() turn round on it; when it is gone, go on from its key.
      rc = f.setByPosition(key_, placePos_);
      if (rc == err::kNone) rc = f.next(kept_.data());
      // If the record at placePos_ is gone or another stands there, the place falls back to a key
      // seek on the values in kept_ and is ByKey from then on.
      if (rc == err::kNone && f.position() != placePos_) rc = err::kRecordNotFound;
      if (rc == err::kNone) {
        // The read stays this table's only when its last read record is the one just read again.
        s.readOwner = (hasRead_ && readPos_ == placePos_) ? id_ : 0;
      } else {
        rc = f.setByKey(key_, kept_.data());
        place_ = Place::ByKey;
        s.readOwner = 0;
      }
      break;
  }
  if (rc == err::kNone) tookPlace();
  return rc;
}

int TableBase::restoreRead() {
  SharedFile& s = *shared_;
  // Restores the record this table read last, by its position, for a put or delete to act on; with
  // no read there is nothing to restore.
  if (s.readOwner == id_) return err::kNone;
  if (!hasRead_) return err::kNotAvailable;
  // A direct read: the file's place stays where it is.
  const int rc = s.file->getByPosition(readPos_, kept_.data());
  if (rc == err::kNone) tookRead();
  return rc;
}

Result TableBase::setStart(int key) {
  // key_ and place_ are kept even when the seek fails, so a later restorePlace tries the same
  // start again.
  const int rc = shared_->file->setStart(key);
  key_ = key;
  place_ = Place::Start;
  if (rc == err::kNone) tookPlace();
  return Result(rc);
}

Result TableBase::setByKey(int key, const void* keyValues) {
  // keyValues must hold at least recordSize bytes, as that many are copied; the copy lets
  // restorePlace seek the same key later.
  std::memcpy(kept_.data(), keyValues, kept_.size());
  const int rc = shared_->file->setByKey(key, keyValues);
  key_ = key;
  place_ = Place::ByKey;
  if (rc == err::kNone) tookPlace();
  return Result(rc);
}

Result TableBase::setByPosition(int key, Position pos) {
  RecordFile& f = *shared_->file;
  int rc = f.setByPosition(key, pos);
  key_ = key;
  if (rc != err::kNone) return Result(rc);
  // Remember the place by the record's key values, so that another table
  // moving the file meanwhile cannot lose it.
  rc = f.getByPosition(pos, kept_.data());
  if (rc == err::kNone) rc = f.setByPosition(key, pos);
  if (rc != err::kNone) return Result(rc);
  place_ = Place::ByKey;
  tookPlace();
  return Result();
}

Result TableBase::skip(int n) {
  int rc = restorePlace();
  if (rc == err::kNone) rc = shared_->file->skip(n);
  // The file's cursor now stands where this table cannot name it again; it
  // is this table's as long as nobody else moves the file.
  return Result(rc);
}

Result TableBase::nextRaw(void* rec, std::string* memo, bool forward) {
  int rc = restorePlace();
  if (rc != err::kNone) return Result(rc);
  RecordFile& f = *shared_->file;
  rc = forward ? f.next(rec, memo) : f.previous(rec, memo);
  if (rc != err::kNone) return Result(rc);
  // After a read the place is After, at that record; kept_ holds its bytes so that restorePlace
  // can fall back to its key. rec must hold at least recordSize bytes.
  place_ = Place::After;
  placePos_ = readPos_ = f.position();
  hasRead_ = true;
  std::memcpy(kept_.data(), rec, kept_.size());
  tookRead();
  return Result();
}

Result TableBase::getRaw(int key, const void* keyValues, void* rec, std::string* memo) {
  RecordFile& f = *shared_->file;
  const int rc = f.get(key, keyValues, rec, memo);
  if (rc != err::kNone) return Result(rc);
  // A keyed get sets the read record but leaves place_ as it was.
  readPos_ = f.position();
  hasRead_ = true;
  tookRead();
  return Result();
}

Result TableBase::getByPositionRaw(Position pos, void* rec, std::string* memo) {
  RecordFile& f = *shared_->file;
  const int rc = f.getByPosition(pos, rec, memo);
  if (rc != err::kNone) return Result(rc);
  readPos_ = f.position();
  hasRead_ = true;
  tookRead();
  return Result();
}

Result TableBase::writeRaw(RecordOp op, const void* rec, const std::string* memo, Report report) {
  RecordFile& f = *shared_->file;
  // A file without a memo never receives one.
  if (!desc_->memo) memo = nullptr;
  int rc = err::kNone;
  // Add and Append need no current record; Put and Delete act on this table's read record, which
  // is restored first.
  switch (op) {
    case RecordOp::Add:
      rc = f.add(rec, memo);
      break;
    case RecordOp::Append:
      rc = f.append(rec, memo);
      break;
    case RecordOp::Put:
      rc = restoreRead();
      if (rc == err::kNone) rc = f.put(rec, memo);
      break;
    case RecordOp::Delete:
      rc = restoreRead();
      if (rc == err::kNone) rc = f.remove();
      break;
  }
  if (rc == err::kNone) {
    // After a delete the table has no read record; after any other write, the written record
    // becomes it.
    if (op == RecordOp::Delete) {
      hasRead_ = false;
      shared_->readOwner = 0;
    } else {
      readPos_ = f.position();
      hasRead_ = true;
      tookRead();
    }
    return Result();
  }
  reportRecordError(*a_, &f, shared_->name, op, rc, f.errorText(), report);
  return Result(rc);
}

Result TableBase::appendBatchRaw(const void* recs, std::size_t count, const std::string* memos,
                                 std::size_t* appended, Report report) {
  RecordFile& f = *shared_->file;
  if (!desc_->memo) memos = nullptr;
  const int rc = f.appendBatch(recs, count, memos, appended);
  // The batch leaves the file's current record elsewhere, so no table owns the read afterwards.
  shared_->readOwner = 0;
  if (rc != err::kNone) reportRecordError(*a_, &f, shared_->name, RecordOp::Append, rc, f.errorText(), report);
  return Result(rc);
}

bool TableBase::duplicateRaw(const void* rec, int key) {
  return shared_->file->duplicateCheck(rec, key);
}

Result TableBase::holdAgainRaw(int key, void* rec, std::string* memo) {
  RecordFile& f = *shared_->file;
  // Find the record by the key value the caller holds, hold it, and read it
  // once more so that the caller sees what is stored under the hold.
  std::memcpy(kept_.data(), rec, kept_.size());
  int rc = f.get(key, kept_.data(), rec, memo);
  if (rc == err::kNone) rc = f.hold(1);
  if (rc == err::kNone) {
    rc = f.get(key, kept_.data(), rec, memo);
    if (rc == err::kNone) {
      readPos_ = f.position();
      hasRead_ = true;
      tookRead();
      return Result();
    }
    // If the second read fails, the hold is released; every failure clears the read owner and is
    // reported to the user.
    f.release();
  }
  shared_->readOwner = 0;
  reportHoldFailure(*a_, shared_->name, rc);
  return Result(rc);
}

// kept is the record as the caller first read it, and edited is the new one. A change or delete
// goes ahead only if the stored record, read again under a hold, still matches kept field by
// field.
Result TableBase::saveRaw(SaveKind kind, int key, void* kept, const void* edited, const std::string* editedMemo) {
  if (kind == SaveKind::New) return writeRaw(RecordOp::Add, edited, editedMemo, Report::Show);
  std::vector<std::byte> stored(kept_.size());
  std::memcpy(stored.data(), kept, stored.size());
  std::string memo;
  if (Result r = holdAgainRaw(key, stored.data(), desc_->memo ? &memo : nullptr); !r) return r;
  RecordFile& f = *shared_->file;
  if (!sameRecord(*desc_, stored.data(), kept)) {
    a_->channel().message("Warning!", "The record has just been changed by another user!\r\nTry again!");
    // kept is overwritten with what is stored, so the caller sees the other user's version; the
    // hold is released and kChangedMeanwhile returned.
    std::memcpy(kept, stored.data(), stored.size());
    f.release();
    return Result(err::kChangedMeanwhile);
  }
  const Result r = kind == SaveKind::Change ? writeRaw(RecordOp::Put, edited, editedMemo, Report::Show)
                                            : writeRaw(RecordOp::Delete, nullptr, nullptr, Report::Show);
  if (r) f.release();  // a failed write in Report::Show has released it already
  return r;
}

Result TableBase::hold(int seconds) {
  // Holds this table's read record, which is restored first.
  int rc = restoreRead();
  if (rc == err::kNone) rc = shared_->file->hold(seconds);
  return Result(rc);
}

Result TableBase::release() { return Result(shared_->file->release()); }
Result TableBase::lock(int seconds) { return Result(shared_->file->lock(seconds)); }
Result TableBase::unlock() { return Result(shared_->file->unlock()); }

Result TableBase::empty() {
  // Emptying loses the place and the read of every table on this shared file.
  shared_->placeOwner = shared_->readOwner = 0;
  hasRead_ = false;
  place_ = Place::None;
  return Result(shared_->file->empty());
}

Result TableBase::buildKeys() {
  // Rebuilding the keys may move the cursor, so both ownerships are cleared.
  shared_->placeOwner = shared_->readOwner = 0;
  return Result(shared_->file->buildKeys());
}

Result TableBase::setBuffered(bool on) { return Result(shared_->file->setBuffered(on)); }
Result TableBase::flush() { return Result(shared_->file->flush()); }

// --- database handles --------------------------------------------------------

Database::Database(Archive& a, DatabaseProps props) : a_(&a), props_(std::move(props)) {}

Paths Database::paths() const {
  // Returns the archive's paths with this database's folder name put in.
  Paths p = a_->paths();
  p.dirName = props_.dirName;
  return p;
}

std::string Database::fullName(int number, std::string_view callerPath) const {
  return recordFileName(number, paths(), callerPath);
}

std::shared_ptr<SharedFile> Database::share(int number, std::string_view callerPath, Sharing sharing) {
  // Halts ("Program Failure!") when the number names no record file.
  const FileDesc& desc = a_->desc(number);
  return shareFile(*a_, desc, fullName(number, callerPath), props_.dirName, sharing);
}

Database configFiles(Archive& a) {
  return Database(a, DatabaseProps{});
}

// --- transactions ----------------------------------------------------------------

Transaction::Transaction(Archive& a, std::initializer_list<TableBase*> tables, int timeoutSeconds) : a_(&a) {
  // The first missing or closed table stops the collection; begin() then reports it without
  // starting the engine.
  std::vector<RecordFile*> files;
  files.reserve(tables.size());
  std::string failure;
  for (TableBase* t : tables) {
    if (!t || !t->isOpen()) {
      failure = "A file of the transaction is not open.";
      break;
    }
    files.push_back(t->shared_->file.get());
  }
  begin(files, failure, timeoutSeconds);
}

Transaction::Transaction(Archive& a, int timeoutSeconds, std::initializer_list<int> numbers) : a_(&a) {
  std::vector<RecordFile*> files;
  files.reserve(numbers.size());
  std::string failure;
  for (int n : numbers) {
    const Archive::Slot& s = a.slot(n);
    // A slot with no shared file stops the collection in the same way.
    if (!s.shared) {
      failure = "The file " + a.fullName(n) + " is not open.";
      break;
    }
    files.push_back(s.shared->file.get());
  }
  begin(files, failure, timeoutSeconds);
}

// A set failure skips the engine. Any failure shows a "Transaction Frame Error!" warning, rolls
// back an engine transaction left open and leaves open_ false, so commit() later returns
// kNotAvailable.
void Transaction::begin(std::vector<RecordFile*>& files, const std::string& failure, int timeoutSeconds) {
  std::string text = failure;
  if (text.empty()) {
    const int rc = a_->engine().begin(timeoutSeconds, files);
    if (rc == err::kNone) {
      begun_ = Result();
      open_ = true;
      return;
    }
    begun_ = Result(rc);
    text = a_->engine().errorText();
  }
  a_->channel().message("Warning!", "Transaction Frame Error!\r\n" + text);
  if (a_->engine().inTransaction()) a_->engine().rollback();
}

// A transaction that was never committed is rolled back when it goes out of scope.
Transaction::~Transaction() {
  rollBack();
}

bool Transaction::active() const {
  // A write reported with Report::RollBack may have rolled the engine's
  // transaction back already.
  return open_ && a_->engine().inTransaction();
}

Result Transaction::commit() {
  if (!active()) {
    open_ = false;
    return Result(err::kNotAvailable);
  }
  // open_ is cleared before the engine commit, so the destructor never rolls back after a commit;
  // a failed commit still in progress is rolled back here.
  open_ = false;
  const int rc = a_->engine().commit();
  if (rc != err::kNone && a_->engine().inTransaction()) a_->engine().rollback();
  return Result(rc);
}

void Transaction::rollBack() {
  if (active()) a_->engine().rollback();
  open_ = false;
}

}  // namespace vn::store
