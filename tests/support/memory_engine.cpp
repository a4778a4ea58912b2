/*
 * Implements the record-file engine in memory. Tables sit on a shared Disk keyed by path. Each
 * table holds its rows by ever-increasing position, plus one sorted vector of entries per key that
 * point at the row bytes. MemoryFile is a cursor over one table: it keeps an order, a mode and an
 * anchor record so that next and previous can resume after writes. Writes either index at once
 * (add, put) or mark the keys stale (append), which blocks keyed access until buildKeys.
 * EngineState, shared by an engine and its files, lists the open files and holds the snapshots
 * that rollback copies back.
 */
#include "support/memory_engine.h"

#include "base/fixed_string.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vn::test {
namespace {

using store::Access;
using store::FieldDesc;
using store::FieldType;
using store::FileDesc;
using store::FileId;
using store::Position;
using store::RecordFile;
using store::Sharing;
namespace err = store::err;

// No stored row has this position, because nextPos starts at 1.
constexpr Position kNoPosition = 0;
// Sorts before every real position, so a lower bound with it lands on the first entry of an equal
// key value.
constexpr Position kBeforeAll = std::numeric_limits<Position>::min();
constexpr std::size_t kMaxTransactionFiles = 10;

// --- comparing key values ------------------------------------------------------------

template <typename T>
int compareAs(const char* a, const char* b) {
  // memcpy is used because field offsets inside a record need not be aligned for T.
  T x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : (y < x ? 1 : 0);
}

// Drops trailing blanks only, so "AB " equals "AB" but " AB" does not.
std::string_view trimmed(const char* p, std::size_t n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  return {p, n};
}

int compareField(const FieldDesc& f, const char* a, const char* b) {
  a += f.offset;
  b += f.offset;
  switch (f.type) {
    case FieldType::Byte: return compareAs<uint8_t>(a, b);
    case FieldType::ULong: return compareAs<uint32_t>(a, b);
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: return compareAs<int32_t>(a, b);
    case FieldType::String: return compareNoCase(trimmed(a, f.width), trimmed(b, f.width));
  }
  // Reached only for a type value outside the listed cases; such fields compare equal.
  return 0;
}

int compareKey(const FileDesc& desc, int key, const char* a, const char* b) {
  for (const store::KeyComponent& c : desc.keys[key].components) {
    const int r = compareField(desc.fields[c.field], a, b);
    // The first differing component decides. A descending component flips the sign, so r = 1
    // becomes -1.
    if (r != 0) return c.descending ? -r : r;
  }
  return 0;
}

/// Text that differs between two descriptors whose files cannot be read
/// with each other's layout.
std::string signatureOf(const FileDesc& d) {
  // Record size and memo limit lead the signature; a descriptor without a memo gets no "m" part.
  std::string s = std::to_string(d.recordSize) + (d.memo ? "m" + std::to_string(d.memo->maxBytes) : "") + "|";
  for (const FieldDesc& f : d.fields)
    s += std::string(f.name) + ":" + std::to_string(int(f.type)) + ":" + std::to_string(f.width) + ":" +
         std::to_string(f.count) + ":" + std::to_string(f.offset) + ";";
  for (const store::KeyDesc& k : d.keys) {
    // A unique key and a duplicate key over the same fields give different signatures.
    s += k.unique ? "|u" : "|d";
    for (const store::KeyComponent& c : k.components) s += std::to_string(c.field) + (c.descending ? "-" : "+");
  }
  return s;
}

// --- tables --------------------------------------------------------------------------

struct Row {
  std::vector<char> rec;
  std::string memo;
};

struct Entry {
  // std::map nodes do not move and put overwrites the row's buffer in place, so the pointer stays
  // valid until the row is erased.
  const char* rec;  // the bytes of rows[pos].rec (stable: a row is never resized)
  Position pos;
};

struct Table {
  FileDesc desc;
  std::string signature;
  std::map<Position, Row> rows;
  // Positions are handed out from here and never reset, not even by empty.
  Position nextPos = 1;
  // Set when rows were stored without indexing. Keyed reads fail until rebuild clears it.
  bool keysStale = false;
  std::vector<std::vector<Entry>> index;  // one per key, sorted by (key value, position)
  int openCount = 0;
  // Set by the most recent opener's sharing mode and cleared when the last handle closes.
  bool exclusive = false;

  explicit Table(const FileDesc& d) : desc(d), signature(signatureOf(d)), index(d.keys.size()) {}

  /// First entry of `key` not less than (rec, pos).
  std::vector<Entry>::iterator lowerBound(int key, const char* rec, Position pos) {
    auto& idx = index[key];
    // The value 0 is a dummy: the comparator ignores it and compares each entry with (rec, pos)
    // directly.
    return std::lower_bound(idx.begin(), idx.end(), 0, [&](const Entry& e, int) {
      const int c = compareKey(desc, key, e.rec, rec);
      // Entries are ordered by key value, then by position, so equal values keep insertion order.
      return c < 0 || (c == 0 && e.pos < pos);
    });
  }
  /// A stored record other than `except` whose value of unique key `key`
  /// equals that of `rec`.
  bool clashes(int key, const char* rec, Position except) {
    if (!desc.keys[key].unique) return false;
    // The run of equal values starts at the kBeforeAll bound. Any entry in that run with another
    // position is a clash.
    for (auto it = lowerBound(key, rec, kBeforeAll);
         it != index[key].end() && compareKey(desc, key, it->rec, rec) == 0; ++it)
      if (it->pos != except) return true;
    return false;
  }
  bool clashesAny(const char* rec, Position except) {
    for (int k = 0; k < int(desc.keys.size()); ++k)
      if (clashes(k, rec, except)) return true;
    return false;
  }
  void indexRow(Position pos, const Row& row) {
    for (int k = 0; k < int(index.size()); ++k)
      index[k].insert(lowerBound(k, row.rec.data(), pos), Entry{row.rec.data(), pos});
  }
  void unindexRow(Position pos, const Row& row) {
    for (int k = 0; k < int(index.size()); ++k) {
      auto it = lowerBound(k, row.rec.data(), pos);
      // The position check makes sure that only this row's own entry is erased.
      if (it != index[k].end() && it->pos == pos) index[k].erase(it);
    }
  }
  /// Rebuilds every index from the rows, in physical order. Returns false
  /// when later duplicates of a unique key were dropped.
  bool rebuild() {
    for (auto& idx : index) idx.clear();
    bool clean = true;
    for (auto it = rows.begin(); it != rows.end();) {
      // Rows are visited by position and checked only against rows already indexed. If positions 3
      // and 7 share a unique value, row 7 is erased from the table itself.
      if (clashesAny(it->second.rec.data(), kNoPosition)) {
        it = rows.erase(it);
        clean = false;
      } else {
        indexRow(it->first, it->second);
        ++it;
      }
    }
    keysStale = false;
    return clean;
  }
  uint64_t bytes() const {
    uint64_t n = 0;
    // Per row it counts record bytes, memo bytes and the size of the position; map overhead is not
    // counted.
    for (const auto& [pos, row] : rows) n += row.rec.size() + row.memo.size() + sizeof pos;
    return n;
  }
};

struct Disk {
  // Shared by every engine of one factory, so a file created by one engine is seen by the others.
  std::map<std::string, std::shared_ptr<Table>> files;
};

class MemoryFile;

struct Snapshot {
  std::shared_ptr<Table> table;
  // A full copy of the rows taken at begin. The index is not copied, because its entries point
  // into the live rows.
  std::map<Position, Row> rows;
  Position nextPos;
  bool keysStale;
};

struct EngineState {
  std::shared_ptr<Disk> disk;
  // Files open through this engine; openHere and begin search this list.
  std::vector<MemoryFile*> open;
  bool inTransaction = false;
  // The files passed to begin. Closing one of them before commit rolls the transaction back.
  std::vector<MemoryFile*> named;
  std::vector<Snapshot> snapshots;

  void restore() {
    for (Snapshot& s : snapshots) {
      s.table->rows = std::move(s.rows);
      s.table->nextPos = s.nextPos;
      // rebuild points the index at the restored rows and clears keysStale, so the snapshot's flag
      // is put back afterwards.
      s.table->rebuild();
      s.table->keysStale = s.keysStale;
    }
    end();
  }
  void end() {
    inTransaction = false;
    named.clear();
    snapshots.clear();
  }
};

// --- one open file --------------------------------------------------------------------

class MemoryFile final : public RecordFile {
 public:
  MemoryFile(std::shared_ptr<EngineState> state, std::shared_ptr<Table> table, std::string name, Access access,
             Sharing sharing)
      : state_(std::move(state)), table_(std::move(table)), name_(std::move(name)), access_(access),
        sharing_(sharing), anchor_(table_->desc.recordSize), scratch_(table_->desc.recordSize) {
    ++table_->openCount;
    // Overwrites the flag left by any earlier opener.
    table_->exclusive = sharing == Sharing::Exclusive;
    state_->open.push_back(this);
  }
  ~MemoryFile() override {
    auto& named = state_->named;
    // Closing a file named in an open transaction restores every snapshot, just as destroying the
    // engine does.
    if (state_->inTransaction && std::find(named.begin(), named.end(), this) != named.end()) state_->restore();
    std::erase(state_->open, this);
    if (--table_->openCount == 0) table_->exclusive = false;
  }

  const Table& table() const { return *table_; }
  const std::shared_ptr<Table>& sharedTable() const { return table_; }

  const FileDesc& desc() const override { return table_->desc; }
  const std::string& name() const override { return name_; }
  int error() const override { return error_; }
  const std::string& errorText() const override { return errorText_; }

  // From Start, next reads the first record of the order and previous reads the last.
  int setStart(int key) override {
    if (int rc = checkKey(key)) return rc;
    order_ = key;
    mode_ = Mode::Start;
    return ok();
  }
  int setByKey(int key, const void* rec) override {
    if (int rc = checkKey(key)) return rc;
    order_ = key;
    std::memcpy(anchor_.data(), rec, anchor_.size());
    // The cursor stands before every record whose key equals this value, so next returns the first
    // of them.
    anchorPos_ = kBeforeAll;
    mode_ = Mode::Before;
    return ok();
  }
  int setByPosition(int key, Position pos) override {
    if (int rc = checkKey(key)) return rc;
    auto it = table_->rows.find(pos);
    if (it == table_->rows.end()) return fail(err::kRecordNotFound, "no record at that position");
    order_ = key;
    std::memcpy(anchor_.data(), it->second.rec.data(), anchor_.size());
    // The cursor stands before this record: next returns it, and previous returns the one before
    // it.
    anchorPos_ = pos;
    mode_ = Mode::Before;
    return ok();
  }
  int next(void* rec, std::string* memo) override { return step(true, rec, memo); }
  int previous(void* rec, std::string* memo) override { return step(false, rec, memo); }
  int skip(int n) override {
    // n is widened before negation so that the most negative int does not overflow.
    const int64_t count = n < 0 ? -int64_t{n} : n;
    for (int64_t i = 0; i < count; ++i)
      if (int rc = step(n > 0, scratch_.data(), nullptr)) return rc;
    return ok();
  }

  int get(int key, const void* keyValues, void* rec, std::string* memo) override {
    if (int rc = checkKey(key)) return rc;
    if (key == store::kPhysicalOrder) return fail(err::kBadFieldType, "physical order has no key values");
    const char* probe = static_cast<const char*>(keyValues);
    // Among equal key values, the lowest position is returned.
    auto it = table_->lowerBound(key, probe, kBeforeAll);
    if (it == table_->index[key].end() || compareKey(table_->desc, key, it->rec, probe) != 0)
      return fail(err::kRecordNotFound, "no record with that key value");
    return deliver(it->pos, rec, memo);
  }
  int getByPosition(Position pos, void* rec, std::string* memo) override {
    if (!table_->rows.contains(pos)) return fail(err::kRecordNotFound, "no record at that position");
    return deliver(pos, rec, memo);
  }

  int add(const void* rec, const std::string* memo) override {
    if (int rc = checkWrite()) return rc;
    // While the keys are stale there is no index to check against, so the record is stored
    // unchecked and left for buildKeys.
    if (table_->keysStale) return insert(rec, memo, false);
    if (table_->clashesAny(static_cast<const char*>(rec), kNoPosition))
      return fail(err::kDuplicateKey, "a unique key value is already stored");
    return insert(rec, memo, true);
  }
  int append(const void* rec, const std::string* memo) override {
    if (int rc = checkWrite()) return rc;
    // Never checks uniqueness and always marks the keys stale; buildKeys later drops any
    // duplicates.
    return insert(rec, memo, false);
  }
  int appendBatch(const void* recs, std::size_t count, const std::string* memos, std::size_t* appended) override {
    if (appended) *appended = 0;
    if (int rc = checkWrite()) return rc;
    const char* p = static_cast<const char*>(recs);
    for (std::size_t i = 0; i < count; ++i) {
      if (int rc = insert(p + i * table_->desc.recordSize, memos ? &memos[i] : nullptr, false)) return rc;
      // Counts the records stored before any failure.
      if (appended) *appended = i + 1;
    }
    return ok();
  }
  int buildKeys() override {
    if (int rc = checkWrite()) return rc;
    // The indexes are rebuilt anyway; the error only reports that rows were lost.
    if (!table_->rebuild()) return fail(err::kDuplicateKey, "records with duplicate unique keys were dropped");
    return ok();
  }
  int put(const void* rec, const std::string* memo) override {
    if (int rc = checkWrite()) return rc;
    // put and remove act on last_, the record last read or inserted.
    auto it = table_->rows.find(last_);
    if (it == table_->rows.end()) return fail(err::kRecordNotFound, "the record was removed");
    const char* bytes = static_cast<const char*>(rec);
    // The row's own position is excluded, so rewriting a record with unchanged unique values is
    // not a clash.
    if (!table_->keysStale && table_->clashesAny(bytes, last_))
      return fail(err::kDuplicateKey, "a unique key value is already stored");
    Row& row = it->second;
    // The old entries must be unindexed while the row still holds the old bytes, since finding
    // them compares those bytes.
    if (!table_->keysStale) table_->unindexRow(last_, row);
    std::memcpy(row.rec.data(), bytes, row.rec.size());
    if (memo) row.memo = cutMemo(*memo);
    if (!table_->keysStale) table_->indexRow(last_, row);
    return ok();
  }
  int remove() override {
    if (int rc = checkWrite()) return rc;
    auto it = table_->rows.find(last_);
    if (it == table_->rows.end()) return fail(err::kRecordNotFound, "the record was removed");
    // Unindexing first keeps the index from pointing at the erased row's bytes.
    if (!table_->keysStale) table_->unindexRow(last_, it->second);
    table_->rows.erase(it);
    return ok();
  }
  bool duplicateCheck(const void* rec, int key) override {
    const char* bytes = static_cast<const char*>(rec);
    if (key < 0) return table_->clashesAny(bytes, kNoPosition);
    // A negative key checks every key; a key past the end reports no clash.
    return key < int(table_->desc.keys.size()) && table_->clashes(key, bytes, kNoPosition);
  }
  int empty() override {
    if (int rc = checkExclusive()) return rc;
    table_->rows.clear();
    for (auto& idx : table_->index) idx.clear();
    // nextPos is kept, so later positions still go on from where they were.
    table_->keysStale = false;
    return ok();
  }
  // There is nothing to compact: pack only applies the exclusive-access checks.
  int pack() override { return checkExclusive() ? error_ : ok(); }

  // Nothing outside this process can reach the memory: holds and locks are
  // granted at once.
  int hold(int) override { return ok(); }
  int release() override { return ok(); }
  int lock(int) override { return ok(); }
  int unlock() override { return ok(); }

  uint64_t records() override { return table_->rows.size(); }
  uint64_t countBefore(int key, const void* rec, Position pos) override {
    // A bad key gives 0 and leaves the error set.
    if (checkKey(key)) return 0;
    ok();
    if (key == store::kPhysicalOrder)
      return std::distance(table_->rows.begin(), table_->rows.lower_bound(pos));
    // The count of entries before (value, pos). With values A, B, B, C, the value B at kBeforeAll
    // gives 1.
    return table_->lowerBound(key, static_cast<const char*>(rec), pos) - table_->index[key].begin();
  }
  Position position() const override { return last_; }
  int setBuffered(bool) override { return ok(); }
  int flush() override { return ok(); }

 private:
  // Where next() and previous() continue: from the start of the order, before
  // the anchor (a key value or a record), or on the anchor record just read.
  enum class Mode { Start, Before, On };

  int ok() {
    error_ = 0;
    errorText_.clear();
    return 0;
  }
  int fail(int code, std::string text) {
    error_ = code;
    errorText_ = std::move(text);
    return code;
  }
  int checkKey(int key) {
    if (key != store::kPhysicalOrder && (key < 0 || key >= int(table_->desc.keys.size())))
      return fail(err::kBadFieldType, "no key " + std::to_string(key) + " in " + name_);
    if (key != store::kPhysicalOrder && table_->keysStale)
      return fail(err::kKeysNeedRebuild, "the keys of the file are out of date");
    return 0;
  }
  int checkWrite() {
    if (access_ == Access::ReadOnly) return fail(err::kAccessDenied, "the file is open for reading only");
    return 0;
  }
  int checkExclusive() {
    if (int rc = checkWrite()) return rc;
    // The count includes this handle, so any other open handle denies access.
    if (table_->openCount > 1) return fail(err::kAccessDenied, "exclusive access not granted");
    return 0;
  }
  std::string cutMemo(const std::string& memo) const {
    // Without a memo description the limit is 0, and every memo is stored empty.
    const std::size_t max = table_->desc.memo ? table_->desc.memo->maxBytes : 0;
    return memo.substr(0, std::min<std::size_t>(memo.size(), max));
  }
  int insert(const void* rec, const std::string* memo, bool keyed) {
    // Positions only grow. If records sit at 1 and 2 and row 2 is removed, the next insert still
    // gets 3.
    const Position pos = table_->nextPos++;
    Row& row = table_->rows[pos];
    row.rec.assign(static_cast<const char*>(rec), static_cast<const char*>(rec) + table_->desc.recordSize);
    if (memo) row.memo = cutMemo(*memo);
    if (keyed) {
      table_->indexRow(pos, row);
    } else {
      table_->keysStale = true;
    }
    last_ = pos;
    return ok();
  }
  int deliver(Position pos, void* rec, std::string* memo) {
    const Row& row = table_->rows.at(pos);
    std::memcpy(rec, row.rec.data(), row.rec.size());
    if (memo) memo->assign(row.memo);
    last_ = pos;
    return ok();
  }

  /// The record after (forward) or before the cursor in the current order;
  /// kNoPosition at either end.
  Position neighbour(bool forward) {
    // After a read the cursor is on the anchor, so a forward step must pass it. A backward step
    // stops before the lower bound either way.
    const bool past = mode_ == Mode::On;  // forward from a record read skips it
    if (order_ == store::kPhysicalOrder) {
      const auto& rows = table_->rows;
      if (mode_ == Mode::Start) {
        if (rows.empty()) return kNoPosition;
        return forward ? rows.begin()->first : rows.rbegin()->first;
      }
      // If the anchor row has been removed in the meantime, the bounds still find its neighbours.
      auto it = forward && past ? rows.upper_bound(anchorPos_) : rows.lower_bound(anchorPos_);
      if (forward) return it == rows.end() ? kNoPosition : it->first;
      return it == rows.begin() ? kNoPosition : std::prev(it)->first;
    }
    const auto& idx = table_->index[order_];
    if (mode_ == Mode::Start) {
      if (idx.empty()) return kNoPosition;
      return forward ? idx.front().pos : idx.back().pos;
    }
    auto it = table_->lowerBound(order_, anchor_.data(), anchorPos_);
    if (forward) {
      // The anchor is skipped only if its entry is still there. If it was removed, the lower bound
      // already is its successor.
      if (past && it != idx.end() && it->pos == anchorPos_) ++it;
      return it == idx.end() ? kNoPosition : it->pos;
    }
    return it == idx.begin() ? kNoPosition : std::prev(it)->pos;
  }
  int step(bool forward, void* rec, std::string* memo) {
    if (int rc = checkKey(order_)) return rc;
    const Position pos = neighbour(forward);
    if (pos == kNoPosition) return fail(err::kNotAvailable, "no more records");
    const Row& row = table_->rows.at(pos);
    // The record read becomes the anchor, so later writes to the table do not lose the cursor's
    // place.
    std::memcpy(anchor_.data(), row.rec.data(), anchor_.size());
    anchorPos_ = pos;
    mode_ = Mode::On;
    return deliver(pos, rec, memo);
  }

  std::shared_ptr<EngineState> state_;
  std::shared_ptr<Table> table_;
  std::string name_;
  Access access_;
  Sharing sharing_;
  int error_ = 0;
  std::string errorText_;

  int order_ = store::kPhysicalOrder;
  Mode mode_ = Mode::Start;
  std::vector<char> anchor_;  // the key value or record the cursor stands at
  Position anchorPos_ = kBeforeAll;
  std::vector<char> scratch_;  // skip() reads into it
  Position last_ = kNoPosition;
};

// --- the engine -----------------------------------------------------------------------

class MemoryEngine final : public store::Engine {
 public:
  explicit MemoryEngine(std::shared_ptr<Disk> disk) : state_(std::make_shared<EngineState>()) {
    state_->disk = std::move(disk);
  }
  ~MemoryEngine() override {
    // Destroying an engine with an open transaction rolls that transaction back.
    if (state_->inTransaction) state_->restore();
  }

  int create(const FileDesc& desc, const FileId& id, std::string* errorText) override {
    const std::string path = id.path();
    if (int rc = checkDirectory(path)) return report(rc, errorText);
    // Only files open through this engine block creation. Otherwise an existing table of that name
    // is replaced by an empty one.
    if (openHere(path)) return report(fail(err::kAlreadyOpen, "the file " + path + " is open"), errorText);
    state_->disk->files[path] = std::make_shared<Table>(desc);
    errorText_.clear();
    return 0;
  }

  std::unique_ptr<RecordFile> open(const FileDesc& desc, const FileId& id, Access access,
                                   Sharing sharing, int* error, std::string* errorText) override {
    const std::string path = id.path();
    auto failed = [&](int code, std::string text) -> std::unique_ptr<RecordFile> {
      fail(code, std::move(text));
      if (error) *error = code;
      if (errorText) *errorText = errorText_;
      return nullptr;
    };
    if (int rc = checkDirectory(path)) return failed(rc, errorText_);
    auto found = state_->disk->files.find(path);
    if (found == state_->disk->files.end()) return failed(err::kFileNotFound, "the file " + path + " does not exist");
    Table& table = *found->second;
    // Any difference in record size, memo limit, fields or keys refuses the open.
    if (table.signature != signatureOf(desc))
      return failed(err::kLayoutDiffers, "the record layout differs from the file");
    // A second open of the same path through this engine fails; another engine of the factory may
    // still open it.
    if (openHere(path)) return failed(err::kAlreadyOpen, "the file is already open");
    // Refused while the table is held exclusively, or when exclusive use is asked for while any
    // handle is open.
    if (table.exclusive || (sharing == Sharing::Exclusive && table.openCount > 0))
      return failed(err::kAccessDenied, "the file is in use by another user");
    auto file = std::make_unique<MemoryFile>(state_, found->second, path, access, sharing);
    // A table with stale keys still opens, but the caller also gets kKeysNeedRebuild.
    const int code = table.keysStale ? err::kKeysNeedRebuild : 0;
    errorText_ = code ? "the keys of the file are out of date" : "";
    if (error) *error = code;
    if (errorText) *errorText = errorText_;
    return file;
  }

  bool exists(const FileId& id) override { return state_->disk->files.contains(id.path()); }
  int size(const FileId& id, uint64_t* bytes) override {
    const std::string path = id.path();
    *bytes = 0;
    auto found = state_->disk->files.find(path);
    if (found == state_->disk->files.end())
      return fail(err::kFileNotFound, "the file " + path + " does not exist");
    *bytes = found->second->bytes();
    errorText_.clear();
    return 0;
  }
  int remove(const FileId& id) override {
    const std::string path = id.path();
    if (openHere(path)) return fail(err::kAlreadyOpen, "the file " + path + " is open");
    // Removing a name that does not exist also succeeds.
    state_->disk->files.erase(path);
    errorText_.clear();
    return 0;
  }

  std::size_t maxTransactionFiles() const override { return kMaxTransactionFiles; }
  int begin(int, std::span<RecordFile* const> files) override {
    if (state_->inTransaction) return fail(err::kDriverError, "a transaction is already open");
    if (files.empty() || files.size() > kMaxTransactionFiles)
      return fail(err::kDriverError, "a transaction takes 1 to " + std::to_string(kMaxTransactionFiles) + " files");
    std::vector<MemoryFile*> named;
    for (RecordFile* f : files) {
      auto* file = dynamic_cast<MemoryFile*>(f);
      // Each file must be a MemoryFile still open through this engine.
      if (!file || std::find(state_->open.begin(), state_->open.end(), file) == state_->open.end())
        return fail(err::kDriverError, "a file of the transaction was not opened by this engine");
      named.push_back(file);
    }
    for (MemoryFile* file : named) {
      const std::shared_ptr<Table>& t = file->sharedTable();
      // Several files on one table share a single snapshot.
      const bool seen = std::any_of(state_->snapshots.begin(), state_->snapshots.end(),
                                    [&](const Snapshot& s) { return s.table == t; });
      // The rows are copied now, while the table is still as it was before the transaction.
      if (!seen) state_->snapshots.push_back(Snapshot{t, t->rows, t->nextPos, t->keysStale});
    }
    state_->named = std::move(named);
    state_->inTransaction = true;
    errorText_.clear();
    return 0;
  }
  int commit() override {
    if (!state_->inTransaction) return fail(err::kDriverError, "no transaction is open");
    // Commit only drops the snapshots, since every write has already gone into the tables.
    state_->end();
    errorText_.clear();
    return 0;
  }
  int rollback() override {
    if (!state_->inTransaction) return fail(err::kDriverError, "no transaction is open");
    state_->restore();
    errorText_.clear();
    return 0;
  }
  bool inTransaction() const override { return state_->inTransaction; }
  const std::string& errorText() const override { return errorText_; }

 private:
  int fail(int code, std::string text) {
    errorText_ = std::move(text);
    return code;
  }
  int report(int code, std::string* errorText) {
    if (errorText) *errorText = errorText_;
    return code;
  }
  // The names live in real directories, so that a missing directory fails
  // the way it does on disk.
  int checkDirectory(const std::string& path) {
    const std::filesystem::path p(path);
    // A path that ends in a separator has no file name.
    if (p.filename().empty()) return fail(err::kInvalidFileName, "invalid file name " + path);
    std::error_code ec;
    const auto parent = p.parent_path();
    // Only the parent directory is checked on the real file system. An empty parent stands for the
    // current directory and passes.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
      return fail(err::kPathNotFound, "the directory of " + path + " does not exist");
    return 0;
  }
  bool openHere(const std::string& path) const {
    return std::any_of(state_->open.begin(), state_->open.end(),
                       [&](const MemoryFile* f) { return f->name() == path; });
  }
  std::shared_ptr<EngineState> state_;
  std::string errorText_;
};

}  // namespace

store::EngineFactory memoryEngineFactory() {
  auto disk = std::make_shared<Disk>();
  // The lambda holds the disk, so every engine it makes shares that disk, and the disk lives as
  // long as the factory or any engine.
  return [disk] { return std::unique_ptr<store::Engine>(std::make_unique<MemoryEngine>(disk)); };
}

}  // namespace vn::test
