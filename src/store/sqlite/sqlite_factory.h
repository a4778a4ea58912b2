#pragma once
// The factory of the SQLite (SQLCipher) backend, for the program entry points
// and tests that pick it: everything else reaches engines through the
// archive's EngineFactory (store/archive.h).

#include <memory>

#include "store/engine/engine.h"

namespace vn::store {

/// The SQLite (SQLCipher) engine: one database file per record file.
std::unique_ptr<Engine> makeSqliteEngine();

}  // namespace vn::store
