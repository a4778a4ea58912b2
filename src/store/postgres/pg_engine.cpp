/*
 * Implements the PostgreSQL engine: each file identity is mapped to a schema and table, and
 * create, exists, size and remove run as SQL on the one connection held in EngineState.
 * EngineState is shared with every PgRecordFile the engine opens, and each one is registered in
 * files, so the engine can refuse to create, open or remove an open table and can reach all files
 * after a rollback. begin() opens a server transaction and marks the named files, and commit() and
 * rollback() both end it through endTransaction(). Without a connection, create, open, size,
 * remove and begin fail with the saved connect error, while exists and keepsArea answer false.
 */
#include "store/postgres/pg_engine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "store/postgres/pg_factory.h"
#include "store/postgres/pg_record_file.h"

namespace vn::store::pg {

namespace {

// Hashes every byte of s with FNV-1a; all schema hashes and lock keys are derived from it, so the
// same text gives the same name and key on every client.
uint64_t fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex12(uint64_t v) {
  char buf[17];
  // Keeps only the low 48 bits, zero padded to 12 hex digits, so 1 gives "000000000001"; 12 digits
  // and the terminator fit in buf.
  std::snprintf(buf, sizeof buf, "%012llx", static_cast<unsigned long long>(v & 0xffffffffffffull));
  return buf;
}

// Lower case letters, digits and "_": a name that needs no quoting.
std::string plainName(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Only ASCII letters and digits survive, and every other byte (a dot or a non-ASCII byte)
    // becomes "_", so "IDX003.TPS" gives "idx003_tps" and the result is always a valid unquoted
    // identifier.
    if (c >= 'A' && c <= 'Z') out.push_back(static_cast<char>(c + 32));
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
    else out.push_back('_');
  }
  // A long name keeps 37 characters, then "_" and 12 hash digits of the whole input, which is
  // exactly 50; two long names with the same prefix still differ by their hash.
  if (out.size() > 50) out = out.substr(0, 37) + "_" + hex12(fnv1a(s));
  return out;
}

std::string hostName() {
  char buf[256] = {};
  // The buffer is zeroed and one byte is kept back, so the name stays terminated even when it is
  // truncated; a failed call falls back to "host".
  if (::gethostname(buf, sizeof buf - 1) != 0) return "host";
  return buf;
}

}  // namespace

TableName tableNameFor(const FileId& id) {
  TableName n;
  switch (id.area) {
    case DirClass::Config:
      n.schema = "vn_cfg";
      break;
    case DirClass::Database:
    case DirClass::WordIndex:
      n.schema = "vn_" + plainName(id.areaName());
      break;
    case DirClass::Temp:
      // The host name is part of the hash, so each machine's temporary directory gets its own
      // schema even when two machines use the same path.
      n.schema = "vn_tmp_" + hex12(fnv1a(hostName() + "\n" + id.dir));
      break;
    case DirClass::CallerPath:
      n.schema = "vn_dir_" + hex12(fnv1a(id.dir));
      break;
  }
  // The "t_" prefix keeps a file name that starts with a digit from becoming an invalid
  // identifier.
  n.table = "t_" + plainName(id.name);
  return n;
}

int32_t lockKeyFor(const TableName& name) {
  // The 64-bit hash is cut to its low 32 bits and read as signed, which is the int4 first key of
  // the two-key advisory lock functions.
  return static_cast<int32_t>(static_cast<uint32_t>(fnv1a(name.schema + "." + name.table)));
}

int EngineState::endTransaction(bool commit, std::string* text) {
  // With no transaction open there is nothing to end, so a second call is harmless.
  if (!inTxn) return 0;
  int rc = 0;
  if (commit && conn->broken()) {
    *text = "the connection to the archive server was lost: " + conn->errorText();
    rc = err::kDriverError;
  } else if (commit && conn->inTransactionBlock()) {
    // A statement that failed inside the transaction has aborted it; COMMIT
    // would then only roll back, so that is reported as the failure it is.
    Result r;
    // In an aborted transaction this probe fails with the server's error, so the failure is
    // reported and COMMIT, which would only roll back, is never sent.
    rc = conn->exec("SELECT 1", &r);
    if (rc == 0) rc = conn->exec("COMMIT");
    if (rc) *text = conn->errorText();
  }
  if (!commit || rc) {
    // The rollback runs both when the caller asked for it and when the commit path failed;
    // afterRollback is called on every open file, not only the ones begin() named.
    conn->exec("ROLLBACK");
    if (commit && rc == 0) rc = err::kDriverError;
    for (PgRecordFile* f : files) f->afterRollback();
  }
  // Only the files begin() named were flagged, so only they are cleared; txnFiles is emptied so
  // the next begin() starts fresh.
  for (PgRecordFile* f : txnFiles) f->setInTransaction(false);
  inTxn = false;
  txnFiles.clear();
  return rc;
}

PgEngine::PgEngine(const std::string& uri) : state_(std::make_shared<EngineState>()) {
  state_->conn = Connection::open(uri, &state_->connectError);
  // A failed open leaves conn null, and connected() later copies this text into each call's error.
  if (!state_->conn) state_->connectError = "no connection to the archive server: " + state_->connectError;
}

PgEngine::~PgEngine() {
  std::string text;
  // An engine destroyed with a transaction open rolls it back and ignores the outcome.
  if (state_->inTxn) state_->endTransaction(false, &text);
}

int PgEngine::fail(int code, std::string text) {
  errorText_ = std::move(text);
  return code;
}

int PgEngine::failConn() {
  // Turns the connection's last SQLSTATE into an engine code; call it before any further
  // statement, which would replace that state.
  return fail(codeForState(state_->conn->sqlState()), state_->conn->errorText());
}

bool PgEngine::connected() {
  if (state_->conn) return true;
  errorText_ = state_->connectError;
  return false;
}

PgRecordFile* PgEngine::findOpen(const TableName& name) const {
  // A linear scan of the open files, comparing both schema and table.
  for (PgRecordFile* f : state_->files)
    if (f->tableName().schema == name.schema && f->tableName().table == name.table) return f;
  return nullptr;
}

int PgEngine::create(const FileDesc& desc, const FileId& id, std::string* errorText) {
  // Clears the error on success and copies the current error text to the caller's pointer when one
  // is given.
  auto done = [&](int code) {
    if (code == 0) errorText_.clear();
    if (errorText) *errorText = errorText_;
    return code;
  };
  if (!connected()) return done(err::kDriverError);
  if (id.name.empty()) return done(fail(err::kInvalidFileName, "invalid file name: " + id.path()));
  const TableName name = tableNameFor(id);
  const PgLayout layout(desc, name.schema, name.table);
  if (!layout.fault().empty()) return done(fail(err::kBadFieldType, layout.fault()));
  if (findOpen(name)) return done(fail(err::kAlreadyOpen, "the file is open"));

  Connection& c = *state_->conn;
  // Inside the engine's transaction the statements below join it, and create neither begins nor
  // commits nor rolls back by itself.
  const bool own = !c.inTransactionBlock();
  // Two clients making the first file of an area race on the schema; the
  // loser tries once more.
  for (int attempt = 0;; ++attempt) {
    int rc = own ? c.exec("BEGIN") : 0;
    if (rc == 0)
      rc = c.exec("CREATE SCHEMA IF NOT EXISTS " + name.schema + "; CREATE TABLE IF NOT EXISTS " + name.schema +
                  ".vn_meta(tbl text PRIMARY KEY, layout text NOT NULL, keys text NOT NULL)");
    if (rc == 0) {
      // Nobody else may have the file open while it is replaced.
      Params p;
      // The key (k, -1) is the one opens take, so the try fails while any session has the file
      // open, shared or exclusive; the lock lasts until this transaction ends.
      p.addInt4(lockKeyFor(name));
      Result r;
      rc = c.run("SELECT pg_try_advisory_xact_lock($1::int4, -1)", p, &r);
      // A false result reads as 0 from the binary bool column.
      if (rc == 0 && r.integer(0, 0) == 0) {
        if (own) c.exec("ROLLBACK");
        return done(fail(err::kAccessDenied, "the file is in use by another user"));
      }
    }
    if (rc == 0) {
      std::string sql = "DROP TABLE IF EXISTS " + layout.qualified() + ";" +
                        layout.createTableSql(desc.dir == DirClass::Temp) + ";";
      for (int k = 0; k < layout.keyCount(); ++k) sql += layout.createIndexSql(k) + ";";
      rc = c.exec(sql);
    }
    if (rc == 0) {
      Params p;
      p.addText(name.table);
      p.addText(layout.signature());
      // Records the layout signature and marks the keys as current, replacing any row left by an
      // earlier table of that name.
      rc = c.run("INSERT INTO " + name.schema +
                     ".vn_meta VALUES($1::text, $2::text, 'ok') ON CONFLICT (tbl) DO UPDATE SET layout = "
                     "EXCLUDED.layout, keys = 'ok'",
                 p);
    }
    if (rc == 0 && own) rc = c.exec("COMMIT");
    if (rc == 0) return done(0);
    // The error is captured before ROLLBACK, which would reset the connection's SQLSTATE and text.
    failConn();
    if (own) c.exec("ROLLBACK");
    // A retry happens only once, only when create owns the transaction, and only for a
    // duplicate-key failure such as a schema race.
    if (!own || attempt > 0 || rc != err::kDuplicateKey) return done(rc);
  }
}

std::unique_ptr<RecordFile> PgEngine::open(const FileDesc& desc, const FileId& id, Access access,
                                           Sharing sharing, int* error, std::string* errorText) {
  auto failed = [&](int code, std::string text) -> std::unique_ptr<RecordFile> {
    errorText_ = std::move(text);
    if (error) *error = code;
    if (errorText) *errorText = errorText_;
    return nullptr;
  };
  if (!connected()) return failed(err::kDriverError, errorText_);
  if (id.name.empty()) return failed(err::kInvalidFileName, "invalid file name: " + id.path());
  TableName name = tableNameFor(id);
  if (findOpen(name)) return failed(err::kAlreadyOpen, "the file is already open");
  auto file = std::make_unique<PgRecordFile>(state_, desc, id, std::move(name), access, sharing);
  // The file is registered before openTable() so that it is already visible to findOpen and to
  // transaction handling.
  state_->files.push_back(file.get());
  const int rc = file->openTable();
  // A keys-need-rebuild result is not fatal: the file is returned and the caller still gets the
  // code in *error.
  if (rc != 0 && rc != err::kKeysNeedRebuild) return failed(rc, file->errorText());
  errorText_ = file->errorText();
  if (error) *error = rc;
  if (errorText) *errorText = errorText_;
  return file;
}

bool PgEngine::exists(const FileId& id) {
  if (!connected()) return false;
  const TableName name = tableNameFor(id);
  Params p;
  p.addText(name.schema + "." + name.table);
  Result r;
  // to_regclass gives null rather than an error for a missing table; a failed query also counts as
  // not existing.
  if (state_->conn->run("SELECT to_regclass($1::text) IS NOT NULL", p, &r)) return false;
  return r.integer(0, 0) != 0;
}

// The space of the table and its indexes; an empty table counts as 0, like
// a file that holds no record.
int PgEngine::size(const FileId& id, uint64_t* bytes) {
  *bytes = 0;
  if (!connected()) return err::kDriverError;
  if (!exists(id)) return fail(err::kFileNotFound, "the file " + id.path() + " does not exist");
  const TableName name = tableNameFor(id);
  const std::string q = name.schema + "." + name.table;
  Result r;
  // The names can be spliced into SQL because plainName and hex12 leave only lower-case letters,
  // digits and "_". An empty table reports 0 even though its table and indexes still take space.
  if (state_->conn->exec("SELECT CASE WHEN EXISTS(SELECT 1 FROM " + q + ") THEN pg_total_relation_size('" + q +
                             "') ELSE 0 END",
                         &r))
    return failConn();
  *bytes = static_cast<uint64_t>(r.integer(0, 0));
  errorText_.clear();
  return 0;
}

int PgEngine::remove(const FileId& id) {
  if (!connected()) return err::kDriverError;
  const TableName name = tableNameFor(id);
  if (findOpen(name)) return fail(err::kAlreadyOpen, "the file " + id.path() + " is open");
  if (!exists(id)) return errorText_.clear(), 0;
  // Both statements go as one simple query, which the server runs as one implicit transaction when
  // none is open, so the table and its vn_meta row go together.
  if (state_->conn->exec("DROP TABLE IF EXISTS " + name.schema + "." + name.table + "; DELETE FROM " +
                         name.schema + ".vn_meta WHERE tbl = '" + name.table + "'"))
    return failConn();
  errorText_.clear();
  return 0;
}

bool PgEngine::keepsArea(DirClass area, const std::string& dir) {
  if (!connected()) return false;
  Params p;
  // The file name "x" only serves to build a FileId; the schema depends on the area and directory
  // alone.
  p.addText(tableNameFor(FileId(area, dir, "x")).schema);
  Result r;
  if (state_->conn->run("SELECT to_regnamespace($1::text) IS NOT NULL", p, &r)) return false;
  return r.integer(0, 0) != 0;
}

int PgEngine::begin(int timeoutSeconds, std::span<RecordFile* const> files) {
  if (!connected()) return err::kDriverError;
  if (state_->inTxn) return fail(err::kDriverError, "a transaction is already open");
  if (files.empty() || files.size() > maxTransactionFiles())
    return fail(err::kDriverError, "a transaction takes 1 to " + std::to_string(maxTransactionFiles()) + " files");
  std::vector<PgRecordFile*> named;
  for (RecordFile* f : files) {
    auto* file = dynamic_cast<PgRecordFile*>(f);
    if (!file || std::find(state_->files.begin(), state_->files.end(), file) == state_->files.end())
      return fail(err::kDriverError, "the file was not opened by this engine");
    // The same file named twice is flagged once.
    if (std::find(named.begin(), named.end(), file) == named.end()) named.push_back(file);
  }
  // Row locks of other clients are waited for up to the timeout, statement
  // by statement.
  const int ms = std::max(timeoutSeconds, 1) * 1000;
  // SET LOCAL holds only until this transaction ends.
  if (state_->conn->exec("BEGIN; SET LOCAL lock_timeout = " + std::to_string(ms))) {
    const int rc = failConn();
    state_->conn->exec("ROLLBACK");
    return rc;
  }
  state_->inTxn = true;
  state_->txnFiles = named;
  for (PgRecordFile* f : named) f->setInTransaction(true);
  errorText_.clear();
  return 0;
}

int PgEngine::commit() {
  if (!state_->inTxn) return fail(err::kDriverError, "no transaction is open");
  std::string text = "the transaction was aborted by an earlier failure";
  if (int rc = state_->endTransaction(true, &text)) return fail(rc, text);
  errorText_.clear();
  return 0;
}

int PgEngine::rollback() {
  if (!state_->inTxn) return fail(err::kDriverError, "no transaction is open");
  std::string text;
  // The result of ending the transaction is ignored, so rollback always reports success.
  state_->endTransaction(false, &text);
  errorText_.clear();
  return 0;
}

}  // namespace vn::store::pg

namespace vn::store {

std::unique_ptr<Engine> makePostgresEngine(const std::string& uri) {
  return std::make_unique<pg::PgEngine>(uri);
}

EngineFactory postgresEngineFactory(std::string uri) {
  // The lambda keeps its own copy of the uri, and each call makes a new engine with its own
  // connection.
  return [uri = std::move(uri)] { return makePostgresEngine(uri); };
}

}  // namespace vn::store
