#include "store/sqlite/sqlite_engine.h"

#include <sqlcipher/sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <tuple>

#include "store/access/lock_file.h"
#include "store/sqlite/sqlite_connection.h"
#include "store/sqlite/sqlite_layout.h"
#include "store/sqlite/sqlite_record_file.h"

namespace vn::store {

namespace {

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Checks the name and its directory: 0, 45 (not a usable file name) or 3
// (the directory does not exist).
int checkName(const std::string& path, std::string* text) {
  if (path.empty() || path.back() == '/' || path.size() >= PATH_MAX || path.find('\0') != std::string::npos) {
    *text = "invalid file name: " + path;
    return err::kInvalidFileName;
  }
  struct stat st {};
  const std::string dir = directoryOf(path);
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *text = "the directory " + dir + " does not exist";
    return errno == EACCES ? err::kAccessDenied : err::kPathNotFound;
  }
  return 0;
}

int createTables(sqlite3* db, const TableLayout& layout, std::string* text) {
  std::string sql = "BEGIN;" + layout.createTablesSql("main");
  for (int k = 0; k < layout.keyCount(); ++k) sql += layout.createIndexSql("main", k) + ";";
  sql += "INSERT INTO vn_meta VALUES('keys', 'ok');";
  if (int rc = execSql(db, sql, text)) return rc;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "INSERT INTO vn_meta VALUES('layout', ?)", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, layout.signature().c_str(), -1, SQLITE_STATIC);
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_finalize(st);
  }
  if (rc == SQLITE_OK)
    rc = execSql(db, "COMMIT", text);
  else
    *text = sqlite3_errmsg(db);
  return rc;
}

// A file under construction is not yet visible under its real name, so it
// is built without a journal and without syncs; buildDurably() then makes it
// durable at once before it is renamed into place.
int configureForBuild(sqlite3* db, std::string* text) {
  return execSql(db, "PRAGMA main.journal_mode = OFF; PRAGMA main.synchronous = OFF;", text);
}

// Flushes the data of the file at `path` to the disk (0 or errno).
int syncFileData(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int rc = ::fdatasync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return rc;
}

// Makes a rename or unlink in `dir` durable (0 or errno).
int syncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int rc = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return rc;
}

SqliteRecordFile* findOpen(const EngineState& state, const struct stat& st) {
  for (SqliteRecordFile* f : state.files)
    if (f->sameFile(st.st_dev, st.st_ino)) return f;
  return nullptr;
}

}  // namespace

SqliteEngine::~SqliteEngine() {
  std::string text;
  if (state_->txnConn) state_->endTransaction(false, &text);
}

int SqliteEngine::fail(int code, std::string text) {
  errorText_ = std::move(text);
  return code;
}

// A record file is one SQLite database at the path of its identity.
int SqliteEngine::create(const FileDesc& desc, const FileId& id, std::string* errorText) {
  const std::string path = id.path();
  std::string text;
  auto done = [&](int code) {
    errorText_ = code ? text : std::string();
    if (errorText) *errorText = errorText_;
    return code;
  };
  if (int rc = checkName(path, &text)) return done(rc);
  const TableLayout layout(desc);
  if (!layout.fault().empty()) return text = layout.fault(), done(err::kBadFieldType);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && findOpen(*state_, st))
    return text = "the file is open", done(err::kAlreadyOpen);

  // Nobody else may have the file open while it is replaced.
  auto lockFile = LockFile::forRecordFile(path);
  const int token = 0;
  if (!lockFile->tryLock(LockFile::kSharingByte, true, &token))
    return text = "the file is in use by another user", done(err::kAccessDenied);
  struct Unlock {
    LockFile& f;
    const void* owner;
    ~Unlock() { f.unlock(LockFile::kSharingByte, owner); }
  } unlock{*lockFile, &token};

  // The new file is built under another name and renamed over the old one,
  // so that a crash leaves either the old file or the complete new one: built
  // unsynced, its data synced once, renamed, and the rename made durable by
  // one sync of the directory (three syncs in all instead of a journalled
  // commit's four plus the journal's own directory sync).
  const bool temporary = desc.dir == DirClass::Temp;
  const std::string building = path + ".new";
  ::unlink(building.c_str());
  ::unlink((building + "-journal").c_str());
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(building.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK && !desc.password.empty())
    rc = execSql(db, "PRAGMA key = \"" + rawKeyFor(desc.password) + "\"", &text);
  else if (rc != SQLITE_OK)
    text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (rc == SQLITE_OK) rc = configureForBuild(db, &text);
  if (rc == SQLITE_OK) rc = createTables(db, layout, &text);
  if (sqlite3_close_v2(db) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
  ::unlink((building + "-journal").c_str());
  if (rc != SQLITE_OK) {
    ::unlink(building.c_str());
    const int code = ::access(directoryOf(path).c_str(), W_OK) != 0 ? err::kAccessDenied : engineCode(rc);
    return done(code == err::kNone ? err::kDriverError : code);
  }
  if (!temporary) {
    if (const int e = syncFileData(building)) {
      text = "cannot write " + building + ": " + std::strerror(e);
      ::unlink(building.c_str());
      return done(e == ENOSPC || e == EDQUOT ? err::kDiskFull : err::kDriverError);
    }
  }
  if (::rename(building.c_str(), path.c_str()) != 0) {
    text = "cannot replace " + path + ": " + std::strerror(errno);
    const int code = errno == EACCES || errno == EPERM ? err::kAccessDenied : err::kDriverError;
    ::unlink(building.c_str());
    return done(code);
  }
  ::unlink((path + "-journal").c_str());  // belonged to the replaced file
  if (!temporary) {
    if (const int e = syncDirectory(directoryOf(path))) {
      text = "cannot make " + path + " durable: " + std::strerror(e);
      return done(err::kDriverError);
    }
  }
  return done(0);
}

std::unique_ptr<RecordFile> SqliteEngine::open(const FileDesc& desc, const FileId& id, Access access,
                                               Sharing sharing, int* error, std::string* errorText) {
  const std::string path = id.path();
  std::string text;
  auto failed = [&](int code) -> std::unique_ptr<RecordFile> {
    errorText_ = text;
    if (error) *error = code;
    if (errorText) *errorText = text;
    return nullptr;
  };
  if (int rc = checkName(path, &text)) return failed(rc);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    text = "the file " + path + " does not exist";
    return failed(errno == EACCES ? err::kAccessDenied : err::kFileNotFound);
  }
  if (!S_ISREG(st.st_mode)) return text = path + " is not a file", failed(err::kInvalidFileName);
  if (::access(path.c_str(), access == Access::ReadWrite ? R_OK | W_OK : R_OK) != 0)
    return text = "no access rights to " + path, failed(err::kAccessDenied);
  if (findOpen(*state_, st)) return text = "the file is already open", failed(err::kAlreadyOpen);

  auto file = std::make_unique<SqliteRecordFile>(state_, desc, path, access, sharing, st.st_dev, st.st_ino);
  state_->files.push_back(file.get());
  const int rc = file->openDatabase();
  if (rc != 0 && rc != err::kKeysNeedRebuild) {
    text = file->errorText();
    return failed(rc);
  }
  errorText_ = file->errorText();
  if (error) *error = rc;
  if (errorText) *errorText = errorText_;
  return file;
}

// A record file is one SQLite database; its rollback journal (kept, empty,
// between writes in journal mode TRUNCATE) lies beside it as "<name>-journal".
bool SqliteEngine::exists(const FileId& id) {
  const std::string path = id.path();
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int SqliteEngine::size(const FileId& id, uint64_t* bytes) {
  const std::string path = id.path();
  *bytes = 0;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail(err::kFileNotFound, "the file " + path + " does not exist");
  *bytes = static_cast<uint64_t>(st.st_size);
  errorText_.clear();
  return 0;
}

int SqliteEngine::remove(const FileId& id) {
  const std::string path = id.path();
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && findOpen(*state_, st))
    return fail(err::kAlreadyOpen, "the file " + path + " is open");
  for (const std::string& name : {path, path + "-journal"}) {
    if (::unlink(name.c_str()) == 0 || errno == ENOENT) continue;
    const int code = (errno == EACCES || errno == EPERM || errno == EROFS) ? err::kAccessDenied
                                                                         : err::kDriverError;
    return fail(code, "the file " + name + " cannot be removed: " + std::strerror(errno));
  }
  errorText_.clear();
  return 0;
}

// The files of a transaction are gathered on the home connection of one of
// them; every other file there is sent home, so that BEGIN IMMEDIATE locks
// exactly the named files. SQLite takes the write locks one database after
// the other (main first, then in the order of attachment) and waits for each
// while holding the earlier ones, so every process takes them in one global
// order: durable files before temporary ones (which also puts the master
// journal beside durable files), then by device and inode. Two transactions
// over the same files can then never wait for each other in a circle.
int SqliteEngine::begin(int timeoutSeconds, std::span<RecordFile* const> files) {
  if (state_->txnConn) return fail(err::kDriverError, "a transaction is already open");
  if (files.empty() || files.size() > maxTransactionFiles())
    return fail(err::kDriverError,
                "a transaction takes 1 to " + std::to_string(maxTransactionFiles()) + " files");
  std::vector<SqliteRecordFile*> named;
  for (RecordFile* f : files) {
    auto* file = dynamic_cast<SqliteRecordFile*>(f);
    if (!file || std::find(state_->files.begin(), state_->files.end(), file) == state_->files.end())
      return fail(err::kDriverError, "the file was not opened by this engine");
    if (std::find(named.begin(), named.end(), file) == named.end()) named.push_back(file);
  }
  std::sort(named.begin(), named.end(), [](const SqliteRecordFile* a, const SqliteRecordFile* b) {
    return std::make_tuple(a->temporary(), a->device(), a->inode()) <
           std::make_tuple(b->temporary(), b->device(), b->inode());
  });
  Connection* target = named.front()->home();
  std::string text;
  for (SqliteRecordFile* f : named)
    if (int rc = f->commitBuffer(&text)) return fail(engineCode(rc), text);
  // Guests that are not named go home; so do all guests when the named ones
  // are not attached in lock order.
  const std::vector<SqliteRecordFile*> wanted(named.begin() + 1, named.end());
  bool inOrder = true;
  for (std::size_t i = 0, w = 0; i < target->guests.size(); ++i) {
    const auto it = std::find(wanted.begin(), wanted.end(), target->guests[i]);
    if (it == wanted.end()) continue;
    if (static_cast<std::size_t>(it - wanted.begin()) != w++) inOrder = false;
  }
  for (std::size_t i = target->guests.size(); i-- > 0;) {
    SqliteRecordFile* guest = target->guests[i];
    if (!inOrder || std::find(wanted.begin(), wanted.end(), guest) == wanted.end())
      if (int rc = guest->moveTo(guest->home(), &text)) return fail(engineCode(rc), text);
  }
  for (SqliteRecordFile* f : named)
    if (f->moveTo(target, &text) != 0) return fail(err::kDriverError, text);

  sqlite3_busy_timeout(target->db, std::max(timeoutSeconds, 0) * 1000);
  const int rc = execSql(target->db, "BEGIN IMMEDIATE", &text);
  sqlite3_busy_timeout(target->db, kBusyTimeoutMs);
  if (rc != SQLITE_OK) return fail(engineCode(rc), text);
  state_->txnConn = target;
  state_->txnFiles = named;
  for (SqliteRecordFile* f : named) f->setInTransaction(true);
  errorText_.clear();
  return 0;
}

int EngineState::endTransaction(bool commit, std::string* text) {
  if (!txnConn) return SQLITE_OK;
  int rc = execSql(txnConn->db, commit ? "COMMIT" : "ROLLBACK", text);
  if (commit && rc != SQLITE_OK) {
    std::string ignored;
    execSql(txnConn->db, "ROLLBACK", &ignored);
  }
  if (!commit || rc != SQLITE_OK)
    for (SqliteRecordFile* f : txnFiles) f->invalidate();
  for (SqliteRecordFile* f : txnFiles) f->setInTransaction(false);
  txnConn = nullptr;
  txnFiles.clear();
  return rc;
}

int SqliteEngine::commit() {
  if (!state_->txnConn) return fail(err::kDriverError, "no transaction is open");
  std::string text;
  if (int rc = state_->endTransaction(true, &text)) return fail(engineCode(rc), text);
  errorText_.clear();
  return 0;
}

int SqliteEngine::rollback() {
  if (!state_->txnConn) return fail(err::kDriverError, "no transaction is open");
  std::string text;
  if (int rc = state_->endTransaction(false, &text)) return fail(engineCode(rc), text);
  errorText_.clear();
  return 0;
}

std::unique_ptr<Engine> makeSqliteEngine() {
  return std::make_unique<SqliteEngine>();
}

}  // namespace vn::store
