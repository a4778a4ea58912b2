// Target newsgroup databases, renaming a database in the catalogue and
// rewriting the Ref record of a database that is not the current one.

#include "store/access/access.h"
#include "store/access_fixture.h"
#include "store/catalogue/catalogue.h"

namespace vn::store {
namespace {

using test::ArchiveTest;

// The Ref record of database `id`, read with that database made current for
// the moment.
RefRecord refOf(Archive& a, uint32_t id) {
  // Each database's Ref file is expected to hold exactly one record, so the first record in
  // physical order is the whole of it; the count check fails the test if there is any other.
  RefRecord r;
  Table<RefRecord> ref = openDatabase(a, id).table<RefRecord>();
  EXPECT_TRUE(ref.setStart(kPhysicalOrder));
  EXPECT_TRUE(ref.next(r));
  EXPECT_EQ(ref.count(), 1u);
  return r;
}

// Opens the Forums catalogue shared only for this lookup and releases it again, so each call reads
// what the code under test has just written.
ForumsRecord entryOf(Archive& a, uint32_t id) {
  opClose(a, open_mode::kShared, {file::kForums});
  ForumsRecord key, rec;
  key.id = id;
  EXPECT_EQ(a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &rec), err::kNone);
  opClose(a, open_mode::kRelease, {file::kForums});
  return rec;
}

// Registers a database given only its description; with target set it asks for a target newsgroup,
// otherwise the NewDatabase defaults decide the kind. The tests treat a returned id of 0 as
// failure.
uint32_t add(Archive& a, const std::string& name, bool target = false) {
  NewDatabase db;
  db.description = name;
  db.targetNewsgroup = target;
  return registerDatabase(a, db);
}

TEST_F(ArchiveTest, TargetNewsgroupIsANewsgroupWithTargetFlagAndRef) {
  // The padded name checks that registration trims surrounding spaces, since the Ref description
  // below must read "Redirected News".
  const uint32_t id = add(a, " Redirected News ", true);
  ASSERT_NE(id, 0u) << channel.dump();
  const ForumsRecord rec = entryOf(a, id);
  EXPECT_EQ(vn::KindOf(rec.type), vn::DatabaseKind::Newsgroup);
  EXPECT_EQ(rec.targetNg, 1);
  EXPECT_EQ(rec.wordListIndexNeedsUpdate, 1);
  EXPECT_EQ(rec.indexType, 1);
  // The newly registered database becomes current, so the archive's own type is Newsgroup too.
  EXPECT_EQ(vn::KindOf(a.forumType), vn::DatabaseKind::Newsgroup);

  // The catalogue entry and the database's own Ref each carry the type and target flag, so both
  // places are checked.
  const RefRecord ref = refOf(a, id);
  EXPECT_EQ(vn::KindOf(ref.type), vn::DatabaseKind::Newsgroup);
  EXPECT_EQ(ref.targetNg, 1);
  EXPECT_EQ(ref.description, "Redirected News");

  // A plain newsgroup is no target.
  NewDatabase plain;
  // Asked for by kind without the target flag, the newsgroup gets targetNg 0 in the catalogue and
  // in its Ref.
  plain.type = vn::DatabaseKind::Newsgroup;
  plain.description = "comp.lang.c";
  const uint32_t direct = registerDatabase(a, plain);
  ASSERT_NE(direct, 0u);
  EXPECT_EQ(entryOf(a, direct).targetNg, 0);
  EXPECT_EQ(refOf(a, direct).targetNg, 0);
}

TEST_F(ArchiveTest, RenamingADatabaseRewritesItsRefAndKeepsTheCurrentOne) {
  const uint32_t target = add(a, "Target", true);
  const uint32_t forum = add(a, "Forum");
  ASSERT_NE(target, 0u);
  ASSERT_NE(forum, 0u);
  // The last database registered is current; renaming the other one must leave its number,
  // description, directory and type as they were, checked after the rename.
  ASSERT_EQ(a.forumNumber, forum);
  const std::string dirName = a.dirName;

  // Leading and trailing spaces are trimmed, giving "Renamed Target" both in the catalogue and in
  // the target's Ref.
  ASSERT_TRUE(renameDatabase(a, target, "  Renamed Target ")) << channel.dump();
  EXPECT_EQ(entryOf(a, target).description, "Renamed Target");
  EXPECT_EQ(entryOf(a, target).targetNg, 1);
  const RefRecord ref = refOf(a, target);
  EXPECT_EQ(ref.description, "Renamed Target");
  EXPECT_EQ(ref.targetNg, 1);
  EXPECT_EQ(a.forumNumber, forum);
  EXPECT_EQ(a.description, "Forum");
  EXPECT_EQ(a.dirName, dirName);
  EXPECT_EQ(vn::KindOf(a.forumType), vn::DatabaseKind::Forum);

  // Keeping its own name is no clash; the current database's name follows.
  EXPECT_TRUE(renameDatabase(a, target, "Renamed Target"));
  // Renaming the current database also updates the archive's held description, not only the stored
  // records.
  ASSERT_TRUE(renameDatabase(a, forum, "Forum Two"));
  EXPECT_EQ(a.description, "Forum Two");
  EXPECT_EQ(refOf(a, forum).description, "Forum Two");
}

TEST_F(ArchiveTest, RenamingToATakenOrBlankNameWritesNothing) {
  const uint32_t target = add(a, "Target", true);
  ASSERT_NE(add(a, "Forum"), 0u);
  // A name held by another database is refused, with a warning shown on the channel.
  EXPECT_FALSE(renameDatabase(a, target, "Forum"));
  EXPECT_TRUE(channel.saw("Warning!", "A database named Forum already exists!")) << channel.dump();
  // A name that is blank after trimming and an unknown id are refused too; the checks after all
  // three attempts show nothing was written.
  EXPECT_FALSE(renameDatabase(a, target, "   "));
  EXPECT_FALSE(renameDatabase(a, 12345, "Nowhere"));
  EXPECT_EQ(entryOf(a, target).description, "Target");
  EXPECT_EQ(refOf(a, target).description, "Target");
}

TEST_F(ArchiveTest, UpdRefOfWritesTheRefOfAnyDatabase) {
  const uint32_t first = add(a, "First");
  const uint32_t second = add(a, "Second");
  ASSERT_NE(first, 0u);
  // second is current, so first is the database whose Ref lies in a directory other than the
  // current one.
  ASSERT_EQ(a.forumNumber, second);

  // The catalogue entry of the non-current database changes behind its Ref.
  opClose(a, open_mode::kShared, {file::kForums});
  ForumsRecord key;
  key.id = first;
  ForumsRecord entry;
  ASSERT_EQ(a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &entry), err::kNone);
  entry.description = "First Renamed";
  // Writing only the catalogue entry leaves first's Ref stale, which the next check shows by still
  // reading "First".
  ASSERT_TRUE(writeRecord(a, RecordOp::Put, entry, Report::Show));
  opClose(a, open_mode::kRelease, {file::kForums});
  EXPECT_EQ(refOf(a, first).description, "First");

  // updRefOf copies the catalogue entry into the Ref of the given database without making it
  // current; second stays current with its description and directory F2.
  ASSERT_TRUE(updRefOf(a, first, Report::Show)) << channel.dump();
  EXPECT_EQ(refOf(a, first).description, "First Renamed");
  EXPECT_EQ(refOf(a, second).description, "Second");
  EXPECT_EQ(a.forumNumber, second);
  EXPECT_EQ(a.description, "Second");
  EXPECT_EQ(a.dirName, "F2");

  // An unknown id returns false.
  EXPECT_FALSE(updRefOf(a, 12345, Report::Show));
  // The current database's Ref file held open is no obstacle: the other
  // database's Ref is a file of its own directory.
  opClose(a, open_mode::kShared, {file::kRef});
  ForumsRecord again;
  opClose(a, open_mode::kShared, {file::kForums});
  ASSERT_EQ(a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &again), err::kNone);
  again.description = "First Again";
  ASSERT_TRUE(writeRecord(a, RecordOp::Put, again, Report::Show));
  opClose(a, open_mode::kRelease, {file::kForums});
  EXPECT_TRUE(updRefOf(a, first, Report::Show)) << channel.dump();
  EXPECT_EQ(refOf(a, first).description, "First Again");
  EXPECT_EQ(refOf(a, second).description, "Second");
  opClose(a, open_mode::kRelease, {file::kRef});
}

}  // namespace
}  // namespace vn::store
