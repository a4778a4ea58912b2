#pragma once
// Deleting a whole archive database: its directory, its word-index directory
// and its catalogue entry, in a way that a kill at any moment cannot leave
// half done.
//
// The steps, each durable before the next:
//   1. the directory F<n> (and F<n> below the word-index root) is renamed to
//      ".F<n>.deleting" — one rename, atomic in the file system; a name that
//      does not look like a database directory, so no rebuild attaches it;
//   2. the catalogue entry is deleted;
//   3. the renamed directories are removed.
// finishPendingDeletes() completes or undoes an interrupted delete: a
// ".F<n>.deleting" directory whose catalogue entry still exists (the kill
// came before step 2) is renamed back, any other is removed. The delete and
// the rebuild call it first, so an interrupted delete is settled the next
// time either runs.

#include <cstdint>
#include <string>

#include "store/access/archive.h"

namespace vn::maint {

/// Deletes database `id` with all its messages. False (cause in *error) when
/// there is no such entry or a step fails; a failure before step 2 leaves the
/// database as it was.
bool deleteDatabase(store::Archive& a, uint32_t id, std::string* error);

/// Settles the deletes a kill interrupted (see above). Returns how many
/// directories it restored or removed.
int finishPendingDeletes(store::Archive& a);

}  // namespace vn::maint
