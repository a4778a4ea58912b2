// Record-level operations by file number with uniform failure reports:
// writeRecord (UppDat), holdRecord, saveRec and qError. None of them halts.

#include <cstring>
#include <string>
#include <vector>

#include "store/access/access.h"

namespace vn::store {

namespace {

constexpr const char* kRolledBack = "The last transaction is rolled back.";

}  // namespace

Result writeRecord(Archive& a, int file, RecordOp op, const void* rec, const std::string* memo, Report report) {
  RecordFile* f = a.file(file);
  if (!a.desc(file).memo) memo = nullptr;
  int code;
  std::string engineText;
  if (!f) {
    code = err::kNotAvailable;
    engineText = "The file is not open.";
  } else {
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
      default:
        code = err::kDriverError;
    }
    if (code == err::kNone) return Result();
    engineText = f->errorText();
  }
  reportRecordError(a, f, f ? f->name() : a.fullName(file), op, code, engineText, report);
  return Result(code);
}

Result eraseRecord(Archive& a, int file, Report report) {
  return writeRecord(a, file, RecordOp::Delete, nullptr, nullptr, report);
}

Result holdRecord(Archive& a, int file, int key, bool byKey, void* rec, std::string* memo) {
  RecordFile* f = a.file(file);
  const FileDesc& desc = a.desc(file);
  if (!desc.memo) memo = nullptr;

  // Find the record again (by key value or by its position), hold it, and
  // read it once more so the caller sees what is stored under the hold.
  int code = err::kNotAvailable;
  if (f) {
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
      if (code == err::kNone) return Result();
      f->release();
    }
  }
  reportHoldFailure(a, f ? f->name() : a.fullName(file), code);
  return Result(code);
}

Result saveRec(Archive& a, int file, int key, SaveKind kind, void* kept, const void* edited,
               const std::string* editedMemo) {
  const FileDesc& desc = a.desc(file);
  if (kind == SaveKind::New) return writeRecord(a, file, RecordOp::Add, edited, editedMemo, Report::Show);

  // Hold the record as it was read (found by the kept copy's key value).
  std::vector<std::byte> stored(desc.recordSize);
  std::memcpy(stored.data(), kept, desc.recordSize);
  std::string memo;
  if (Result r = holdRecord(a, file, key, true, stored.data(), &memo); !r) return r;
  RecordFile* f = a.file(file);
  if (!sameRecord(desc, stored.data(), kept)) {
    a.channel().message("Warning!", "The record has just been changed by another user!\r\nTry again!");
    std::memcpy(kept, stored.data(), desc.recordSize);
    f->release();
    return Result(err::kChangedMeanwhile);
  }
  const Result r = kind == SaveKind::Change ? writeRecord(a, file, RecordOp::Put, edited, editedMemo, Report::Show)
                                            : eraseRecord(a, file, Report::Show);
  if (r) f->release();  // a failed write in Report::Show has released it already
  return r;
}

bool qError(Archive& a, int code, const std::string& engineText, Report report) {
  if (code == err::kNone || code == err::kEntryNotFound) return false;
  std::string text = "Queue access error\r\n";
  if (code == err::kOutOfMemory)
    text += "Insufficient memory!";
  else if (code == err::kBadFieldType)
    text += "Invalid field type descriptor!";
  else
    text += engineText;
  if (report == Report::Show) {
    const bool fatal = code == err::kOutOfMemory || code == err::kBadFieldType;
    a.channel().message(fatal ? "Fatal error!" : "Warning!", text);
  } else if (report == Report::RollBack) {
    if (a.engine().inTransaction()) a.engine().rollback();
    a.channel().message("Fatal error", text + "\r\n" + kRolledBack);
  }
  return true;
}

}  // namespace vn::store
