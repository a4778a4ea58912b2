#pragma once
// The SQLite engine: open files, their connections and the one transaction of
// an engine. See sqlite_connection.h for how files share connections and
// sqlite_layout.h for the on-disk schema.

#include <memory>
#include <string>
#include <vector>

#include "store/engine/engine.h"
#include "store/sqlite/sqlite_factory.h"

namespace vn::store {

class SqliteRecordFile;
struct Connection;

/// State shared by an engine and its open files (files may outlive the
/// Engine object that opened them).
struct EngineState {
  std::vector<SqliteRecordFile*> files;     // every open file
  Connection* txnConn = nullptr;            // connection of the open transaction
  std::vector<SqliteRecordFile*> txnFiles;  // files named by begin()
  int nextSchema = 1;                       // for g<n> schema names of guests

  /// Ends the open transaction (commit or rollback); returns the SQLite code.
  int endTransaction(bool commit, std::string* text);
};

class SqliteEngine final : public Engine {
 public:
  SqliteEngine() : state_(std::make_shared<EngineState>()) {}
  ~SqliteEngine() override;

  int create(const FileDesc& desc, const FileId& id, std::string* errorText) override;
  std::unique_ptr<RecordFile> open(const FileDesc& desc, const FileId& id, Access access,
                                   Sharing sharing, int* error, std::string* errorText) override;
  bool exists(const FileId& id) override;
  int size(const FileId& id, uint64_t* bytes) override;
  int remove(const FileId& id) override;
  /// SQLite attaches at most 10 databases to one connection (main and nine
  /// guests), and a transaction lives on one connection.
  std::size_t maxTransactionFiles() const override { return 10; }
  int begin(int timeoutSeconds, std::span<RecordFile* const> files) override;
  int commit() override;
  int rollback() override;
  bool inTransaction() const override { return state_->txnConn != nullptr; }
  const std::string& errorText() const override { return errorText_; }

 private:
  int fail(int code, std::string text);

  std::shared_ptr<EngineState> state_;
  std::string errorText_;
};

}  // namespace vn::store
