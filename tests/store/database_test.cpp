// Database handles, tables with places of their own and transactions as
// objects, over the SQLite engine.

#include <filesystem>
#include <vector>

#include "store/access/access.h"
#include "store/access/database.h"
#include "store/access_fixture.h"
#include "store/catalogue/catalogue.h"

namespace vn::store {
namespace {

using test::ArchiveTest;
using test::ArchiveUnderTest;
namespace fs = std::filesystem;

// Builds a Search record holding only the two fields its keys use.
SearchRecord search(uint32_t sort, uint32_t id) {
  SearchRecord r;
  r.sort = sort;
  r.id = id;
  return r;
}

// personString joins last name and id, so person(7, "Miller") gives "Miller 7".
PersonRecord person(uint32_t id, const char* lastName) {
  PersonRecord p;
  p.personId = id;
  p.personString = std::string(lastName) + " " + std::to_string(id);
  p.lastName = lastName;
  return p;
}

// Registers a plain forum by name; the tests below expect the first two to get directories F1 and
// F2.
uint32_t registerForum(Archive& a, const char* name) {
  NewDatabase db;
  db.description = name;
  return registerDatabase(a, db);
}

// The Search file (temporary directory) with sort numbers 1..5, ids 10..50.
class TableTest : public ArchiveTest {
 protected:
  // Fills the Search file for each test; asserting it empty first makes the five adds its only
  // records, with sort 1..5 mapping to ids 10..50.
  void SetUp() override {
    Table<SearchRecord> t = configFiles(a).table<SearchRecord>();
    ASSERT_TRUE(t.empty());
    for (uint32_t i = 1; i <= 5; ++i) ASSERT_TRUE(t.add(search(i, i * 10)));
  }
  // Each call returns a new table over the same Search file, with a cursor of its own.
  Table<SearchRecord> open() { return configFiles(a).table<SearchRecord>(); }
};

TEST_F(TableTest, CursorsOnOneFileKeepTheirOwnPlaces) {
  Table<SearchRecord> bySort = open();
  Table<SearchRecord> backwards = open();
  ASSERT_TRUE(bySort.setStart(SearchRecord::kSortKey));
  // previous from the start reads the last record in id order, and ids grow with sort, so this
  // cursor yields sorts 5 down to 1.
  ASSERT_TRUE(backwards.setStart(SearchRecord::kIdKey));
  opClose(a, open_mode::kShared, {file::kSearch});  // a by-number user of the same file

  // Interleave the two cursors and a raw user of the file: each cursor goes
  // on from the record it read last.
  std::vector<uint32_t> forward, reverse;
  SearchRecord r;
  for (int step = 0; step < 5; ++step) {
    ASSERT_TRUE(bySort.next(r));
    forward.push_back(r.sort);
    ASSERT_TRUE(backwards.previous(r));
    reverse.push_back(r.sort);
    // The raw file cursor is reset and moved on every round; neither table may depend on where it
    // was left.
    a.file(file::kSearch)->setStart(SearchRecord::kSortKey);
    a.file(file::kSearch)->next(&r);
  }
  EXPECT_EQ(forward, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(reverse, (std::vector<uint32_t>{5, 4, 3, 2, 1}));
  // After five reads bySort is past the end and reports not found.
  EXPECT_TRUE(bySort.next(r).notFound());
  // Turning round reads the record before the one read last.
  ASSERT_TRUE(backwards.next(r));
  // backwards last read sort 1, so turning round gives sort 2.
  EXPECT_EQ(r.sort, 2u);
  opClose(a, open_mode::kRelease, {file::kSearch});
}

TEST_F(TableTest, PutAndEraseActOnTheRecordThisTableReadLast) {
  Table<SearchRecord> writer = open();
  Table<SearchRecord> reader = open();
  SearchRecord w = search(2, 0), r = search(4, 0);
  ASSERT_TRUE(writer.get(SearchRecord::kSortKey, w));
  ASSERT_TRUE(reader.get(SearchRecord::kSortKey, r));  // the file read 4 last
  w.id = 222;
  // Each table writes through its own last read, writer on 2 and reader on 4, whichever record the
  // file read last.
  ASSERT_TRUE(writer.put(w));
  ASSERT_TRUE(reader.erase());

  Table<SearchRecord> check = open();
  std::vector<std::pair<uint32_t, uint32_t>> rows;
  ASSERT_TRUE(check.setStart(SearchRecord::kSortKey));
  SearchRecord c;
  while (check.next(c)) rows.emplace_back(c.sort, c.id);
  // Sort 2 keeps its key with the new id 222, and sort 4 is gone.
  EXPECT_EQ(rows, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 10}, {2, 222}, {3, 30}, {5, 50}}));
}

TEST_F(TableTest, ACursorGoesOnPastARecordAnotherCursorErased) {
  Table<SearchRecord> walker = open();
  Table<SearchRecord> eraser = open();
  ASSERT_TRUE(walker.setStart(SearchRecord::kSortKey));
  SearchRecord r;
  ASSERT_TRUE(walker.next(r));
  ASSERT_TRUE(walker.next(r));
  ASSERT_EQ(r.sort, 2u);
  SearchRecord e = search(2, 0);
  ASSERT_TRUE(eraser.get(SearchRecord::kSortKey, e));
  ASSERT_TRUE(eraser.erase());
  // walker's place survives the erase of the record it last read, so it goes on to 3.
  ASSERT_TRUE(walker.next(r));
  EXPECT_EQ(r.sort, 3u);
  // The erased record is gone for the walker's put as well.
  EXPECT_FALSE(walker.erase(Report::Silent) && walker.erase(Report::Silent));
}

TEST_F(TableTest, FailedWritesReportPerModeWithTheSystemsTexts) {
  Table<SearchRecord> t = open();
  struct Case {
    Report report;
    bool unattended;
    bool shown;
  } cases[] = {{Report::Show, false, true}, {Report::Silent, false, false}, {Report::Show, true, false}};
  for (const Case& c : cases) {
    // Clearing the channel per case keeps one case's message from satisfying the next.
    channel.entries.clear();
    a.setUnattended(c.unattended);
    const Result r = t.add(search(1, 99), nullptr, c.report);
    EXPECT_TRUE(r.duplicate());
    EXPECT_EQ(channel.saw(t.name(), "Record add error!\r\nA record with identical key already exists!"), c.shown)
        << channel.dump();
  }
}

TEST_F(ArchiveTest, TablesOfADatabaseLieInItsDirectoryWhateverIsCurrent) {
  const uint32_t first = registerForum(a, "First");
  const uint32_t second = registerForum(a, "Second");
  ASSERT_TRUE(first && second) << channel.dump();
  ASSERT_TRUE(selectDatabase(a, first));

  // openDatabase gives a handle on second while first stays current.
  Database db = openDatabase(a, second);
  ASSERT_TRUE(db.valid());
  EXPECT_EQ(db.id(), second);
  EXPECT_EQ(db.description(), "Second");
  EXPECT_EQ(db.kind(), dbkind::kForum);
  EXPECT_EQ(db.dirName(), "F2");
  {
    Table<PersonRecord> persons = db.table<PersonRecord>();
    ASSERT_TRUE(persons.add(person(7, "Miller")));
    // The table's file lies in the F2 subdirectory of the archive's file directory, although F1 is
    // current.
    EXPECT_EQ(persons.name(), a.fileDir + "/F2/" + fs::path(persons.name()).filename().string());
  }
  // The current database is untouched and sees nothing of the write.
  EXPECT_EQ(a.forumNumber, first);
  EXPECT_EQ(a.dirName, "F1");
  opClose(a, open_mode::kShared, {file::kPerson});
  // The Person file of the current database is F1's, so it holds nothing of the record added to
  // F2.
  EXPECT_EQ(a.file(file::kPerson)->records(), 0u);
  opClose(a, open_mode::kRelease, {file::kPerson});
  EXPECT_EQ(openDatabase(a, second).table<PersonRecord>().count(), 1u);
  // An unknown id yields an invalid handle.
  EXPECT_FALSE(openDatabase(a, 12345).valid());
}

TEST_F(ArchiveTest, TransactionsRollBackUnlessCommitted) {
  const uint32_t id = registerForum(a, "Forum");
  ASSERT_NE(id, 0u) << channel.dump();
  Database db = openDatabase(a, id);
  Table<PersonRecord> persons = db.table<PersonRecord>();
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  auto forumCount = [&] { return forums.count(); };
  const uint64_t forumsBefore = forumCount();

  {  // left without a commit: both files roll back
    // One transaction spans the new database's Person file and the Forums catalogue; leaving the
    // scope without commit rolls both back.
    Transaction tx(a, {&persons, &forums});
    ASSERT_TRUE(tx) << channel.dump();
    ASSERT_TRUE(persons.add(person(1, "Adams")));
    ForumsRecord f;
    f.id = 999;
    f.description = "Extra";
    ASSERT_TRUE(forums.add(f));
  }
  EXPECT_EQ(persons.count(), 0u);
  EXPECT_EQ(forumCount(), forumsBefore);

  {  // committed: kept
    Transaction tx(a, {&persons, &forums});
    ASSERT_TRUE(persons.add(person(2, "Baker")));
    // After commit the transaction is no longer active, so leaving the scope has nothing to roll
    // back.
    EXPECT_TRUE(tx.commit());
    EXPECT_FALSE(tx.active());
  }
  EXPECT_EQ(persons.count(), 1u);

  {  // a write reported with RollBack ends the transaction at once
    Transaction tx(a, {&persons});
    ASSERT_TRUE(persons.add(person(3, "Carter")));
    channel.entries.clear();
    // Report::RollBack on the failing write rolls back the whole transaction, Carter included, and
    // adds a line to the message; commit then fails, so only Baker remains.
    EXPECT_TRUE(persons.add(person(2, "Baker"), nullptr, Report::RollBack).duplicate());
    EXPECT_TRUE(channel.saw(persons.name(),
                            "Record add error!\r\nA record with identical key already exists!\r\n"
                            "The last transaction is rolled back."))
        << channel.dump();
    EXPECT_FALSE(tx.active());
    EXPECT_FALSE(tx.commit());
  }
  EXPECT_EQ(persons.count(), 1u);
}

TEST_F(ArchiveTest, ATransactionEndedByAHaltRollsBack) {
  Table<SearchRecord> t = configFiles(a).table<SearchRecord>();
  ASSERT_TRUE(t.empty());
  // expectHalt runs the block and expects it to end through the channel's halt; the Transaction is
  // unwound on the way out, undoing the add and leaving the engine outside any transaction.
  test::expectHalt([&] {
    Transaction tx(a, {&t});
    ASSERT_TRUE(t.add(search(1, 1)));
    a.channel().halt("Stop", "halted inside a transaction");
  });
  EXPECT_EQ(t.count(), 0u);
  EXPECT_FALSE(a.engine().inTransaction());
}

TEST_F(TableTest, SaveRefusesARecordAnotherUserChangedMeanwhile) {
  Table<SearchRecord> t = open();
  SearchRecord kept = search(3, 0);
  ASSERT_TRUE(t.get(SearchRecord::kSortKey, kept));

  // A second archive on the same directory changes record 3 after t read it, as another user
  // would.
  ArchiveUnderTest other(dir.path());
  Table<SearchRecord> theirs = configFiles(*other).table<SearchRecord>();
  SearchRecord o = search(3, 0);
  ASSERT_TRUE(theirs.get(SearchRecord::kSortKey, o));
  o.id = 333;
  ASSERT_TRUE(theirs.put(o));

  SearchRecord edited = kept;
  edited.id = 31;
  // save compares kept with the file's current record; its id is now 333, not 30, so the save is
  // refused with kChangedMeanwhile and a warning.
  EXPECT_EQ(t.save(SaveKind::Change, SearchRecord::kSortKey, kept, edited).code(), err::kChangedMeanwhile);
  EXPECT_TRUE(channel.saw("Warning!", "The record has just been changed by another user!\r\nTry again!"));
  EXPECT_EQ(kept.id, 333u);  // the window's copy is refreshed from the file
  edited = kept;
  edited.id = 31;
  // The second save starts from the refreshed copy, so it matches the file and writes id 31, which
  // the other archive then reads back.
  EXPECT_TRUE(t.save(SaveKind::Change, SearchRecord::kSortKey, kept, edited)) << channel.dump();
  SearchRecord back = search(3, 0);
  ASSERT_TRUE(theirs.get(SearchRecord::kSortKey, back));
  EXPECT_EQ(back.id, 31u);
}

}  // namespace
}  // namespace vn::store
