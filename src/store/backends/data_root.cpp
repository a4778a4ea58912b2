/*
 * Turns the data root the user gave into a DataRoot. A plain path picks the SQLite engine and is
 * its own local directory. A postgres URI is split by libpq into host, port, database and user,
 * which name a folder below the state directory. That URI is connected to once so a bad address
 * fails early. Messages show the URI without its password, and holdsArchive asks the chosen engine
 * for the control file.
 */
#include "store/backends/data_root.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

#include "store/postgres/pg_factory.h"
#include "store/schema/schema.h"
#include "store/sqlite/sqlite_factory.h"

namespace vn::store {

namespace {

// The parts of a libpq connection string that tell one archive from another.
struct ServerParts {
  std::string host, port, dbname, user;
  bool hasPassword = false;
};

// libpq's own parser reads the URI; on failure its message, minus trailing newlines, becomes the
// error. Of the password only its presence is kept, never its value.
bool parseServer(const std::string& uri, ServerParts* parts, std::string* error) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &message);
  if (!options) {
    *error = message ? message : "the server address cannot be read";
    if (message) PQfreemem(message);
    while (!error->empty() && error->back() == '\n') error->pop_back();
    return false;
  }
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val) continue;
    const std::string key = o->keyword;
    if (key == "host" || key == "hostaddr") parts->host = o->val;
    if (key == "port") parts->port = o->val;
    if (key == "dbname") parts->dbname = o->val;
    if (key == "user") parts->user = o->val;
    if (key == "password") parts->hasPassword = true;
  }
  PQconninfoFree(options);
  return true;
}

std::string folderName(const ServerParts& p) {
  std::string s = (p.host.empty() ? "local" : p.host) + "-" + (p.port.empty() ? "5432" : p.port) + "-" +
                  (p.dbname.empty() ? "default" : p.dbname) + (p.user.empty() ? "" : "-" + p.user);
  for (char& c : s)
    if (c == '/' || c == ' ' || c == ':' || c == '\\') c = '_';
  return s;
}

std::string stateDirectory() {
  // XDG_STATE_HOME counts only when it is absolute; otherwise HOME is used, and /tmp when HOME is
  // unset or empty.
  if (const char* v = std::getenv("XDG_STATE_HOME"); v && *v == '/') return std::string(v) + "/varnolt";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/state/varnolt";
}

// The URI with any password in its user-info part left out.
std::string withoutPassword(const std::string& uri) {
  const auto scheme = uri.find("://");
  if (scheme == std::string::npos) return uri;
  const auto at = uri.find('@', scheme + 3);
  const auto slash = uri.find('/', scheme + 3);
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) return uri;
  const auto colon = uri.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return uri;
  return uri.substr(0, colon) + uri.substr(at);
}

}  // namespace

bool isServerRoot(const std::string& root) {
  return root.rfind("postgresql://", 0) == 0 || root.rfind("postgres://", 0) == 0;
}

DataRoot chooseDataRoot(const std::string& root) {
  DataRoot d;
  if (!isServerRoot(root)) {
    d.shown = d.localRoot = root;
    d.factory = makeSqliteEngine;
    // The factory and local root are set even when the path is refused, so callers must check
    // error.
    if (root.empty() || root.front() != '/') d.error = "the data root '" + root + "' is not an absolute path";
    return d;
  }
  d.shown = withoutPassword(root);
  ServerParts parts;
  if (!parseServer(root, &parts, &d.error)) {
    d.error = "the server address " + d.shown + " cannot be read: " + d.error;
    return d;
  }
  d.localRoot = stateDirectory() + "/servers/" + folderName(parts);
  d.factory = postgresEngineFactory(root);
  // The probe connection is closed right away; a failure only fills error and leaves factory and
  // localRoot set.
  PGconn* probe = PQconnectdb(root.c_str());
  if (PQstatus(probe) != CONNECTION_OK) {
    std::string why = PQerrorMessage(probe);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    d.error = "cannot connect to the archive server " + d.shown + ": " + why;
  }
  PQfinish(probe);
  return d;
}

bool holdsArchive(const DataRoot& root) {
  if (!root.factory) return false;
  Paths paths;
  paths.dataRoot = root.localRoot;
  // The control file's id is built from a Paths holding only localRoot; an engine that cannot be
  // made counts as no archive.
  const FileId control = recordFileId(8, paths);
  std::unique_ptr<Engine> engine = root.factory();
  return engine && engine->exists(control);
}

}  // namespace vn::store
