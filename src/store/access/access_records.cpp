// Record-level operations with uniform failure reports: uppDat, holdRec,
// saveRec, qError and the transaction check. None of them halts.

#include <cstring>
#include <string>
#include <vector>

#include "store/access/access.h"

namespace vn::store {

namespace {

constexpr const char* kRolledBack = "The last transaction is rolled back.";

// The memo of `file` when the file has one, else null.
std::string* memoOf(Archive& a, int file) {
  return a.desc(file).memo ? &a.memo(file) : nullptr;
}

}  // namespace

std::string uppDatText(RecordOp op, int code, const std::string& engineText) {
  return recordErrorText(op, code, engineText);
}

namespace {

// Only kShow and kRollBack have reports of their own; every other mode value, including unknown
// ones, reports silently.
Report reportOf(int mode) {
  return mode == msg_mode::kShow ? Report::Show : mode == msg_mode::kRollBack ? Report::RollBack : Report::Silent;
}

}  // namespace

// Applies `op` to the file's record buffer and memo and returns true only when the engine answers
// kNone. A file that is not open is reported as kNotAvailable without calling the engine. Every
// failure goes through reportRecordError with the report chosen by `mode`, and the function
// returns false.
bool uppDat(Archive& a, int file, RecordOp op, int mode) {
  RecordFile* f = a.file(file);
  int code;
  std::string engineText;
  if (!f) {
    code = err::kNotAvailable;
    engineText = "The file is not open.";
  } else {
    const void* rec = a.buffer(file);
    std::string* memo = memoOf(a, file);
    switch (op) {
      case RecordOp::Add:
        code = f->add(rec, memo);
        break;
      case RecordOp::Append:
        code = f->append(rec, memo);
        break;
      case RecordOp::Put:
        code = f->put(rec, memo);
        break;
      case RecordOp::Delete:
        code = f->remove();
        break;
      // An op outside the four handled ones never reaches the engine and fails as kDriverError.
      default:
        code = err::kDriverError;
    }
    if (code == err::kNone) return true;
    engineText = f->errorText();
  }

  // The open file's own name is used when there is one; otherwise the name is built from the
  // current paths.
  reportRecordError(a, f, f ? f->name() : a.fullName(file), op, code, engineText, reportOf(mode));
  return false;
}

// Returns 1 when the record is held and freshly read into the buffer. It returns 0 after a
// reported failure, and kNotAvailable is the code when the file is not open.
int holdRec(Archive& a, int file, int key, bool byKey) {
  RecordFile* f = a.file(file);
  const FileDesc& desc = a.desc(file);
  void* rec = a.buffer(file);
  std::string* memo = memoOf(a, file);

  // Find the record again (by key value or by its position), hold it, and
  // read it once more so the buffer shows what is stored under the hold.
  int code = err::kNotAvailable;
  if (f) {
    // The buffer is copied first because each reread overwrites it. The key lookup must search
    // with the values the caller left there, not with the stored record.
    std::vector<unsigned char> keyValues(static_cast<const unsigned char*>(rec),
                                         static_cast<const unsigned char*>(rec) + desc.recordSize);
    const Position pos = f->position();
    auto reread = [&] {
      return byKey ? f->get(key, keyValues.data(), rec, memo) : f->getByPosition(pos, rec, memo);
    };
    code = reread();
    if (code == err::kNone) code = f->hold(1);
    if (code == err::kNone) {
      code = reread();
      if (code == err::kNone) return 1;
      // A hold whose second read fails is given up, so a return of 0 never leaves the record held.
      f->release();
    }
  }
  reportHoldFailure(a, f ? f->name() : a.fullName(file), code);
  return 0;
}

// A new record is only added; nothing is held. Any other kind first holds the stored record and
// checks that it still matches `kept` before writing.
bool saveRec(Archive& a, int file, int key, SaveKind kind, void* kept, const void* edited,
             const std::string* editedMemo) {
  const FileDesc& desc = a.desc(file);
  void* rec = a.buffer(file);
  std::string* memo = memoOf(a, file);
  if (kind == SaveKind::New) {
    std::memcpy(rec, edited, desc.recordSize);
    if (memo && editedMemo) *memo = *editedMemo;
    return uppDat(a, file, RecordOp::Add, msg_mode::kShow);
  }

  // Hold the record as it was read (found by the kept copy's key value).
  std::memcpy(rec, kept, desc.recordSize);
  if (holdRec(a, file, key, true) != 1) return false;
  RecordFile* f = a.file(file);
  // When another user changed the record since it was read, `kept` takes the stored version. A
  // retry then compares against the current data, and the hold is dropped.
  if (!sameRecord(desc, rec, kept)) {
    a.channel().message("Warning!", "The record has just been changed by another user!\r\nTry again!");
    std::memcpy(kept, rec, desc.recordSize);
    f->release();
    return false;
  }
  bool ok;
  if (kind == SaveKind::Change) {
    std::memcpy(rec, edited, desc.recordSize);
    if (memo && editedMemo) *memo = *editedMemo;
    ok = uppDat(a, file, RecordOp::Put, msg_mode::kShow);
  } else {
    ok = uppDat(a, file, RecordOp::Delete, msg_mode::kShow);
  }
  if (ok) f->release();  // a failed uppDat in mode 7 has released it already
  return ok;
}

// Returns false for success and for kEntryNotFound, and true for any other code. A mode other than
// kShow or kRollBack reports nothing but still returns true.
bool qError(Archive& a, int code, const std::string& engineText, int mode) {
  if (code == err::kNone || code == err::kEntryNotFound) return false;
  std::string text = "Queue access error\r\n";
  if (code == err::kOutOfMemory)
    text += "Insufficient memory!";
  else if (code == err::kBadFieldType)
    text += "Invalid field type descriptor!";
  else
    text += engineText;
  if (mode == msg_mode::kShow) {
    const bool fatal = code == err::kOutOfMemory || code == err::kBadFieldType;
    a.channel().message(fatal ? "Fatal error!" : "Warning!", text);
  } else if (mode == msg_mode::kRollBack) {
    // The rollback runs only while a transaction is open; the message is shown either way.
    if (a.engine().inTransaction()) a.engine().rollback();
    a.channel().message("Fatal error", text + "\r\n" + kRolledBack);
  }
  return true;
}

// The first file that is not open stops the collection, and no transaction begins. After a refused
// begin, the engine's own text is reported and any transaction left open is rolled back.
bool beginTransaction(Archive& a, int timeoutSeconds, std::initializer_list<int> files) {
  std::vector<RecordFile*> open;
  open.reserve(files.size());
  std::string failure;
  for (int n : files) {
    RecordFile* f = a.file(n);
    if (!f) {
      failure = "The file " + a.fullName(n) + " is not open.";
      break;
    }
    open.push_back(f);
  }
  if (failure.empty()) {
    if (a.engine().begin(timeoutSeconds, open) == err::kNone) return true;
    failure = a.engine().errorText();
  }
  a.channel().message("Warning!", "Transaction Frame Error!\r\n" + failure);
  if (a.engine().inTransaction()) a.engine().rollback();
  return false;
}

}  // namespace vn::store
