#pragma once
// Database handles, typed tables and transactions: the way every layer above
// the store reads and writes records.
//
//   store::Database db = store::openDatabase(archive, id);   // store/catalogue.h
//   store::Table<MsgNmbrRecord> msgs = db.table<MsgNmbrRecord>();
//   store::Table<ThreadsRecord> threads = db.table<ThreadsRecord>();
//   store::Transaction tx(archive, {&msgs, &threads});
//   if (!tx) return;                       // "Transaction Frame Error!" shown
//   if (!msgs.add(m, &text, Report::RollBack)) return;  // rolled back and shown
//   tx.commit();                           // the destructor rolls back otherwise
//
// A Database names one database of the catalogue (or, from
// Archive::configFiles(), none: the configuration and temporary files) and
// answers its properties read-only; nothing it does changes what another
// handle or the archive's current database sees. Files of a database lie
// below its own directory whatever database is current.
//
// A Table<R> is a cursor with its own place over the record file of struct R
// (store/records.h) and holds no record buffer: records go in and come out
// through the caller's variables. Any number of tables may stand on one file
// at once. They share the one open file of the archive's engine (so that one
// transaction spans them all) and each finds its own place again when another
// cursor moved the file since: next() after a record R read by this table
// reads the record after R, whatever other tables did meanwhile, and put()
// and erase() act on the record this table read last. A file stays open
// while a table or an opClose user holds it, and is closed with the last.
//
// Opening a table applies the repairs and halts of the record access layer
// (store/access.h): a missing file is created, damaged keys rebuilt, an
// outdated small file replaced; what cannot be repaired halts with the
// system's messages. Record operations never halt: they return a Result
// (store/result.h) and, when asked, show the system's failure texts.
//
// Invariants:
//  * every operation returns the engine's code as a Result (0 on success);
//  * a Report::RollBack failure rolls the open transaction back before it
//    shows anything, and no later commit can bring the rolled-back writes in;
//  * a Transaction that was begun and not committed is rolled back when it
//    ends, also when the caller leaves by an exception (a halt);
//  * tables, handles and transactions never outlive their Archive.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "store/access/archive.h"
#include "store/access/result.h"
#include "store/schema/records.h"

namespace vn::store {

/// How a failed record write is reported.
enum class Report : uint8_t {
  Silent,    // nothing is shown
  Show,      // shown under the file's name; put and erase release the record's hold first
  RollBack,  // the open transaction is rolled back, then shown with "The last transaction is rolled back."
};

/// What a record write does (for the failure texts).
enum class RecordOp { Add = 1, Put = 2, Delete = 3, Append = 4 };

/// What an interactive save does with the edited record.
enum class SaveKind { New, Change, Delete };

/// The two-line text a failed record write reports for `op` failing with
/// engine error `code` and engine text `engineText` (lines separated by
/// "\r\n"): "Record add error!" / "Record update error!" / "Record delete
/// error!" and the cause.
std::string recordErrorText(RecordOp op, int code, const std::string& engineText);

/// Reports a failed record write per `report` (see Report) with caption
/// `caption`; shared by the tables and the by-number writes.
void reportRecordError(Archive& a, RecordFile* f, const std::string& caption, RecordOp op, int code,
                       const std::string& engineText, Report report);

/// Shows why a hold for an edit failed with engine code `code` ("The record
/// has been deleted by another user!", "The record is locked by another
/// user!" or "The record cannot be read!").
void reportHoldFailure(Archive& a, const std::string& name, int code);

/// True when every field of two records of `desc` holds the same bytes
/// (padding between fields is not compared).
bool sameRecord(const FileDesc& desc, const void* x, const void* y);

/// One open record file and the cursor that moved it last. Made by the
/// archive's registry; every table and opClose slot on the file shares it.
struct SharedFile {
  Archive* archive = nullptr;  // whose registry lists the file
  std::unique_ptr<RecordFile> file;
  std::string name;            // full name; the registry's key
  uint64_t placeOwner = 0;     // the table whose place the file's cursor holds (0: none)
  uint64_t readOwner = 0;      // the table whose record the file read last (0: none)
  uint64_t nextTable = 1;      // identities handed to the tables on this file
  ~SharedFile();
};

/// What every Table<R> has, without the record type.
class TableBase {
 public:
  TableBase() = default;
  TableBase(TableBase&&) noexcept = default;
  TableBase& operator=(TableBase&&) noexcept = default;
  TableBase(const TableBase&) = delete;
  TableBase& operator=(const TableBase&) = delete;

  bool isOpen() const { return shared_ != nullptr; }
  const FileDesc& desc() const { return *desc_; }
  /// The full file name (the caption of its messages).
  const std::string& name() const { return shared_->name; }
  /// The engine's text of the last failure on the file.
  const std::string& errorText() const { return shared_->file->errorText(); }
  /// The number of records in the file.
  uint64_t count() { return shared_->file->records(); }
  /// The open file itself, for code written against RecordFile (views,
  /// the word index, lists). Using it makes every table on the file find
  /// its place again before its next step.
  RecordFile& file();

  /// Places the cursor at the start of `key` order (kPhysicalOrder: physical).
  Result setStart(int key);
  /// Places the cursor before the first record whose `key` value is not
  /// less than the key fields of `keyValues` (a record struct of the file).
  Result setByKey(int key, const void* keyValues);
  /// Places the cursor on the record at `pos` in `key` order (next() reads it).
  Result setByPosition(int key, Position pos);
  /// Moves n records forward (negative: backward) without reading them.
  Result skip(int n);
  /// Position of the record this table read last (0 before any).
  Position position() const { return readPos_; }
  /// Holds the record this table read last for this process, waiting up to
  /// `seconds` for another process's hold (Result::held() when it stays).
  Result hold(int seconds);
  Result release();
  /// Whole-file lock for this process; see RecordFile::lock.
  Result lock(int seconds);
  Result unlock();
  /// Empties the file (every table on it loses its place).
  Result empty();
  /// Rebuilds every key (after appends).
  Result buildKeys();
  /// Writes buffered records to disk; see RecordFile::setBuffered.
  Result setBuffered(bool on);
  Result flush();

 protected:
  TableBase(Archive& a, std::shared_ptr<SharedFile> shared, const FileDesc& desc);

  Result nextRaw(void* rec, std::string* memo, bool forward);
  Result getRaw(int key, const void* keyValues, void* rec, std::string* memo);
  Result getByPositionRaw(Position pos, void* rec, std::string* memo);
  Result writeRaw(RecordOp op, const void* rec, const std::string* memo, Report report);
  Result appendBatchRaw(const void* recs, std::size_t count, const std::string* memos, std::size_t* appended,
                        Report report);
  bool duplicateRaw(const void* rec, int key);
  Result holdAgainRaw(int key, void* rec, std::string* memo);
  Result saveRaw(SaveKind kind, int key, void* kept, const void* edited, const std::string* editedMemo);

 private:
  friend class Transaction;
  enum class Place : uint8_t { None, Start, ByKey, After };

  // Brings the shared file's cursor back to this table's place / last read
  // record when another table (or a raw user) moved it since.
  int restorePlace();
  int restoreRead();
  void tookPlace() { shared_->placeOwner = id_; }
  void tookRead() { shared_->readOwner = id_; }
  void keep(const void* rec);

  Archive* a_ = nullptr;
  std::shared_ptr<SharedFile> shared_;
  const FileDesc* desc_ = nullptr;
  uint64_t id_ = 0;
  Place place_ = Place::None;
  int key_ = kPhysicalOrder;
  Position placePos_ = 0;      // Place::After: the record the place follows
  Position readPos_ = 0;       // the record this table read last
  bool hasRead_ = false;
  std::vector<std::byte> kept_;  // key values of the place (ByKey) or the record it follows (After)
};

/// A cursor over the record file of record struct R.
template <class R>
class Table : public TableBase {
  static_assert(std::is_trivially_copyable_v<R>, "record structs are plain fixed-layout data");

 public:
  Table() = default;

  /// Reads the next / previous record of the current order (Result::notFound()
  /// at the end) into `rec` (and `memo` when not null).
  Result next(R& rec, std::string* memo = nullptr) { return nextRaw(&rec, memo, true); }
  Result previous(R& rec, std::string* memo = nullptr) { return nextRaw(&rec, memo, false); }
  /// Reads the first record of `key` order whose key components equal those
  /// of `keyValues`; the cursor's place is left where it was.
  Result get(int key, const R& keyValues, R& rec, std::string* memo = nullptr) {
    return getRaw(key, &keyValues, &rec, memo);
  }
  /// The same, reading into the struct that holds the key values.
  Result get(int key, R& rec, std::string* memo = nullptr) { return getRaw(key, &rec, &rec, memo); }
  /// Reads the record at `pos`.
  Result getByPosition(Position pos, R& rec, std::string* memo = nullptr) {
    return getByPositionRaw(pos, &rec, memo);
  }
  /// Adds a record with every key (Result::duplicate() writes nothing).
  Result add(const R& rec, const std::string* memo = nullptr, Report report = Report::Silent) {
    return writeRaw(RecordOp::Add, &rec, memo, report);
  }
  /// Adds a record without key maintenance (bulk loads; buildKeys() after).
  Result append(const R& rec, const std::string* memo = nullptr, Report report = Report::Silent) {
    return writeRaw(RecordOp::Append, &rec, memo, report);
  }
  /// Appends `count` records as one batch; *appended tells how many were
  /// written before a failure.
  Result appendBatch(const R* recs, std::size_t count, const std::string* memos = nullptr,
                     std::size_t* appended = nullptr, Report report = Report::Silent) {
    return appendBatchRaw(recs, count, memos, appended, report);
  }
  /// Writes `rec` over the record this table read last (a null memo keeps
  /// the stored one).
  Result put(const R& rec, const std::string* memo = nullptr, Report report = Report::Silent) {
    return writeRaw(RecordOp::Put, &rec, memo, report);
  }
  /// Removes the record this table read last.
  Result erase(Report report = Report::Silent) { return writeRaw(RecordOp::Delete, nullptr, nullptr, report); }
  /// True when adding `rec` would violate a unique key (key -1: any key).
  bool wouldDuplicate(const R& rec, int key = -1) { return duplicateRaw(&rec, key); }

  /// Holds the record whose `key` value `rec` holds for an interactive edit
  /// and reads it again into `rec` under the hold (see holdRec in
  /// store/access.h for the messages). Fails with the reported cause.
  Result holdForEdit(int key, R& rec, std::string* memo = nullptr) { return holdAgainRaw(key, &rec, memo); }

  /// The save step of a record-edit window (see saveRec in store/access.h):
  /// New adds `edited`; Change and Delete hold the stored record again by
  /// `key` and, when it differs from `kept`, show "The record has just been
  /// changed by another user!", refresh `kept` from the file and fail with
  /// err::kChangedMeanwhile; otherwise write (Report::Show) and release.
  Result save(SaveKind kind, int key, R& kept, const R& edited, const std::string* editedMemo = nullptr) {
    return saveRaw(kind, key, &kept, &edited, editedMemo);
  }

 private:
  friend class Database;
  Table(Archive& a, std::shared_ptr<SharedFile> shared, const FileDesc& desc)
      : TableBase(a, std::move(shared), desc) {
    assert(desc.recordSize == sizeof(R));
  }
};

/// The properties of one database of the catalogue as a handle keeps them.
struct DatabaseProps {
  uint32_t id = 0;            // FOR:ID (0: the configuration and temporary files only)
  std::string description;    // FOR:DESCRIPTION
  uint8_t kind = 0;           // FOR:TYPE (dbkind:: of store/records.h)
  std::string dirName;        // "F" + FOR:DIRNUMBER; empty for the configuration handle
  uint32_t personId = 0;      // FOR:PERSONID (Mail)
  uint8_t status = 0;         // FOR:DUMMY (mark::)
};

/// A handle on one database. Copyable and cheap; it opens nothing until a
/// table is asked for.
class Database {
 public:
  Database() = default;
  Database(Archive& a, DatabaseProps props);

  /// False for a default-made handle (no archive).
  bool valid() const { return a_ != nullptr; }
  Archive& archive() const { return *a_; }

  uint32_t id() const { return props_.id; }
  const std::string& description() const { return props_.description; }
  uint8_t kind() const { return props_.kind; }
  /// "F" + directory number; empty for the configuration handle.
  const std::string& dirName() const { return props_.dirName; }
  uint32_t personId() const { return props_.personId; }
  uint8_t status() const { return props_.status; }
  const DatabaseProps& props() const { return props_; }

  /// The directories file names of this database are built from.
  Paths paths() const;
  /// The full name of file `number` of this database (empty when the number
  /// names no file or a directory is unknown); `callerPath` for CallerPath files.
  std::string fullName(int number, std::string_view callerPath = {}) const;

  /// Opens the file of record struct R shared (repairs and halts as opClose
  /// mode 1) and returns a new cursor on it.
  template <class R>
  requires requires { R::kFile; }
  Table<R> table(Sharing sharing = Sharing::Shared) {
    return Table<R>(*a_, share(R::kFile, {}, sharing), a_->desc(R::kFile));
  }
  /// The same for a file whose whole path the caller gives (CallerPath files)
  /// or a record struct of several files (by number).
  template <class R>
  Table<R> table(int number, std::string_view callerPath, Sharing sharing = Sharing::Shared) {
    return Table<R>(*a_, share(number, callerPath, sharing), a_->desc(number));
  }

 private:
  std::shared_ptr<SharedFile> share(int number, std::string_view callerPath, Sharing sharing);

  Archive* a_ = nullptr;
  DatabaseProps props_;
};

/// The handle on the configuration and temporary files of `a` (no database:
/// id 0, no directory).
Database configFiles(Archive& a);

/// A transaction over the files of some tables (or of files opened by
/// number): begun by the constructor, rolled back by the destructor unless
/// committed. A begin that fails shows "Transaction Frame Error!\r\n" and the
/// engine's text under "Warning!" (unless unattended) and leaves the object
/// false; the caller then abandons the operation.
class Transaction {
 public:
  Transaction(Archive& a, std::initializer_list<TableBase*> tables, int timeoutSeconds = 5);
  /// Over files opened by number (opClose) in the archive's current database.
  Transaction(Archive& a, int timeoutSeconds, std::initializer_list<int> files);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  /// The result of the begin.
  Result result() const { return begun_; }
  explicit operator bool() const { return begun_.ok(); }
  /// True while begun and neither committed nor rolled back.
  bool active() const;
  /// Commits; on failure the transaction is rolled back and the engine's
  /// code returned (nothing is shown: the caller knows what was lost).
  Result commit();
  /// Rolls back now (nothing when no longer active).
  void rollBack();

 private:
  void begin(std::vector<RecordFile*>& files, const std::string& failure, int timeoutSeconds);

  Archive* a_;
  Result begun_{err::kNotAvailable};
  bool open_ = false;
};

}  // namespace vn::store
