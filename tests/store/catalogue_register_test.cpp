// Registering databases, the current-database state and the Ref record.

#include <filesystem>

#include "store/access/access.h"
#include "store/access_fixture.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"

namespace vn::store {
namespace {

using test::ArchiveTest;
namespace fs = std::filesystem;

RefRecord readRef(Archive& a) {
  opClose(a, open_mode::kShared, {file::kRef});
  RecordFile* f = a.file(file::kRef);
  RefRecord r;
  EXPECT_EQ(f->setStart(kPhysicalOrder), err::kNone);
  EXPECT_EQ(f->next(&r), err::kNone);
  EXPECT_EQ(f->records(), 1u);
  opClose(a, open_mode::kRelease, {file::kRef});
  return r;
}

TEST_F(ArchiveTest, RegisteredForumGetsIdDirectoryAndRef) {
  NewDatabase db;
  db.description = "  Photography Forum ";
  db.fromImport = true;
  const uint32_t id = registerDatabase(a, db);
  ASSERT_GE(id, kFirstIdentifier) << channel.dump();
  EXPECT_EQ(a.forumNumber, id);
  EXPECT_EQ(a.dirName, "F1");
  EXPECT_EQ(a.description, "Photography Forum");
  EXPECT_EQ(vn::KindOf(a.forumType), vn::DatabaseKind::Forum);
  EXPECT_TRUE(fs::is_directory(a.fileDir + "/F1"));

  const RefRecord ref = readRef(a);
  EXPECT_EQ(vn::KindOf(ref.type), vn::DatabaseKind::Forum);
  EXPECT_EQ(ref.description, "Photography Forum");

  DatabaseInfo info;
  ASSERT_TRUE(findDatabaseByName(a, "Photography Forum", &info));
  EXPECT_EQ(info.id, id);
  EXPECT_EQ(info.created, todaySerial());
  opClose(a, open_mode::kShared, {file::kForums});
  ForumsRecord key;
  key.id = id;
  ForumsRecord entry;
  ASSERT_EQ(a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &entry), err::kNone);
  EXPECT_EQ(entry.wordListIndexNeedsUpdate, 1);
  EXPECT_EQ(entry.indexType, 1);
  opClose(a, open_mode::kRelease, {file::kForums});

  // The next database takes the next directory, passing over one left on disk.
  fs::create_directories(a.fileDir + "/F2");
  db.description = "News";
  db.type = vn::DatabaseKind::Newsgroup;
  ASSERT_NE(registerDatabase(a, db), 0u);
  EXPECT_EQ(a.dirName, "F3");
}

TEST_F(ArchiveTest, RegisteringAKnownNameOrNoNameFails) {
  NewDatabase db;
  db.description = "Twice";
  ASSERT_NE(registerDatabase(a, db), 0u);
  const uint32_t before = nextNr(a);
  EXPECT_EQ(registerDatabase(a, db), 0u);
  EXPECT_TRUE(channel.saw("Warning!", "A database named Twice already exists!")) << channel.dump();
  db.description = "   ";
  EXPECT_EQ(registerDatabase(a, db), 0u);
  EXPECT_EQ(nextNr(a), before + 1) << "no identifier is used up by a refused registration";
  std::vector<DatabaseInfo> dbs;
  ASSERT_TRUE(listDatabases(a, &dbs));
  EXPECT_EQ(dbs.size(), 1u);
}

TEST_F(ArchiveTest, MailDatabaseKeepsOwnerAndAddresses) {
  NewDatabase db;
  db.type = vn::DatabaseKind::Mail;
  db.description = "Home mail";
  db.mailAddress = "ann@example.org";
  db.altAddresses = {"ann@work.example", "", "late@example.org"};
  db.ownerName = "Ann Smith";
  const uint32_t id = registerDatabase(a, db);
  ASSERT_NE(id, 0u) << channel.dump();
  ASSERT_NE(a.personId, 0u);

  DatabaseInfo info;
  ASSERT_TRUE(findDatabase(a, id, &info));
  EXPECT_EQ(info.mailAddress, "ann@example.org");
  EXPECT_EQ(info.altAddresses[0], "ann@work.example");
  EXPECT_EQ(info.altAddresses[2], "late@example.org");
  EXPECT_EQ(info.personId, a.personId);

  const RefRecord ref = readRef(a);
  EXPECT_EQ(vn::KindOf(ref.type), vn::DatabaseKind::Mail);
  EXPECT_EQ(static_cast<uint32_t>(ref.personId), a.personId);
  EXPECT_EQ(ref.mailAddress, "ann@example.org");
  EXPECT_EQ(ref.altAddress[0], "ann@work.example");
  EXPECT_TRUE(ref.altAddress[2].blank()) << "addresses after the first blank one are not copied";

  opClose(a, open_mode::kShared, {file::kPerson});
  PersonRecord key;
  key.personId = a.personId;
  PersonRecord owner;
  ASSERT_EQ(a.file(file::kPerson)->get(PersonRecord::kPersonKey, &key, &owner), err::kNone);
  EXPECT_EQ(owner.personString, "ANN SMITH ANN@EXAMPLE.ORG");
  EXPECT_EQ(owner.lastName, "Smith");
  opClose(a, open_mode::kRelease, {file::kPerson});
}

TEST_F(ArchiveTest, RefIsRewrittenOnlyWhenItChanges) {
  NewDatabase db;
  db.description = "Stable";
  const uint32_t id = registerDatabase(a, db);
  ASSERT_NE(id, 0u);
  const std::string refName = a.fullName(file::kRef);
  const std::string before = test::readFile(refName);
  ASSERT_TRUE(updRef(a, Report::Show));
  EXPECT_EQ(test::readFile(refName), before) << "an unchanged Ref is not written";

  opClose(a, open_mode::kShared, {file::kForums});
  ForumsRecord key;
  key.id = id;
  ForumsRecord entry;
  ASSERT_EQ(a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &entry), err::kNone);
  entry.description = "Renamed";
  ASSERT_TRUE(writeRecord(a, RecordOp::Put, entry, Report::Show));
  opClose(a, open_mode::kRelease, {file::kForums});
  ASSERT_TRUE(updRef(a, Report::Show));
  EXPECT_EQ(readRef(a).description, "Renamed");
}

TEST_F(ArchiveTest, SelectingADatabaseSetsTheCurrentState) {
  NewDatabase mail;
  mail.type = vn::DatabaseKind::Mail;
  mail.description = "Mailbox";
  mail.personId = 4711;
  const uint32_t mailId = registerDatabase(a, mail);
  NewDatabase forum;
  forum.description = "Forum";
  ASSERT_NE(registerDatabase(a, forum), 0u);
  ASSERT_TRUE(selectDatabase(a, mailId));
  EXPECT_EQ(a.forumNumber, mailId);
  EXPECT_EQ(a.description, "Mailbox");
  EXPECT_EQ(vn::KindOf(a.forumType), vn::DatabaseKind::Mail);
  EXPECT_EQ(a.dirName, "F1");
  EXPECT_EQ(a.personId, 4711u);
  EXPECT_FALSE(selectDatabase(a, 1));
  EXPECT_EQ(a.forumNumber, mailId);
}

}  // namespace
}  // namespace vn::store
