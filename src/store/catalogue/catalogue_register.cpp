// Registering a database in the catalogue, and its Ref record.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/text_util.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "store/schema/records.h"

namespace vn::store {

namespace {

// Lock wait of the registration's transaction.
constexpr int kTransactionWait = 5;

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string upper(std::string s) { return readers::UpperAscii(s); }

// The next directory number: one above the highest in the catalogue, passing
// over numbers whose directory is already on disk (left over from a database
// removed from the catalogue), so no new database shares old files.
uint32_t nextDirNumber(Archive& a) {
  RecordFile* f = a.file(file::kForums);
  ForumsRecord& rec = a.rec<ForumsRecord>();
  uint32_t n = 1;
  if (f->setStart(ForumsRecord::kDirKey) == err::kNone && f->previous(&rec) == err::kNone)
    n = rec.dirNumber + 1;
  std::error_code ec;
  while (std::filesystem::exists(a.fileDir + "/F" + std::to_string(n), ec)) ++n;
  return n;
}

// Adds the owner of a new Mail database to its Person file. Returns the
// person's identifier, 0 on failure (reported).
uint32_t addOwner(Archive& a, const std::string& name, const std::string& address, uint32_t id) {
  PersonRecord& p = a.rec<PersonRecord>();
  p = PersonRecord();
  p.personId = id;
  p.personString = upper(name + " " + address);
  const auto blank = name.find_last_of(' ');
  p.lastName = blank == std::string::npos ? name : name.substr(blank + 1);
  p.firstName = blank == std::string::npos ? std::string() : trimmed(name.substr(0, blank));
  p.address = address;
  return uppDat(a, file::kPerson, RecordOp::Add, msg_mode::kRollBack) ? id : 0;
}

// The name as the catalogue keeps it: cut to its width, without outer blanks.
std::string catalogueName(const std::string& description) {
  return trimmed(trimmed(description).substr(0, ForumsRecord().description.width()));
}

// The current-database variables, put back when work on another database of
// the catalogue is done.
struct KeptDatabaseState {
  explicit KeptDatabaseState(Archive& archive)
      : a(archive),
        dirName(archive.dirName),
        description(archive.description),
        forumNumber(archive.forumNumber),
        personId(archive.personId),
        forumType(archive.forumType) {}
  KeptDatabaseState(const KeptDatabaseState&) = delete;
  KeptDatabaseState& operator=(const KeptDatabaseState&) = delete;
  ~KeptDatabaseState() {
    a.dirName = dirName;
    a.description = description;
    a.forumNumber = forumNumber;
    a.personId = personId;
    a.forumType = forumType;
  }

  Archive& a;
  std::string dirName;
  std::string description;  // callers update it when the current database is renamed
  uint32_t forumNumber;
  uint32_t personId;
  uint8_t forumType;
};

// Whether the Ref record of `db` can be written now: the entry has its own
// directory on disk, and the Ref file is not held open for another database
// (an open file stays bound to the directory it was opened in).
bool refWritable(Archive& a, const DatabaseInfo& db) {
  if (db.id != a.forumNumber && a.slot(file::kRef).openCount > 0) return false;
  return existPath(a, 1, a.fileDir + "/F" + std::to_string(db.dirNumber), {}, true) == 1;
}

}  // namespace

uint32_t registerDatabase(Archive& a, const NewDatabase& db) {
  const std::string name = catalogueName(db.description);
  const DatabaseKind type = db.targetNewsgroup ? DatabaseKind::Newsgroup : db.type;
  if (name.empty() || KindOf(StoredKind(type)) == DatabaseKind::None) {
    a.channel().message("Warning!", "A database needs a name and a kind!");
    return 0;
  }
  if (findDatabaseByName(a, name, nullptr)) {
    a.channel().message("Warning!", "A database named " + name + " already exists!");
    return 0;
  }
  const bool withOwner = type == DatabaseKind::Mail && db.personId == 0 && !trimmed(db.ownerName).empty();
  const uint32_t id = nextNr(a);
  const uint32_t ownerId = withOwner ? nextNr(a) : db.personId;
  if (id == 0 || (withOwner && ownerId == 0)) return 0;

  opClose(a, open_mode::kShared, {file::kForums});
  DatabaseInfo info;
  info.id = id;
  info.description = name;
  info.type = type;
  info.dirNumber = nextDirNumber(a);
  info.created = todaySerial();
  info.personId = type == DatabaseKind::Mail ? ownerId : 0;
  existPath(a, 3, a.fileDir + "/F" + std::to_string(info.dirNumber), {}, true);
  loadDatabaseState(a, info);

  opClose(a, open_mode::kShared, {file::kRef});
  if (withOwner) opClose(a, open_mode::kShared, {file::kPerson});
  bool ok = withOwner ? beginTransaction(a, kTransactionWait, {file::kForums, file::kRef, file::kPerson})
                      : beginTransaction(a, kTransactionWait, {file::kForums, file::kRef});
  if (ok && withOwner) ok = addOwner(a, db.ownerName, trimmed(db.mailAddress), ownerId) != 0;
  if (ok) {
    ForumsRecord& rec = a.rec<ForumsRecord>();
    rec = ForumsRecord();
    rec.id = id;
    rec.description = name;
    rec.type = StoredKind(type);
    rec.dirNumber = info.dirNumber;
    rec.created = info.created;
    if (type == DatabaseKind::Mail) {
      rec.personId = static_cast<int32_t>(ownerId);
      rec.mailAddress = trimmed(db.mailAddress);
      for (std::size_t i = 0; i < std::min<std::size_t>(db.altAddresses.size(), rec.altAddress.size()); ++i)
        rec.altAddress[i] = trimmed(db.altAddresses[i]);
    }
    if (db.targetNewsgroup) rec.targetNg = 1;
    if (db.fromImport || db.targetNewsgroup) {
      rec.wordListIndexNeedsUpdate = 1;
      rec.indexType = 1;
    }
    ok = uppDat(a, file::kForums, RecordOp::Add, msg_mode::kRollBack) && updRef(a, msg_mode::kRollBack);
    if (ok) ok = a.engine().commit() == err::kNone;
    if (!ok && a.engine().inTransaction()) a.engine().rollback();
  }
  if (withOwner) opClose(a, open_mode::kRelease, {file::kPerson});
  opClose(a, open_mode::kRelease, {file::kRef, file::kForums});
  return ok ? id : 0;
}

bool updRef(Archive& a, int mode) {
  opClose(a, open_mode::kShared, {file::kForums, file::kRef});
  ForumsRecord key;
  key.id = a.forumNumber;
  ForumsRecord& entry = a.rec<ForumsRecord>();
  bool ok = a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &entry) == err::kNone;
  if (ok) {
    RefRecord wanted;
    wanted.type = entry.type;
    wanted.description = entry.description;
    wanted.targetNg = entry.targetNg;
    if (KindOf(entry.type) == DatabaseKind::Mail) {
      wanted.personId = entry.personId;
      wanted.mailAddress = entry.mailAddress;
      for (std::size_t i = 0; i < wanted.altAddress.size() && !entry.altAddress[i].blank(); ++i)
        wanted.altAddress[i] = entry.altAddress[i];
    }
    RecordFile* f = a.file(file::kRef);
    RefRecord& stored = a.rec<RefRecord>();
    const bool exists = f->setStart(kPhysicalOrder) == err::kNone && f->next(&stored) == err::kNone;
    if (!exists || !sameRecord(fileDesc<RefRecord>(), &stored, &wanted)) {
      stored = wanted;
      ok = uppDat(a, file::kRef, exists ? RecordOp::Put : RecordOp::Add, mode);
    }
  }
  opClose(a, open_mode::kRelease, {file::kRef, file::kForums});
  return ok;
}

bool updRefOf(Archive& a, uint32_t id, int mode) {
  DatabaseInfo db;
  if (!findDatabase(a, id, &db)) return false;
  if (db.noDir) return true;
  if (!refWritable(a, db)) return false;
  KeptDatabaseState kept(a);
  if (id == kept.forumNumber) kept.description = db.description;
  loadDatabaseState(a, db);
  return updRef(a, mode);
}

bool renameDatabase(Archive& a, uint32_t id, const std::string& newName) {
  const std::string name = catalogueName(newName);
  if (name.empty()) {
    a.channel().message("Warning!", "A database needs a name and a kind!");
    return false;
  }
  DatabaseInfo db, holder;
  if (!findDatabase(a, id, &db)) return false;
  if (findDatabaseByName(a, name, &holder) && holder.id != id) {
    a.channel().message("Warning!", "A database named " + name + " already exists!");
    return false;
  }
  const bool withRef = !db.noDir;
  if (withRef && !refWritable(a, db)) return false;

  KeptDatabaseState kept(a);
  loadDatabaseState(a, db);
  opClose(a, open_mode::kShared, {file::kForums});
  if (withRef) opClose(a, open_mode::kShared, {file::kRef});
  bool ok = withRef ? beginTransaction(a, kTransactionWait, {file::kForums, file::kRef})
                    : beginTransaction(a, kTransactionWait, {file::kForums});
  if (ok) {
    ForumsRecord key;
    key.id = id;
    ForumsRecord& rec = a.rec<ForumsRecord>();
    ok = a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &rec) == err::kNone;
    if (ok) {
      rec.description = name;
      ok = uppDat(a, file::kForums, RecordOp::Put, msg_mode::kRollBack);
    }
    if (ok && withRef) ok = updRef(a, msg_mode::kRollBack);
    if (ok) ok = a.engine().commit() == err::kNone;
    if (!ok && a.engine().inTransaction()) a.engine().rollback();
  }
  if (withRef) opClose(a, open_mode::kRelease, {file::kRef});
  opClose(a, open_mode::kRelease, {file::kForums});
  if (ok && id == kept.forumNumber) kept.description = name;
  return ok;
}

}  // namespace vn::store
