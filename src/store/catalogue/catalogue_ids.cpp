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
  ControlRecord& c = a.rec<ControlRecord>();
  uint32_t result = 0;
  int rc = f->lock(a.generatorWait);
  const bool locked = rc == err::kNone;
  if (locked) {
    rc = readControl(a, 1);
    if (rc == err::kRecordNotFound) {
      const std::array<uint8_t, SettingsState::kBlockSize> zero{};
      rc = addControl(a, 1, 1, zero);
      if (rc == err::kNone) rc = readControl(a, 1);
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
    if (readControl(a, 1) == err::kNone && a.rec<ControlRecord>().nextNumber != 0) {
      a.idCounter = {true, a.rec<ControlRecord>().nextNumber};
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
  ControlRecord& c = a.rec<ControlRecord>();
  int rc = readControl(a, 1);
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

// The identifier of the last (or first) record of `file` in `key` order,
// read into the file's buffer with the struct R; 0 for an empty file.
template <class R, class Field>
uint32_t edgeValue(Archive& a, int key, bool first, Field R::*field) {
  RecordFile* f = a.file(R::kFile);
  R& rec = a.rec<R>();
  if (f->setStart(key) != err::kNone) return 0;
  const int rc = first ? f->next(&rec) : f->previous(&rec);
  return rc == err::kNone ? static_cast<uint32_t>(rec.*field) : 0;
}

// The highest identifier of one database; refreshes *msgCount.
uint32_t highestInDatabase(Archive& a, const DatabaseInfo& db, uint32_t* msgCount) {
  uint32_t top = 0;
  const auto keep = [&](uint32_t v) { top = std::max(top, v); };
  opClose(a, open_mode::kShared, {file::kMsgText, file::kPerson, file::kCodes});
  keep(edgeValue(a, MsgTextRecord::kIdKey, false, &MsgTextRecord::msgNumber));
  keep(edgeValue(a, PersonRecord::kPersonKey, false, &PersonRecord::personId));
  {
    // Codes are keyed by class and name, not by identifier: read them all.
    RecordFile* f = a.file(file::kCodes);
    CodesRecord& rec = a.rec<CodesRecord>();
    if (f->setStart(kPhysicalOrder) == err::kNone)
      while (f->next(&rec) == err::kNone) keep(rec.id);
  }
  opClose(a, open_mode::kRelease, {file::kMsgText, file::kPerson, file::kCodes});

  if (db.type == DatabaseKind::Mail) {
    opClose(a, open_mode::kShared, {file::kMail});
    keep(edgeValue(a, MailRecord::kIdKey, true, &MailRecord::mailId));  // the key is descending
    *msgCount = static_cast<uint32_t>(a.file(file::kMail)->records());
    opClose(a, open_mode::kRelease, {file::kMail});
    return top;
  }
  opClose(a, open_mode::kShared, {file::kMsgNmbr, file::kSections, file::kThreads});
  keep(edgeValue(a, MsgNmbrRecord::kIdKey, true, &MsgNmbrRecord::msgNumber));  // descending key
  keep(edgeValue(a, SectionsRecord::kSysIdKey, false, &SectionsRecord::secSysId));
  keep(edgeValue(a, ThreadsRecord::kThreadKey, false, &ThreadsRecord::threadNumber));
  *msgCount = static_cast<uint32_t>(a.file(file::kMsgNmbr)->records());
  opClose(a, open_mode::kRelease, {file::kMsgNmbr, file::kSections, file::kThreads});
  if (db.type == DatabaseKind::Newsgroup) {
    opClose(a, open_mode::kShared, {file::kMsgString});
    keep(edgeValue(a, MsgStringRecord::kIdKey, false, &MsgStringRecord::msgNumber));
    opClose(a, open_mode::kRelease, {file::kMsgString});
  }
  return top;
}

// Puts back FOR:MSGCOUNT of entry `id` when it changed.
void refreshCount(Archive& a, uint32_t id, uint32_t msgCount) {
  ForumsRecord key;
  key.id = id;
  ForumsRecord& rec = a.rec<ForumsRecord>();
  if (a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &rec) != err::kNone) return;
  if (rec.msgCount == msgCount && rec.countFlag == 0) return;
  rec.msgCount = msgCount;
  rec.countFlag = 0;
  uppDat(a, file::kForums, RecordOp::Put, msg_mode::kShow);
}

}  // namespace

uint32_t resetIdentifiers(Archive& a) {
  // The reset opens other databases; the current one is restored at the end.
  const std::string dirName = a.dirName, description = a.description;
  const uint32_t forumNumber = a.forumNumber, personId = a.personId;
  const uint8_t forumType = a.forumType;

  std::vector<DatabaseInfo> dbs;
  if (!listDatabases(a, &dbs)) return 0;
  opClose(a, open_mode::kShared, {file::kForums, file::kControl});
  uint32_t top = 0;
  std::vector<uint32_t> marked;
  for (const DatabaseInfo& db : dbs) {
    top = std::max(top, db.id);
    ForumsRecord key;
    key.id = db.id;
    if (a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &a.rec<ForumsRecord>()) == err::kNone &&
        a.rec<ForumsRecord>().dummy == mark::kDelete) {
      marked.push_back(db.id);
      continue;
    }
    // An entry without a directory of its own, or whose directory is gone,
    // has no files to look at (opening them would create them).
    if (db.noDir || existPath(a, 1, a.fileDir + "/F" + std::to_string(db.dirNumber), {}, true) != 1) continue;
    loadDatabaseState(a, db);
    uint32_t msgCount = db.msgCount;
    top = std::max(top, highestInDatabase(a, db, &msgCount));
    refreshCount(a, db.id, msgCount);
  }
  for (uint32_t id : marked) {
    ForumsRecord key;
    key.id = id;
    if (a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &a.rec<ForumsRecord>()) == err::kNone)
      uppDat(a, file::kForums, RecordOp::Delete, msg_mode::kShow);
  }

  opClose(a, open_mode::kShared, {file::kTasks, file::kBatch});
  top = std::max(top, edgeValue(a, TasksRecord::kIdKey, false, &TasksRecord::id));
  top = std::max(top, edgeValue(a, BatchRecord::kIdKey, false, &BatchRecord::id));
  opClose(a, open_mode::kRelease, {file::kTasks, file::kBatch});

  const uint32_t next = std::max(top + 1, kFirstIdentifier);
  RecordFile* f = a.file(file::kControl);
  bool ok = f->lock(a.generatorWait) == err::kNone;
  if (ok) {
    ok = readControl(a, 1) == err::kNone;
    if (ok) {
      a.rec<ControlRecord>().nextNumber = next;
      ok = uppDat(a, file::kControl, RecordOp::Put, msg_mode::kShow);
    }
    f->unlock();
  }
  opClose(a, open_mode::kRelease, {file::kForums, file::kControl});
  if (ok) ok = setGeneralSetting(a, 5, todaySerial());

  a.dirName = dirName;
  a.description = description;
  a.forumNumber = forumNumber;
  a.personId = personId;
  a.forumType = forumType;
  return ok ? next : 0;
}

}  // namespace vn::store
