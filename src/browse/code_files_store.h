#pragma once
// The code files (Codes and SIndex) of one database on the record store,
// through its database handle: the CodeFiles the topic windows, the
// classification, the exports and the command line use.

#include <memory>

#include "browse/code_files.h"
#include "store/access/database.h"

namespace vn::browse {

/// The code files of `db` (opened, and created when missing, on first use
/// of each table). Null for an invalid handle.
std::unique_ptr<CodeFiles> openCodeFiles(store::Database db);

}  // namespace vn::browse
