#pragma once
// The one place that picks the record-store backend, from the data root the
// user gave (--data, VARNOLT_HOME): a libpq URI ("postgresql://user@host/db",
// "postgres://...") keeps the archive on that PostgreSQL server, anything else
// is a directory of SQLCipher record files. Only the program entry points
// call it; everything else reaches engines through the archive.

#include <string>

#include "store/engine/engine.h"

namespace vn::store {

/// True for a data root that names a PostgreSQL server.
bool isServerRoot(const std::string& root);

struct DataRoot {
  /// Makes the engines of the archive's backend.
  EngineFactory factory;
  /// The archive's local directory (Archive's data root): the record files
  /// themselves for a file archive; for a server archive the directories
  /// the access layer keeps (temporary files, per-database folders), one per
  /// server, database and user below the user's state directory.
  std::string localRoot;
  /// The root as messages show it (a server URI without its password).
  std::string shown;
  /// Why the root cannot be used ("" when it can).
  std::string error;
};

/// The backend and local directory for `root`. A server root is tried at
/// once, so that a wrong address or password is reported before anything
/// starts. A file root must be an absolute path.
DataRoot chooseDataRoot(const std::string& root);

/// True when the data root already holds an archive (its control file).
bool holdsArchive(const DataRoot& root);

}  // namespace vn::store
