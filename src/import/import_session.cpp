#include "import/import_session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "base/text_util.h"
#include "store/access/access.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::import {

using store::file::kCCTemp;
using store::file::kImportReg;
using store::file::kNewHR;
using store::file::kTempID;

namespace {

// A catalogue byte that names no kind is taken as a forum.
DatabaseKind targetKind(uint8_t type) {
  const DatabaseKind kind = KindOf(type);
  return kind == DatabaseKind::None ? DatabaseKind::Forum : kind;
}

// Appends one record to a temporary file; a failure is shown like any
// record-add error and the reader goes on.
template <class R>
bool appendTemp(store::Archive& a, const R& rec, std::string_view memo = {}) {
  if (!store::findFile(R::kFile)->memo)
    return store::writeRecord(a, store::RecordOp::Append, rec, store::Report::Show).ok();
  // One text buffer per thread, reused: no allocation per message.
  thread_local std::string text;
  text.assign(memo);
  return store::writeRecord(a, store::RecordOp::Append, rec, store::Report::Show, &text).ok();
}

}  // namespace

ImportSession::ImportSession(store::Archive& a, const ImportJob& job, uint32_t recordsPerStep) : a_(a) {
  options_.formatCode = job.formatCode;
  options_.formatName = job.formatName;
  options_.targetForum = job.targetForum;
  options_.targetMail = job.targetMail;
  options_.importMail = job.importMail;
  options_.importForum = job.importForum;
  options_.importNewsgroup = job.importNewsgroup;
  options_.messageFilter = job.messageFilter;
  options_.reimportAllowed = job.allowReimport;
  options_.mailTopic = job.mailTopic;
  options_.recordsPerStep = recordsPerStep;
  options_.compactDateOrder = static_cast<uint8_t>(store::generalSetting(a, 66));
}

ImportSession::~ImportSession() {
  releaseCounter();
  closeFiles();
}

UserChannel& ImportSession::user() {
  return a_.channel();
}

bool ImportSession::begin() {
  using namespace store::open_mode;
  store::existPath(a_, store::PathCheck::Create, a_.tempDir, {}, true);
  // The temporary files are the installation's, one set in its temporary
  // directory: a second import must not empty them under the first one.
  importLock_ = ::open((a_.tempDir + "/IMPORT.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (importLock_ < 0 || ::flock(importLock_, LOCK_EX | LOCK_NB) != 0) {
    a_.channel().message("Warning!",
                         "Another import is running in this installation.\r\nImport will not proceed!");
    return false;
  }
  if (!store::takeIdCounter(a_)) {
    a_.channel().message("Warning!", "No access to Control File!\r\nImport will not proceed!");
    return false;
  }
  counterHeld_ = true;
  store::opClose(a_, kRemove, {kNewHR, kCCTemp, kTempID});
  store::opClose(a_, kExclusive, {kNewHR, kCCTemp, kTempID});
  tempOpen_ = true;
  for (int f : {kNewHR, kCCTemp, kTempID}) a_.file(f)->setBuffered(true);
  store::opClose(a_, kShared, {kImportReg});
  registerOpen_ = true;
  loadTargets();
  if (const TargetEntry* forum = targets_.find(options_.targetForum)) options_.targetForumName = forum->name;
  if (options_.targetMail != 0) loadOwner(options_.targetMail);
  return true;
}

void ImportSession::loadTargets() {
  std::vector<CatalogueRow> rows;
  store::opClose(a_, store::open_mode::kShared, {store::file::kForums});
  store::RecordFile* forums = a_.file(store::file::kForums);
  store::ForumsRecord rec;
  if (forums->setStart(store::ForumsRecord::kForumKey) == 0) {
    while (forums->next(&rec) == 0) {
      rows.push_back({rec.id, rec.description.str(), rec.dirNumber, rec.noImport == 1, targetKind(rec.type),
                      rec.redirNow});
    }
  }
  store::opClose(a_, store::open_mode::kRelease, {store::file::kForums});
  targets_.load(rows);
}

const readers::OwnerIdentity& ImportSession::loadOwner(uint32_t databaseId) {
  owner_ = readers::OwnerIdentity{};
  store::DatabaseInfo db;
  if (!store::findDatabase(a_, databaseId, &db)) return owner_;
  owner_.mainAddress = readers::LowerAscii(db.mailAddress);
  for (std::size_t i = 0; i < owner_.altAddresses.size(); ++i)
    owner_.altAddresses[i] = readers::LowerAscii(db.altAddresses[i]);
  owner_.name = std::string_view(db.description).substr(0, std::min<std::size_t>(db.description.size(), 40));
  owner_.personId = db.personId;
  return owner_;
}

bool ImportSession::hasTarget(std::string_view upperName) const {
  return targets_.findByName(upperName) != nullptr;
}

readers::TargetInfo ImportSession::lookupOrCreate(std::string_view name, DatabaseKind expected) {
  const Resolved r = targets_.lookupOrCreate(name, expected == DatabaseKind::Newsgroup,
                                             [this] { return store::nextNr(a_); });
  readers::TargetInfo info;
  info.id = r.id;
  info.include = r.id != 0 && r.include;
  info.kind = r.kind;
  info.sectionNumber = r.sectionNumber;
  info.sectionName = r.sectionName;
  return info;
}

uint32_t ImportSession::takeNext() {
  const uint32_t n = store::drawId(a_);
  report_.numberTaken(n);
  return n;
}

bool ImportSession::writeTempId(std::string_view idString, uint32_t msgNumber) {
  store::TempIDRecord rec;
  rec.idString = idString;
  rec.msgNumber = msgNumber;
  return appendTemp(a_, rec);
}

bool ImportSession::appendNewHR(const store::NewHRRecord& record, std::string_view text) {
  if (!appendTemp(a_, record, text)) return false;
  targets_.markReceived(record.internal);
  report_.appended(record.internal, record.msgNumber);
  ++appended_;
  flushIfDue();
  return true;
}

bool ImportSession::writeCarbonCopy(uint32_t mailId, std::string_view name, std::string_view address,
                                    std::string_view recipType) {
  store::CCTempRecord rec;
  rec.mailId = mailId;
  rec.rName = name;
  rec.rCisAdress = address;
  rec.recipType = recipType;
  return appendTemp(a_, rec);
}

bool ImportSession::wasImported(uint32_t forumId, uint32_t msgNumber) const {
  store::RecordFile* reg = a_.file(kImportReg);
  if (reg == nullptr) return false;
  store::ImportRegRecord key, found;
  key.forumNumber = forumId;
  key.msgNumber = msgNumber;
  return reg->get(store::ImportRegRecord::kIdKey, &key, &found) == 0;
}

void ImportSession::flushIfDue() {
  if (appended_ - appendedAtFlush_ > kFlushEvery) flushAll();
}

bool ImportSession::flushAll() {
  appendedAtFlush_ = appended_;
  bool ok = true;
  for (int f : {kNewHR, kCCTemp, kTempID}) {
    store::RecordFile* file = a_.file(f);
    if (file == nullptr) continue;
    ok = file->flush() == 0 && ok;
    file->setBuffered(true);
  }
  return ok;
}

bool ImportSession::releaseCounter() {
  if (!counterHeld_) return true;
  counterHeld_ = false;
  return store::releaseIdCounter(a_);
}

namespace {

// Builds the keys of a temporary file; a failure other than duplicate keys
// is shown with `trailer` under `caption`.
bool buildTempKeys(store::Archive& a, int file, const char* caption, const char* trailer) {
  store::RecordFile* f = a.file(file);
  const int rc = f->buildKeys();
  if (rc == 0 || rc == store::err::kDuplicateKey) return true;
  a.channel().message(caption, f->errorText() + "\r\n" + trailer);
  return false;
}

}  // namespace

bool ImportSession::finishReading() {
  // The records read carry identifiers drawn from the counter: with the
  // counter unsaved they could be handed out again, so nothing is moved.
  if (!releaseCounter()) {
    a_.channel().message("Warning!", "Messages will not be imported!");
    return false;
  }
  flushAll();
  for (int f : {kNewHR, kCCTemp, kTempID}) a_.file(f)->setBuffered(false);
  if (!buildTempKeys(a_, kNewHR, "NewHR Key Build Error!", "Messages will not be imported!")) return false;
  return buildTempKeys(a_, kTempID, "TempID Key Build Error!", "Messages will not be imported!");
}

void ImportSession::closeFiles() {
  if (tempOpen_) {
    tempOpen_ = false;
    store::opClose(a_, store::open_mode::kRemove, {kNewHR, kCCTemp, kTempID});
  }
  if (registerOpen_) {
    registerOpen_ = false;
    store::opClose(a_, store::open_mode::kRelease, {kImportReg});
  }
  if (importLock_ >= 0) {
    ::close(importLock_);  // releases the lock
    importLock_ = -1;
  }
}

}  // namespace vn::import
