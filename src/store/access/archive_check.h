#pragma once
// The consistency check of an archive and the count pass that mends stale
// counts.
//
// The check reads every database of the catalogue without writing anything
// (files are opened read-only through the engine, a missing file counts as
// empty) and reports what does not hold:
//   - every message or mail header has its text, and every text its header;
//   - identifiers from the generator (persons, threads, forum sections,
//     mails, newsgroup messages) are unique within a database and below the
//     control file's next number;
//   - every person, thread and section a message names exists, and every
//     thread's section;
//   - no message is stored twice (a mail or a newsgroup article without an
//     identifier string with the same sender, date, time, subject or
//     section and text as another);
//   - the counts of persons, threads, sections and the catalogue entry equal
//     what the records hold, unless the entry says the counts are out of
//     date, which is reported as such (the recount mends it).
//
// The recount is the count pass of the import over the whole database:
// sent and received per person, messages per thread and per section, and
// FOR:MSGCOUNT, written in transactions of a few hundred changes; the
// catalogue's "counts out of date" flag is cleared only after every count
// was written, so an interrupted recount leaves it set.

#include <cstdint>
#include <string>
#include <vector>

#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"

namespace vn::store {

struct CheckReport {
  uint32_t databases = 0;          // databases read
  uint64_t messages = 0;           // message and mail headers read
  std::vector<std::string> problems;  // one line each, naming the database
  bool staleCounts = false;        // some entry has its counts marked out of date
  bool sound() const { return problems.empty(); }
};

/// Checks every database of the catalogue (read-only).
CheckReport checkArchive(Archive& a);
/// Checks one database; appends to `report`.
void checkDatabase(Archive& a, const DatabaseInfo& db, CheckReport* report);

/// Recounts database `db` through a handle of its own (the current database
/// stays as it is). False after a
/// failure, with the cause in *error; the counts stay marked out of date then.
bool recountDatabase(Archive& a, const DatabaseInfo& db, std::string* error);

}  // namespace vn::store
