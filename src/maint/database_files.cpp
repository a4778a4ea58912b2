#include "maint/database_files.h"

#include "import/disk_space.h"
#include "store/schema/schema.h"

namespace vn::maint {

using namespace store;

DatabaseFiles::DatabaseFiles(Archive& a, const DatabaseInfo& db, Access access)
    : a_(a), db_(db), paths_(a.paths()), access_(access) {
  paths_.dirName = "F" + std::to_string(db.dirNumber);
  own_ = a.makeEngine();
  engine_ = own_ ? own_.get() : &a.engine();
  files_.resize(kMaxFileNumber + 1);
}

DatabaseFiles::~DatabaseFiles() {
  if (engine_->inTransaction()) engine_->rollback();
  for (auto& f : files_) f.reset();
}

std::string DatabaseFiles::path(int number) const { return recordFileName(number, paths_); }

std::string DatabaseFiles::directory() const { return paths_.databaseRoot + "/" + paths_.dirName; }

bool DatabaseFiles::open(std::initializer_list<int> numbers, bool create, std::string* error) {
  for (int n : numbers) {
    if (files_[n]) continue;
    const FileDesc* desc = findFile(n);
    if (!desc) continue;
    const std::string name = path(n);
    if (!engine_->exists(name)) {
      if (!create || access_ == Access::ReadOnly) continue;
      std::string text;
      if (int rc = engine_->create(*desc, name, &text); rc != 0) {
        *error = name + ": " + text;
        return false;
      }
    }
    int code = 0;
    std::string text;
    files_[n] = engine_->open(*desc, name, access_, Sharing::Shared, &code, &text);
    if (files_[n] && code == err::kKeysNeedRebuild && access_ == Access::ReadWrite) code = files_[n]->buildKeys();
    if (files_[n] && code == err::kKeysNeedRebuild) code = 0;  // read-only: physical order still reads
    if (!files_[n] || (code != 0 && code != err::kDuplicateKey)) {
      files_[n].reset();
      *error = name + ": " + text;
      return false;
    }
  }
  return true;
}

RecordFile* DatabaseFiles::file(int number) {
  return number > 0 && number <= kMaxFileNumber ? files_[number].get() : nullptr;
}

void DatabaseFiles::close(int number) { files_[number].reset(); }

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
  if (files_.engine().begin(5, set_) != 0) return fail("Transaction Frame Error! " + files_.engine().errorText());
  open_ = true;
  changes_ = 0;
  return true;
}

bool PassTransaction::changed(uint32_t n) { return (changes_ += n) > kEvery ? commit() : true; }

bool PassTransaction::commit() {
  if (!open_) return true;
  if (beforeCommit_ && !beforeCommit_()) {
    const std::string cause = error_.empty() ? "a write failed" : error_;
    return fail(cause);
  }
  if (files_.engine().commit() != 0) return fail(files_.engine().errorText());
  open_ = false;
  changes_ = 0;
  if (afterCommit_) afterCommit_();
  const std::string where = files_.directory();
  if (import::checkSpaceWith(minFree_, probe_ ? probe_(where) : import::freeBytes(where), where, user_)) {
    cancelled_ = true;
    error_ = "too little free disk space";
    return false;
  }
  return true;
}

void PassTransaction::rollback() {
  if (open_ && files_.engine().inTransaction()) files_.engine().rollback();
  open_ = false;
  changes_ = 0;
}

bool PassTransaction::fail(const std::string& cause) {
  rollback();
  error_ = cause;
  return false;
}

}  // namespace vn::maint
