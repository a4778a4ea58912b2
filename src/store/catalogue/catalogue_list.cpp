// Reading the catalogue and making an entry the current database.

#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::store {

namespace {

// Flags count as set when nonzero, except FOR:TARGETNG, which must be exactly 1. The ten
// alternative addresses are copied slot by slot, blank ones included.
DatabaseInfo infoOf(const ForumsRecord& r) {
  DatabaseInfo d;
  d.id = r.id;
  d.description = r.description.str();
  d.type = r.type;
  d.dirNumber = r.dirNumber;
  d.msgCount = r.msgCount;
  d.countsStale = r.countFlag != 0;
  d.noImport = r.noImport != 0;
  d.noDir = r.noDir != 0;
  d.targetNewsgroup = r.targetNg == 1;
  d.status = r.dummy;
  d.created = r.created;
  d.personId = static_cast<uint32_t>(r.personId);
  d.mailAddress = r.mailAddress.str();
  for (std::size_t i = 0; i < d.altAddresses.size(); ++i) d.altAddresses[i] = r.altAddress[i].str();
  return d;
}

// Reads one entry by a unique key of the catalogue.
bool getBy(Archive& a, int key, const ForumsRecord& keyValues, DatabaseInfo* out) {
  // A null out only tests whether the entry exists, as registerDatabase does by name.
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  ForumsRecord rec;
  const bool found = forums.get(key, keyValues, rec).ok();
  if (found && out) *out = infoOf(rec);
  return found;
}

}  // namespace

bool listDatabases(Archive& a, std::vector<DatabaseInfo>* out) {
  out->clear();
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  ForumsRecord rec;
  // True only when reading stopped at not-found, the end of the key. Any other stop gives false,
  // with the entries read so far left in out.
  Result r = forums.setStart(ForumsRecord::kForumKey);
  while (r && (r = forums.next(rec))) out->push_back(infoOf(rec));
  return r.notFound();
}

bool findDatabase(Archive& a, uint32_t id, DatabaseInfo* out) {
  ForumsRecord key;
  key.id = id;
  return getBy(a, ForumsRecord::kForumKey, key, out);
}

bool findDatabaseByName(Archive& a, const std::string& description, DatabaseInfo* out) {
  ForumsRecord key;
  key.description = description;
  return getBy(a, ForumsRecord::kAlphaKey, key, out);
}

void loadDatabaseState(Archive& a, const DatabaseInfo& db) {
  a.forumNumber = db.id;
  a.description = db.description;
  a.forumType = db.type;
  // A directory number of 12 gives "F12". The person identifier is kept for Mail databases only
  // and is 0 otherwise.
  a.dirName = "F" + std::to_string(db.dirNumber);
  a.personId = db.type == dbkind::kMail ? db.personId : 0;
}

// Fills a handle's properties the same way loadDatabaseState fills the archive's current state,
// plus the entry's status; the two must stay in step.
DatabaseProps propsOf(const DatabaseInfo& db) {
  DatabaseProps p;
  p.id = db.id;
  p.description = db.description;
  p.kind = db.type;
  p.dirName = "F" + std::to_string(db.dirNumber);
  p.personId = db.type == dbkind::kMail ? db.personId : 0;
  p.status = db.status;
  return p;
}

Database openDatabase(Archive& a, uint32_t id) {
  DatabaseInfo db;
  if (!findDatabase(a, id, &db)) return Database();
  return Database(a, propsOf(db));
}

Database currentDatabase(Archive& a) {
  // The properties are copied from the archive's fields now, so the handle keeps them; the status
  // comes from forumCheck.
  DatabaseProps p;
  p.id = a.forumNumber;
  p.description = a.description;
  p.kind = a.forumType;
  p.personId = a.personId;
  p.status = a.forumCheck;
  p.dirName = a.dirName;
  return Database(a, p);
}

bool selectDatabase(Archive& a, uint32_t id) {
  DatabaseInfo db;
  if (!findDatabase(a, id, &db)) return false;
  loadDatabaseState(a, db);
  return true;
}

}  // namespace vn::store
