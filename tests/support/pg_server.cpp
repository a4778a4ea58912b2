/*
 * Helps tests use the PostgreSQL server named by the VARNOLT_TEST_PG environment variable. Each
 * PgScratchDatabase creates a fresh database when built, offers a connection URI for it, and drops
 * it when destroyed. Each statement runs over its own short-lived libpq connection, with notices
 * discarded.
 */
#include "support/pg_server.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace vn::test {

namespace {

// Runs one statement on the server database; "" or the server's message.
std::string runOnServer(const std::string& sql) {
  PGconn* c = PQconnectdb(pgServerUri().c_str());
  std::string error;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, sql.c_str());
    // Only results without rows count as success, which suits CREATE and DROP DATABASE.
    if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  return error;
}

// The server URI with its database replaced by `db`.
std::string withDatabase(const std::string& uri, const std::string& db) {
  const auto scheme = uri.find("://");
  const auto start = scheme == std::string::npos ? std::string::npos : uri.find('/', scheme + 3);
  // A string with no path after the scheme, such as a keyword conninfo, gets a dbname keyword
  // appended instead.
  if (start == std::string::npos) return uri + " dbname=" + db;
  const auto end = uri.find('?', start);
  // Everything after the first '/' past the host is replaced by db, and any query part from '?'
  // onwards is kept.
  return uri.substr(0, start + 1) + db + (end == std::string::npos ? "" : uri.substr(end));
}

}  // namespace

std::string pgServerUri() {
  const char* v = std::getenv("VARNOLT_TEST_PG");
  return v ? v : "";
}

PgScratchDatabase::PgScratchDatabase() {
  if (pgServerUri().empty()) {
    error_ = kNoPgServer;
    return;
  }
  static std::atomic<int> counter{0};
  // The process id keeps names apart across parallel test processes, and the counter keeps them
  // apart within one process.
  name_ = "vt_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  error_ = runOnServer("CREATE DATABASE " + name_ + " TEMPLATE template0");
  // On failure error_ holds the server's message and uri_ stays empty.
  if (error_.empty()) uri_ = withDatabase(pgServerUri(), name_);
}

PgScratchDatabase::~PgScratchDatabase() {
  // Only a database that was created is dropped; FORCE ends connections still open on it.
  if (!uri_.empty()) runOnServer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
}

}  // namespace vn::test
