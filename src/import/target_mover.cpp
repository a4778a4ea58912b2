// Opening and closing a target database, its transactions, the carbon-copy
// pass and the count passes. The move of the messages themselves is in
// message_move.cpp.

#include "import/target_mover.h"

#include "base/text_util.h"
#include "readers/decode/owner_match.h"
#include "store/access/access.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"

namespace vn::import {

using namespace store::file;
using store::RecordOp;
using store::Report;

TargetMover::TargetMover(store::Archive& a, const MoveSettings& settings) : a_(a), settings_(settings) {}

// Commits what the open transaction still holds before releasing the files, because close() alone
// resets tx_ and that rolls the uncommitted messages back.
TargetMover::~TargetMover() {
  commitOpen();
  close();
}

// Writes one record of any type the move uses. Report::RollBack makes a failed write roll the
// whole open transaction back. changes_ is the counter that commitIfDue compares with
// kCommitEvery.
template <class R>
bool TargetMover::write(const R& rec, int op, std::string* memo) {
  const bool ok = store::writeRecord(a_, R::kFile, RecordOp(op), &rec, memo, Report::RollBack).ok();
  // After the rollback, tx_ holds no live transaction. Any cached person, thread, section, count
  // or duplicate may name a record that was never stored, so both are dropped before false is
  // returned.
  if (!ok) {
    tx_.reset();  // the failed write rolled the transaction back
    dropCaches();
  }
  ++changes_;
  return ok;
}

// Explicit instantiations for the record types written by message_move.cpp.
template bool TargetMover::write(const store::MsgNmbrRecord&, int, std::string*);
template bool TargetMover::write(const store::MsgTextRecord&, int, std::string*);
template bool TargetMover::write(const store::MailRecord&, int, std::string*);
template bool TargetMover::write(const store::PersonRecord&, int, std::string*);
template bool TargetMover::write(const store::PLINKRecord&, int, std::string*);
template bool TargetMover::write(const store::SectionsRecord&, int, std::string*);
template bool TargetMover::write(const store::ThreadsRecord&, int, std::string*);
template bool TargetMover::write(const store::MsgStringRecord&, int, std::string*);
template bool TargetMover::write(const store::SIndexRecord&, int, std::string*);
template bool TargetMover::write(const store::ImportRegRecord&, int, std::string*);
template bool TargetMover::write(const store::CCRRecord&, int, std::string*);

namespace {

// The files of a target of `kind` that the move uses, opened when the target
// is opened and released when it is finished.
void openTargetFiles(store::Archive& a, store::OpenMode mode, DatabaseKind kind) {
  // opClose gets the same list for opening (kShared) and for releasing (kRelease), so open() and
  // close() handle the same files for a kind. Mail adds the carbon-copy and SIndex files,
  // Newsgroup the identifier-string file, and every other kind the imported-message register.
  switch (kind) {
    case DatabaseKind::Mail:
      store::opClose(a, mode, {kMail, kMsgText, kPerson, kCCR, kPLINK, kSIndex, kControl});
      break;
    case DatabaseKind::Newsgroup:
      store::opClose(a, mode,
                     {kMsgNmbr, kMsgText, kPerson, kSections, kThreads, kPLINK, kMsgString, kControl});
      break;
    default:
      store::opClose(a, mode,
                     {kMsgNmbr, kMsgText, kPerson, kSections, kThreads, kPLINK, kControl, kImportReg});
      break;
  }
}

}  // namespace

bool TargetMover::createCatalogueEntry(TargetEntry& target, TargetList& list) {
  // The Forums file is opened only for this call and released at the end, after success and
  // failure alike.
  store::opClose(a_, store::open_mode::kShared, {kForums});
  store::RecordFile* forums = a_.file(kForums);
  store::ForumsRecord rec;
  rec.id = target.id;
  rec.description = target.name;
  rec.type = StoredKind(target.kind);
  rec.dirNumber = target.dirNumber;
  rec.created = todaySerial();
  rec.wordListIndexNeedsUpdate = 1;
  rec.indexType = 1;
  // Another program may have taken the directory number meanwhile, or a
  // directory of that name may be left over: then the next free one is used.
  for (;;) {
    store::ForumsRecord found;
    // A number is taken when a catalogue entry already has it as its directory key or a directory
    // F<number> exists. For example, with 7 catalogued and F8 on disk, the number moves from 7 to
    // 8 and then to 9.
    const bool taken =
        forums->get(store::ForumsRecord::kDirKey, &rec, &found) == 0 ||
        store::existPath(a_, store::PathCheck::Check, a_.fileDir + "/F" + std::to_string(rec.dirNumber), {}, true) == 1;
    if (!taken) break;
    ++rec.dirNumber;
  }
  target.dirNumber = rec.dirNumber;
  // The directory comes first: a catalogue entry never names a directory
  // that is missing, and a directory left by an interrupted run is passed
  // over by the loop above next time.
  store::existPath(a_, store::PathCheck::Create, a_.fileDir + "/F" + std::to_string(rec.dirNumber), {}, true);
  const bool added = store::writeRecord(a_, RecordOp::Add, rec, Report::Show).ok();
  store::opClose(a_, store::open_mode::kRelease, {kForums});
  if (!added) return false;
  // Cleared and marked in the list so that a later open of the same entry does not add a second
  // catalogue record.
  target.isNew = false;
  list.markCreated(target.id);
  return true;
}

// Rewrites the target's catalogue entry with the given FOR:COUNTFLAG and, when withCount is set,
// FOR:MSGCOUNT taken from the record count of the Mail or MsgNmbr file. Returns false when the
// entry cannot be read or written.
bool TargetMover::setCountFlag(uint8_t flag, bool withCount) {
  store::opClose(a_, store::open_mode::kShared, {kForums});
  store::RecordFile* forums = a_.file(kForums);
  store::ForumsRecord key, rec;
  key.id = target_.id;
  bool ok = forums->get(store::ForumsRecord::kForumKey, &key, &rec) == 0;
  if (ok) {
    // Only the call from open() passes 1, so countsWereStale_ keeps the flag as it stood before
    // this import set it.
    if (flag == 1) countsWereStale_ = rec.countFlag != 0;
    rec.countFlag = flag;
    if (withCount) {
      store::RecordFile* messages = a_.file(target_.kind == DatabaseKind::Mail ? kMail : kMsgNmbr);
      rec.msgCount = uint32_t(messages->records());
    }
    ok = store::writeRecord(a_, RecordOp::Put, rec, Report::Show).ok();
  }
  store::opClose(a_, store::open_mode::kRelease, {kForums});
  return ok;
}

bool TargetMover::open(TargetEntry& target, TargetList& list, const readers::OwnerIdentity& owner) {
  // Closing first rolls back any uncommitted work of a previous target and releases its files.
  close();
  if (target.isNew && !createCatalogueEntry(target, list)) return false;
  if (!store::selectDatabase(a_, target.id)) return false;
  // The directory's Ref record: written for a new database, and completed
  // should an earlier run have stopped between the catalogue entry and its
  // Ref (it is written only when it differs).
  (void)store::updRef(a_, Report::Show);
  target_ = target;
  ownerIdentity_ = owner;
  openTargetFiles(a_, store::open_mode::kShared, target_.kind);
  open_ = true;
  sections_.clear();
  persons_.clear();
  threads_.clear();
  counts_.clear();
  duplicateOf_.clear();
  owner_ = PersonRef{};
  countStarted_ = ccStarted_ = false;
  if (!setCountFlag(1, false)) return false;

  // A Mail target reads the owner's person here from the archive's person identifier. Other kinds
  // load every section into sections_, keyed by number and description.
  if (target_.kind == DatabaseKind::Mail) {
    if (a_.personId != 0) personById(a_.personId, &owner_);
  } else {
    store::RecordFile* sections = a_.file(kSections);
    store::SectionsRecord s;
    if (sections->setStart(store::SectionsRecord::kSysIdKey) == 0)
      while (sections->next(&s) == 0) sections_[{s.sectionNumber, s.description.str()}] = s.secSysId;
  }
  // Positions the temporary file at this target's key with message number 0. moveStep then reads
  // on with next() and ends the pass at the first record of another target.
  store::NewHRRecord first;
  first.internal = target_.id;
  first.msgNumber = 0;
  return a_.file(kNewHR)->setByKey(store::NewHRRecord::kMsgKey, &first) == 0;
}

bool TargetMover::beginOver(std::initializer_list<int> files) {
  // When the transaction does not start, tx_ is reset so that nothing takes it for an open one.
  tx_.emplace(a_, 5, std::span<const int>(files.begin(), files.size()));
  changes_ = 0;
  if (*tx_) return true;
  tx_.reset();
  return false;
}

bool TargetMover::beginMove() {
  // pass_ chooses the files: 0 covers everything the move of one message can change for the kind,
  // 22 the mail and carbon-copy files, 1 persons, 6 threads, and any other value sections.
  // commitIfDue relies on pass_ still naming the current pass when it reopens a transaction.
  switch (pass_) {
    case 0:
      switch (target_.kind) {
        case DatabaseKind::Mail:
          return beginOver({kMail, kMsgText, kPerson, kControl, kSIndex, kPLINK});
        case DatabaseKind::Newsgroup:
          return beginOver({kMsgNmbr, kMsgText, kPerson, kSections, kThreads, kControl, kMsgString, kPLINK});
        default:
          return beginOver({kMsgNmbr, kMsgText, kPerson, kSections, kThreads, kControl, kImportReg, kPLINK});
      }
    case 22:
      return beginOver({kMail, kCCR});
    case 1:
      return beginOver({kPerson});
    case 6:
      return beginOver({kThreads});
    default:
      return beginOver({kSections});
  }
}

bool TargetMover::commitIfDue() {
  // With changes_ at 400 nothing happens. At 401 the transaction is committed and a new one is
  // begun over the same files.
  if (changes_ <= kCommitEvery) return true;
  return commitOpen() && beginMove();
}

bool TargetMover::commitOpen() {
  // Without a transaction, as after a rolled-back write, there is nothing to commit.
  if (!tx_) return true;
  changes_ = 0;
  const store::Result committed = tx_->commit();  // rolled back when it fails
  // The cause is read before reset() destroys the transaction that holds it.
  const std::string cause = tx_->errorText();
  tx_.reset();
  if (committed) {
    // Only a good commit zeroes uncommitted_. After a failure it keeps the lost imports for
    // uncommittedImports().
    uncommitted_ = 0;
    return true;
  }
  const int rc = committed.code();
  dropCaches();
  const std::string where = a_.fileDir + "/" + a_.dirName;
  a_.channel().message(
      "Import stopped",
      (rc == store::err::kDiskFull
           ? "The disk holding " + where + " is full: the last messages could not be saved.\r\n"
           : "The last messages could not be saved in " + where + ": " + cause + ".\r\n") +
          "They were rolled back; every message saved before is kept, and the message counts of \"" +
          target_.name + "\" are marked out of date.\r\n" +
          (rc == store::err::kDiskFull ? "Free some disk space, then run the import again."
                                       : "Check the disk, then run the import again.") +
          " Messages already saved are recognised and not stored twice.");
  return false;
}

void TargetMover::dropCaches() {
  sections_.clear();
  persons_.clear();
  threads_.clear();
  counts_.clear();
  duplicateOf_.clear();
  // The owner's person is read from the catalogue at open and exists.
  personIt_ = counts_.persons.end();
  threadIt_ = counts_.threads.end();
  sectionIt_ = counts_.sections.end();
  countStarted_ = ccStarted_ = false;
}

PassStatus TargetMover::moveStep(uint32_t quantum, uint64_t* imported, uint64_t* skipped) {
  // The first call, and any call after a failure has reset tx_, begins a move-pass transaction.
  if (!tx_) {
    pass_ = 0;
    if (!beginMove()) return PassStatus::Failed;
  }
  store::RecordFile* temp = a_.file(kNewHR);
  store::NewHRRecord nhr;
  std::string text;
  for (uint32_t i = 0; i < quantum; ++i) {
    if (temp->next(&nhr, &text) != 0 || nhr.internal != target_.id)
      return commitOpen() ? PassStatus::Done : PassStatus::Failed;
    switch (moveOne(nhr, text)) {
      case MoveResult::Failed:
        // Resetting discards every message since the last commit, so the caches that may name them
        // go too.
        tx_.reset();  // rolls back
        dropCaches();
        return PassStatus::Failed;
      case MoveResult::Duplicate:
        ++*skipped;
        if (observer_) observer_(nhr, MoveResult::Duplicate);
        break;
      case MoveResult::Imported:
        ++*imported;
        ++uncommitted_;
        if (observer_) observer_(nhr, MoveResult::Imported);
        break;
    }
    if (!commitIfDue()) return PassStatus::Failed;
  }
  return PassStatus::More;
}

bool TargetMover::wantsCarbonCopies() {
  // Only a Mail target with a non-empty carbon-copy temporary file qualifies. Its keys are built
  // first, and a duplicate-key result still counts as usable.
  if (target_.kind != DatabaseKind::Mail) return false;
  store::RecordFile* cc = a_.file(kCCTemp);
  if (cc == nullptr || cc->records() == 0) return false;
  const int rc = cc->buildKeys();
  return rc == 0 || rc == store::err::kDuplicateKey;
}

PassStatus TargetMover::carbonCopyStep(uint32_t quantum) {
  store::RecordFile* temp = a_.file(kCCTemp);
  // The first call opens the Mail/CCR transaction and reads the temporary file from its start in
  // identifier-key order. ccStarted_ is cleared at the end or by dropCaches, so a later call
  // starts over.
  if (!ccStarted_) {
    pass_ = 22;
    if (!beginMove()) return PassStatus::Failed;
    temp->setStart(store::CCTempRecord::kIdKey);
    ccStarted_ = true;
    ccMail_ = 0;
    ccMailFound_ = false;
  }
  store::RecordFile* mail = a_.file(kMail);
  store::RecordFile* ccr = a_.file(kCCR);
  store::CCTempRecord cct;
  for (uint32_t i = 0; i < quantum; ++i) {
    if (temp->next(&cct) != 0) {
      ccStarted_ = false;
      return commitOpen() ? PassStatus::Done : PassStatus::Failed;
    }
    if (const auto dup = duplicateOf_.find(cct.mailId); dup != duplicateOf_.end()) cct.mailId = dup->second;
    // The mail is looked up only when the identifier differs from the previous record's, so a run
    // of consecutive copies of one mail reads and flags it once. A ccMail_ of 0 forces the lookup.
    if (cct.mailId != ccMail_ || ccMail_ == 0) {
      ccMail_ = cct.mailId;
      store::MailRecord key, m;
      key.mailId = cct.mailId;
      ccMailFound_ = mail->get(store::MailRecord::kIdKey, &key, &m) == 0;
      if (ccMailFound_ && m.ccr != 1) {
        m.ccr = 1;
        if (!write(m, int(RecordOp::Put))) return PassStatus::Failed;
      }
    }
    // Copies of a mail missing from this database, and copies matching the owner's identity, are
    // skipped without a write.
    if (!ccMailFound_) continue;
    if (!readers::MatchOwner::test(ownerIdentity_, cct.rCisAdress.view())) continue;
    store::CCRRecord rec;
    rec.mailId = cct.mailId;
    rec.rName = cct.rName;
    rec.rCisAdress = cct.rCisAdress;
    rec.recipType = cct.recipType;
    if (ccr->duplicateCheck(&rec)) continue;  // kept from an earlier, interrupted run
    if (!write(rec, int(RecordOp::Add))) return PassStatus::Failed;
    if (!commitIfDue()) return PassStatus::Failed;
  }
  return PassStatus::More;
}

// The pass numbers match the cases of beginMove.
std::vector<int> TargetMover::countPasses() const {
  switch (target_.kind) {
    case DatabaseKind::Mail:
      return {1};
    case DatabaseKind::Newsgroup:
      return {1, 6};
    default:
      return {1, 6, 12};
  }
}

PassStatus TargetMover::countStep(int pass, uint32_t quantum) {
  // On the first call of a pass, its transaction is begun and each iterator is set to the start of
  // the tables that the move pass filled.
  if (!countStarted_) {
    pass_ = pass;
    if (!beginMove()) return PassStatus::Failed;
    personIt_ = counts_.persons.begin();
    threadIt_ = counts_.threads.begin();
    sectionIt_ = counts_.sections.begin();
    countStarted_ = true;
  }
  for (uint32_t i = 0; i < quantum; ++i) {
    bool ok = true;
    // Each entry adds this import's counts to the stored ones. For example, a person with
    // FROMCOUNT 10 who sent 3 imported messages ends with 13. A record that cannot be read is
    // passed over.
    if (pass == 1) {
      if (personIt_ == counts_.persons.end()) break;
      store::PersonRecord key, p;
      key.personId = personIt_->first;
      if (a_.file(kPerson)->get(store::PersonRecord::kPersonKey, &key, &p) == 0) {
        p.fromCount += personIt_->second.sent;
        p.toCount += personIt_->second.received;
        ok = write(p, int(RecordOp::Put));
      }
      if (!ok) return PassStatus::Failed;  // the tables were dropped with the rolled-back changes
      ++personIt_;
    } else if (pass == 6) {
      if (threadIt_ == counts_.threads.end()) break;
      store::ThreadsRecord key, t;
      key.threadNumber = threadIt_->first;
      if (a_.file(kThreads)->get(store::ThreadsRecord::kThreadKey, &key, &t) == 0) {
        t.msgCount += threadIt_->second;
        ok = write(t, int(RecordOp::Put));
      }
      if (!ok) return PassStatus::Failed;
      ++threadIt_;
    } else {
      if (sectionIt_ == counts_.sections.end()) break;
      store::SectionsRecord key, s;
      key.secSysId = sectionIt_->first;
      if (a_.file(kSections)->get(store::SectionsRecord::kSysIdKey, &key, &s) == 0) {
        s.msgCount += sectionIt_->second;
        ok = write(s, int(RecordOp::Put));
      }
      if (!ok) return PassStatus::Failed;
      ++sectionIt_;
    }
    if (!commitIfDue()) return PassStatus::Failed;
  }
  // A break at the end of a table leads here on the same call, so the pass ends without an extra
  // empty tick.
  const bool done = (pass == 1 && personIt_ == counts_.persons.end()) ||
                    (pass == 6 && threadIt_ == counts_.threads.end()) ||
                    (pass == 12 && sectionIt_ == counts_.sections.end());
  if (!done) return PassStatus::More;
  countStarted_ = false;
  return commitOpen() ? PassStatus::Done : PassStatus::Failed;
}

bool TargetMover::finish() {
  // A failed commit returns false before the catalogue is touched, which leaves the counts marked
  // out of date.
  if (!commitOpen()) return false;
  // A flag of 1 found at open stays, since this import only added its own messages to counts that
  // were already wrong. The message count is re-read from the file either way.
  const bool ok = setCountFlag(countsWereStale_ ? 1 : 0, true);
  close();
  return ok;
}

void TargetMover::close() {
  if (!open_) return;
  tx_.reset();  // rolls back what was not committed
  openTargetFiles(a_, store::open_mode::kRelease, target_.kind);
  open_ = false;
}

}  // namespace vn::import
