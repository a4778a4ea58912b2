#pragma once
// One open record file of the PostgreSQL engine: a cursor over one key.
//
// Like the file engine's cursor it keeps no server cursor between calls. It
// remembers a boundary (the order tuple of the record last stepped over, or
// of the value given to setByKey/setByPosition) and reads the rows beyond it
// with one row comparison, in batches that grow from 8 to 512 rows; a write
// through this engine, a rollback or age (half a second) drops the batch.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/engine/engine.h"
#include "store/postgres/pg_engine.h"
#include "store/postgres/pg_layout.h"

namespace vn::store::pg {

class PgRecordFile final : public RecordFile {
 public:
  PgRecordFile(std::shared_ptr<EngineState> state, const FileDesc& desc, const FileId& id, TableName name,
               Access access, Sharing sharing);
  ~PgRecordFile() override;

  /// Takes the sharing lock and checks the table: 0, 46 (open, keys out of
  /// date) or the code that makes the open fail.
  int openTable();

  const FileDesc& desc() const override { return layout_.desc(); }
  const std::string& name() const override { return path_; }
  int error() const override { return error_; }
  const std::string& errorText() const override { return errorText_; }

  int setStart(int key) override;
  int setByKey(int key, const void* rec) override;
  int setByPosition(int key, Position pos) override;
  int next(void* rec, std::string* memo) override;
  int previous(void* rec, std::string* memo) override;
  int skip(int n) override;
  int get(int key, const void* keyValues, void* rec, std::string* memo) override;
  int getByPosition(Position pos, void* rec, std::string* memo) override;
  int add(const void* rec, const std::string* memo) override;
  int append(const void* rec, const std::string* memo) override;
  int appendBatch(const void* recs, std::size_t count, const std::string* memos,
                  std::size_t* appended) override;
  int buildKeys() override;
  int put(const void* rec, const std::string* memo) override;
  int remove() override;
  bool duplicateCheck(const void* rec, int key) override;
  int empty() override;
  int pack() override;
  int hold(int seconds) override;
  int release() override;
  int lock(int seconds) override;
  int unlock() override;
  uint64_t records() override;
  uint64_t countBefore(int key, const void* rec, Position pos) override;
  Position position() const override { return lastRead_; }
  int setBuffered(bool on) override;
  int flush() override;

  // --- used by the engine ---------------------------------------------------
  const TableName& tableName() const { return name_; }
  /// Data may have changed under the cursor (a rollback): drop the batch and
  /// read the state of the keys again.
  void afterRollback();
  void setInTransaction(bool on) { inTxn_ = on; }

 private:
  enum class Anchor : uint8_t { Start, Bound };
  enum Scan : int { kFromStart, kFromEnd, kAfter, kFrom, kBefore, kScanKinds };
  // Fixed statement slots; key, scan and count statements follow them.
  enum Slot : int { kInsert, kUpdate, kUpdateMemo, kDelete, kWriteCheck, kByPos, kByPosMemo, kCount, kFixedSlots };

  Connection& conn() { return *state_->conn; }
  int ok();
  int fail(int code, std::string text);
  int failConn();
  /// The SQL of `slot`, made by makeSql() on first use.
  template <class MakeSql>
  const std::string& sql(int slot, MakeSql makeSql);
  bool validKey(int key) const { return key >= -1 && key < layout_.keyCount(); }
  int32_t holdKey(Position pos) const { return static_cast<int32_t>(pos % 2147483647); }

  int step(bool forward, void* rec, std::string* memo);
  int fetch(bool forward, bool withMemo);
  int readByPosition(Position pos, void* rec, std::string* memo);
  /// Runs a count statement with params_; 0 on failure (see error()).
  uint64_t count(const std::string& text);
  void readRow(const Result& r, int row, void* rec, std::string* memo, Position* pos) const;
  int writeAllowed();
  int insert(const void* rec, const std::string* memo);
  /// Why a write changed no row: the file lock, a hold, a missing record or
  /// (for writes that keep unique keys) a duplicate.
  int writeRefused(Position pos);
  int markKeysStale();
  int readKeysState();
  int tryAdvisory(int32_t second, bool exclusive, bool* granted);
  int waitForAdvisory(int32_t second, int seconds);
  void unlockAdvisory(int32_t second, bool exclusive);
  int withExclusiveAccess(const std::string& statement);
  void dropBatch() { ++writeGen_; }

  std::shared_ptr<EngineState> state_;
  PgLayout layout_;
  TableName name_;
  std::string path_;
  int32_t lockKey_;
  Access access_;
  Sharing sharing_;
  bool sharingTaken_ = false;
  int error_ = 0;
  std::string errorText_;
  std::vector<std::string> sql_;
  Params params_;
  bool keysStale_ = false;
  bool keysTouched_ = false;  // the keys' state changed inside the open transaction
  bool inTxn_ = false;

  // Cursor.
  int order_ = kPhysicalOrder;
  Anchor anchor_ = Anchor::Start;
  std::vector<char> bound_;
  Position boundPos_ = 0;
  bool boundInclusive_ = false;
  Position lastRead_ = 0;
  Position held_ = 0;
  bool locked_ = false;

  // Batch of rows read ahead by the cursor.
  std::vector<char> rows_;
  std::vector<Position> rowPositions_;
  std::vector<std::string> memos_;
  int batchCount_ = 0;
  int batchNext_ = 0;
  int batchLimit_ = 8;
  bool batchForward_ = true;
  bool batchMemo_ = false;
  bool batchEnded_ = false;
  std::chrono::steady_clock::time_point batchTime_;
  uint64_t batchGen_ = 0;
  uint64_t writeGen_ = 1;
};

}  // namespace vn::store::pg
