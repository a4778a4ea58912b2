// Moving one temporary record into the current target: sections, threads,
// persons, duplicate detection, and the message, text, identifier-string and
// register records, for mail, forum and newsgroup messages.

#include <cstring>

#include "import/target_mover.h"
#include "base/text_util.h"
#include "readers/decode/cis_address.h"
#include "readers/decode/encoded_word.h"
#include "store/access/access.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"

namespace vn::import {

using namespace store::file;
using store::RecordOp;

namespace {

constexpr int kAdd = int(RecordOp::Add);
constexpr int kPut = int(RecordOp::Put);
constexpr int kDelete = int(RecordOp::Delete);

std::string_view first(std::string_view s, std::size_t n) {
  return s.substr(0, std::min(n, s.size()));
}

}  // namespace

MoveResult TargetMover::moveOne(store::NewHRRecord& nhr, std::string& text) {
  if (target_.kind == DatabaseKind::Mail) return moveMail(nhr, text);
  uint32_t secSysId = 0;
  if (!findSection(nhr, &secSysId)) return MoveResult::Failed;
  if (target_.kind == DatabaseKind::Newsgroup) return moveNewsgroup(nhr, text, secSysId);
  return moveForum(nhr, text, secSysId);
}

// --- sections and threads ---------------------------------------------------------

bool TargetMover::findSection(const store::NewHRRecord& nhr, uint32_t* secSysId) {
  std::pair<uint32_t, std::string> key{nhr.sectionNumber, nhr.secDescription.str()};
  if (auto it = sections_.find(key); it != sections_.end()) {
    *secSysId = it->second;
    return true;
  }
  store::SectionsRecord rec;
  rec.description = nhr.secDescription;
  if (target_.kind == DatabaseKind::Newsgroup && nhr.sectionNumber != 0) {
    // A newsgroup is a section whose number and identifier are the group's
    // target entry identifier; a known one only gets its name updated.
    store::SectionsRecord found;
    rec.secSysId = rec.sectionNumber = nhr.sectionNumber;
    if (a_.file(kSections)->get(store::SectionsRecord::kSysIdKey, &rec, &found) == 0) {
      found.description = nhr.secDescription;
      if (!write(found, kPut)) return false;
    } else if (!write(rec, kAdd)) {
      return false;
    }
  } else {
    rec.sectionNumber = nhr.sectionNumber;
    rec.secSysId = store::nextNr(a_);
    if (rec.secSysId == 0) {
      a_.channel().message("Warning!", "Transaction Frame Error!");
      return false;
    }
    if (!write(rec, kAdd)) return false;
  }
  sections_.emplace(std::move(key), rec.secSysId);
  *secSysId = rec.secSysId;
  return true;
}

bool TargetMover::findThread(uint32_t secSysId, std::string_view heading, uint32_t* threadNumber,
                             std::string* alpha) {
  heading = readers::TrimRight(heading);
  std::string cacheKey(reinterpret_cast<const char*>(&secSysId), sizeof secSysId);
  cacheKey += heading;
  if (const auto it = threads_.find(cacheKey); it != threads_.end()) {
    *threadNumber = it->second.first;
    *alpha = it->second.second;
    return true;
  }
  store::ThreadsRecord key, t;
  key.secSysId = secSysId;
  key.setHeading(heading);
  store::RecordFile* threads = a_.file(kThreads);
  if (threads->setByKey(store::ThreadsRecord::kSecKey, &key) == 0) {
    while (threads->next(&t) == 0 && t.secSysId == secSysId && t.alpha == key.alpha) {
      if (t.heading() == heading) {
        *threadNumber = t.threadNumber;
        *alpha = t.alpha.str();
        threads_.emplace(std::move(cacheKey), std::make_pair(*threadNumber, *alpha));
        return true;
      }
    }
  }
  key.threadNumber = store::nextNr(a_);
  if (key.threadNumber == 0) {
    a_.channel().message("Warning!", "Transaction Frame Error!");
    return false;
  }
  if (!write(key, kAdd)) return false;
  *threadNumber = key.threadNumber;
  *alpha = key.alpha.str();
  threads_.emplace(std::move(cacheKey), std::make_pair(*threadNumber, *alpha));
  return true;
}

// --- persons ------------------------------------------------------------------------

bool TargetMover::personById(uint32_t id, PersonRef* out) {
  store::PersonRecord key, p;
  key.personId = id;
  if (a_.file(kPerson)->get(store::PersonRecord::kPersonKey, &key, &p) != 0) return false;
  out->id = p.personId;
  out->lastName = p.lastName.str();
  return true;
}

bool TargetMover::addPers(std::string_view name, std::string_view address, PersonRef* out) {
  const std::string identity = personString(name, address);
  if (auto it = persons_.find(identity); it != persons_.end()) {
    *out = it->second;
    return true;
  }
  store::PersonRecord key, p;
  key.personString = identity;
  bool found = a_.file(kPerson)->get(store::PersonRecord::kStringKey, &key, &p) == 0;
  if (found) {
    *out = {p.personId, p.lastName.str()};
  } else {
    // A person merged into another leaves its identity in PLINK.
    store::PLINKRecord link, l;
    link.personString = identity;
    const bool linked = a_.file(kPLINK)->get(store::PLINKRecord::kStringKey, &link, &l) == 0;
    if (linked) found = personById(l.personId, out);
    if (!found) {
      p = store::PersonRecord{};
      p.personId = store::nextNr(a_);
      if (p.personId == 0) {
        a_.channel().message(
            a_.file(kPerson)->name(),
            "A new person ID could not be generated \r\nThe last transaction is rolled back.");
        return false;
      }
      p.personString = identity;
      p.address = address;
      const readers::PersonName parsed = readers::ParseName(readers::TrimRight(name));
      p.lastName = parsed.last;
      p.firstName = parsed.first;
      if (!write(p, kAdd)) return false;
      if (linked) {
        // The link points to a person that no longer exists.
        if (a_.file(kPLINK)->get(store::PLINKRecord::kStringKey, &link, &l) == 0 && !write(l, kDelete))
          return false;
      }
      *out = {p.personId, p.lastName.str()};
    }
  }
  persons_.emplace(identity, *out);
  return true;
}

bool TargetMover::ownerPerson(std::string_view name, std::string_view address, PersonRef* out) {
  if (owner_.id != 0) {
    *out = owner_;
    return true;
  }
  return addPers(name, address, out);
}

// --- mail ------------------------------------------------------------------------------

uint32_t TargetMover::duplicateMail(const store::MailRecord& mail, const std::string& text) {
  store::RecordFile* mails = a_.file(kMail);
  store::MailRecord key = mail, m;
  key.mailId = UINT32_MAX;  // the first of this date and time in descending order
  if (mails->setByKey(store::MailRecord::kDateKey, &key) != 0) return 0;
  while (mails->next(&m) == 0 && m.date == mail.date && m.time == mail.time) {
    if (m.fromId != mail.fromId || m.toId != mail.toId) continue;
    if (!readers::EqualsNoCaseAscii(m.subject.view(), mail.subject.view())) continue;
    store::MsgTextRecord tkey, t;
    tkey.msgNumber = m.mailId;
    if (a_.file(kMsgText)->get(store::MsgTextRecord::kIdKey, &tkey, &t, &textBuffer_) != 0) continue;
    if (textMatch(textBuffer_, text)) return m.mailId;
  }
  return 0;
}

MoveResult TargetMover::moveMail(store::NewHRRecord& nhr, std::string& text) {
  auto decoded = [](std::string_view s, std::size_t width) {
    s = readers::TrimRight(s);
    return s.empty() ? std::string() : std::string(readers::TrimRight(readers::DecodeEncodedWord(s, width)));
  };
  std::string sender = decoded(nhr.sName.view(), 60);
  std::string receiver = decoded(nhr.rName.view(), 60);
  const std::string subject = decoded(nhr.heading.view(), 100);
  if (sender.empty()) sender = "Name Unknown";
  if (receiver.empty()) receiver = "Name Unknown";

  PersonRef from, to;
  const bool inBox = nhr.mailType == 1, outBox = nhr.mailType == 2;
  if (!(inBox ? ownerPerson(receiver, nhr.rCisAdress.view(), &to)
              : addPers(receiver, nhr.rCisAdress.view(), &to)))
    return MoveResult::Failed;
  if (!(outBox ? ownerPerson(sender, nhr.sCisAdress.view(), &from)
               : addPers(sender, nhr.sCisAdress.view(), &from)))
    return MoveResult::Failed;
  const PersonRef& pair = outBox ? to : from;

  store::MailRecord m;
  m.date = nhr.date;
  m.time = cutToMinute(nhr.time);
  m.subject = first(subject, 50);
  m.mailId = nhr.refNumber;
  m.fromId = from.id;
  m.fromAlpha = first(from.lastName, 10);
  m.toId = to.id;
  m.toAlpha = first(to.lastName, 10);
  m.pairId = pair.id;
  m.pairAlpha = first(pair.lastName, 25);
  m.recipType = nhr.recipType;
  if (const uint32_t archived = duplicateMail(m, text)) {
    duplicateOf_[m.mailId] = archived;
    return MoveResult::Duplicate;
  }
  if (!write(m, kAdd)) return MoveResult::Failed;

  store::MsgTextRecord t;
  t.msgNumber = m.mailId;
  t.date = settings_.importDate;
  t.time = settings_.importTime;
  if (!write(t, kAdd, &text)) return MoveResult::Failed;

  if (settings_.mailTopic != 0) {
    store::SIndexRecord s, found;
    s.id = settings_.mailTopic;
    s.msgNumber = m.mailId;
    if (a_.file(kSIndex)->get(store::SIndexRecord::kIdKey, &s, &found) != 0 && !write(s, kAdd))
      return MoveResult::Failed;
  }
  counts_.addSent(from.id);
  counts_.addReceived(to.id);
  return MoveResult::Imported;
}

// --- forum and newsgroup messages ---------------------------------------------------

MoveResult TargetMover::writeMessage(const store::NewHRRecord& nhr, std::string& text, uint32_t msgNumber,
                                     uint32_t refNumber, uint32_t secSysId, uint32_t threadNumber,
                                     const std::string& threadAlpha, const PersonRef& from,
                                     const PersonRef& to, bool* isNew) {
  store::RecordFile* messages = a_.file(kMsgNmbr);
  store::MsgNmbrRecord rec, existing;
  rec.msgNumber = msgNumber;
  *isNew = messages->get(store::MsgNmbrRecord::kIdKey, &rec, &existing) != 0;
  rec.secSysId = secSysId;
  rec.refNumber = refNumber;
  rec.threadNumber = threadNumber;
  rec.threadAlpha = threadAlpha;
  rec.fromId = from.id;
  rec.fromAlpha = first(from.lastName, 10);
  rec.toId = to.id;
  rec.toAlpha = first(to.lastName, 10);
  rec.date = nhr.date;
  if (!write(rec, *isNew ? kAdd : kPut)) return MoveResult::Failed;

  store::MsgTextRecord t, old;
  t.msgNumber = msgNumber;
  t.date = settings_.importDate;
  t.time = settings_.importTime;
  if (*isNew) {
    if (!write(t, kAdd, &text)) return MoveResult::Failed;
  } else if (a_.file(kMsgText)->get(store::MsgTextRecord::kIdKey, &t, &old) == 0) {
    if (!write(t, kPut, &text)) return MoveResult::Failed;
  }
  if (*isNew) {
    counts_.addSent(from.id);
    counts_.addReceived(to.id);
    counts_.addThread(threadNumber);
    counts_.addSection(secSysId);
  }
  return MoveResult::Imported;
}

MoveResult TargetMover::moveForum(store::NewHRRecord& nhr, std::string& text, uint32_t secSysId) {
  const uint32_t msgNumber = nhr.msgNumber;
  const uint32_t refNumber = nhr.refNumber == msgNumber ? 0 : nhr.refNumber;

  uint32_t threadNumber = 0;
  std::string threadAlpha;
  store::MsgNmbrRecord key, parent;
  key.msgNumber = refNumber;
  if (refNumber != 0 && a_.file(kMsgNmbr)->get(store::MsgNmbrRecord::kIdKey, &key, &parent) == 0) {
    threadNumber = parent.threadNumber;
    threadAlpha = parent.threadAlpha.str();
  } else if (!findThread(secSysId, nhr.heading.view(), &threadNumber, &threadAlpha)) {
    return MoveResult::Failed;
  }

  PersonRef from, to;
  if (!addPers(nhr.sName.view(), nhr.sCisAdress.view(), &from)) return MoveResult::Failed;
  if (!(nhr.rName.blank() && nhr.rCisAdress.blank()) &&
      !addPers(nhr.rName.view(), nhr.rCisAdress.view(), &to))
    return MoveResult::Failed;

  bool isNew = false;
  const MoveResult r =
      writeMessage(nhr, text, msgNumber, refNumber, secSysId, threadNumber, threadAlpha, from, to, &isNew);
  if (r != MoveResult::Imported) return r;

  // The register is kept keyed in the same transaction as the message, so
  // it never names a message the archive lost, nor misses one it holds.
  store::ImportRegRecord reg, found;
  reg.forumNumber = target_.id;
  reg.msgNumber = msgNumber;
  if (a_.file(kImportReg)->get(store::ImportRegRecord::kIdKey, &reg, &found) != 0 && !write(reg, kAdd))
    return MoveResult::Failed;
  return MoveResult::Imported;
}

MoveResult TargetMover::moveNewsgroup(store::NewHRRecord& nhr, std::string& text, uint32_t secSysId) {
  store::RecordFile* tempIds = a_.file(kTempID);
  store::RecordFile* strings = a_.file(kMsgString);
  store::RecordFile* messages = a_.file(kMsgNmbr);

  // Identity: a message whose identifier string is known takes the number
  // stored for it (reserved by a reply, or its own from an earlier import).
  uint32_t msgNumber = nhr.msgNumber;
  store::TempIDRecord tkey, tid;
  tkey.msgNumber = nhr.msgNumber;
  const bool hasIdString = tempIds->get(store::TempIDRecord::kIdKey, &tkey, &tid) == 0 && !tid.idString.blank();
  if (hasIdString) {
    store::MsgStringRecord skey, mst;
    skey.idString = tid.idString;
    if (strings->get(store::MsgStringRecord::kIdStringKey, &skey, &mst) == 0) {
      msgNumber = mst.msgNumber;
      store::MsgNmbrRecord mkey, existing;
      mkey.msgNumber = msgNumber;
      if (messages->get(store::MsgNmbrRecord::kIdKey, &mkey, &existing) == 0 && !settings_.allowReimport)
        return MoveResult::Duplicate;
    } else {
      skey.msgNumber = nhr.msgNumber;
      if (!write(skey, kAdd)) return MoveResult::Failed;
    }
  }

  // Parent: the identifier string answered gives its number; an unknown one
  // is reserved for the parent should it arrive later.
  uint32_t refNumber = 0;
  uint32_t threadNumber = 0;
  std::string threadAlpha;
  PersonRef to;
  bool parentFound = false;
  tkey.msgNumber = nhr.refNumber;
  if (nhr.refNumber != 0 && tempIds->get(store::TempIDRecord::kIdKey, &tkey, &tid) == 0 &&
      !tid.idString.blank()) {
    store::MsgStringRecord skey, mst;
    skey.idString = tid.idString;
    if (strings->get(store::MsgStringRecord::kIdStringKey, &skey, &mst) == 0) {
      refNumber = mst.msgNumber;
      store::MsgNmbrRecord mkey, parent;
      mkey.msgNumber = refNumber;
      if (refNumber != msgNumber && messages->get(store::MsgNmbrRecord::kIdKey, &mkey, &parent) == 0) {
        parentFound = true;
        threadNumber = parent.threadNumber;
        threadAlpha = parent.threadAlpha.str();
        if (parent.fromId != 0)
          personById(parent.fromId, &to);  // the reply's receiver is the parent's sender
      }
    } else {
      skey.msgNumber = nhr.refNumber;
      if (!write(skey, kAdd)) return MoveResult::Failed;
      refNumber = nhr.refNumber;
    }
  }
  if (refNumber == msgNumber) refNumber = 0;
  if (!parentFound && !findThread(secSysId, nhr.heading.view(), &threadNumber, &threadAlpha))
    return MoveResult::Failed;

  PersonRef from;
  if (!addPers(nhr.sName.view(), nhr.sCisAdress.view(), &from)) return MoveResult::Failed;
  if (!parentFound && !(nhr.rName.blank() && nhr.rCisAdress.blank()) &&
      !addPers(nhr.rName.view(), nhr.rCisAdress.view(), &to))
    return MoveResult::Failed;

  // An article without an identifier string is known by its sender, date,
  // thread (its subject) and text instead, as mail is.
  if (!hasIdString && !settings_.allowReimport && duplicateArticle(nhr.date, from.id, threadNumber, text))
    return MoveResult::Duplicate;

  bool isNew = false;
  return writeMessage(nhr, text, msgNumber, refNumber, secSysId, threadNumber, threadAlpha, from, to, &isNew);
}

bool TargetMover::duplicateArticle(int32_t date, uint32_t fromId, uint32_t threadNumber, const std::string& text) {
  store::RecordFile* messages = a_.file(kMsgNmbr);
  store::MsgNmbrRecord key, m;
  key.date = date;
  key.msgNumber = UINT32_MAX;  // the first of this date in descending order
  if (messages->setByKey(store::MsgNmbrRecord::kDateKey, &key) != 0) return false;
  while (messages->next(&m) == 0 && m.date == date) {
    if (m.fromId != fromId || m.threadNumber != threadNumber) continue;
    store::MsgTextRecord tkey, t;
    tkey.msgNumber = m.msgNumber;
    if (a_.file(kMsgText)->get(store::MsgTextRecord::kIdKey, &tkey, &t, &textBuffer_) != 0) continue;
    if (textMatch(textBuffer_, text)) return true;
  }
  return false;
}

}  // namespace vn::import
