#pragma once
// The consistency check of a database's word index (read only): every word
// count equals the master-index entries of the word, no entry names a word
// that is not in the word list, no word is left with a count of 0 or less,
// and every entry belongs to a message that still has its text. A purge
// keeps all of this after every commit; `vrnolt-cli check` reports it.

#include <string>
#include <vector>

#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"

namespace vn::maint {

/// Appends one line per problem, naming the database, to *problems. A
/// database without a word index has nothing to check.
void checkWordIndex(store::Archive& a, const store::DatabaseInfo& db, std::vector<std::string>* problems);

}  // namespace vn::maint
