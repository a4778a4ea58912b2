// The identifier generator (CTL:NEXTNUMBER of control record 1): NextNr,
// the counter of an import's reading half, and the identifier reset.
//
// Every change of the generator is made under the control file's whole-file
// lock, so two processes never hand out one identifier twice. While this
// archive holds the import counter, nextNr draws from that counter: the
// stored value would otherwise hand out numbers the counter has already
// given, and be overwritten when the counter is written back.

#include <algorithm>

#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/settings/settings_control.h"

namespace vn::store {

namespace {

void reportGeneratorFailure(Archive& a, const std::string& engineText) {
  a.channel().message("Control File Error", engineText + "\r\n" + "Next ID cannot be generated!");
}

// The cause of a failed generator write, read before anything clears it.
std::string generatorCause(RecordFile& f, int rc) {
  if (rc == err::kDiskFull) return "The disk holding " + f.name() + " is full.";
  return f.errorText().empty() ? "Error no " + std::to_string(rc) : f.errorText();
}

}  // namespace

uint32_t nextNr(Archive& a) {
  if (a.idCounter.taken) return drawId(a);
  opClose(a, open_mode::kShared, {file::kControl});
  RecordFile* f = a.file(file::kControl);
  ControlRecord c;
  uint32_t result = 0;
  int rc = f->lock(a.generatorWait);
  const bool locked = rc == err::kNone;
  if (locked) {
    rc = readControl(a, 1, c).code();
    if (rc == err::kRecordNotFound) {
      const std::array<uint8_t, SettingsState::kBlockSize> zero{};
      rc = addControl(a, 1, 1, zero).code();
      if (rc == err::kNone) rc = readControl(a, 1, c).code();
    }
    if (rc == err::kNone) {
      result = c.nextNumber;
      c.nextNumber = result + 1;
      rc = f->put(&c);
      if (rc != err::kNone) result = 0;
    }
  }
  // The cause is taken before the unlock, which clears the file's error.
  std::string cause;
  if (result == 0) cause = generatorCause(*f, rc);
  if (locked) f->unlock();
  if (result == 0) reportGeneratorFailure(a, cause);
  opClose(a, open_mode::kRelease, {file::kControl});
  return result;
}

bool takeIdCounter(Archive& a, int waitSeconds) {
  if (a.idCounter.taken) return true;
  opClose(a, open_mode::kShared, {file::kControl});
  RecordFile* f = a.file(file::kControl);
  if (f->lock(waitSeconds) == err::kNone) {
    if (ControlRecord c; readControl(a, 1, c) && c.nextNumber != 0) {
      a.idCounter = {true, c.nextNumber};
      return true;  // the control file stays open and locked until releaseIdCounter
    }
    f->unlock();
  }
  opClose(a, open_mode::kRelease, {file::kControl});
  return false;
}

uint32_t drawId(Archive& a) {
  return a.idCounter.taken ? a.idCounter.next++ : 0;
}

bool releaseIdCounter(Archive& a) {
  if (!a.idCounter.taken) return true;
  RecordFile* f = a.file(file::kControl);
  ControlRecord c;
  int rc = readControl(a, 1, c).code();
  if (rc == err::kNone) {
    c.nextNumber = std::max(c.nextNumber, a.idCounter.next);
    rc = f->put(&c);
  }
  if (rc != err::kNone) reportGeneratorFailure(a, generatorCause(*f, rc));
  f->unlock();
  a.idCounter = {};
  opClose(a, open_mode::kRelease, {file::kControl});
  return rc == err::kNone;
}

// --- identifier reset ------------------------------------------------------------

namespace {

// The identifier of the last (or first) record of a table in `key` order;
// 0 for an empty file.
template <class R, class Field>
uint32_t edgeValue(Table<R> t, int key, bool first, Field R::*field) {
  R rec;
  if (!t.setStart(key)) return 0;
  const Result r = first ? t.next(rec) : t.previous(rec);
  return r ? static_cast<uint32_t>(rec.*field) : 0;
}

// The highest identifier of one database; refreshes *msgCount.
uint32_t highestInDatabase(Database db, uint32_t* msgCount) {
  uint32_t top = 0;
  const auto keep = [&](uint32_t v) { top = std::max(top, v); };
  keep(edgeValue(db.table<MsgTextRecord>(), MsgTextRecord::kIdKey, false, &MsgTextRecord::msgNumber));
  keep(edgeValue(db.table<PersonRecord>(), PersonRecord::kPersonKey, false, &PersonRecord::personId));
  {
    // Codes are keyed by class and name, not by identifier: read them all.
    Table<CodesRecord> codes = db.table<CodesRecord>();
    CodesRecord rec;
    if (codes.setStart(kPhysicalOrder))
      while (codes.next(rec)) keep(rec.id);
  }
  if (db.kind() == DatabaseKind::Mail) {
    Table<MailRecord> mails = db.table<MailRecord>();
    *msgCount = static_cast<uint32_t>(mails.count());
    keep(edgeValue(std::move(mails), MailRecord::kIdKey, true, &MailRecord::mailId));  // the key is descending
    return top;
  }
  Table<MsgNmbrRecord> messages = db.table<MsgNmbrRecord>();
  *msgCount = static_cast<uint32_t>(messages.count());
  keep(edgeValue(std::move(messages), MsgNmbrRecord::kIdKey, true, &MsgNmbrRecord::msgNumber));  // descending key
  keep(edgeValue(db.table<SectionsRecord>(), SectionsRecord::kSysIdKey, false, &SectionsRecord::secSysId));
  keep(edgeValue(db.table<ThreadsRecord>(), ThreadsRecord::kThreadKey, false, &ThreadsRecord::threadNumber));
  if (db.kind() == DatabaseKind::Newsgroup)
    keep(edgeValue(db.table<MsgStringRecord>(), MsgStringRecord::kIdKey, false, &MsgStringRecord::msgNumber));
  return top;
}

// Puts back FOR:MSGCOUNT of entry `id` when it changed.
void refreshCount(Archive& a, uint32_t id, uint32_t msgCount) {
  ForumsRecord rec;
  rec.id = id;
  if (a.file(file::kForums)->get(ForumsRecord::kForumKey, &rec, &rec) != err::kNone) return;
  if (rec.msgCount == msgCount && rec.countFlag == 0) return;
  rec.msgCount = msgCount;
  rec.countFlag = 0;
  (void)writeRecord(a, RecordOp::Put, rec, Report::Show);
}

}  // namespace

uint32_t resetIdentifiers(Archive& a) {
  std::vector<DatabaseInfo> dbs;
  if (!listDatabases(a, &dbs)) return 0;
  opClose(a, open_mode::kShared, {file::kForums, file::kControl});
  uint32_t top = 0;
  std::vector<uint32_t> marked;
  for (const DatabaseInfo& db : dbs) {
    top = std::max(top, db.id);
    ForumsRecord key;
    key.id = db.id;
    ForumsRecord entry;
    if (a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &entry) == err::kNone &&
        entry.dummy == mark::kDelete) {
      marked.push_back(db.id);
      continue;
    }
    // An entry without a directory of its own, or whose directory is gone,
    // has no files to look at (opening them would create them).
    if (db.noDir || existPath(a, PathCheck::Check, a.fileDir + "/F" + std::to_string(db.dirNumber), {}, true) != 1) continue;
    // Other databases are read through handles of their own: the current
    // database stays as it is.
    uint32_t msgCount = db.msgCount;
    top = std::max(top, highestInDatabase(Database(a, propsOf(db)), &msgCount));
    refreshCount(a, db.id, msgCount);
  }
  for (uint32_t id : marked) {
    ForumsRecord key;
    key.id = id;
    ForumsRecord entry;
    if (a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &entry) == err::kNone)
      (void)eraseRecord(a, file::kForums, Report::Show);
  }

  Database config = configFiles(a);
  top = std::max(top, edgeValue(config.table<TasksRecord>(), TasksRecord::kIdKey, false, &TasksRecord::id));
  top = std::max(top, edgeValue(config.table<BatchRecord>(), BatchRecord::kIdKey, false, &BatchRecord::id));

  const uint32_t next = std::max(top + 1, kFirstIdentifier);
  RecordFile* f = a.file(file::kControl);
  bool ok = f->lock(a.generatorWait) == err::kNone;
  if (ok) {
    ControlRecord c;
    ok = readControl(a, 1, c).ok();
    if (ok) {
      c.nextNumber = next;
      ok = writeRecord(a, RecordOp::Put, c, Report::Show).ok();
    }
    f->unlock();
  }
  opClose(a, open_mode::kRelease, {file::kForums, file::kControl});
  if (ok) ok = setGeneralSetting(a, 5, todaySerial());
  return ok ? next : 0;
}

}  // namespace vn::store
