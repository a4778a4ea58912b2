#pragma once
// The factory of the PostgreSQL backend, for the choice of backend by data
// root (store/backends/data_root.h) and the tests that pick it.

#include <memory>
#include <string>

#include "store/engine/engine.h"

namespace vn::store {

/// An engine on the server database `uri` ("postgresql://user@host/db?...",
/// any libpq connection string). Passwords come from libpq (PGPASSWORD,
/// ~/.pgpass) and are never stored. When the server cannot be reached every
/// operation fails with err::kDriverError and libpq's reason.
std::unique_ptr<Engine> makePostgresEngine(const std::string& uri);
/// A factory that makes such engines.
EngineFactory postgresEngineFactory(std::string uri);

}  // namespace vn::store
