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

// Only spaces are stripped, not tabs; an all-blank string gives an empty one.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string upper(std::string s) { return readers::UpperAscii(s); }

// The next directory number: one above the highest in the catalogue, passing
// over numbers whose directory is already on disk (left over from a database
// removed from the catalogue), so no new database shares old files.
uint32_t nextDirNumber(Archive& a, Table<ForumsRecord>& forums) {
  ForumsRecord rec;
  uint32_t n = 1;
  // Starts one above the highest FOR:DIRNUMBER, or at 1 for an empty catalogue. With 7 the highest
  // and F8 still on disk, the result is 9. An error while checking the disk counts as absent.
  if (forums.setStart(ForumsRecord::kDirKey) && forums.previous(rec)) n = rec.dirNumber + 1;
  std::error_code ec;
  while (std::filesystem::exists(a.fileDir + "/F" + std::to_string(n), ec)) ++n;
  return n;
}

// Adds the owner of a new Mail database to its Person file. Returns the
// person's identifier, 0 on failure (reported).
uint32_t addOwner(Table<PersonRecord>& persons, const std::string& name, const std::string& address,
                  uint32_t id) {
  PersonRecord p;
  p.personId = id;
  p.personString = upper(name + " " + address);
  // The last word is the last name and the rest the first name: "A B C" gives last name C and
  // first name A B. A single word is all last name.
  const auto blank = name.find_last_of(' ');
  p.lastName = blank == std::string::npos ? name : name.substr(blank + 1);
  p.firstName = blank == std::string::npos ? std::string() : trimmed(name.substr(0, blank));
  p.address = address;
  return persons.add(p, nullptr, Report::RollBack) ? id : 0;
}

// The name as the catalogue keeps it: cut to its width, without outer blanks.
std::string catalogueName(const std::string& description) {
  // Trimming first keeps leading blanks from using up the width; trimming again removes blanks the
  // cut left at the end.
  return trimmed(trimmed(description).substr(0, ForumsRecord().description.width()));
}

// Whether the Ref record of `db` can be written now: the entry has its own
// directory on disk.
bool refWritable(Archive& a, const DatabaseInfo& db) {
  return existPath(a, PathCheck::Check, a.fileDir + "/F" + std::to_string(db.dirNumber), {}, true) == 1;
}

// Writes the Ref record of `db` from its catalogue entry when it differs.
Result writeRef(const Database& db, Table<ForumsRecord>& forums, Table<RefRecord>& ref, Report report) {
  ForumsRecord entry;
  entry.id = db.id();
  if (Result r = forums.get(ForumsRecord::kForumKey, entry); !r) return r;
  RefRecord wanted;
  wanted.type = entry.type;
  wanted.description = entry.description;
  wanted.targetNg = entry.targetNg;
  if (KindOf(entry.type) == DatabaseKind::Mail) {
    wanted.personId = entry.personId;
    wanted.mailAddress = entry.mailAddress;
    // Alternative addresses are copied up to the first blank one; later ones are left out even if
    // set.
    for (std::size_t i = 0; i < wanted.altAddress.size() && !entry.altAddress[i].blank(); ++i)
      wanted.altAddress[i] = entry.altAddress[i];
  }
  RefRecord stored;
  // The first Ref record in physical order is taken as the stored one. When there is none the
  // wanted record is added; when it equals the wanted one nothing is written.
  const bool exists = ref.setStart(kPhysicalOrder) && ref.next(stored);
  if (exists && sameRecord(fileDesc<RefRecord>(), &stored, &wanted)) return Result();
  return exists ? ref.put(wanted, nullptr, report) : ref.add(wanted, nullptr, report);
}

}  // namespace

uint32_t registerDatabase(Archive& a, const NewDatabase& db) {
  const std::string name = catalogueName(db.description);
  const DatabaseKind type = db.targetNewsgroup ? DatabaseKind::Newsgroup : db.type;
  // Name and kind are checked, and the name looked up, before any identifier is drawn, so a
  // refused registration uses none.
  if (name.empty() || KindOf(StoredKind(type)) == DatabaseKind::None) {
    a.channel().message("Warning!", "A database needs a name and a kind!");
    return 0;
  }
  if (findDatabaseByName(a, name, nullptr)) {
    a.channel().message("Warning!", "A database named " + name + " already exists!");
    return 0;
  }
  const bool withOwner = type == DatabaseKind::Mail && db.personId == 0 && !trimmed(db.ownerName).empty();
  // Identifiers are drawn outside the transaction, each under the control file's own lock; a later
  // failure does not give them back.
  const uint32_t id = nextNr(a);
  const uint32_t ownerId = withOwner ? nextNr(a) : db.personId;
  if (id == 0 || (withOwner && ownerId == 0)) return 0;

  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  DatabaseInfo info;
  info.id = id;
  info.description = name;
  info.type = type;
  info.dirNumber = nextDirNumber(a, forums);
  info.created = todaySerial();
  info.personId = type == DatabaseKind::Mail ? ownerId : 0;
  // The directory is made before the transaction and stays if the transaction fails; nextDirNumber
  // passes over it next time, so it is never shared.
  existPath(a, PathCheck::Create, a.fileDir + "/F" + std::to_string(info.dirNumber), {}, true);
  const Database handle(a, propsOf(info));

  Table<RefRecord> ref = handle.table<RefRecord>();
  Table<PersonRecord> persons;
  if (withOwner) persons = handle.table<PersonRecord>();
  // The Person file joins the transaction only when an owner is added, so owner, catalogue entry
  // and Ref record are committed together.
  Transaction tx = withOwner ? Transaction(a, {&forums, &ref, &persons}, kTransactionWait)
                             : Transaction(a, {&forums, &ref}, kTransactionWait);
  bool ok = tx.result().ok();
  if (ok && withOwner) ok = addOwner(persons, db.ownerName, trimmed(db.mailAddress), ownerId) != 0;
  if (ok) {
    ForumsRecord rec;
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
    // Import and newsgroup targets get the word list marked for building and automatic indexing
    // switched on.
    if (db.fromImport || db.targetNewsgroup) {
      rec.wordListIndexNeedsUpdate = 1;
      rec.indexType = 1;
    }
    // writeRef reads the entry back through forums, so it must follow forums.add. The commit comes
    // last and is skipped on any earlier failure.
    ok = forums.add(rec, nullptr, Report::RollBack) && writeRef(handle, forums, ref, Report::RollBack) &&
         tx.commit();
  }
  if (ok) loadDatabaseState(a, info);  // the new database becomes the current one
  return ok ? id : 0;
}

// Writes through the current-state handle, so the Ref record goes to the current database's
// directory.
Result updRef(Archive& a, Report report) {
  const Database db = currentDatabase(a);
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  Table<RefRecord> ref = db.table<RefRecord>();
  return writeRef(db, forums, ref, report);
}

Result updRefOf(Archive& a, uint32_t id, Report report) {
  DatabaseInfo db;
  if (!findDatabase(a, id, &db)) return Result(err::kRecordNotFound);
  if (db.noDir) return Result();
  if (!refWritable(a, db)) return Result(err::kPathNotFound);
  // The current state's name is refreshed from the catalogue before the write.
  if (id == a.forumNumber) a.description = db.description;
  const Database handle(a, propsOf(db));
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  Table<RefRecord> ref = handle.table<RefRecord>();
  return writeRef(handle, forums, ref, report);
}

bool renameDatabase(Archive& a, uint32_t id, const std::string& newName) {
  const std::string name = catalogueName(newName);
  if (name.empty()) {
    a.channel().message("Warning!", "A database needs a name and a kind!");
    return false;
  }
  DatabaseInfo db, holder;
  if (!findDatabase(a, id, &db)) return false;
  // A name held by another entry is refused; renaming an entry to its current name is allowed.
  if (findDatabaseByName(a, name, &holder) && holder.id != id) {
    a.channel().message("Warning!", "A database named " + name + " already exists!");
    return false;
  }
  // Only an entry with its own directory has a Ref record to rewrite; that directory must be on
  // disk or nothing is done.
  const bool withRef = !db.noDir;
  if (withRef && !refWritable(a, db)) return false;

  const Database handle(a, propsOf(db));
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  Table<RefRecord> ref;
  if (withRef) ref = handle.table<RefRecord>();
  Transaction tx = withRef ? Transaction(a, {&forums, &ref}, kTransactionWait)
                           : Transaction(a, {&forums}, kTransactionWait);
  bool ok = tx.result().ok();
  if (ok) {
    ForumsRecord rec;
    rec.id = id;
    ok = forums.get(ForumsRecord::kForumKey, rec).ok();
    if (ok) {
      rec.description = name;
      ok = forums.put(rec, nullptr, Report::RollBack).ok();
    }
    if (ok && withRef) ok = writeRef(handle, forums, ref, Report::RollBack).ok();
    if (ok) ok = tx.commit().ok();
  }
  // The current state's name changes only after the commit succeeds.
  if (ok && id == a.forumNumber) a.description = name;
  return ok;
}

namespace {

// Holds the catalogue entry `id`, lets `change` edit it and writes it back.
template <class Change>
Result changeEntry(Archive& a, uint32_t id, Change&& change) {
  // The entry is read, then held for edit, changed and put. The hold is released whether or not
  // the put succeeded, and the put's result is returned.
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  ForumsRecord rec;
  rec.id = id;
  if (Result r = forums.get(ForumsRecord::kForumKey, rec); !r) return r;
  if (Result r = forums.holdForEdit(ForumsRecord::kForumKey, rec); !r) return r;
  change(rec);
  const Result r = forums.put(rec, nullptr, Report::Show);
  (void)forums.release();
  return r;
}

}  // namespace

Result setAutoIndexing(Archive& a, uint32_t id, bool on) {
  // 1 turns automatic indexing on, 0 off.
  return changeEntry(a, id, [on](ForumsRecord& rec) { rec.indexType = on ? 1 : 0; });
}

Result setImportAllowed(Archive& a, uint32_t id, bool allow) {
  // FOR:NOIMPORT is the inverse: allowing import stores 0.
  return changeEntry(a, id, [allow](ForumsRecord& rec) { rec.noImport = allow ? 0 : 1; });
}

Result setMailAddresses(Archive& a, uint32_t id, const std::string& address,
                        const std::vector<std::string>& altAddresses) {
  DatabaseInfo db;
  if (!findDatabase(a, id, &db)) return Result(err::kRecordNotFound);
  const Database handle(a, propsOf(db));
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  Table<RefRecord> ref = handle.table<RefRecord>();
  ForumsRecord rec;
  rec.id = id;
  // The entry is read before the transaction starts; a missing entry returns its error without
  // locking anything.
  if (Result r = forums.get(ForumsRecord::kForumKey, rec); !r) return r;
  Transaction tx(a, {&forums, &ref}, kTransactionWait);
  if (!tx) return tx.result();
  rec.mailAddress = trimmed(address);
  // Slots past the given list are cleared and addresses beyond the ten slots are ignored, so three
  // addresses leave seven blank slots.
  for (std::size_t i = 0; i < rec.altAddress.size(); ++i)
    rec.altAddress[i] = i < altAddresses.size() ? trimmed(altAddresses[i]) : std::string();
  if (Result r = forums.put(rec, nullptr, Report::RollBack); !r) return r;
  if (Result r = writeRef(handle, forums, ref, Report::RollBack); !r) return r;
  return tx.commit();
}

}  // namespace vn::store
