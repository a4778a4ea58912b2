#pragma once
// The PostgreSQL engine: record files as tables of one server database, for
// archives that several machines share.
//
// Names. A file identity (store/engine/file_id.h) maps to a schema and a
// table: the configuration area to the schema vn_cfg, a database directory
// "F12" to vn_f12 (its word-index files included), the temporary directory
// of one machine to vn_tmp_<hash of host name and directory> (unlogged
// tables), any other directory to vn_dir_<hash of the directory>. The table
// is the file name in lower case with "." as "_" ("idx003_tps").
//
// Sessions. An engine is one connection. Its transaction is the
// connection's: begin() opens it over any number of files (there is no file
// limit), and a write through the engine to a file begin() did not name
// joins it too. Outside a transaction every statement commits by itself.
//
// Locks between clients are session advisory locks on two keys, (k, x):
// k is a 32-bit hash of "schema.table", x is -1 for the open sharing (shared
// opens take it shared, exclusive opens exclusively), -2 for the whole-file
// lock and the record's position for a hold. They vanish with the session,
// so a client killed mid-transaction leaves neither locks nor a half
// transaction behind. Writes test the file lock and the record's hold in the
// statement itself (transaction-level shared advisory locks).

#include <memory>
#include <string>
#include <vector>

#include "store/engine/engine.h"
#include "store/postgres/pg_connection.h"

namespace vn::store::pg {

class PgRecordFile;

/// Schema and table of a record file.
struct TableName {
  std::string schema;
  std::string table;
};
TableName tableNameFor(const FileId& id);
/// The advisory-lock key of a table.
int32_t lockKeyFor(const TableName& name);

/// State shared by an engine and its open files.
struct EngineState {
  std::unique_ptr<Connection> conn;
  std::string connectError;  // why there is no connection
  std::vector<PgRecordFile*> files;
  bool inTxn = false;
  std::vector<PgRecordFile*> txnFiles;

  /// Ends the open transaction; returns 0 or an engine code.
  int endTransaction(bool commit, std::string* text);
};

class PgEngine final : public Engine {
 public:
  explicit PgEngine(const std::string& uri);
  ~PgEngine() override;

  int create(const FileDesc& desc, const FileId& id, std::string* errorText) override;
  std::unique_ptr<RecordFile> open(const FileDesc& desc, const FileId& id, Access access, Sharing sharing,
                                   int* error, std::string* errorText) override;
  bool exists(const FileId& id) override;
  int size(const FileId& id, uint64_t* bytes) override;
  int remove(const FileId& id) override;
  bool keepsArea(DirClass area, const std::string& dir) override;
  /// A server transaction names as many tables as it likes.
  std::size_t maxTransactionFiles() const override { return 1u << 20; }
  int begin(int timeoutSeconds, std::span<RecordFile* const> files) override;
  int commit() override;
  int rollback() override;
  bool inTransaction() const override { return state_->inTxn; }
  const std::string& errorText() const override { return errorText_; }

 private:
  int fail(int code, std::string text);
  int failConn();
  bool connected();
  PgRecordFile* findOpen(const TableName& name) const;

  std::shared_ptr<EngineState> state_;
  std::string errorText_;
};

}  // namespace vn::store::pg
