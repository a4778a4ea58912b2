/*
 * Implements a record file over one PostgreSQL table, using a metadata table that holds the layout
 * signature and key state. A cursor with no server-side cursor is kept by remembering a boundary
 * record and fetching growing batches with row comparisons. Every statement shares `params_`, and
 * its SQL text is built once per slot and cached in `sql_`. Any write bumps `writeGen_`, which
 * invalidates the read-ahead batch. Writes carry their advisory-lock checks inside the statement,
 * so a refusal changes no row. `writeRefused` then explains the refusal afterwards. `lastRead_` is
 * the record that put, remove and hold act on.
 */
#include "store/postgres/pg_record_file.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vn::store::pg {

namespace {

// Initial rows per fetch; fetch multiplies the limit by 4 each time, giving 8, 32, 128, 512.
constexpr int kFirstBatch = 8;
constexpr int kMaxBatch = 512;
// Batches that carry memos are capped at 32 rows whatever the current limit.
constexpr int kMaxMemoBatch = 32;
// A batch older than this is fetched again by step, so rows changed by other users are seen within
// half a second.
constexpr auto kBatchLifetime = std::chrono::milliseconds(500);
// Second halves of the advisory keys, with `lockKey_` as the first. They are negative, so they
// never equal `holdKey` of a positive position, which lies in 0..2147483646. SQL text below writes
// the file lock as the literal -2.
constexpr int32_t kSharingLock = -1;
constexpr int32_t kFileLock = -2;

// The binary COPY header: signature, flags, header extension length.
const std::string& copyHeader() {
  static const std::string h = [] {
    // The explicit length 11 keeps the final NUL byte, which a C-string constructor would drop.
    std::string s("PGCOPY\n\377\r\n\0", 11);
    putInt32(s, 0);
    putInt32(s, 0);
    return s;
  }();
  return h;
}

}  // namespace

// `bound_` holds one whole record: the cursor boundary.
PgRecordFile::PgRecordFile(std::shared_ptr<EngineState> state, const FileDesc& desc, const FileId& id,
                           TableName name, Access access, Sharing sharing)
    : state_(std::move(state)),
      layout_(desc, name.schema, name.table),
      name_(std::move(name)),
      path_(id.path()),
      lockKey_(lockKeyFor(name_)),
      access_(access),
      sharing_(sharing),
      bound_(desc.recordSize) {}

PgRecordFile::~PgRecordFile() {
  std::string text;
  // Ends any transaction this file is still in before its locks are released.
  if (inTxn_) state_->endTransaction(false, &text);
  // Unlocks are skipped when there is no connection or it is broken.
  if (state_->conn && !state_->conn->broken()) {
    if (held_) unlockAdvisory(holdKey(held_), true);
    if (locked_) unlockAdvisory(kFileLock, true);
    // The sharing key is released in the same mode `openTable` took it: exclusive only for
    // Exclusive sharing.
    if (sharingTaken_) unlockAdvisory(kSharingLock, sharing_ == Sharing::Exclusive);
  }
  auto& files = state_->files;
  // Removes every occurrence of this file from the engine's list.
  files.erase(std::remove(files.begin(), files.end(), this), files.end());
}

// --- errors and statements -----------------------------------------------------

int PgRecordFile::ok() {
  // Clearing the error on success makes `error()` describe only the latest call.
  error_ = 0;
  errorText_.clear();
  return 0;
}

int PgRecordFile::fail(int code, std::string text) {
  // Returns the code so callers can write `return fail(...)`.
  error_ = code;
  errorText_ = std::move(text);
  return code;
}

int PgRecordFile::failConn() {
  // The connection's SQLSTATE is mapped to a record-file error code; the server's message becomes
  // the text.
  return fail(codeForState(conn().sqlState()), conn().errorText());
}

template <class MakeSql>
const std::string& PgRecordFile::sql(int slot, MakeSql makeSql) {
  // The vector grows on demand; an empty string marks a slot whose SQL is not built yet, so
  // `makeSql` runs once per slot for the file's lifetime.
  if (slot >= static_cast<int>(sql_.size())) sql_.resize(slot + 1);
  std::string& s = sql_[slot];
  if (s.empty()) s = makeSql();
  return s;
}

// --- advisory locks -------------------------------------------------------------

int PgRecordFile::tryAdvisory(int32_t second, bool exclusive, bool* granted) {
  params_.clear();
  params_.addInt4(lockKey_);
  params_.addInt4(second);
  Result r;
  const char* q = exclusive ? "SELECT pg_try_advisory_lock($1::int4, $2::int4)"
                            : "SELECT pg_try_advisory_lock_shared($1::int4, $2::int4)";
  // Session-level lock: it stays held until `unlockAdvisory` or the end of the session, not the
  // transaction.
  if (conn().run(q, params_, &r)) return failConn();
  *granted = r.integer(0, 0) != 0;
  return 0;
}

int PgRecordFile::waitForAdvisory(int32_t second, int seconds) {
  // A negative timeout counts as 0. The loop still makes one attempt before checking the deadline;
  // for example, 1 second gives about 50 tries, 20 ms apart.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 0));
  for (;;) {
    bool granted = false;
    if (int rc = tryAdvisory(second, true, &granted)) return rc;
    if (granted) return ok();
    if (std::chrono::steady_clock::now() >= deadline) return fail(err::kRecordHeld, "held by another user");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void PgRecordFile::unlockAdvisory(int32_t second, bool exclusive) {
  params_.clear();
  params_.addInt4(lockKey_);
  params_.addInt4(second);
  // The result is ignored; an unlock that fails leaves no error set.
  conn().run(exclusive ? "SELECT pg_advisory_unlock($1::int4, $2::int4)"
                       : "SELECT pg_advisory_unlock_shared($1::int4, $2::int4)",
             params_);
}

// --- opening ----------------------------------------------------------------------

int PgRecordFile::readKeysState() {
  params_.clear();
  params_.addText(name_.table);
  Result r;
  if (conn().run("SELECT keys FROM " + name_.schema + ".vn_meta WHERE tbl = $1::text", params_, &r))
    return failConn();
  // A missing metadata row counts as stale keys, the same as any value other than "ok".
  keysStale_ = r.rows() == 0 || std::string(r.bytes(0, 0), r.length(0, 0)) != "ok";
  return 0;
}

int PgRecordFile::openTable() {
  // A layout that could not be mapped fails before any lock is taken.
  if (!layout_.fault().empty()) return fail(err::kBadFieldType, layout_.fault());
  bool granted = false;
  // A Shared open takes the sharing key shared and an Exclusive open takes it exclusively, so each
  // kind of open refuses the other when another user holds the key.
  if (int rc = tryAdvisory(kSharingLock, sharing_ == Sharing::Exclusive, &granted)) return rc;
  if (!granted) return fail(err::kAccessDenied, "the file is opened exclusively by another user");
  // Set at once so the destructor releases the key even if a later check fails the open.
  sharingTaken_ = true;

  // Asked in steps that cannot fail, so that an open inside a transaction
  // never aborts it.
  params_.clear();
  params_.addText(name_.schema + ".vn_meta");
  params_.addText(layout_.qualified());
  Result r;
  if (conn().run("SELECT to_regclass($1::text) IS NOT NULL, to_regclass($2::text) IS NOT NULL", params_, &r))
    return failConn();
  const bool haveMeta = r.integer(0, 0) != 0, haveTable = r.integer(0, 1) != 0;
  // The table is checked before the metadata, so a missing table reports "not found" rather than
  // "not a record file".
  if (!haveTable) return fail(err::kFileNotFound, "the file " + path_ + " does not exist");
  if (!haveMeta) return fail(err::kLayoutDiffers, "not a record file: " + layout_.qualified());
  params_.clear();
  params_.addText(name_.table);
  if (conn().run("SELECT layout, keys FROM " + name_.schema + ".vn_meta WHERE tbl = $1::text", params_, &r))
    return failConn();
  // The metadata table exists but has no row for this table.
  if (r.rows() == 0) return fail(err::kLayoutDiffers, "not a record file: " + layout_.qualified());
  if (std::string(r.bytes(0, 0), r.length(0, 0)) != layout_.signature())
    return fail(err::kLayoutDiffers, "the record layout differs from the file");
  // `keysStale_` is recorded before the stale-keys code is returned, so a later append skips
  // `markKeysStale`.
  keysStale_ = std::string(r.bytes(0, 1), r.length(0, 1)) != "ok";
  if (keysStale_) return fail(err::kKeysNeedRebuild, "the keys of the file are out of date");
  return ok();
}

void PgRecordFile::afterRollback() {
  dropBatch();
  // The keys' state is read again only if this file changed it inside the rolled-back transaction,
  // since the rollback undid that change.
  if (keysTouched_) readKeysState();
  keysTouched_ = false;
}

// --- cursor -----------------------------------------------------------------------

int PgRecordFile::setStart(int key) {
  // `validKey` also admits -1, the order used before any key is chosen.
  if (!validKey(key)) return fail(err::kDriverError, "no such key");
  order_ = key;
  anchor_ = Anchor::Start;
  // 0 never equals `writeGen_`, which starts at 1 and only increases, so the next step must fetch.
  batchGen_ = 0;
  batchLimit_ = kFirstBatch;
  return ok();
}

int PgRecordFile::setByKey(int key, const void* rec) {
  if (!validKey(key)) return fail(err::kDriverError, "no such key");
  order_ = key;
  std::memcpy(bound_.data(), rec, bound_.size());
  boundPos_ = 0;
  // Inclusive, so the first `next()` returns the first row at or after these key values.
  boundInclusive_ = true;
  anchor_ = Anchor::Bound;
  batchGen_ = 0;
  batchLimit_ = kFirstBatch;
  return ok();
}

int PgRecordFile::setByPosition(int key, Position pos) {
  if (!validKey(key)) return fail(err::kDriverError, "no such key");
  // Reads the record into the boundary first; if the read fails, the cursor is left as it was.
  if (int rc = readByPosition(pos, bound_.data(), nullptr)) return rc;
  order_ = key;
  boundPos_ = pos;
  boundInclusive_ = true;
  anchor_ = Anchor::Bound;
  batchGen_ = 0;
  batchLimit_ = kFirstBatch;
  return ok();
}

void PgRecordFile::readRow(const Result& r, int row, void* rec, std::string* memo, Position* pos) const {
  layout_.readRecord(r, row, rec);
  *pos = r.integer(row, layout_.posColumn());
  if (memo) memo->assign(r.bytes(row, layout_.memoColumn()), r.length(row, layout_.memoColumn()));
}

int PgRecordFile::fetch(bool forward, bool withMemo) {
  Scan scan;
  // Backward scans are never inclusive, so `previous()` after `setByKey` starts strictly before
  // the given values.
  if (anchor_ == Anchor::Start)
    scan = forward ? kFromStart : kFromEnd;
  else
    scan = forward ? (boundInclusive_ ? kFrom : kAfter) : kBefore;
  // Slot example: with 8 fixed slots, 2 keys, `order_` 0, `kAfter` (2) and memo, the slot is
  // 8+4+((0+1)*5+2)*2+1 = 27. Adding 1 to `order_` maps order -1 to the first group.
  const int slot = kFixedSlots + layout_.keyCount() * 2 + ((order_ + 1) * kScanKinds + scan) * 2 + (withMemo ? 1 : 0);
  const std::string& text = sql(slot, [&] {
    const bool backward = scan == kFromEnd || scan == kBefore;
    const char* op = scan == kAfter ? " > " : scan == kFrom ? " >= " : " < ";
    const bool bounded = scan != kFromStart && scan != kFromEnd;
    int params = 0;
    // Counts the order placeholders so the LIMIT placeholder follows them.
    if (bounded) params = (order_ >= 0 ? layout_.keyParams(order_) : 0) + (layout_.orderHasPos(order_) ? 1 : 0);
    return "SELECT " + layout_.selectList(withMemo) + " FROM " + layout_.qualified() +
           (bounded ? " WHERE " + layout_.orderTuple(order_) + op + layout_.orderPlaceholders(order_, 1) : "") +
           " ORDER BY " + layout_.orderColumns(order_, backward) + " LIMIT $" + std::to_string(params + 1) +
           "::int8";
  });
  // Memo batches are capped at 32; batches without memos use the growing limit.
  const int limit = withMemo ? std::min(batchLimit_, kMaxMemoBatch) : batchLimit_;
  params_.clear();
  if (anchor_ == Anchor::Bound) layout_.bindOrder(params_, order_, bound_.data(), boundPos_);
  params_.addInt(limit);
  Result r;
  if (conn().run(text, params_, &r)) return failConn();
  const int n = r.rows();
  const std::size_t size = desc().recordSize;
  // The buffers only grow and are reused; only the first n entries belong to this batch.
  rows_.resize(std::max<std::size_t>(rows_.size(), size * static_cast<std::size_t>(n)));
  rowPositions_.resize(std::max<std::size_t>(rowPositions_.size(), static_cast<std::size_t>(n)));
  if (withMemo) memos_.resize(std::max<std::size_t>(memos_.size(), static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i)
    readRow(r, i, rows_.data() + size * i, withMemo ? &memos_[i] : nullptr, &rowPositions_[i]);
  batchCount_ = n;
  batchNext_ = 0;
  // A short batch means nothing lies beyond it, so step reports the end instead of fetching again.
  batchEnded_ = n < limit;
  batchForward_ = forward;
  batchMemo_ = withMemo;
  // Stamps the batch so any later write (a `dropBatch`) makes it unusable.
  batchGen_ = writeGen_;
  batchTime_ = std::chrono::steady_clock::now();
  // Growth example: 8, 32, 128, 512, then 512 from there on.
  batchLimit_ = std::min(batchLimit_ * 4, kMaxBatch);
  return 0;
}

int PgRecordFile::step(bool forward, void* rec, std::string* memo) {
  // A memo asked of a file without memos is cleared and the read continues as if none was asked.
  if (memo && !layout_.hasMemo()) {
    memo->clear();
    memo = nullptr;
  }
  // A batch is reused only if there was no write since the fetch, the direction matches, it has
  // memos when memos are needed, and it is under half a second old.
  const bool usable = batchGen_ == writeGen_ && batchForward_ == forward && (batchMemo_ || !memo) &&
                      std::chrono::steady_clock::now() - batchTime_ < kBatchLifetime;
  // A new fetch starts from `bound_`, the record last stepped over, excluding it, so no row is
  // returned twice.
  if (!usable || (batchNext_ == batchCount_ && !batchEnded_)) {
    if (int rc = fetch(forward, memo != nullptr)) return rc;
  }
  if (batchNext_ == batchCount_) {
    batchGen_ = 0;  // look again next time: others may have added records
    return fail(err::kNotAvailable, "end of file");
  }
  const std::size_t size = desc().recordSize;
  const char* row = rows_.data() + batchNext_ * size;
  // The boundary moves even when `rec` is null, so `skip()` advances the cursor.
  std::memcpy(bound_.data(), row, size);
  if (rec) std::memcpy(rec, row, size);
  // `swap` hands over the memo without a copy; the batch entry is read only once.
  if (memo) memo->swap(memos_[batchNext_]);
  boundPos_ = rowPositions_[batchNext_];
  // `skip()` passes no record, so it does not change the target of put, remove and hold.
  if (rec) lastRead_ = boundPos_;
  anchor_ = Anchor::Bound;
  // The next fetch must exclude the record just returned.
  boundInclusive_ = false;
  ++batchNext_;
  return ok();
}

int PgRecordFile::next(void* rec, std::string* memo) {
  return step(true, rec, memo);
}
int PgRecordFile::previous(void* rec, std::string* memo) {
  return step(false, rec, memo);
}

int PgRecordFile::skip(int n) {
  // Widened to 64 bits so negating the smallest int cannot overflow.
  const int64_t count = n < 0 ? -static_cast<int64_t>(n) : n;
  for (int64_t i = 0; i < count; ++i)
    if (int rc = step(n > 0, nullptr, nullptr)) return rc;
  return ok();
}

// --- direct reads -----------------------------------------------------------------

int PgRecordFile::readByPosition(Position pos, void* rec, std::string* memo) {
  // Neither `lastRead_` nor the cursor is changed here; `getByPosition` sets `lastRead_`
  // afterwards.
  const bool withMemo = memo && layout_.hasMemo();
  const std::string& text = sql(withMemo ? kByPosMemo : kByPos, [&] {
    return "SELECT " + layout_.selectList(withMemo) + " FROM " + layout_.qualified() + " WHERE pos = $1::int8";
  });
  params_.clear();
  params_.addInt(pos);
  Result r;
  if (conn().run(text, params_, &r)) return failConn();
  if (r.rows() == 0) return fail(err::kRecordNotFound, "record not found");
  Position found;
  readRow(r, 0, rec, withMemo ? memo : nullptr, &found);
  if (memo && !withMemo) memo->clear();
  return 0;
}

int PgRecordFile::getByPosition(Position pos, void* rec, std::string* memo) {
  if (int rc = readByPosition(pos, rec, memo)) return rc;
  lastRead_ = pos;
  return ok();
}

int PgRecordFile::get(int key, const void* keyValues, void* rec, std::string* memo) {
  // Only real keys are allowed here; order -1 is refused.
  if (key < 0 || key >= layout_.keyCount()) return fail(err::kDriverError, "no such key");
  const bool withMemo = memo && layout_.hasMemo();
  const std::string& text = sql(kFixedSlots + key * 2 + (withMemo ? 1 : 0), [&] {
    return "SELECT " + layout_.selectList(withMemo) + " FROM " + layout_.qualified() + " WHERE " +
           layout_.keyEquality(key, 1) + " ORDER BY pos LIMIT 1";
  });
  params_.clear();
  layout_.bindKey(params_, key, keyValues);
  Result r;
  if (conn().run(text, params_, &r)) return failConn();
  if (r.rows() == 0) return fail(err::kRecordNotFound, "record not found");
  // Sets `lastRead_` to the found record but leaves the cursor where it was.
  readRow(r, 0, rec, withMemo ? memo : nullptr, &lastRead_);
  if (memo && !withMemo) memo->clear();
  return ok();
}

uint64_t PgRecordFile::records() {
  const std::string& text = sql(kCount, [&] { return "SELECT count(*) FROM " + layout_.qualified(); });
  // `count` runs with `params_`, so it must be emptied for this statement without parameters.
  params_.clear();
  return count(text);
}

uint64_t PgRecordFile::count(const std::string& text) {
  Result r;
  // Failure returns 0, which only `error()` tells apart from an empty table.
  if (conn().run(text, params_, &r)) {
    failConn();
    return 0;
  }
  ok();
  return static_cast<uint64_t>(r.integer(0, 0));
}

uint64_t PgRecordFile::countBefore(int key, const void* rec, Position pos) {
  if (!validKey(key)) {
    fail(err::kDriverError, "no such key");
    return 0;
  }
  // Count slots follow the scan slots: with 2 keys this is 8+4+3*5*2 = 42, and order -1 uses slot
  // 42.
  const int base = kFixedSlots + layout_.keyCount() * 2 + (layout_.keyCount() + 1) * kScanKinds * 2;
  const std::string& text = sql(base + key + 1, [&] {
    return "SELECT count(*) FROM " + layout_.qualified() + " WHERE " + layout_.orderTuple(key) + " < " +
           layout_.orderPlaceholders(key, 1);
  });
  params_.clear();
  layout_.bindOrder(params_, key, rec, pos);
  return count(text);
}

bool PgRecordFile::duplicateCheck(const void* rec, int key) {
  ok();
  // With 2 keys this is 8+6+3*11 = 47, past the count slots 42..44.
  const int base = kFixedSlots + layout_.keyCount() * 3 + (layout_.keyCount() + 1) * (kScanKinds * 2 + 1);
  for (int k = 0; k < layout_.keyCount(); ++k) {
    // A negative key checks every unique key; otherwise only that key, and only if it is unique.
    if ((key >= 0 && k != key) || !desc().keys[k].unique) continue;
    const std::string& text = sql(base + k, [&] {
      return "SELECT 1 FROM " + layout_.qualified() + " WHERE " + layout_.keyEquality(k, 1) + " LIMIT 1";
    });
    params_.clear();
    layout_.bindKey(params_, k, rec);
    Result r;
    if (conn().run(text, params_, &r)) {
      failConn();
      // On failure, false is returned and `error()` carries the cause.
      return false;
    }
    if (r.rows() > 0) return true;
  }
  return false;
}

// --- writes -----------------------------------------------------------------------

int PgRecordFile::writeAllowed() {
  // Without a connection, the engine's connect error is reported.
  if (!state_->conn) return fail(err::kDriverError, state_->connectError);
  if (access_ == Access::ReadOnly) return fail(err::kAccessDenied, "the file is open for reading only");
  return 0;
}

int PgRecordFile::writeRefused(Position pos) {
  params_.clear();
  params_.addInt4(lockKey_);
  params_.addInt4(holdKey(pos));
  params_.addInt(pos);
  Result r;
  // The transaction-level shared locks are released when the transaction ends. The three answers
  // come in one statement that cannot fail on a held lock.
  if (conn().run("SELECT pg_try_advisory_xact_lock_shared($1::int4, -2), "
                 "pg_try_advisory_xact_lock_shared($1::int4, $2::int4), "
                 "EXISTS(SELECT 1 FROM " +
                     layout_.qualified() + " WHERE pos = $3::int8)",
                 params_, &r))
    return failConn();
  // The checks run in order: the file lock of others, then (for an existing record) its hold, then
  // its existence. Anything else is taken to be a duplicate key.
  if (r.integer(0, 0) == 0) return fail(err::kRecordHeld, "the file is locked by another user");
  if (pos > 0 && r.integer(0, 1) == 0) return fail(err::kRecordHeld, "the record is held by another user");
  if (pos > 0 && r.integer(0, 2) == 0) return fail(err::kRecordNotFound, "the record no longer exists");
  return fail(err::kDuplicateKey, "a record with this key already exists");
}

// The insert tests the whole-file lock of other users in the statement and
// skips a row that would duplicate a unique key (a failing statement would
// abort the open transaction); an empty result is explained afterwards.
int PgRecordFile::insert(const void* rec, const std::string* memo) {
  const bool withMemo = layout_.hasMemo();
  // The lock key is bound after every record parameter.
  const int lockParam = layout_.recordParams(withMemo) + 1;
  const std::string& text = sql(kInsert, [&] {
    return "INSERT INTO " + layout_.qualified() + "(" + layout_.insertColumns(withMemo) + ") SELECT " +
           layout_.insertValues(1, withMemo) + " WHERE pg_try_advisory_xact_lock_shared($" +
           std::to_string(lockParam) + "::int4, -2) ON CONFLICT DO NOTHING RETURNING pos";
  });
  // An empty memo is bound when the file has a memo field but the caller passes none.
  static const std::string none;
  params_.clear();
  layout_.bindRecord(params_, rec, withMemo ? (memo ? memo : &none) : nullptr);
  params_.addInt4(lockKey_);
  // The batch is dropped before the statement runs, so even a failed write makes the cursor fetch
  // again.
  dropBatch();
  Result r;
  if (conn().run(text, params_, &r)) return failConn();
  // No row comes back either because another user holds the file lock or because a unique key
  // conflicted; `writeRefused(0)` tells which.
  if (r.rows() == 0) return writeRefused(0);
  // The new record becomes the target of put, remove and hold.
  lastRead_ = r.integer(0, 0);
  return ok();
}

int PgRecordFile::add(const void* rec, const std::string* memo) {
  if (int rc = writeAllowed()) return rc;
  return insert(rec, memo);
}

int PgRecordFile::markKeysStale() {
  std::string text;
  // The index of every key is dropped before the file is marked stale. With no unique index, `ON
  // CONFLICT` has nothing to conflict with, so appends accept duplicates until `buildKeys`.
  for (int k = 0; k < layout_.keyCount(); ++k) text += layout_.dropIndexSql(k) + ";";
  text += "UPDATE " + name_.schema + ".vn_meta SET keys = 'stale' WHERE tbl = '" + name_.table + "'";
  // Several statements in one call run as one transaction of their own (or
  // inside the open one).
  if (conn().exec(text)) return failConn();
  keysStale_ = true;
  // Recorded only inside a transaction, so `afterRollback` knows to read the keys' state again.
  if (inTxn_ || state_->inTxn) keysTouched_ = true;
  return 0;
}

int PgRecordFile::append(const void* rec, const std::string* memo) {
  if (int rc = writeAllowed()) return rc;
  // Only the first append while keys are fine drops the indexes.
  if (!keysStale_)
    if (int rc = markKeysStale()) return rc;
  return insert(rec, memo);
}

// One lock check, one staleness mark and one binary COPY for the batch. The
// COPY is one statement: it writes every record or none.
int PgRecordFile::appendBatch(const void* recs, std::size_t count, const std::string* memos,
                              std::size_t* appended) {
  // Zeroed first so that every early return reports nothing appended.
  if (appended) *appended = 0;
  if (count == 0) return ok();
  if (int rc = writeAllowed()) return rc;
  params_.clear();
  params_.addInt4(lockKey_);
  Result r;
  // COPY cannot carry a WHERE clause, so the file lock is tested in its own statement before the
  // COPY.
  if (conn().run("SELECT pg_try_advisory_xact_lock_shared($1::int4, -2)", params_, &r)) return failConn();
  if (r.integer(0, 0) == 0) return fail(err::kRecordHeld, "the file is locked by another user");
  if (!keysStale_)
    if (int rc = markKeysStale()) return rc;
  std::string payload = copyHeader();
  const auto* p = static_cast<const char*>(recs);
  const std::size_t size = desc().recordSize;
  payload.reserve(payload.size() + count * (size + 64));
  // `memos` is indexed per record; a null pointer gives each row no memo.
  for (std::size_t i = 0; i < count; ++i, p += size) layout_.copyRow(payload, p, memos ? &memos[i] : nullptr);
  // A 16-bit -1 is the binary COPY trailer that ends the data.
  putInt16(payload, -1);
  dropBatch();
  if (conn().copyIn("COPY " + layout_.qualified() + "(" + layout_.insertColumns(layout_.hasMemo()) +
                        ") FROM STDIN (FORMAT binary)",
                    payload))
    return failConn();
  if (appended) *appended = count;
  return ok();
}

int PgRecordFile::buildKeys() {
  if (int rc = writeAllowed()) return rc;
  dropBatch();
  // A transaction is opened only when none is in progress, and only that own transaction is
  // committed or rolled back here.
  const bool own = !conn().inTransactionBlock();
  if (own && conn().exec("BEGIN")) return failConn();
  uint64_t dropped = 0;
  int rc = 0;
  for (int k = 0; rc == 0 && k < layout_.keyCount(); ++k) {
    rc = conn().exec(layout_.dropIndexSql(k));
    if (rc == 0 && desc().keys[k].unique) {
      // Keep the first inserted record of every key value.
      std::string cols;
      for (const KeyComponent& c : desc().keys[k].components)
        cols += (cols.empty() ? "" : ", ") + layout_.base().componentColumn(c);
      Result r;
      // Among rows with equal values of a unique key, all but the one with the lowest pos are
      // deleted, before the unique index is created.
      rc = conn().exec("DELETE FROM " + layout_.qualified() + " WHERE pos NOT IN (SELECT min(pos) FROM " +
                           layout_.qualified() + " GROUP BY " + cols + ")",
                       &r);
      dropped += r.affected();
    }
    if (rc == 0) rc = conn().exec(layout_.createIndexSql(k));
  }
  if (rc == 0)
    rc = conn().exec("UPDATE " + name_.schema + ".vn_meta SET keys = 'ok' WHERE tbl = '" + name_.table + "'");
  if (rc == 0 && own) rc = conn().exec("COMMIT");
  if (rc != 0) {
    const int code = failConn();
    if (own) conn().exec("ROLLBACK");
    // A duplicate-key failure here is reported as a driver error, so it is not confused with the
    // success-with-drops result below.
    return code == err::kDuplicateKey ? fail(err::kDriverError, errorText_) : code;
  }
  keysStale_ = false;
  // Inside a caller's transaction, a rollback must make `afterRollback` read the keys' state
  // again.
  if (!own) keysTouched_ = true;
  // The keys are built; this code only reports how many records were deleted.
  if (dropped) return fail(err::kDuplicateKey, std::to_string(dropped) + " records with duplicate keys dropped");
  return ok();
}

int PgRecordFile::put(const void* rec, const std::string* memo) {
  if (int rc = writeAllowed()) return rc;
  if (lastRead_ <= 0) return fail(err::kNotAvailable, "no record has been read");
  const bool withMemo = memo && layout_.hasMemo();
  // Parameter example: with R record parameters, pos is $R+1, the lock key $R+2, the hold key
  // $R+3, and the unique key components start at $R+4.
  const int first = layout_.recordParams(withMemo) + 1;  // pos, lock key, hold key, then unique keys
  const std::string& text = sql(withMemo ? kUpdateMemo : kUpdate, [&] {
    std::string s = "UPDATE " + layout_.qualified() + " t SET " + layout_.assignments(1, withMemo) +
                    " WHERE pos = $" + std::to_string(first) + "::int8 AND pg_try_advisory_xact_lock_shared($" +
                    std::to_string(first + 1) + "::int4, -2) AND pg_try_advisory_xact_lock_shared($" +
                    std::to_string(first + 1) + "::int4, $" + std::to_string(first + 2) + "::int4)";
    int n = first + 3;
    for (int k = 0; k < layout_.keyCount(); ++k) {
      if (!desc().keys[k].unique) continue;
      s += " AND NOT EXISTS(SELECT 1 FROM " + layout_.qualified() + " o WHERE o.pos <> $" +
           std::to_string(first) + "::int8 AND ";
      std::string eq;
      for (const KeyComponent& c : desc().keys[k].components) {
        // String components compare as bytea; all other field types as int8.
        const bool number = desc().fields[c.field].type != FieldType::String;
        eq += (eq.empty() ? "o." : " AND o.") + layout_.base().componentColumn(c) + " = $" + std::to_string(n++) +
              (number ? "::int8" : "::bytea");
      }
      s += eq + ")";
    }
    return s;
  });
  params_.clear();
  // The bind order must match the placeholder numbering: record, pos, lock key, hold key, then
  // each unique key in key order.
  layout_.bindRecord(params_, rec, withMemo ? memo : nullptr);
  params_.addInt(lastRead_);
  params_.addInt4(lockKey_);
  params_.addInt4(holdKey(lastRead_));
  for (int k = 0; k < layout_.keyCount(); ++k)
    if (desc().keys[k].unique) layout_.bindKey(params_, k, rec);
  dropBatch();
  Result r;
  if (conn().run(text, params_, &r)) return failConn();
  // No row changed: the file is locked, the record is held or gone, or a unique key would repeat.
  if (r.affected() == 0) return writeRefused(lastRead_);
  return ok();
}

int PgRecordFile::remove() {
  if (int rc = writeAllowed()) return rc;
  if (lastRead_ <= 0) return fail(err::kNotAvailable, "no record has been read");
  const std::string& text = sql(kDelete, [&] {
    return "DELETE FROM " + layout_.qualified() +
           " WHERE pos = $1::int8 AND pg_try_advisory_xact_lock_shared($2::int4, -2) AND "
           "pg_try_advisory_xact_lock_shared($2::int4, $3::int4)";
  });
  params_.clear();
  params_.addInt(lastRead_);
  params_.addInt4(lockKey_);
  params_.addInt4(holdKey(lastRead_));
  dropBatch();
  Result r;
  if (conn().run(text, params_, &r)) return failConn();
  if (r.affected() == 0) return writeRefused(lastRead_);
  // A hold on the deleted record is released.
  if (held_ == lastRead_) release();
  // Cleared so that put, remove and hold need a new read.
  lastRead_ = 0;
  return ok();
}

// Runs `statement` with no other user of the file: an exclusive open, or a
// shared one whose sharing lock can be taken exclusively for the moment.
int PgRecordFile::withExclusiveAccess(const std::string& statement) {
  if (int rc = writeAllowed()) return rc;
  // An Exclusive open already excludes other users; a Shared one must take the sharing key
  // exclusively for this one statement.
  const bool upgrade = sharing_ == Sharing::Shared;
  if (upgrade) {
    bool granted = false;
    if (int rc = tryAdvisory(kSharingLock, true, &granted)) return rc;
    if (!granted) return fail(err::kAccessDenied, "exclusive access not granted");
  }
  dropBatch();
  const int rc = conn().exec(statement);
  // The message is kept before `unlockAdvisory` runs another statement on the connection.
  const std::string text = conn().errorText();
  if (upgrade) unlockAdvisory(kSharingLock, true);
  if (rc) return fail(rc, text);
  // Cleared because the record last read may no longer exist.
  lastRead_ = 0;
  return ok();
}

int PgRecordFile::empty() {
  return withExclusiveAccess("DELETE FROM " + layout_.qualified());
}

int PgRecordFile::pack() {
  // PostgreSQL refuses to run VACUUM inside a transaction block.
  if (inTxn_ || conn().inTransactionBlock())
    return fail(err::kDriverError, "a file cannot be packed inside a transaction");
  return withExclusiveAccess("VACUUM " + layout_.qualified());
}

// --- holds and locks ----------------------------------------------------------------

int PgRecordFile::hold(int seconds) {
  if (lastRead_ <= 0) return fail(err::kNotAvailable, "no record has been read");
  // Holding the record already held succeeds at once; otherwise the previous hold is released
  // first, so at most one record is held.
  if (held_ == lastRead_) return ok();
  release();
  // If the wait fails, the old hold is already released and `held_` stays 0.
  if (int rc = waitForAdvisory(holdKey(lastRead_), seconds)) return rc;
  held_ = lastRead_;
  return 0;
}

int PgRecordFile::release() {
  if (held_) unlockAdvisory(holdKey(held_), true);
  held_ = 0;
  return ok();
}

int PgRecordFile::lock(int seconds) {
  if (locked_) return ok();
  // Other users' writes test this key with a shared transaction lock and are refused while it is
  // held.
  if (int rc = waitForAdvisory(kFileLock, seconds)) return rc;
  locked_ = true;
  return 0;
}

int PgRecordFile::unlock() {
  if (locked_) unlockAdvisory(kFileLock, true);
  locked_ = false;
  return ok();
}

// --- buffered mode --------------------------------------------------------------------

// Writes go to the server at once; bulk loads use appendBatch (one COPY).
int PgRecordFile::setBuffered(bool) {
  return ok();
}

int PgRecordFile::flush() {
  // Nothing is buffered, so there is nothing to send.
  return ok();
}

}  // namespace vn::store::pg
