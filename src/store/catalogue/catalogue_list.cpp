// Reading the catalogue and making an entry the current database.

#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::store {

namespace {

DatabaseInfo infoOf(const ForumsRecord& r) {
  DatabaseInfo d;
  d.id = r.id;
  d.description = r.description.str();
  d.type = KindOf(r.type);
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
  opClose(a, open_mode::kShared, {file::kForums});
  ForumsRecord& rec = a.rec<ForumsRecord>();
  const bool found = a.file(file::kForums)->get(key, &keyValues, &rec) == err::kNone;
  if (found && out) *out = infoOf(rec);
  opClose(a, open_mode::kRelease, {file::kForums});
  return found;
}

}  // namespace

bool listDatabases(Archive& a, std::vector<DatabaseInfo>* out) {
  out->clear();
  opClose(a, open_mode::kShared, {file::kForums});
  RecordFile* f = a.file(file::kForums);
  ForumsRecord& rec = a.rec<ForumsRecord>();
  int rc = f->setStart(ForumsRecord::kForumKey);
  while (rc == err::kNone && (rc = f->next(&rec)) == err::kNone) out->push_back(infoOf(rec));
  opClose(a, open_mode::kRelease, {file::kForums});
  return rc == err::kNotAvailable;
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
  a.forumType = StoredKind(db.type);
  a.dirName = "F" + std::to_string(db.dirNumber);
  a.personId = db.type == DatabaseKind::Mail ? db.personId : 0;
}

bool selectDatabase(Archive& a, uint32_t id) {
  DatabaseInfo db;
  if (!findDatabase(a, id, &db)) return false;
  loadDatabaseState(a, db);
  return true;
}

}  // namespace vn::store
