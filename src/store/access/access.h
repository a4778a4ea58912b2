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
//   OP_CLOSE     opClose          UppDat       uppDat
//   HoldRec      holdRec          SaveRec      saveRec
//   QError       qError           (transaction check) beginTransaction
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
namespace open_mode {
constexpr int kRelease = 0;     // decrease the counter; close at 0
constexpr int kShared = 1;      // open shared (if not open), counter + 1; a missing file is created
constexpr int kExclusive = 2;   // as kShared, opened exclusively
constexpr int kEmpty = 3;       // open exclusively, remove all records, close; counter 0
constexpr int kForceClose = 4;  // close whatever the counter; counter 0
constexpr int kPack = 5;        // open exclusively, compact, close; counter 0
constexpr int kRemove = 6;      // close, counter 0, delete the file
constexpr int kTestOpen = 7;    // open exclusively and close; an outdated layout sets Archive::outdatedLayout
}  // namespace open_mode

/// Applies `mode` to each file number in order (one to ten numbers). Modes 8
/// and above do nothing. Failures that cannot be repaired halt with the
/// system's messages; a number that names no record file halts with
/// "Program Failure!".
void opClose(Archive& a, int mode, std::initializer_list<int> files);

/// The size limit below which an outdated file (layout differs) holds no data
/// worth keeping and is replaced by an empty one: a file of `number` smaller
/// than the result is replaced. 0 means never; UINT64_MAX always.
uint64_t outdatedFileLimit(int number);

// --- uppDat ----------------------------------------------------------------

/// Message modes of uppDat, qError and the transaction check.
namespace msg_mode {
constexpr int kSilent = 0;    // report nothing (any mode other than 7 and 8)
constexpr int kShow = 7;      // show the failure (release the hold first for put/delete)
constexpr int kRollBack = 8;  // roll the open transaction back, then show the failure
}  // namespace msg_mode

/// Adds, appends, puts or deletes the record in the file's buffer (memo from
/// the file's memo buffer when the file has one). Put and delete act on the
/// record last read. On failure reports per `mode` with the two lines
/// "Record add error!" / "Record update error!" / "Record delete error!" and
/// the cause, and returns false.
bool uppDat(Archive& a, int file, RecordOp op, int mode);

/// The two-line text uppDat reports for `op` failing with engine error
/// `code` and engine text `engineText` (lines separated by "\r\n").
std::string uppDatText(RecordOp op, int code, const std::string& engineText);

// --- holds and interactive saves -------------------------------------------

/// Holds the record of `file` last read for this process (waiting at most one
/// second for another process's hold) and reads it again into the buffer: by
/// the current value of key `key` when `byKey`, else by its saved position.
/// Returns 1 when the record is held, 0 after a failure (reported).
int holdRec(Archive& a, int file, int key, bool byKey);

/// The save step of a record-edit window (optimistic concurrency). `kept` is
/// the window's copy of the record as it was read (recordSize bytes) and
/// `edited` the record to write (ignored for Delete). New records are added.
/// For a change or delete the record is held again by `key` (holdRec); when
/// its stored contents differ from `kept`, "The record has just been changed
/// by another user!\r\nTry again!" is shown, `kept` is refreshed from the
/// file, the hold released and false returned. Otherwise the change is
/// written with uppDat in mode 7 and the hold released. On success the buffer
/// of `file` holds the record as stored. `editedMemo` (may be null) replaces
/// the memo for New and Change.
bool saveRec(Archive& a, int file, int key, SaveKind kind, void* kept, const void* edited,
             const std::string* editedMemo = nullptr);

// --- in-memory tables and transactions -------------------------------------

/// True when `code` is a failure of an in-memory table operation (0 and 30
/// are not); then reports per `mode` ("Queue access error" and the detail).
bool qError(Archive& a, int code, const std::string& engineText, int mode);

/// Begins a transaction over the open files `files` with a lock wait of
/// `timeoutSeconds`. On failure shows "Transaction Frame Error!\r\n" and the
/// engine's text ("Warning!"), rolls back and returns false.
bool beginTransaction(Archive& a, int timeoutSeconds, std::initializer_list<int> files);

// --- file-system helpers ----------------------------------------------------

/// ExistPath for a path (modes 1 and 3). The path must be absolute, else 0 is
/// returned at once without a message. When the directory does not exist:
/// unless `silent`, "The specified path <path> does not exist.\r\n" + `extra`
/// (" Path Not Found"); mode 3 then creates it (and its parents), halting
/// when that fails. Returns 1 only when the directory existed before.
int existPath(Archive& a, int mode, const std::string& path, const std::string& extra = {},
              bool silent = false);
/// ExistPath for the directory of file `number` (modes 2 and 4: 4 creates).
int existPathOfFile(Archive& a, int mode, int number, const std::string& extra = {}, bool silent = false);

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
