/*
 * Runs the record-file operations over one SQLite table laid out by TableLayout. Reads go through
 * prepared statements cached in numbered slots, and cursor reads come in growing batches that hang
 * off a bound record and rowid. Writes are checked against bytes of a shared lock file. Each file
 * owns a home connection but may be attached as a guest schema to another file's connection.
 * Because statements belong to the current host connection, the cache is cleared whenever the host
 * changes. Every write bumps writeGen_, which invalidates batches already fetched.
 */
#include "store/sqlite/sqlite_record_file.h"

#include <sqlcipher/sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "store/access/lock_file.h"
#include "store/sqlite/sqlite_engine.h"

namespace vn::store {

namespace {

// Batches start small (a lookup often reads one record after positioning)
// and grow fourfold up to kMaxBatch rows while a scan goes on.
constexpr int kFirstBatch = 8;
// Growth in fetch() runs 8, 32, 128, 512 and then stays at 512.
constexpr int kMaxBatch = 512;
// Batches fetched with memos are capped at this many rows, whatever batchLimit_ has grown to.
constexpr int kMaxMemoBatch = 32;
// A batch older than this is read again, so that a cursor kept for a while
// sees what other users changed meanwhile.
constexpr auto kBatchLifetime = std::chrono::milliseconds(500);

// Resets a statement when the scope ends, so that no statement (and no read
// lock) stays open between calls.
struct ResetOnExit {
  // May be null; the destructor then does nothing.
  sqlite3_stmt* st;
  ~ResetOnExit() {
    if (st) sqlite3_reset(st);
  }
};

// Builds unique key `key` of `table`. The index is first created as it is:
// only when records share a key value (SQLite refuses the unique index) are
// all but the first of each value deleted and the index created again, so a
// build without duplicates sorts the file once instead of twice. *dropped
// counts the deleted records.
int buildUniqueKey(sqlite3* db, const TableLayout& layout, const std::string& schema, const std::string& table,
                   int key, int* dropped, std::string* text) {
  // The mask takes the primary result code, so an extended code such as a unique-constraint
  // failure also matches. Any other result, success included, is returned unchanged.
  const std::string create = layout.createIndexSql(schema, key);
  int rc = execSql(db, create, text);
  if ((rc & 0xFF) != SQLITE_CONSTRAINT) return rc;
  // Keeps the lowest rowid of each key value; rowids grow with insertion, so that is the earliest
  // record. Grouping is on the stored key columns, so "abc" at rowid 3 and "ABC" at rowid 7 share
  // u-column "ABC", and rowid 7 is deleted.
  rc = execSql(db,
               "DELETE FROM " + table + " WHERE rowid NOT IN (SELECT min(rowid) FROM " + table + " GROUP BY " +
                   layout.keyColumns(key) + ")",
               text);
  if (rc != SQLITE_OK) return rc;
  *dropped += sqlite3_changes(db);
  // sqlite3_changes just before this counts the rows the DELETE removed.
  return execSql(db, create, text);
}

}  // namespace

// bound_ is a scratch record of recordSize bytes holding the key values the cursor is positioned
// on.
SqliteRecordFile::SqliteRecordFile(std::shared_ptr<EngineState> state, const FileDesc& desc, std::string path,
                                   Access access, Sharing sharing, dev_t device, ino_t inode)
    : state_(std::move(state)),
      layout_(desc),
      path_(std::move(path)),
      access_(access),
      sharing_(sharing),
      device_(device),
      inode_(inode),
      bound_(desc.recordSize) {
  home_.owner = this;
}

// Statements are finalized before the host changes or the connection closes, because they were
// prepared on the current host.
SqliteRecordFile::~SqliteRecordFile() {
  std::string text;
  if (inTxn_) state_->endTransaction(false, &text);
  if (home_.db) commitBuffer(&text);
  clearStatements();
  if (host_ != &home_) moveTo(&home_, &text);
  // Guests on the home connection go back to their own homes.
  while (!home_.guests.empty()) {
    // A successful moveTo() takes the guest out of home_.guests. After a failure the entry is
    // popped here, so the loop always ends.
    SqliteRecordFile* guest = home_.guests.back();
    if (guest->moveTo(guest->home(), &text) != 0) {
      guest->returnHome();  // the attachment ends with this connection anyway
      home_.guests.pop_back();
    }
  }
  if (home_.db) sqlite3_close_v2(home_.db);
  // Gives up, in turn, any record hold, the whole-file lock and the sharing byte taken at open.
  if (lockFile_) {
    if (held_) lockFile_->unlock(LockFile::holdByte(held_), this);
    if (locked_) lockFile_->unlock(LockFile::kFileLockByte, this);
    lockFile_->unlock(LockFile::kSharingByte, this);
  }
  auto& files = state_->files;
  files.erase(std::remove(files.begin(), files.end(), this), files.end());
}

// --- errors and statements ---------------------------------------------------

int SqliteRecordFile::ok() {
  error_ = 0;
  errorText_.clear();
  return 0;
}

// Every operation returns 0 or an error code and leaves the code and text in error_ and errorText_
// for the caller.
int SqliteRecordFile::fail(int code, std::string text) {
  error_ = code;
  errorText_ = std::move(text);
  return code;
}

int SqliteRecordFile::failSql(int rc) {
  // Uses the host connection's message when there is a handle, else the generic text for rc.
  return fail(engineCode(rc), host_->db ? sqlite3_errmsg(host_->db) : sqlite3_errstr(rc));
}

template <class MakeSql>
sqlite3_stmt* SqliteRecordFile::statement(int slot, MakeSql makeSql) {
  if (slot >= static_cast<int>(statements_.size())) statements_.resize(slot + 1, nullptr);
  sqlite3_stmt*& st = statements_[slot];
  if (st) return st;
  // The text is made only when the statement is not prepared yet.
  const std::string sql = makeSql();
  if (sqlite3_prepare_v2(host_->db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
    failSql(sqlite3_errcode(host_->db));
    st = nullptr;
  }
  return st;
}

sqlite3_stmt* SqliteRecordFile::getStatement(int key, bool memo) {
  // After the fixed slots come two per key: without and with memo.
  const int slot = kFixedSlots + key * 2 + (memo ? 1 : 0);
  return statement(slot, [&] {
    return "SELECT " + layout_.selectList(memo) + " FROM " + table() + " WHERE " + layout_.keyEquality(key) +
           " ORDER BY rowid LIMIT 1";
  });
}

sqlite3_stmt* SqliteRecordFile::scanStatement(int order, Scan scan, bool memo) {
  // Scan slots follow the get slots: orders -1 (physical) to keyCount-1, kScanKinds kinds each,
  // times two for memo. With keyCount 2, order 1, scan 3 and memo gives kFixedSlots + 4 +
  // (2*kScanKinds + 3)*2 + 1.
  const int slot =
      kFixedSlots + layout_.keyCount() * 2 + ((order + 1) * kScanKinds + scan) * 2 + (memo ? 1 : 0);
  if (slot < static_cast<int>(statements_.size()) && statements_[slot]) return statements_[slot];
  const bool backward = scan == kFromEnd || scan == kGroupBefore || scan == kBefore;
  // Group scans stay among records whose key values equal the bound record's. Physical order has
  // no such restriction, so they walk the whole table by rowid.
  const std::string group = order >= 0 ? layout_.keyEquality(order) + " AND " : std::string();
  std::string where, orderBy = layout_.orderColumns(order, backward);
  switch (scan) {
    case kFromStart:
    case kFromEnd:
      break;
    case kGroupAfter:
      where = group + "rowid > ?";
      break;
    case kGroupFrom:
      where = group + "rowid >= ?";
      break;
    case kGroupBefore:
      where = group + "rowid < ?";
      break;
    // kAfter and kBefore move to strictly larger or smaller key tuples; keys are all-ascending, so
    // the row-value comparison can seek the index.
    case kAfter:
      where = layout_.keyTuple(order) + " > " + layout_.keyPlaceholders(order);
      break;
    case kBefore:
      where = layout_.keyTuple(order) + " < " + layout_.keyPlaceholders(order);
      break;
    // A count, not a scan kind.
    case kScanKinds:
      break;
  }
  // Inside a group every key value is equal, so rowid alone gives the order.
  if (scan == kGroupAfter || scan == kGroupFrom || scan == kGroupBefore)
    orderBy = backward ? "rowid DESC" : "rowid";
  return statement(slot, [&] {
    return "SELECT " + layout_.selectList(memo) + " FROM " + table() +
           (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + orderBy + " LIMIT ?";
  });
}

void SqliteRecordFile::clearStatements() {
  for (sqlite3_stmt* st : statements_) sqlite3_finalize(st);
  statements_.clear();
}

// --- opening and placement ----------------------------------------------------

int SqliteRecordFile::takeSharing(bool exclusive) {
  // The lock file is obtained on first use and kept for the file's life.
  if (!lockFile_) lockFile_ = LockFile::forRecordFile(path_);
  if (!lockFile_->tryLock(LockFile::kSharingByte, exclusive, this))
    return fail(err::kAccessDenied, "the file is opened exclusively by another user");
  return 0;
}

int SqliteRecordFile::openDatabase() {
  // A layout that cannot be stored is refused before the file is touched.
  if (!layout_.fault().empty()) return fail(err::kBadFieldType, layout_.fault());
  if (int rc = takeSharing(sharing_ == Sharing::Exclusive)) return rc;
  // Opens read-only when the process cannot write the path. NOMUTEX means SQLite does not
  // serialize this connection across threads.
  const int flags = (::access(path_.c_str(), W_OK) == 0 ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                    SQLITE_OPEN_NOMUTEX;
  if (int rc = sqlite3_open_v2(path_.c_str(), &home_.db, flags, nullptr); rc != SQLITE_OK) return failSql(rc);
  sqlite3_busy_timeout(home_.db, kBusyTimeoutMs);
  std::string text;
  if (!desc().password.empty() &&
      execSql(home_.db, "PRAGMA key = \"" + rawKeyFor(desc().password) + "\"", &text) != SQLITE_OK)
    return fail(err::kDriverError, text);

  sqlite3_stmt* st = nullptr;
  // Reading vn_meta probes the file: preparing fails for a non-database, a wrong key, or a
  // database without the table.
  int rc = sqlite3_prepare_v2(home_.db, "SELECT name, value FROM main.vn_meta", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    const int code = engineCode(rc);
    // Not a database, a wrong key, or a database without our tables.
    if (code == err::kLayoutDiffers || rc == SQLITE_ERROR)
      return fail(err::kLayoutDiffers, "not a record file: " + std::string(sqlite3_errmsg(home_.db)));
    return failSql(rc);
  }
  std::string layout, keys;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const char* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (name == "layout") layout = value ? value : "";
    if (name == "keys") keys = value ? value : "";
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return failSql(rc);
  if (layout != layout_.signature())
    return fail(err::kLayoutDiffers, "the record layout differs from the file");
  if (configureDatabase(home_.db, "main", temporary(), &text) != SQLITE_OK)
    return fail(err::kDriverError, text);
  // Any value but "ok", or a missing row, counts as stale. The connection stays open so that
  // buildKeys() can repair the keys.
  keysStale_ = keys != "ok";
  if (keysStale_) return fail(err::kKeysNeedRebuild, "the keys of the file are out of date");
  return ok();
}

// Used when leaving a host by DETACH failed: drops the statements and points back at home without
// detaching.
void SqliteRecordFile::returnHome() {
  clearStatements();
  host_ = &home_;
  schema_ = "main";
}

// Order matters: finalize statements, detach from the current guest host, then attach to the
// target under a fresh schema name. The counter in the engine state keeps names unique across
// files.
int SqliteRecordFile::moveTo(Connection* target, std::string* text) {
  if (host_ == target) return 0;
  clearStatements();
  if (host_ != &home_) {
    if (int rc = execSql(host_->db, "DETACH DATABASE " + schema_, text)) return rc;
    auto& guests = host_->guests;
    guests.erase(std::remove(guests.begin(), guests.end(), this), guests.end());
    host_ = &home_;
    schema_ = "main";
  }
  if (target == &home_) return 0;
  const std::string schema = "g" + std::to_string(state_->nextSchema++);
  sqlite3_stmt* st = nullptr;
  // SQLCipher's ATTACH ... KEY form; an empty key is bound when the file has no password.
  // SQLITE_STATIC is enough because path and key outlive the step.
  int rc =
      sqlite3_prepare_v2(target->db, ("ATTACH DATABASE ? AS " + schema + " KEY ?").c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    const std::string& key = desc().password.empty() ? std::string() : rawKeyFor(desc().password);
    sqlite3_bind_text(st, 1, path_.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(target->db);
  }
  if (rc != SQLITE_OK) {
    *text = sqlite3_errmsg(target->db);
    return rc;
  }
  // On failure the new schema is detached again, so the target keeps no half-configured
  // attachment.
  if ((rc = configureDatabase(target->db, schema, temporary(), text)) != SQLITE_OK) {
    execSql(target->db, "DETACH DATABASE " + schema, nullptr);
    return rc;
  }
  host_ = target;
  schema_ = schema;
  // Registered so that the target's owner can send this file home.
  target->guests.push_back(this);
  return 0;
}

int SqliteRecordFile::commitBuffer(std::string* text) {
  // The flag is cleared only after a successful commit; on failure the transaction stays open and
  // the error is returned.
  if (!home_.bufferTxn) return 0;
  const int rc = execSql(home_.db, "COMMIT", text);
  if (rc == SQLITE_OK) home_.bufferTxn = false;
  return rc;
}

// Buffered mode keeps a write transaction open on the home connection. The
// file is moved home first and the home connection carries no guests while
// the transaction is open, so no other file's writes are held back by it.
int SqliteRecordFile::ensureBufferTxn() {
  // Nothing to do outside buffered mode, inside an explicit transaction, or when the buffer
  // transaction is already open.
  if (!buffered_ || inTxn_ || home_.bufferTxn) return 0;
  std::string text;
  if (moveTo(&home_, &text) != 0) return fail(err::kDriverError, text);
  while (!home_.guests.empty()) {
    SqliteRecordFile* guest = home_.guests.back();
    if (guest->moveTo(guest->home(), &text) != 0) return fail(err::kDriverError, text);
  }
  // IMMEDIATE takes the write lock now rather than at the first write.
  if (int rc = execSql(home_.db, "BEGIN IMMEDIATE", &text)) return fail(engineCode(rc), text);
  home_.bufferTxn = true;
  return 0;
}

// --- positioning ----------------------------------------------------------------

int SqliteRecordFile::setStart(int key) {
  // Starts a new pass in key order, or physical order, from one end. The batch size restarts at
  // kFirstBatch.
  if (!validKey(key)) return fail(err::kDriverError, "no such key");
  order_ = key;
  anchor_ = Anchor::Start;
  batchGen_ = 0;
  batchLimit_ = kFirstBatch;
  return ok();
}

int SqliteRecordFile::setByKey(int key, const void* rec) {
  // Positioning by key values needs a real key, so the range is checked here rather than by
  // validKey().
  if (key < 0 || key >= layout_.keyCount()) return fail(err::kDriverError, "no such key");
  order_ = key;
  anchor_ = Anchor::Bound;
  std::memcpy(bound_.data(), rec, bound_.size());
  // Rowids start at 1, so kGroupAfter with rowid > 0 takes every record with equal key values
  // before kAfter moves on to larger keys. previous() finds no rowid below 0 and goes straight to
  // smaller keys.
  boundPos_ = 0;  // before every record with these key values
  boundInclusive_ = false;
  batchGen_ = 0;
  batchLimit_ = kFirstBatch;
  return ok();
}

int SqliteRecordFile::setByPosition(int key, Position pos) {
  if (!validKey(key)) return fail(err::kDriverError, "no such key");
  // The stored record supplies the key values. It is inclusive, so next() returns this record
  // first (rowid >= pos), while previous() starts below it.
  if (int rc = readByPosition(pos, bound_.data(), nullptr)) return rc;
  order_ = key;
  anchor_ = Anchor::Bound;
  boundPos_ = pos;
  boundInclusive_ = true;
  batchGen_ = 0;
  batchLimit_ = kFirstBatch;
  return ok();
}

// Appends the rows of one scan to the batch, from row *n up to `limit`.
int SqliteRecordFile::runScan(Scan scan, bool withMemo, int limit, int* n) {
  sqlite3_stmt* st = scanStatement(order_, scan, withMemo);
  if (!st) return error_;
  ResetOnExit reset{st};
  int param = 1;
  if (scan != kFromStart && scan != kFromEnd) {
    if (order_ >= 0) param = layout_.bindKey(st, param, order_, bound_.data());
    if (scan != kAfter && scan != kBefore) sqlite3_bind_int64(st, param++, boundPos_);
  }
  sqlite3_bind_int(st, param, limit - *n);
  const std::size_t size = desc().recordSize;
  int rc;
  while (*n < limit && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    readRow(st, rows_.data() + *n * size, withMemo ? &memos_[*n] : nullptr, &rowPositions_[*n]);
    ++*n;
  }
  // rc is checked only when the loop stopped short of the limit; a full batch never reads it.
  if (*n < limit && rc != SQLITE_DONE) return failSql(rc);
  return 0;
}

int SqliteRecordFile::fetch(bool forward, bool withMemo) {
  const int limit = withMemo ? std::min(batchLimit_, kMaxMemoBatch) : batchLimit_;
  const std::size_t size = desc().recordSize;
  // Buffers only grow, so they are reused across fetches.
  if (rows_.size() < size * limit) rows_.resize(size * limit);
  if (static_cast<int>(rowPositions_.size()) < limit) rowPositions_.resize(limit);
  if (withMemo && static_cast<int>(memos_.size()) < limit) memos_.resize(limit);
  batchGen_ = 0;
  int n = 0;
  if (anchor_ == Anchor::Start) {
    if (int rc = runScan(forward ? kFromStart : kFromEnd, withMemo, limit, &n)) return rc;
  } else {
    // Takes the rest of the current group first, then larger or smaller keys. For example, bound
    // key B at rowid 7, forward, limit 8: two later B records, then up to six with keys above B.
    const Scan group = !forward ? kGroupBefore : boundInclusive_ ? kGroupFrom : kGroupAfter;
    if (int rc = runScan(group, withMemo, limit, &n)) return rc;
    if (order_ >= 0 && n < limit)
      if (int rc = runScan(forward ? kAfter : kBefore, withMemo, limit, &n)) return rc;
  }
  batchCount_ = n;
  batchNext_ = 0;
  // A short batch means the scan reached the end, so step() does not refetch until the batch is
  // used up.
  batchEnded_ = n < limit;
  batchForward_ = forward;
  batchMemo_ = withMemo;
  batchGen_ = writeGen_;
  batchTime_ = std::chrono::steady_clock::now();
  batchLimit_ = std::min(batchLimit_ * 4, kMaxBatch);
  return 0;
}

int SqliteRecordFile::step(bool forward, void* rec, std::string* memo) {
  if (memo && !layout_.hasMemo()) {
    memo->clear();
    memo = nullptr;
  }
  // A batch is reused only if there has been no write since it was fetched, the direction is the
  // same, it carries memos when they are asked for, and it is less than kBatchLifetime old.
  const bool usable = batchGen_ == writeGen_ && batchForward_ == forward && (batchMemo_ || !memo) &&
                      std::chrono::steady_clock::now() - batchTime_ < kBatchLifetime;
  if (!usable || (batchNext_ == batchCount_ && !batchEnded_)) {
    if (int rc = fetch(forward, memo != nullptr)) return rc;
  }
  if (batchNext_ == batchCount_) {
    batchGen_ = 0;  // look again next time: others may have added records
    return fail(err::kNotAvailable, "end of file");
  }
  const std::size_t size = desc().recordSize;
  const char* row = rows_.data() + batchNext_ * size;
  // The cursor follows the returned record, exclusively, so the next fetch continues just past it.
  std::memcpy(bound_.data(), row, size);
  if (rec) std::memcpy(rec, row, size);
  // The swap moves the memo out without copying; each batch entry is handed out once.
  if (memo) memo->swap(memos_[batchNext_]);
  boundPos_ = rowPositions_[batchNext_];
  if (rec) lastRead_ = boundPos_;  // skip() reads nothing
  anchor_ = Anchor::Bound;
  boundInclusive_ = false;
  ++batchNext_;
  return ok();
}

int SqliteRecordFile::next(void* rec, std::string* memo) {
  return step(true, rec, memo);
}
int SqliteRecordFile::previous(void* rec, std::string* memo) {
  return step(false, rec, memo);
}

// Steps |n| times, forward for positive n. Widening to int64 lets INT_MIN be negated. It stops at
// the first failure, positioned after the last successful step.
int SqliteRecordFile::skip(int n) {
  const int64_t count = n < 0 ? -static_cast<int64_t>(n) : n;
  for (int64_t i = 0; i < count; ++i)
    if (int rc = step(n > 0, nullptr, nullptr)) return rc;
  return ok();
}

// --- direct reads ---------------------------------------------------------------------

void SqliteRecordFile::readRow(sqlite3_stmt* st, void* rec, std::string* memo, Position* pos) {
  // Row layout from selectList(): record columns, then rowid, then memo.
  layout_.readRecord(st, rec);
  *pos = sqlite3_column_int64(st, layout_.rowidColumn());
  if (memo) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(st, layout_.memoColumn()));
    // A NULL or empty blob gives a null pointer, hence the empty-string fallback.
    memo->assign(data ? data : "", sqlite3_column_bytes(st, layout_.memoColumn()));
  }
}

// Reads without moving the cursor or setting lastRead_. setByPosition() uses it to fill bound_.
int SqliteRecordFile::readByPosition(Position pos, void* rec, std::string* memo) {
  const bool withMemo = memo && layout_.hasMemo();
  sqlite3_stmt* st = statement(withMemo ? kByPosMemo : kByPos, [&] {
    return "SELECT " + layout_.selectList(withMemo) + " FROM " + table() + " WHERE rowid = ?";
  });
  if (!st) return error_;
  ResetOnExit reset{st};
  sqlite3_bind_int64(st, 1, pos);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return fail(err::kRecordNotFound, "record not found");
  if (rc != SQLITE_ROW) return failSql(rc);
  Position found;
  readRow(st, rec, withMemo ? memo : nullptr, &found);
  if (memo && !withMemo) memo->clear();
  return 0;
}

int SqliteRecordFile::getByPosition(Position pos, void* rec, std::string* memo) {
  if (int rc = readByPosition(pos, rec, memo)) return rc;
  lastRead_ = pos;
  return ok();
}

// keyValues is a record buffer; only its key fields are read. Among duplicates it returns the
// earliest inserted, and it sets lastRead_ without moving the cursor.
int SqliteRecordFile::get(int key, const void* keyValues, void* rec, std::string* memo) {
  if (key < 0 || key >= layout_.keyCount()) return fail(err::kDriverError, "no such key");
  const bool withMemo = memo && layout_.hasMemo();
  sqlite3_stmt* st = getStatement(key, withMemo);
  if (!st) return error_;
  ResetOnExit reset{st};
  layout_.bindKey(st, 1, key, keyValues);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return fail(err::kRecordNotFound, "record not found");
  if (rc != SQLITE_ROW) return failSql(rc);
  readRow(st, rec, withMemo ? memo : nullptr, &lastRead_);
  if (memo && !withMemo) memo->clear();
  return ok();
}

// Returns 0 both for an empty file and on failure; error_ tells the two apart.
uint64_t SqliteRecordFile::records() {
  sqlite3_stmt* st = statement(kCount, [&] { return "SELECT count(*) FROM " + table(); });
  if (!st) return 0;
  ResetOnExit reset{st};
  const int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    failSql(rc);
    return 0;
  }
  ok();
  return static_cast<uint64_t>(sqlite3_column_int64(st, 0));
}

// --- writes -------------------------------------------------------------------------------

int SqliteRecordFile::writeAllowed() {
  // The caller's own file lock does not block it. In buffered mode this also opens the write
  // transaction.
  if (access_ == Access::ReadOnly) return fail(err::kAccessDenied, "the file is open for reading only");
  if (lockFile_->lockedByOther(LockFile::kFileLockByte, this))
    return fail(err::kRecordHeld, "the file is locked by another user");
  return ensureBufferTxn();
}

int SqliteRecordFile::insert(const void* rec, const std::string* memo) {
  sqlite3_stmt* st = statement(kInsert, [&] { return layout_.insertSql(schema_, layout_.hasMemo()); });
  if (!st) return error_;
  ResetOnExit reset{st};
  int param = layout_.bindRecord(st, 1, rec);
  if (layout_.hasMemo()) {
    // The memo is cut to maxBytes, and a missing memo binds an empty blob. The parameter is always
    // bound because insertSql() was built with hasMemo().
    const std::size_t n = memo ? std::min<std::size_t>(memo->size(), desc().memo->maxBytes) : 0;
    sqlite3_bind_blob(st, param, memo ? memo->data() : "", static_cast<int>(n), SQLITE_STATIC);
  }
  // Bumped before the step, so even a failed insert discards fetched batches.
  ++writeGen_;
  const int rc = sqlite3_step(st);
  // Every constraint failure is reported as a duplicate key.
  if ((rc & 0xff) == SQLITE_CONSTRAINT)
    return fail(err::kDuplicateKey, "a record with this key already exists");
  if (rc != SQLITE_DONE) return failSql(rc);
  // The new rowid becomes the current record, so put(), remove() and hold() act on it.
  lastRead_ = sqlite3_last_insert_rowid(host_->db);
  return ok();
}

int SqliteRecordFile::add(const void* rec, const std::string* memo) {
  if (int rc = writeAllowed()) return rc;
  return insert(rec, memo);
}

int SqliteRecordFile::append(const void* rec, const std::string* memo) {
  if (int rc = writeAllowed()) return rc;
  // Dropping the indexes first makes the inserts skip index upkeep and unique checks. The file
  // then reports stale keys until buildKeys() runs.
  if (!keysStale_)
    if (int rc = markKeysStale()) return rc;
  return insert(rec, memo);
}

// One access and lock check and one key-staleness mark for the batch; the
// insert statement is prepared once (statement cache) and rebound per record.
int SqliteRecordFile::appendBatch(const void* recs, std::size_t count, const std::string* memos,
                                  std::size_t* appended) {
  if (appended) *appended = 0;
  if (count == 0) return ok();
  if (int rc = writeAllowed()) return rc;
  if (!keysStale_)
    if (int rc = markKeysStale()) return rc;
  const auto* p = static_cast<const std::byte*>(recs);
  const std::size_t size = desc().recordSize;
  // On failure *appended tells how many records went in; those records stay.
  for (std::size_t i = 0; i < count; ++i, p += size) {
    if (int rc = insert(p, memos ? &memos[i] : nullptr)) return rc;
    if (appended) *appended = i + 1;
  }
  return ok();
}

// Drops every index and records that the keys are out of date, in one step,
// so that a file is never without indexes while claiming good keys.
int SqliteRecordFile::markKeysStale() {
  // One script inside a savepoint: any failure rolls back both the drops and the meta update.
  std::string sql = "SAVEPOINT stale;";
  for (int k = 0; k < layout_.keyCount(); ++k) sql += layout_.dropIndexSql(schema_, k) + ";";
  sql += "UPDATE " + schema_ + ".vn_meta SET value = 'stale' WHERE name = 'keys'; RELEASE stale;";
  std::string text;
  if (int rc = execSql(host_->db, sql, &text)) {
    execSql(host_->db, "ROLLBACK TO stale; RELEASE stale", nullptr);
    return fail(engineCode(rc), text);
  }
  keysStale_ = true;
  return 0;
}

int SqliteRecordFile::buildKeys() {
  if (int rc = writeAllowed()) return rc;
  ++writeGen_;
  sqlite3* db = host_->db;
  std::string text;
  int dropped = 0;
  int rc = execSql(db, "SAVEPOINT keys", &text);
  // Each key is dropped and created anew; a failure at any key rolls back everything, deleted
  // duplicates included, and the keys stay stale.
  for (int k = 0; rc == SQLITE_OK && k < layout_.keyCount(); ++k) {
    rc = execSql(db, layout_.dropIndexSql(schema_, k), &text);
    if (rc != SQLITE_OK) break;
    // A unique key keeps the first inserted record of every key value.
    rc = desc().keys[k].unique ? buildUniqueKey(db, layout_, schema_, table(), k, &dropped, &text)
                               : execSql(db, layout_.createIndexSql(schema_, k), &text);
  }
  if (rc == SQLITE_OK)
    rc = execSql(db, "UPDATE " + schema_ + ".vn_meta SET value = 'ok' WHERE name = 'keys'; RELEASE keys",
                 &text);
  if (rc != SQLITE_OK) {
    execSql(db, "ROLLBACK TO keys; RELEASE keys", nullptr);
    // An engine duplicate-key code becomes a driver error here, so kDuplicateKey from buildKeys()
    // only means the keys were built after dropping records.
    return fail(engineCode(rc) == err::kDuplicateKey ? err::kDriverError : engineCode(rc), text);
  }
  keysStale_ = false;
  // The keys are good at this point; the error only reports how many records were deleted.
  if (dropped)
    return fail(err::kDuplicateKey, std::to_string(dropped) + " records with duplicate keys dropped");
  return ok();
}

int SqliteRecordFile::put(const void* rec, const std::string* memo) {
  if (int rc = writeAllowed()) return rc;
  // Rowids start at 1, so 0 means no current record.
  if (lastRead_ <= 0) return fail(err::kNotAvailable, "no record has been read");
  if (lockFile_->lockedByOther(LockFile::holdByte(lastRead_), this))
    return fail(err::kRecordHeld, "the record is held by another user");
  const bool withMemo = memo && layout_.hasMemo();
  sqlite3_stmt* st =
      statement(withMemo ? kUpdateMemo : kUpdate, [&] { return layout_.updateSql(schema_, withMemo); });
  if (!st) return error_;
  ResetOnExit reset{st};
  int param = layout_.bindRecord(st, 1, rec);
  // Without a memo the statement is prepared with withMemo false and no memo is bound.
  if (withMemo)
    sqlite3_bind_blob(st, param++, memo->data(),
                      static_cast<int>(std::min<std::size_t>(memo->size(), desc().memo->maxBytes)),
                      SQLITE_STATIC);
  sqlite3_bind_int64(st, param, lastRead_);
  ++writeGen_;
  const int rc = sqlite3_step(st);
  if ((rc & 0xff) == SQLITE_CONSTRAINT)
    return fail(err::kDuplicateKey, "a record with this key already exists");
  if (rc != SQLITE_DONE) return failSql(rc);
  // No row changed: another user deleted the record after it was read.
  if (sqlite3_changes(host_->db) == 0) return fail(err::kRecordNotFound, "the record no longer exists");
  return ok();
}

int SqliteRecordFile::remove() {
  if (int rc = writeAllowed()) return rc;
  if (lastRead_ <= 0) return fail(err::kNotAvailable, "no record has been read");
  if (lockFile_->lockedByOther(LockFile::holdByte(lastRead_), this))
    return fail(err::kRecordHeld, "the record is held by another user");
  sqlite3_stmt* st = statement(kDelete, [&] { return "DELETE FROM " + table() + " WHERE rowid = ?"; });
  if (!st) return error_;
  ResetOnExit reset{st};
  sqlite3_bind_int64(st, 1, lastRead_);
  ++writeGen_;
  const int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) return failSql(rc);
  if (sqlite3_changes(host_->db) == 0) return fail(err::kRecordNotFound, "the record no longer exists");
  // lastRead_ is cleared, so a second remove() fails with kNotAvailable.
  if (held_ == lastRead_) release();
  lastRead_ = 0;
  return ok();
}

uint64_t SqliteRecordFile::countBefore(int key, const void* rec, Position pos) {
  if (!validKey(key)) {
    fail(err::kDriverError, "no such key");
    return 0;
  }
  // Two counts, each over one index range: the smaller key values, then the
  // records of the same key value stored earlier.
  const int base = kFixedSlots + layout_.keyCount() * 3 + (layout_.keyCount() + 1) * kScanKinds * 2;
  uint64_t total = 0;
  // Physical order skips part 0 and counts rowid < pos only. For example, keys A, A, B, B at
  // rowids 2, 5, 3, 8 and record B at 8: part 0 gives 2, part 1 gives 1, total 3.
  for (int part = key >= 0 ? 0 : 1; part < 2; ++part) {
    sqlite3_stmt* st = statement(base + (key + 1) * 2 + part, [&] {
      const std::string where =
          part == 0 ? layout_.keyTuple(key) + " < " + layout_.keyPlaceholders(key)
                    : (key >= 0 ? layout_.keyEquality(key) + " AND " : std::string()) + "rowid < ?";
      return "SELECT count(*) FROM " + table() + " WHERE " + where;
    });
    if (!st) return 0;
    ResetOnExit reset{st};
    int param = key >= 0 ? layout_.bindKey(st, 1, key, rec) : 1;
    if (part == 1) sqlite3_bind_int64(st, param, pos);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
      failSql(rc);
      return 0;
    }
    total += static_cast<uint64_t>(sqlite3_column_int64(st, 0));
  }
  ok();
  return total;
}

bool SqliteRecordFile::duplicateCheck(const void* rec, int key) {
  ok();
  for (int k = 0; k < layout_.keyCount(); ++k) {
    // Checks every unique key, or only `key` when one is given. A record already stored with the
    // same values, rec itself included, counts as a duplicate.
    if ((key >= 0 && k != key) || !desc().keys[k].unique) continue;
    const int slot = kFixedSlots + layout_.keyCount() * 2 + (layout_.keyCount() + 1) * kScanKinds * 2 + k;
    sqlite3_stmt* st = statement(
        slot, [&] { return "SELECT 1 FROM " + table() + " WHERE " + layout_.keyEquality(k) + " LIMIT 1"; });
    if (!st) return false;
    ResetOnExit reset{st};
    layout_.bindKey(st, 1, k, rec);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failSql(rc);
  }
  return false;
}

// Runs `sql` with no other user of the file: an exclusive open, or a shared
// one that can take the sharing byte exclusively for the moment.
int SqliteRecordFile::withExclusiveAccess(const std::string& sql) {
  if (access_ == Access::ReadOnly) return fail(err::kAccessDenied, "the file is open for reading only");
  const bool upgrade = sharing_ == Sharing::Shared;
  if (upgrade && !lockFile_->tryLock(LockFile::kSharingByte, true, this))
    return fail(err::kAccessDenied, "exclusive access not granted");
  ++writeGen_;
  std::string text;
  const int rc = execSql(host_->db, sql, &text);
  // The shared hold on the sharing byte is taken back after the exclusive moment.
  if (upgrade) {
    lockFile_->unlock(LockFile::kSharingByte, this);
    lockFile_->tryLock(LockFile::kSharingByte, false, this);
  }
  if (rc != SQLITE_OK) return fail(engineCode(rc), text);
  // No record read before stays current.
  lastRead_ = 0;
  return ok();
}

// Opens the buffer transaction first, so in buffered mode the DELETE runs inside it.
int SqliteRecordFile::empty() {
  if (int rc = ensureBufferTxn()) return rc;
  return withExclusiveAccess("DELETE FROM " + table());
}

// VACUUM cannot run inside a transaction, and a plain VACUUM works on main, so the buffer is
// committed and the file moved home first.
int SqliteRecordFile::pack() {
  std::string text;
  if (inTxn_) return fail(err::kDriverError, "a file cannot be packed inside a transaction");
  if (commitBuffer(&text) != SQLITE_OK) return fail(err::kDriverError, text);
  if (moveTo(&home_, &text) != 0) return fail(err::kDriverError, text);
  return withExclusiveAccess("VACUUM");
}

// --- holds and locks ---------------------------------------------------------------------

int SqliteRecordFile::waitForLock(off_t byte, int seconds) {
  // Polls every 20 ms. Zero or negative seconds allows a single try.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 0));
  while (!lockFile_->tryLock(byte, true, this)) {
    if (std::chrono::steady_clock::now() >= deadline) return fail(err::kRecordHeld, "held by another user");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ok();
}

// One hold at a time: the previous hold is released before waiting, so a failed wait leaves
// nothing held.
int SqliteRecordFile::hold(int seconds) {
  if (lastRead_ <= 0) return fail(err::kNotAvailable, "no record has been read");
  if (held_ == lastRead_) return ok();
  release();
  if (int rc = waitForLock(LockFile::holdByte(lastRead_), seconds)) return rc;
  held_ = lastRead_;
  return 0;
}

int SqliteRecordFile::release() {
  if (held_) lockFile_->unlock(LockFile::holdByte(held_), this);
  held_ = 0;
  return ok();
}

// Other users' writes are then refused by writeAllowed() until unlock().
int SqliteRecordFile::lock(int seconds) {
  if (locked_) return ok();
  if (int rc = waitForLock(LockFile::kFileLockByte, seconds)) return rc;
  locked_ = true;
  return 0;
}

int SqliteRecordFile::unlock() {
  if (locked_) lockFile_->unlock(LockFile::kFileLockByte, this);
  locked_ = false;
  return ok();
}

// --- buffered mode -----------------------------------------------------------------------

int SqliteRecordFile::setBuffered(bool on) {
  // Turning buffering off commits first; if that fails, buffering stays on. Turning it on opens
  // the transaction only at the next write.
  if (!on) {
    if (int rc = flush()) return rc;
  }
  buffered_ = on;
  return ok();
}

int SqliteRecordFile::flush() {
  std::string text;
  if (int rc = commitBuffer(&text)) return fail(engineCode(rc), text);
  return ok();
}

}  // namespace vn::store
