#include "import_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"

namespace vn::import::test {

using namespace store::file;

ImportFixture::ImportFixture() : input(dir / "in") {
  ::mkdir(input.c_str(), 0755);
  openArchive();
}

ImportFixture::~ImportFixture() {
  closeArchive();
}

void ImportFixture::openArchive() {
  closeArchive();
  archive_ = std::make_unique<store::Archive>(user, engine, dir / "data");
  store::startArchive(*archive_);
}

void ImportFixture::closeArchive() {
  archive_.reset();
}

uint32_t ImportFixture::addMailDatabase(const std::string& name) {
  store::NewDatabase db;
  db.type = vn::DatabaseKind::Mail;
  db.description = name;
  db.mailAddress = "owner@example.com";
  db.ownerName = "Archive Owner";
  return store::registerDatabase(*archive_, db);
}

uint32_t ImportFixture::addForumDatabase(const std::string& name, bool noImport) {
  store::NewDatabase db;
  db.type = vn::DatabaseKind::Forum;
  db.description = name;
  const uint32_t id = store::registerDatabase(*archive_, db);
  if (noImport) {
    store::opClose(*archive_, store::open_mode::kShared, {kForums});
    store::ForumsRecord key, rec;
    key.id = id;
    archive_->file(kForums)->get(store::ForumsRecord::kForumKey, &key, &rec);
    rec.noImport = 1;
    (void)store::writeRecord(*archive_, store::RecordOp::Put, rec, store::Report::Show);
    store::opClose(*archive_, store::open_mode::kRelease, {kForums});
  }
  return id;
}

ImportJob ImportFixture::job() const {
  ImportJob j;
  j.formatCode = kTableFormat;
  j.formatName = "AOL";
  j.importDir = input;
  j.maskList = "*.*";
  j.method = SelectionMethod::Directory;
  j.importForum = j.importMail = j.importNewsgroup = true;
  return j;
}

ImportResult ImportFixture::run(const std::vector<std::string>& files, ImportJob j) {
  // Each run reads exactly the named files.
  for (const auto& [name, unused] : *table) std::remove((input + "/" + name).c_str());
  for (const auto& f : files) vn::test::writeFile(input + "/" + f, "table reader input");
  ImportProcess process(*archive_, std::move(j));
  while (process.step()) {
  }
  return process.result();
}

uint32_t ImportFixture::databaseId(const std::string& name) {
  store::DatabaseInfo db;
  return store::findDatabaseByName(*archive_, name, &db) ? db.id : 0;
}

store::ForumsRecord ImportFixture::catalogue(const std::string& name) {
  store::opClose(*archive_, store::open_mode::kShared, {kForums});
  store::ForumsRecord key, rec;
  key.id = databaseId(name);
  archive_->file(kForums)->get(store::ForumsRecord::kForumKey, &key, &rec);
  store::opClose(*archive_, store::open_mode::kRelease, {kForums});
  return rec;
}

template <class R>
std::vector<R> ImportFixture::all(const std::string& db, int key) {
  std::vector<R> out;
  if (!store::selectDatabase(*archive_, databaseId(db))) return out;
  store::opClose(*archive_, store::open_mode::kShared, {R::kFile});
  store::RecordFile* f = archive_->file(R::kFile);
  R rec;
  if (f->setStart(key) == 0)
    while (f->next(&rec) == 0) out.push_back(rec);
  store::opClose(*archive_, store::open_mode::kRelease, {R::kFile});
  return out;
}

std::vector<store::MsgNmbrRecord> ImportFixture::messages(const std::string& db) {
  auto v = all<store::MsgNmbrRecord>(db, store::MsgNmbrRecord::kIdKey);
  std::reverse(v.begin(), v.end());  // ascending numbers
  return v;
}
std::vector<store::MailRecord> ImportFixture::mails(const std::string& db) {
  auto v = all<store::MailRecord>(db, store::MailRecord::kIdKey);
  std::reverse(v.begin(), v.end());
  return v;
}
std::vector<store::PersonRecord> ImportFixture::persons(const std::string& db) {
  return all<store::PersonRecord>(db, store::PersonRecord::kPersonKey);
}
std::vector<store::ThreadsRecord> ImportFixture::threads(const std::string& db) {
  return all<store::ThreadsRecord>(db, store::ThreadsRecord::kThreadKey);
}
std::vector<store::SectionsRecord> ImportFixture::sections(const std::string& db) {
  return all<store::SectionsRecord>(db, store::SectionsRecord::kSysIdKey);
}
std::vector<store::CCRRecord> ImportFixture::carbonCopies(const std::string& db) {
  return all<store::CCRRecord>(db, store::CCRRecord::kIdKey);
}

std::vector<store::SIndexRecord> ImportFixture::topicLinks(const std::string& db) {
  return all<store::SIndexRecord>(db, store::SIndexRecord::kIdKey);
}

std::string ImportFixture::text(const std::string& db, uint32_t number) {
  if (!store::selectDatabase(*archive_, databaseId(db))) return "<none>";
  store::opClose(*archive_, store::open_mode::kShared, {kMsgText});
  store::MsgTextRecord key, rec;
  key.msgNumber = number;
  std::string memo;
  const bool found = archive_->file(kMsgText)->get(store::MsgTextRecord::kIdKey, &key, &rec, &memo) == 0;
  store::opClose(*archive_, store::open_mode::kRelease, {kMsgText});
  return found ? memo : "<none>";
}

store::PersonRecord ImportFixture::person(const std::string& db, uint32_t id) {
  for (const auto& p : persons(db))
    if (p.personId == id) return p;
  return {};
}

uint32_t ImportFixture::nextIdentifier() {
  store::opClose(*archive_, store::open_mode::kShared, {kControl});
  store::ControlRecord key, rec;
  key.id = 1;
  archive_->file(kControl)->get(store::ControlRecord::kIdKey, &key, &rec);
  store::opClose(*archive_, store::open_mode::kRelease, {kControl});
  return rec.nextNumber;
}

}  // namespace vn::import::test
