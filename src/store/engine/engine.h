#pragma once
// The keyed record store: the engine beneath every record file.
//
// Callers name files by descriptor (store/schema.h) and full name and work
// through RecordFile cursors; no SQL and no database handle ever leaves the
// engine, and record files are made, measured and removed only through it,
// so another backend (a server database for shared archives) can stand behind
// the same interface. Engines are made by an EngineFactory that the archive
// holds; a backend is added by implementing the factory and passing the
// contract tests (tests/store/engine_contract_test.cpp, docs/architecture.md). Every operation returns an error code (0 for success,
// otherwise one of the codes below) and leaves a text describing the failure
// in errorText(); the record access layer (store/access.h) turns them into the
// system's messages.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "store/engine/file_id.h"
#include "store/schema/schema.h"

namespace vn::store {

/// Engine error codes, shared with the record access layer.
namespace err {
constexpr int kNone = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kOutOfMemory = 8;
constexpr int kEntryNotFound = 30;     // in-memory table
constexpr int kNotAvailable = 33;      // no current record / end of file
constexpr int kRecordNotFound = 35;
constexpr int kDuplicateKey = 40;
constexpr int kRecordHeld = 43;        // held or locked by another process
constexpr int kInvalidFileName = 45;
constexpr int kKeysNeedRebuild = 46;
constexpr int kLayoutDiffers = 47;
constexpr int kAlreadyOpen = 52;
constexpr int kBadFieldType = 75;
constexpr int kDiskFull = 89;          // no space left on the device
constexpr int kDriverError = 90;
}  // namespace err

enum class Access : uint8_t { ReadOnly, ReadWrite };
enum class Sharing : uint8_t { Shared, Exclusive };

/// Opaque value that finds the same record again (see RecordFile::position).
using Position = int64_t;

/// Order of a cursor: a key index of the file's descriptor, or physical
/// (insertion) order.
constexpr int kPhysicalOrder = -1;

/// One open record file: a cursor over one key (or physical order), the record
/// last read (target of put and remove) and the error state. Record buffers
/// are the typed record structs of store/records.h, passed as raw pointers of
/// FileDesc::recordSize bytes; the memo, where the file has one, travels in a
/// separate string.
class RecordFile {
 public:
  virtual ~RecordFile() = default;

  virtual const FileDesc& desc() const = 0;
  /// The full file name (FileId::path() of the file: what messages quote).
  virtual const std::string& name() const = 0;
  /// The code and text of the last failed operation (0 and "" after success).
  virtual int error() const = 0;
  virtual const std::string& errorText() const = 0;

  // --- positioning -------------------------------------------------------
  /// Positions at the start of `key` order: next() reads the first record,
  /// previous() the last.
  virtual int setStart(int key) = 0;
  /// Positions before the first record whose key value is not less than the
  /// key fields of `rec` (in key order, descending components included):
  /// next() reads that record, previous() the one before it.
  virtual int setByKey(int key, const void* rec) = 0;
  /// Positions on the record at `pos` in `key` order (next() reads it).
  virtual int setByPosition(int key, Position pos) = 0;
  /// Reads the next / previous record of the current order into rec (and
  /// memo, when not null). End of file is err::kNotAvailable. After a record
  /// R was read, next() reads the record after R and previous() the one
  /// before R, whichever of the two read R.
  virtual int next(void* rec, std::string* memo = nullptr) = 0;
  virtual int previous(void* rec, std::string* memo = nullptr) = 0;
  /// Moves n records forward (negative: backward) without reading them.
  virtual int skip(int n) = 0;

  // --- direct reads -------------------------------------------------------
  /// Reads the first record (in key order) whose key components all equal
  /// those of `keyValues`. Not found is err::kRecordNotFound. Direct reads
  /// make the record the last one read (for put, remove, hold, position) but
  /// leave the place of next() and previous() unchanged.
  virtual int get(int key, const void* keyValues, void* rec, std::string* memo = nullptr) = 0;
  /// Reads the record at `pos`.
  virtual int getByPosition(Position pos, void* rec, std::string* memo = nullptr) = 0;

  // --- writes --------------------------------------------------------------
  /// Adds a record and updates every key. A duplicate value of a unique key is
  /// err::kDuplicateKey and writes nothing. A null memo stores an empty memo;
  /// a memo longer than its maximum is cut. The new record becomes the last
  /// one read (position() names it).
  virtual int add(const void* rec, const std::string* memo = nullptr) = 0;
  /// Adds a record without key maintenance: the keys are out of date until
  /// buildKeys() (an open meanwhile reports err::kKeysNeedRebuild), and
  /// unique keys are not checked until then. For bulk loads.
  virtual int append(const void* rec, const std::string* memo = nullptr) = 0;
  /// Appends `count` records like append(), as one batch: `recs` holds them
  /// back to back (FileDesc::recordSize bytes each), `memos` is null (empty
  /// memos) or holds one memo per record. Access and locks are checked once
  /// for the whole batch and the engine may reuse one prepared write for
  /// every record, so a bulk load pays per batch what append() pays per
  /// record. Stops at the first failure; *appended (when not null) tells how
  /// many records were written before it (all of them on success), so that
  /// a caller can undo or resume exactly.
  virtual int appendBatch(const void* recs, std::size_t count, const std::string* memos = nullptr,
                          std::size_t* appended = nullptr) = 0;
  /// Rebuilds every key. Where a unique key meets duplicate values the later
  /// records are dropped and err::kDuplicateKey is returned; the keys are
  /// usable either way.
  virtual int buildKeys() = 0;
  /// Writes `rec` over the record last read. A null memo keeps the stored one.
  /// err::kRecordNotFound when another user removed it, err::kRecordHeld
  /// when another user holds it, err::kDuplicateKey (nothing written) when
  /// it would duplicate a unique key.
  virtual int put(const void* rec, const std::string* memo = nullptr) = 0;
  /// Removes the record last read.
  virtual int remove() = 0;
  /// True when adding `rec` would violate a unique key (key -1: any key).
  /// Every stored record counts, the record last read included.
  virtual bool duplicateCheck(const void* rec, int key = -1) = 0;
  /// Removes every record / compacts the file. Both need exclusive access.
  virtual int empty() = 0;
  virtual int pack() = 0;

  // --- holds and locks (between processes) --------------------------------
  /// Holds the record last read for this process, waiting up to `seconds`
  /// for another process's hold; err::kRecordHeld when it stays held. A file
  /// holds one record at a time: holding another releases the first, and so
  /// do release(), remove() of it and closing the file. While held, other
  /// users' hold, put and remove of it fail with err::kRecordHeld.
  virtual int hold(int seconds) = 0;
  virtual int release() = 0;
  /// Whole-file lock for this process, waiting up to `seconds`; while it is
  /// held, other users' lock and writes fail with err::kRecordHeld.
  virtual int lock(int seconds) = 0;
  virtual int unlock() = 0;

  // --- state ---------------------------------------------------------------
  virtual uint64_t records() = 0;
  /// The number of records that come before the record `rec` stored at
  /// `pos` in `key` order (equal key values in insertion order; physical
  /// order by position alone). Lets a list find the row of a record without
  /// reading the records before it. Errors count as 0 (see error()).
  virtual uint64_t countBefore(int key, const void* rec, Position pos) = 0;
  /// Position of the record last read.
  virtual Position position() const = 0;
  /// Buffered mode: writes are kept until flush(), setBuffered(false) or
  /// close (temporary files). A transaction that names the file takes over
  /// its pending writes.
  virtual int setBuffered(bool on) = 0;
  virtual int flush() = 0;
};

/// The engine of one process and archive. Files opened through one engine can
/// take part in one transaction together; a transaction over several files is
/// atomic, also across a crash. An engine and its files belong to one thread.
/// Closing (destroying) a file that takes part in the open transaction rolls
/// the transaction back.
class Engine {
 public:
  virtual ~Engine() = default;

  /// Creates an empty file with the descriptor's layout and keys (encrypted
  /// when the descriptor names a password). An existing file is replaced.
  virtual int create(const FileDesc& desc, const FileId& id, std::string* errorText) = 0;
  /// Opens an existing file. On failure returns null and sets *error and
  /// *errorText (2 missing, 3 no directory, 5 denied, 45 invalid name,
  /// 47 layout differs or not a record file, 52 already open here, 75 the
  /// descriptor cannot be stored, 90 other). Keys out of date (46) are the
  /// one failure that still returns the open file, so that the caller can
  /// call buildKeys() on it; *error is 46 then.
  virtual std::unique_ptr<RecordFile> open(const FileDesc& desc, const FileId& id, Access access,
                                           Sharing sharing, int* error, std::string* errorText) = 0;

  // --- record files on disk ----------------------------------------------
  // A record file is named by its identity (store/engine/file_id.h), as
  // create() and open() take it; these leave the file's layout alone and need
  // not open it. The engine knows what
  // a record file consists of (a backend may keep companions beside it, or
  // no file at all), so callers never touch record files with file-system
  // calls of their own.

  /// True when a record file of that name exists (opened or not).
  virtual bool exists(const FileId& id) = 0;
  /// The space the record file takes, in bytes (0 for an empty file or one
  /// just created); err::kFileNotFound when there is none, *bytes then 0.
  virtual int size(const FileId& id, uint64_t* bytes) = 0;
  /// Removes the record file with whatever the engine keeps beside it. A
  /// file that does not exist counts as removed (0). err::kAlreadyOpen when
  /// this engine has it open, err::kAccessDenied when the system refuses.
  virtual int remove(const FileId& id) = 0;

  /// True when the engine keeps record files for the area directory `dir`
  /// (a database directory) whether or not the local tree has it: a server
  /// engine that several machines share knows the databases another machine
  /// made. A file engine's areas are the local directories: false.
  virtual bool keepsArea(DirClass area, const std::string& dir) {
    (void)area;
    (void)dir;
    return false;
  }

  // --- transactions ---------------------------------------------------------
  /// The most files one transaction may name (begin() refuses more with
  /// err::kDriverError). Callers that touch many files split their work by it.
  virtual std::size_t maxTransactionFiles() const = 0;
  /// Begins a transaction over `files` (1 to maxTransactionFiles()), waiting up to
  /// `timeoutSeconds` for other processes' write locks (err::kRecordHeld
  /// when they stay). Writes to other files meanwhile are not part of it.
  virtual int begin(int timeoutSeconds, std::span<RecordFile* const> files) = 0;
  virtual int commit() = 0;
  virtual int rollback() = 0;
  virtual bool inTransaction() const = 0;
  virtual const std::string& errorText() const = 0;
};

/// Makes a new engine of one backend. The archive holds one and makes its own
/// engine with it, and every further engine it needs (a second engine gives
/// a second, independent cursor on a file that is already open). Only the
/// program entry points name a concrete backend.
using EngineFactory = std::function<std::unique_ptr<Engine>()>;

}  // namespace vn::store
