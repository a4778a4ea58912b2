#include "browse/status_marks.h"

#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::browse {

namespace {

namespace file = store::file;

// Reads the record of `file` whose key `key` matches `keyRec` into the
// file's buffer, holds it, sets its DUMMY field and writes it. The hold is
// released in every case.
template <class R>
bool markRecord(store::Archive& a, int key, const R& keyRec, uint8_t mark) {
  store::RecordFile* f = a.file(R::kFile);
  if (!f) return false;
  R& buf = a.rec<R>();
  if (f->get(key, &keyRec, &buf) != store::err::kNone) {
    a.channel().message(
        f->name(), "The record has been deleted by another user!\r\n                   Update is cancelled!");
    return false;
  }
  if (store::holdRec(a, R::kFile, key, true) != 1) return false;
  buf.dummy = mark;
  const bool ok = store::uppDat(a, R::kFile, store::RecordOp::Put, store::msg_mode::kShow);
  f->release();
  return ok;
}

}  // namespace

bool setStatus(store::Archive& a, StatusTarget target, uint32_t id, uint8_t mark) {
  switch (target) {
    case StatusTarget::Message: {
      store::MsgNmbrRecord k;
      k.msgNumber = id;
      return markRecord(a, store::MsgNmbrRecord::kIdKey, k, mark);
    }
    case StatusTarget::Mail: {
      store::MailRecord k;
      k.mailId = id;
      return markRecord(a, store::MailRecord::kIdKey, k, mark);
    }
    case StatusTarget::Thread: {
      store::ThreadsRecord k;
      k.threadNumber = id;
      return markRecord(a, store::ThreadsRecord::kThreadKey, k, mark);
    }
    case StatusTarget::Section: {
      store::SectionsRecord k;
      k.secSysId = id;
      return markRecord(a, store::SectionsRecord::kSysIdKey, k, mark);
    }
    case StatusTarget::Person: {
      store::PersonRecord k;
      k.personId = id;
      return markRecord(a, store::PersonRecord::kPersonKey, k, mark);
    }
    case StatusTarget::Database: {
      store::opClose(a, store::open_mode::kShared, {file::kForums});
      store::ForumsRecord k;
      k.id = a.forumNumber;
      const bool ok = markRecord(a, store::ForumsRecord::kForumKey, k, mark);
      store::opClose(a, store::open_mode::kRelease, {file::kForums});
      if (ok) a.forumCheck = mark;
      return ok;
    }
  }
  return false;
}

uint8_t loadDatabaseStatus(store::Archive& a) {
  store::DatabaseInfo db;
  a.forumCheck = store::findDatabase(a, a.forumNumber, &db) ? db.status : 0;
  return a.forumCheck;
}

}  // namespace vn::browse
