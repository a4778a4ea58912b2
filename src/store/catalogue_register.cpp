// Registering a database in the catalogue, and its Ref record.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "store/access.h"
#include "store/catalogue.h"
#include "store/date_serial.h"
#include "store/records.h"

namespace vn::store {

namespace {

// Lock wait of the registration's transaction.
constexpr int kTransactionWait = 5;

// Only spaces are stripped, not tabs. An empty or all-blank string gives "". For example, "  ab "
// has b = 2 and a last non-blank at 3, so substr(2, 2) gives "ab".
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string upper(std::string s) {
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
  // which is undefined behaviour.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The next directory number: one above the highest in the catalogue, passing
// over numbers whose directory is already on disk (left over from a database
// removed from the catalogue), so no new database shares old files.
uint32_t nextDirNumber(Archive& a) {
  RecordFile* f = a.file(file::kForums);
  ForumsRecord& rec = a.rec<ForumsRecord>();
  uint32_t n = 1;
  // With the cursor at the start of the directory key, previous() reads the last record in that
  // order. An empty catalogue leaves n at 1.
  if (f->setStart(ForumsRecord::kDirKey) == err::kNone && f->previous(&rec) == err::kNone)
    n = rec.dirNumber + 1;
  // The error_code overload keeps exists() from throwing; on an error it returns false and the
  // search stops there. For example, a highest number of 12 with F13 already on disk gives 14.
  std::error_code ec;
  while (std::filesystem::exists(a.fileDir + "/F" + std::to_string(n), ec)) ++n;
  return n;
}

// Adds the owner of a new Mail database to its Person file. Returns the
// person's identifier, 0 on failure (reported).
uint32_t addOwner(Archive& a, const std::string& name, const std::string& address, uint32_t id) {
  PersonRecord& p = a.rec<PersonRecord>();
  // The archive's shared record buffer is reset so that no field from an earlier use of it is
  // carried into the new person.
  p = PersonRecord();
  p.personId = id;
  p.personString = upper(name + " " + address);
  const auto blank = name.find_last_of(' ');
  // The name is split at its last blank: "Ann Marie Smith" gives last name "Smith" and first name
  // "Ann Marie". A single word becomes the last name and leaves the first name empty.
  p.lastName = blank == std::string::npos ? name : name.substr(blank + 1);
  p.firstName = blank == std::string::npos ? std::string() : trimmed(name.substr(0, blank));
  p.address = address;
  return uppDat(a, file::kPerson, RecordOp::Add, msg_mode::kRollBack) ? id : 0;
}

}  // namespace

uint32_t registerDatabase(Archive& a, const NewDatabase& db) {
  // The name as the catalogue keeps it: cut to its width, without outer blanks.
  const std::string name = trimmed(trimmed(db.description).substr(0, ForumsRecord().description.width()));
  // The kind must lie between kForum and kNewsgroup. As with every refusal here, 0 is returned as
  // the failure value.
  if (name.empty() || db.type < dbkind::kForum || db.type > dbkind::kNewsgroup) {
    a.channel().message("Warning!", "A database needs a name and a kind!");
    return 0;
  }
  // Duplicate names are refused before any identifier is drawn.
  if (findDatabaseByName(a, name, nullptr)) {
    a.channel().message("Warning!", "A database named " + name + " already exists!");
    return 0;
  }
  // A Person record is made only for a Mail database given no existing person id but a non-blank
  // owner name. Otherwise db.personId is used as it stands.
  const bool withOwner = db.type == dbkind::kMail && db.personId == 0 && !trimmed(db.ownerName).empty();
  const uint32_t id = nextNr(a);
  const uint32_t ownerId = withOwner ? nextNr(a) : db.personId;
  // Both identifiers are drawn before anything is written, and a 0 from either aborts the call.
  if (id == 0 || (withOwner && ownerId == 0)) return 0;

  opClose(a, open_mode::kShared, {file::kForums});
  DatabaseInfo info;
  info.id = id;
  info.description = name;
  info.type = db.type;
  // The directory number is chosen and its directory made outside the transaction. If the
  // transaction then fails, the directory stays on disk, and the next nextDirNumber passes over it
  // because it exists.
  info.dirNumber = nextDirNumber(a);
  info.created = todaySerial();
  info.personId = db.type == dbkind::kMail ? ownerId : 0;
  existPath(a, 3, a.fileDir + "/F" + std::to_string(info.dirNumber), {}, true);
  loadDatabaseState(a, info);

  opClose(a, open_mode::kShared, {file::kRef});
  if (withOwner) opClose(a, open_mode::kShared, {file::kPerson});
  // The transaction names exactly the files written inside it, so the owner, the Forums record and
  // the Ref record are committed or rolled back together.
  bool ok = withOwner ? beginTransaction(a, kTransactionWait, {file::kForums, file::kRef, file::kPerson})
                      : beginTransaction(a, kTransactionWait, {file::kForums, file::kRef});
  if (ok && withOwner) ok = addOwner(a, db.ownerName, trimmed(db.mailAddress), ownerId) != 0;
  if (ok) {
    ForumsRecord& rec = a.rec<ForumsRecord>();
    rec = ForumsRecord();
    rec.id = id;
    rec.description = name;
    rec.type = db.type;
    rec.dirNumber = info.dirNumber;
    rec.created = info.created;
    if (db.type == dbkind::kMail) {
      rec.personId = static_cast<int32_t>(ownerId);
      rec.mailAddress = trimmed(db.mailAddress);
      // Alternative addresses are copied up to the smaller of the two counts, so with five given
      // and three slots the last two are dropped.
      for (std::size_t i = 0; i < std::min<std::size_t>(db.altAddresses.size(), rec.altAddress.size()); ++i)
        rec.altAddress[i] = trimmed(db.altAddresses[i]);
    }
    if (db.fromImport) {
      rec.wordListIndexNeedsUpdate = 1;
      rec.indexType = 1;
    }
    // Because && short-circuits, updRef does not run when adding the Forums record fails.
    ok = uppDat(a, file::kForums, RecordOp::Add, msg_mode::kRollBack) && updRef(a, msg_mode::kRollBack);
    if (ok) ok = a.engine().commit() == err::kNone;
    // rollback is called only while the engine still reports an open transaction.
    if (!ok && a.engine().inTransaction()) a.engine().rollback();
  }
  // The files are released on every path, a failed beginTransaction included.
  if (withOwner) opClose(a, open_mode::kRelease, {file::kPerson});
  opClose(a, open_mode::kRelease, {file::kRef, file::kForums});
  return ok ? id : 0;
}

// Builds the Ref record wanted for the catalogue entry a.forumNumber names. The file's first
// record in physical order counts as the stored one, and it is written only when missing or
// different. Returns false when the entry cannot be read or the write fails.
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
    if (entry.type == dbkind::kMail) {
      wanted.personId = entry.personId;
      wanted.mailAddress = entry.mailAddress;
      // Alternative addresses are copied up to the first blank one; the slots after it keep their
      // defaults.
      for (std::size_t i = 0; i < wanted.altAddress.size() && !entry.altAddress[i].blank(); ++i)
        wanted.altAddress[i] = entry.altAddress[i];
    }
    RecordFile* f = a.file(file::kRef);
    RefRecord& stored = a.rec<RefRecord>();
    // Reading the stored record with next() also makes it the record last read, which the Put
    // below overwrites.
    const bool exists = f->setStart(kPhysicalOrder) == err::kNone && f->next(&stored) == err::kNone;
    // An equal stored record is left unwritten.
    if (!exists || !sameRecord(fileDesc<RefRecord>(), &stored, &wanted)) {
      stored = wanted;
      ok = uppDat(a, file::kRef, exists ? RecordOp::Put : RecordOp::Add, mode);
    }
  }
  opClose(a, open_mode::kRelease, {file::kRef, file::kForums});
  return ok;
}

}  // namespace vn::store
