#pragma once
// One open record file of the SQLite engine: a cursor over one key.
//
// The cursor keeps no statement open between calls (so other processes can
// commit while a browse keeps its place). It remembers a boundary instead: the
// key tuple (key components and rowid) of the record last stepped over, or of
// the value given to setByKey(). next() reads the first record after the
// boundary, previous() the last one before it, each with index seeks (see
// Scan below). Rows are fetched in
// batches that grow from 8 to 512; any write to the file through this
// engine drops the batch, and so does age (other users' writes show up within
// half a second); the next step then continues from the boundary.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/engine/engine.h"
#include "store/sqlite/sqlite_connection.h"
#include "store/sqlite/sqlite_layout.h"

struct sqlite3_stmt;

namespace vn::store {

class LockFile;
struct EngineState;

class SqliteRecordFile final : public RecordFile {
 public:
  SqliteRecordFile(std::shared_ptr<EngineState> state, const FileDesc& desc, std::string path, Access access,
                   Sharing sharing, dev_t device, ino_t inode);
  ~SqliteRecordFile() override;

  /// Takes the sharing lock and opens the database; 0, 46 (open, keys out of
  /// date) or the code that makes the open fail.
  int openDatabase();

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
  bool sameFile(dev_t device, ino_t inode) const { return device_ == device && inode_ == inode; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  bool temporary() const { return layout_.desc().dir == DirClass::Temp; }
  Connection* home() { return &home_; }
  /// Makes `target` serve this file (attaching or detaching as needed).
  int moveTo(Connection* target, std::string* text);
  /// Serves the file from its home again without detaching it (its host
  /// connection is closing).
  void returnHome();
  /// Commits the write transaction of buffered mode on the home connection.
  int commitBuffer(std::string* text);
  /// Data may have changed under the cursor (a rollback): drop the batch.
  void invalidate() { ++writeGen_; }
  void setInTransaction(bool on) { inTxn_ = on; }

 private:
  enum class Anchor : uint8_t { Start, Bound };
  // Scan statement variants. From the boundary a step runs in two parts: the
  // rest of the boundary's group of equal key values, by rowid (kGroup*),
  // then the key values beyond it (kAfter, kBefore); each part is one index
  // seek. (SQLite of this version does not seek on a row value that ends in
  // rowid.) Physical order needs only the first part.
  enum Scan : int {
    kFromStart,
    kFromEnd,
    kGroupAfter,
    kGroupFrom,
    kGroupBefore,
    kAfter,
    kBefore,
    kScanKinds
  };
  // Fixed statement slots; key and scan statements follow them.
  enum Slot : int { kInsert, kUpdateMemo, kUpdate, kDelete, kByPos, kByPosMemo, kCount, kFixedSlots };

  int ok();
  int fail(int code, std::string text);
  int failSql(int rc);
  /// The prepared statement of `slot`, prepared from makeSql() on first use.
  template <class MakeSql>
  sqlite3_stmt* statement(int slot, MakeSql makeSql);
  sqlite3_stmt* scanStatement(int order, Scan scan, bool memo);
  sqlite3_stmt* getStatement(int key, bool memo);
  void clearStatements();
  std::string table() const { return schema_ + ".rec"; }
  bool validKey(int key) const { return key >= -1 && key < layout_.keyCount(); }

  int step(bool forward, void* rec, std::string* memo);
  int fetch(bool forward, bool withMemo);
  int runScan(Scan scan, bool withMemo, int limit, int* n);
  int readByPosition(Position pos, void* rec, std::string* memo);
  void readRow(sqlite3_stmt* st, void* rec, std::string* memo, Position* pos);
  int writeAllowed();
  int ensureBufferTxn();
  int insert(const void* rec, const std::string* memo);
  int markKeysStale();
  int takeSharing(bool exclusive);
  int withExclusiveAccess(const std::string& sql);
  int waitForLock(off_t byte, int seconds);

  std::shared_ptr<EngineState> state_;
  TableLayout layout_;
  std::string path_;
  Access access_;
  Sharing sharing_;
  dev_t device_;
  ino_t inode_;
  std::shared_ptr<LockFile> lockFile_;
  int error_ = 0;
  std::string errorText_;

  Connection home_;
  Connection* host_ = &home_;  // the connection that serves this file now
  std::string schema_ = "main";
  std::vector<sqlite3_stmt*> statements_;
  bool keysStale_ = false;
  bool buffered_ = false;
  bool inTxn_ = false;  // named by the engine's open transaction

  // Cursor.
  int order_ = kPhysicalOrder;
  Anchor anchor_ = Anchor::Start;
  std::vector<char> bound_;  // record holding the boundary's key values
  Position boundPos_ = 0;    // rowid part of the boundary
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
  bool batchEnded_ = false;                          // the batch reached the end of the file
  std::chrono::steady_clock::time_point batchTime_;  // when the batch was read
  uint64_t batchGen_ = 0;
  uint64_t writeGen_ = 1;  // batchGen_ == writeGen_ while the batch is valid
};

}  // namespace vn::store
