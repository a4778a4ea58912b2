/*
 * Puts a write budget between the code under test and the SQLite engine, so that a full disk can
 * be caused on demand. FaultyEngine creates files through the budget and wraps every file it opens
 * in a FaultyFile. Both share one WriteBudget, so writes on any file and commits all draw on the
 * same count. Reads, positioning, locks and counts pass straight through. Writes and commits call
 * WriteBudget::spend first and, once it refuses, return err::kDiskFull with the disk-full text
 * instead of reaching SQLite. Transactions are begun on the unwrapped files, because the inner
 * engine only knows its own file objects.
 */
#include "support/faulty_engine.h"

#include <vector>

#include "store/sqlite/sqlite_factory.h"

namespace vn::test {

namespace {

constexpr const char* kFullText = "database or disk is full";

class FaultyFile final : public store::RecordFile {
 public:
  FaultyFile(std::unique_ptr<store::RecordFile> inner, std::shared_ptr<WriteBudget> budget)
      : inner_(std::move(inner)), budget_(std::move(budget)) {}

  store::RecordFile& inner() { return *inner_; }

  const store::FileDesc& desc() const override { return inner_->desc(); }
  const std::string& name() const override { return inner_->name(); }
  // failed_ is set by full() and cleared by pass(), so this reports disk full only while the
  // latest call that went through either of them was a refused write; calls such as records() or
  // duplicateCheck() leave it as it was.
  int error() const override { return failed_ ? store::err::kDiskFull : inner_->error(); }
  const std::string& errorText() const override { return failed_ ? fullText_ : inner_->errorText(); }

  int setStart(int key) override { return pass(inner_->setStart(key)); }
  int setByKey(int key, const void* rec) override { return pass(inner_->setByKey(key, rec)); }
  int setByPosition(int key, store::Position pos) override { return pass(inner_->setByPosition(key, pos)); }
  int next(void* rec, std::string* memo) override { return pass(inner_->next(rec, memo)); }
  int previous(void* rec, std::string* memo) override { return pass(inner_->previous(rec, memo)); }
  int skip(int n) override { return pass(inner_->skip(n)); }
  int get(int key, const void* keyValues, void* rec, std::string* memo) override {
    return pass(inner_->get(key, keyValues, rec, memo));
  }
  int getByPosition(store::Position pos, void* rec, std::string* memo) override {
    return pass(inner_->getByPosition(pos, rec, memo));
  }

  int add(const void* rec, const std::string* memo) override {
    return spend() ? pass(inner_->add(rec, memo)) : full();
  }
  // Each record of a batch spends one write, so a batch meets a full disk
  // part way like single appends do.
  int appendBatch(const void* recs, std::size_t count, const std::string* memos,
                  std::size_t* appended) override {
    // Cleared first so a caller sees zero when the very first record is refused.
    if (appended) *appended = 0;
    const auto* p = static_cast<const std::byte*>(recs);
    // Records lie back to back, recordSize bytes apart, and memos, when given, are indexed in step
    // with them.
    for (std::size_t i = 0; i < count; ++i, p += inner_->desc().recordSize) {
      // Stops at the first refused or failed append and returns its code. With 2 units left and a
      // batch of 5, two records go in, *appended is 2 and the third returns kDiskFull.
      if (int rc = append(p, memos ? &memos[i] : nullptr)) return rc;
      if (appended) *appended = i + 1;
    }
    return 0;
  }
  int append(const void* rec, const std::string* memo) override {
    return spend() ? pass(inner_->append(rec, memo)) : full();
  }
  int buildKeys() override { return spend() ? pass(inner_->buildKeys()) : full(); }
  int put(const void* rec, const std::string* memo) override {
    return spend() ? pass(inner_->put(rec, memo)) : full();
  }
  int remove() override { return spend() ? pass(inner_->remove()) : full(); }
  // Only checks for a duplicate, so it spends nothing and leaves the disk-full state alone.
  bool duplicateCheck(const void* rec, int key) override { return inner_->duplicateCheck(rec, key); }
  int empty() override { return spend() ? pass(inner_->empty()) : full(); }
  int pack() override { return spend() ? pass(inner_->pack()) : full(); }

  int hold(int seconds) override { return pass(inner_->hold(seconds)); }
  int release() override { return pass(inner_->release()); }
  int lock(int seconds) override { return pass(inner_->lock(seconds)); }
  int unlock() override { return pass(inner_->unlock()); }

  uint64_t records() override { return inner_->records(); }
  uint64_t countBefore(int key, const void* rec, store::Position pos) override {
    return inner_->countBefore(key, rec, pos);
  }
  store::Position position() const override { return inner_->position(); }
  int setBuffered(bool on) override { return pass(inner_->setBuffered(on)); }
  // A flush counts as a write, so it too can meet the full disk.
  int flush() override { return spend() ? pass(inner_->flush()) : full(); }

 private:
  bool spend() { return budget_->spend(); }
  // Any call that reached the inner file clears the disk-full state, so error() then reports the
  // inner file's own result.
  int pass(int rc) {
    failed_ = false;
    return rc;
  }
  // Nothing is passed to the inner file, so a refused write changes no data.
  int full() {
    failed_ = true;
    return store::err::kDiskFull;
  }

  std::unique_ptr<store::RecordFile> inner_;
  std::shared_ptr<WriteBudget> budget_;
  bool failed_ = false;
  const std::string fullText_ = kFullText;
};

class FaultyEngine final : public store::Engine {
 public:
  explicit FaultyEngine(std::shared_ptr<WriteBudget> budget)
      : inner_(store::makeSqliteEngine()), budget_(std::move(budget)) {}

  int create(const store::FileDesc& desc, const store::FileId& path, std::string* errorText) override {
    if (!budget_->spend()) return full(errorText);
    return inner_->create(desc, path, errorText);
  }
  std::unique_ptr<store::RecordFile> open(const store::FileDesc& desc, const store::FileId& path,
                                          store::Access access, store::Sharing sharing, int* error,
                                          std::string* errorText) override {
    // Opening spends nothing; when the inner open fails, its null result and error are passed on
    // unchanged.
    auto file = inner_->open(desc, path, access, sharing, error, errorText);
    if (!file) return nullptr;
    return std::make_unique<FaultyFile>(std::move(file), budget_);
  }
  bool exists(const store::FileId& path) override { return inner_->exists(path); }
  int size(const store::FileId& path, uint64_t* bytes) override { return inner_->size(path, bytes); }
  int remove(const store::FileId& path) override { return inner_->remove(path); }
  std::size_t maxTransactionFiles() const override { return inner_->maxTransactionFiles(); }
  int begin(int timeoutSeconds, std::span<store::RecordFile* const> files) override {
    // Clears a disk-full text left by an earlier refused commit or create.
    text_.clear();
    std::vector<store::RecordFile*> inner;
    for (store::RecordFile* f : files) {
      // Files that were not opened through this engine are handed on as they are.
      auto* faulty = dynamic_cast<FaultyFile*>(f);
      inner.push_back(faulty ? &faulty->inner() : f);
    }
    return inner_->begin(timeoutSeconds, inner);
  }
  int commit() override {
    // A commit is charged only inside a transaction. When it is refused, the inner transaction is
    // rolled back first, so a failed commit leaves none of its writes behind.
    if (inner_->inTransaction() && !budget_->spend()) {
      inner_->rollback();
      return full(nullptr);
    }
    text_.clear();
    return inner_->commit();
  }
  int rollback() override { return inner_->rollback(); }
  bool inTransaction() const override { return inner_->inTransaction(); }
  // The disk-full text set by full() wins until begin() or a charged commit clears it.
  const std::string& errorText() const override { return text_.empty() ? inner_->errorText() : text_; }

 private:
  // Used for refused creates and commits; errorText may be null when the caller wants no text.
  int full(std::string* errorText) {
    text_ = kFullText;
    if (errorText) *errorText = text_;
    return store::err::kDiskFull;
  }

  std::unique_ptr<store::Engine> inner_;
  std::shared_ptr<WriteBudget> budget_;
  std::string text_;
};

}  // namespace

// A negative budget never runs out and counts nothing. At zero, each refusal is counted in
// refused. Otherwise one unit is taken, so left 1 allows exactly one more write.
bool WriteBudget::spend() {
  if (left < 0) return true;
  if (left == 0) {
    ++refused;
    return false;
  }
  --left;
  return true;
}

std::unique_ptr<store::Engine> makeFaultyEngine(std::shared_ptr<WriteBudget> budget) {
  return std::make_unique<FaultyEngine>(std::move(budget));
}

}  // namespace vn::test
