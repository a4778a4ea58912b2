#include "store/sqlite/sqlite_connection.h"

#include <openssl/sha.h>
#include <sqlcipher/sqlite3.h>

#include <map>
#include <mutex>

#include "store/engine/engine.h"

namespace vn::store {

const std::string& rawKeyFor(std::string_view password) {
  static std::mutex mutex;
  // Cached by password. std::less<> lets find take the string_view without building a string, and
  // map nodes never move, so the returned reference stays valid after later insertions.
  static std::map<std::string, std::string, std::less<>> keys;
  std::lock_guard guard(mutex);
  if (auto it = keys.find(password); it != keys.end()) return it->second;
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest);
  static const char hex[] = "0123456789abcdef";
  std::string key = "x'";
  // Each digest byte becomes two lowercase hex digits, high nibble first, so the 32 bytes give 64
  // digits.
  for (unsigned char b : digest) key += hex[b >> 4], key += hex[b & 15];
  key += "'";
  return keys.emplace(std::string(password), std::move(key)).first->second;
}

int execSql(sqlite3* db, const std::string& sql, std::string* text) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK && text) *text = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return rc;
}

int engineCode(int sqliteCode) {
  // Masking to the low byte reduces extended result codes to their primary code, so
  // SQLITE_BUSY_SNAPSHOT is treated as SQLITE_BUSY.
  switch (sqliteCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return err::kNone;
    case SQLITE_NOTADB:
      return err::kLayoutDiffers;
    case SQLITE_CONSTRAINT:
      return err::kDuplicateKey;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return err::kRecordHeld;
    case SQLITE_NOMEM:
      return err::kOutOfMemory;
    case SQLITE_PERM:
    case SQLITE_READONLY:
      return err::kAccessDenied;
    case SQLITE_FULL:
      return err::kDiskFull;
    default:
      return err::kDriverError;
  }
}

int configureDatabase(sqlite3* db, const std::string& schema, bool temporary, std::string* text) {
  const std::string p = "PRAGMA " + schema + ".";
  const std::string sql = temporary ? p + "journal_mode = MEMORY;" + p + "synchronous = OFF;"
                                    : p + "journal_mode = TRUNCATE;" + p + "synchronous = FULL;";
  // A negative cache_size is measured in KiB, so -16384 gives a 16 MiB page cache.
  return execSql(db, sql + p + "cache_size = -16384;", text);
}

}  // namespace vn::store
