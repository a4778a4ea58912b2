#pragma once
// The PostgreSQL server the tests may use: scripts/test starts a throw-away
// cluster and names it in VARNOLT_TEST_PG (a libpq URI of a database the
// tests may create databases from). Without it the server tests skip.

#include <string>

namespace vn::test {

/// The server URI from VARNOLT_TEST_PG, or "" when no server is given.
std::string pgServerUri();

/// Why a server test skips.
constexpr const char* kNoPgServer =
    "no PostgreSQL test server: VARNOLT_TEST_PG is not set (scripts/test starts one; "
    "scripts/with-pg-cluster COMMAND runs any command beside one)";

/// A database of its own on the test server for one test, dropped when it
/// goes. ok() is false (and error() says why) when it could not be made.
class PgScratchDatabase {
 public:
  PgScratchDatabase();
  ~PgScratchDatabase();
  PgScratchDatabase(const PgScratchDatabase&) = delete;
  PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;

  bool ok() const { return !uri_.empty(); }
  const std::string& uri() const { return uri_; }
  const std::string& error() const { return error_; }

 private:
  std::string name_;
  std::string uri_;
  std::string error_;
};

}  // namespace vn::test
