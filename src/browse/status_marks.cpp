/*
 * Each status change goes through markRecord: it reads one record by its key, holds it for edit,
 * writes the mark into its dummy field and calls release. setStatus picks the table, the key and
 * the key field from the target and hands them to that template. The database target instead uses
 * the catalogue table from configFiles, keyed by Archive::forumNumber. On success it copies the
 * mark into Archive::forumCheck, which loadDatabaseStatus also fills from the catalogue.
 */
#include "browse/status_marks.h"

#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::browse {

namespace {

namespace file = store::file;

// Reads the record whose key `key` matches `keyRec`, holds it, sets its
// DUMMY field and writes it. The hold is released in every case.
template <class R>
bool markRecord(store::Archive& a, store::Table<R> t, int key, const R& keyRec, uint8_t mark) {
  // The copy carries the key field that the caller set, so get can find the record by it.
  R rec = keyRec;
  if (!t.get(key, rec)) {
    store::reportHoldFailure(a, t.name(), store::err::kRecordNotFound);
    return false;
  }
  if (!t.holdForEdit(key, rec)) return false;
  rec.dummy = mark;
  // Report::Show lets a refused write show its own message, so no report is made here.
  const bool ok = t.put(rec, nullptr, store::Report::Show).ok();
  (void)t.release();
  return ok;
}

}  // namespace

bool setStatus(store::Archive& a, StatusTarget target, uint32_t id, uint8_t mark) {
  const store::Database db = store::currentDatabase(a);
  switch (target) {
    case StatusTarget::Message: {
      store::MsgNmbrRecord k;
      k.msgNumber = id;
      return markRecord(a, db.table<store::MsgNmbrRecord>(), store::MsgNmbrRecord::kIdKey, k, mark);
    }
    case StatusTarget::Mail: {
      store::MailRecord k;
      k.mailId = id;
      return markRecord(a, db.table<store::MailRecord>(), store::MailRecord::kIdKey, k, mark);
    }
    case StatusTarget::Thread: {
      store::ThreadsRecord k;
      k.threadNumber = id;
      return markRecord(a, db.table<store::ThreadsRecord>(), store::ThreadsRecord::kThreadKey, k, mark);
    }
    case StatusTarget::Section: {
      store::SectionsRecord k;
      k.secSysId = id;
      return markRecord(a, db.table<store::SectionsRecord>(), store::SectionsRecord::kSysIdKey, k, mark);
    }
    case StatusTarget::Person: {
      store::PersonRecord k;
      k.personId = id;
      return markRecord(a, db.table<store::PersonRecord>(), store::PersonRecord::kPersonKey, k, mark);
    }
    case StatusTarget::Database: {
      store::ForumsRecord k;
      // The `id` argument plays no part here; the current forum number is the key.
      k.id = a.forumNumber;
      const bool ok =
          markRecord(a, store::configFiles(a).table<store::ForumsRecord>(), store::ForumsRecord::kForumKey, k, mark);
      // The mirror is updated only after the catalogue write succeeded.
      if (ok) a.forumCheck = mark;
      return ok;
    }
  }
  // Reached only for a value outside the enumerators.
  return false;
}

uint8_t loadDatabaseStatus(store::Archive& a) {
  store::DatabaseInfo db;
  // When findDatabase fails, both the field and the result become 0.
  a.forumCheck = store::findDatabase(a, a.forumNumber, &db) ? db.status : 0;
  return a.forumCheck;
}

}  // namespace vn::browse
