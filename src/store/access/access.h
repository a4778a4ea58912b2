#pragma once
// The record access layer: opening and closing record files by number,
// writing records with uniform failure reports, holding records for
// interactive edits, and the small file-system helpers.
//
// It turns the engine's error codes (store/engine.h) into the system's fixed
// messages, repairs what can be repaired (a missing file is created, damaged
// keys are rebuilt, an outdated file too small to hold data is replaced) and
// halts (UserChannel::halt, which throws vn::Halt) where it cannot. Record
// level failures never halt; they are reported as values.
//
// Names of the system and the functions here:
//   OP_CLOSE     opClose          UppDat       writeRecord / eraseRecord / Table<R>
//   HoldRec      holdRecord       SaveRec      saveRec / Table<R>::save
//   QError       qError           (transaction check) Transaction (store/access/database.h)
//   ExistPath    existPath / existPathOfFile
//   DOSFunc      dosFunc          GetFSize     getFSize
//   StartStop    StopWatch / startStop

#include <cstdint>
#include <initializer_list>
#include <string>

#include "store/access/archive.h"
#include "store/access/database.h"

namespace vn::store {

// --- opClose ---------------------------------------------------------------

/// Modes of opClose.
enum class OpenMode : uint8_t {
  Release = 0,     // decrease the counter; close at 0
  Shared = 1,      // open shared (if not open), counter + 1; a missing file is created
  Exclusive = 2,   // as Shared, opened exclusively
  Empty = 3,       // open exclusively, remove all records, close; counter 0
  ForceClose = 4,  // close whatever the counter; counter 0
  Pack = 5,        // open exclusively, compact, close; counter 0
  Remove = 6,      // close, counter 0, delete the file
  TestOpen = 7,    // open exclusively and close; an outdated layout sets Archive::outdatedLayout
};
/// The modes under their short names.
namespace open_mode {
constexpr OpenMode kRelease = OpenMode::Release;
constexpr OpenMode kShared = OpenMode::Shared;
constexpr OpenMode kExclusive = OpenMode::Exclusive;
constexpr OpenMode kEmpty = OpenMode::Empty;
constexpr OpenMode kForceClose = OpenMode::ForceClose;
constexpr OpenMode kPack = OpenMode::Pack;
constexpr OpenMode kRemove = OpenMode::Remove;
constexpr OpenMode kTestOpen = OpenMode::TestOpen;
}  // namespace open_mode

/// Applies `mode` to each file number in order (one to ten numbers).
/// Failures that cannot be repaired halt with the system's messages; a
/// number that names no record file halts with "Program Failure!".
void opClose(Archive& a, OpenMode mode, std::initializer_list<int> files);

/// The size limit below which an outdated file (layout differs) holds no data
/// worth keeping and is replaced by an empty one: a file of `number` smaller
/// than the result is replaced. 0 means never; UINT64_MAX always.
uint64_t outdatedFileLimit(int number);

// --- record writes by file number -------------------------------------------

/// UppDat for a file opened by number (opClose): adds, appends or puts `rec`
/// (with `memo` when the file has one; a null memo stores an empty one on
/// add and keeps the stored one on put), or deletes the record last read
/// (`rec` unused). Put and delete act on the record last read. On failure
/// reports per `report` with the two lines "Record add error!" / "Record
/// update error!" / "Record delete error!" and the cause (recordErrorText).
/// Record structs are passed by the typed overload below.
Result writeRecord(Archive& a, int file, RecordOp op, const void* rec, const std::string* memo, Report report);

template <class R>
requires requires { R::kFile; }
Result writeRecord(Archive& a, RecordOp op, const R& rec, Report report, const std::string* memo = nullptr) {
  return writeRecord(a, R::kFile, op, &rec, memo, report);
}

/// Deletes the record of file `file` last read.
Result eraseRecord(Archive& a, int file, Report report);

// --- holds and interactive saves -------------------------------------------

/// HoldRec: holds the record of `file` last read for this process (waiting at
/// most one second for another process's hold) and reads it again into
/// `rec`: by the value of key `key` that `rec` holds when `byKey`, else by its
/// saved position. Failures are shown ("The record has been deleted by
/// another user!" and the rest) and returned.
Result holdRecord(Archive& a, int file, int key, bool byKey, void* rec, std::string* memo = nullptr);

/// The save step of a record-edit window (optimistic concurrency). `kept` is
/// the window's copy of the record as it was read (recordSize bytes) and
/// `edited` the record to write (ignored for Delete). New records are added.
/// For a change or delete the record is held again by `key` (holdRecord);
/// when its stored contents differ from `kept`, "The record has just been
/// changed by another user!\r\nTry again!" is shown, `kept` is refreshed from
/// the file, the hold released and err::kChangedMeanwhile returned. Otherwise
/// the change is written with Report::Show and the hold released.
/// `editedMemo` (may be null) replaces the memo for New and Change.
Result saveRec(Archive& a, int file, int key, SaveKind kind, void* kept, const void* edited,
               const std::string* editedMemo = nullptr);

// --- in-memory tables ---------------------------------------------------------

/// True when `code` is a failure of an in-memory table operation (0 and 30
/// are not); then reports per `report` ("Queue access error" and the detail).
bool qError(Archive& a, int code, const std::string& engineText, Report report);

// --- file-system helpers ----------------------------------------------------

/// What ExistPath does about a missing directory.
enum class PathCheck {
  Check,   // only tell (ExistPath modes 1 and 2)
  Create,  // create it, halting when that fails (modes 3 and 4)
};

/// ExistPath for a path. The path must be absolute, else 0 is returned at
/// once without a message. When the directory does not exist: unless
/// `silent`, "The specified path <path> does not exist.\r\n" + `extra`
/// (" Path Not Found"); PathCheck::Create then creates it (and its parents),
/// halting when that fails. Returns 1 only when the directory existed before.
int existPath(Archive& a, PathCheck check, const std::string& path, const std::string& extra = {},
              bool silent = false);
/// ExistPath for the directory of file `number` in the current database.
int existPathOfFile(Archive& a, PathCheck check, int number, const std::string& extra = {}, bool silent = false);

/// DOSFunc operations.
enum class DosOp { RemoveFile = 3, RemoveMatching = 4, FileExists = 5 };

/// RemoveFile: removes `path` (a missing file counts as success).
/// RemoveMatching: removes every file of directory `path` whose name matches
/// `mask` (store::wildcardMatch: "*.*" is every name, "*." names without an
/// extension, letter case ignored; masks may be joined by ";").
/// FileExists: true when `path` names an existing file. Failures are reported
/// through the channel and give false.
bool dosFunc(Archive& a, DosOp op, const std::string& path, const std::string& mask = {});

/// The total size in bytes of the files (not directories) that `pathOrMask`
/// names: a file, or a directory and a file-name mask ("dir/*.TPS").
uint64_t getFSize(const std::string& pathOrMask);

// --- stopwatch ----------------------------------------------------------------

/// StartStop: a stopwatch with numbered slots (1..20). Times are date and
/// time serials (store/date_serial.h), so a run across midnight and over
/// several days counts right.
class StopWatch {
 public:
  static constexpr int kSlots = 20;
  /// Operation 1: records `date`/`time` in `slot`.
  void start(int slot, int32_t date, int32_t time);
  /// Operation 2: whole seconds from the start of `slot` to `date`/`time`
  /// (0 for a slot never started).
  int64_t elapsed(int slot, int32_t date, int32_t time) const;
  /// Operation 0: clears every slot.
  void clear();

 private:
  struct Mark {
    int32_t date = 0, time = 0;
  };
  Mark marks_[kSlots + 1];
};

/// StartStop(operation, slot) on the clock of the machine: 1 start, 2 the
/// seconds since, 0 clear all. Returns the seconds for operation 2, else 0.
int64_t startStop(StopWatch& watch, int operation, int slot);

}  // namespace vn::store
