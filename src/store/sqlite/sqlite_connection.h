#pragma once
// SQLite connections of the engine and small helpers around them.
//
// Every record file has a home connection whose main database is the file
// itself. A file can also be ATTACHed to another file's home connection (it is
// then a guest there, under the schema name g<n>): that is how several files
// share one connection for a transaction that must be atomic across a crash.
// SQLite writes a master journal beside the main database of the connection
// when more than one attached database changes, and replays or discards all
// of them together on recovery. Exactly one connection (the file's host)
// serves each file at any moment.

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace vn::store {

class SqliteRecordFile;

struct Connection {
  sqlite3* db = nullptr;
  SqliteRecordFile* owner = nullptr;      // the file whose home this is (main)
  std::vector<SqliteRecordFile*> guests;  // files attached here
  bool bufferTxn = false;                 // a write transaction of buffered mode is open
};

/// Busy timeout of ordinary operations: how long a statement waits for
/// another process's commit before failing.
constexpr int kBusyTimeoutMs = 10000;

/// "x'<64 hex digits>'": the raw SQLCipher key for a password (SHA-256 of
/// it), computed once per password and process.
const std::string& rawKeyFor(std::string_view password);

/// Runs one or more statements; on failure returns the SQLite code and sets
/// *text to SQLite's message.
int execSql(sqlite3* db, const std::string& sql, std::string* text);

/// The engine error code for an SQLite result code.
int engineCode(int sqliteCode);

/// Journal and sync settings, page cache, for the database `schema` of `db`.
/// Temporary files need no durability: their journal lives in memory (so a
/// rollback still works) and nothing is synced.
int configureDatabase(sqlite3* db, const std::string& schema, bool temporary, std::string* text);

}  // namespace vn::store
