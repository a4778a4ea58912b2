// The address source on the record store of a Forum database: persons in
// file order, the messages of a date range through the date key (which
// orders dates downwards), the parties of one message and a topic's links.

#include "export/address_source_store.h"

#include <gtest/gtest.h>

#include "base/date_serial.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::exporting {
namespace {

// Builds a Forum database holding three persons, three messages dated 1 January, 1 February and 1
// March 1999 (dateSerial takes day, month, year) and one topic link, then reads all of it back
// through the address source.
TEST(StoreAddressSourceTest, ReadsPersonsRangesAndLinksOfAForum) {
  test::TempDir dir;
  test::RecordingChannel user;
  store::Archive archive(user, store::makeSqliteEngine, dir.path());
  store::startArchive(archive);
  store::NewDatabase nd;
  nd.type = vn::DatabaseKind::Forum;
  nd.description = "Forum";
  // A zero id means the database was not registered; the recorded channel then holds the reason,
  // which the assertion prints.
  const uint32_t id = store::registerDatabase(archive, nd);
  ASSERT_NE(id, 0u) << user.dump();
  store::Database db = store::openDatabase(archive, id);
  {
    auto persons = db.table<store::PersonRecord>();
    auto messages = db.table<store::MsgNmbrRecord>();
    auto links = db.table<store::SIndexRecord>();
    for (uint32_t p = 1; p <= 3; ++p) {
      store::PersonRecord r;
      r.personId = 700000 + p;
      r.personString = "P" + std::to_string(p);
      r.lastName = "Last" + std::to_string(p);
      // Gives persons 1, 2 and 3 the addresses "10000,1", "20000,1" and "30000,1", so the first
      // person read can be told apart by address.
      r.address = std::to_string(p) + "0000,1";
      ASSERT_TRUE(persons.add(r)) << persons.errorText();
    }
    const int32_t days[] = {dateSerial(1, 1, 1999), dateSerial(1, 2, 1999), dateSerial(1, 3, 1999)};
    for (uint32_t m = 0; m < 3; ++m) {
      store::MsgNmbrRecord r;
      r.msgNumber = 100 + m;
      // Message 100+m is dated days[m] and sent by person 700001+m, so message 102 is the March
      // one from 700003, and every message goes to person 700001.
      r.date = days[m];
      r.fromId = 700001 + m;
      r.toId = 700001;
      ASSERT_TRUE(messages.add(r)) << messages.errorText();
    }
    store::SIndexRecord l;
    l.id = 900;
    // Links topic 900 to message 102 only, so messagesOfTopic(900) must return exactly {102}.
    l.msgNumber = 102;
    ASSERT_TRUE(links.add(l));
  }

  std::unique_ptr<AddressSource> source = openAddressSource(db);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->personCount(), 3u);
  // pos is the cursor that readPersons advances between calls; it is reset before the date-range
  // read so that read starts afresh.
  int64_t pos = 0;
  bool done = false;
  std::vector<AddressPerson> persons;
  // With a limit of 2, the first call returns persons 1 and 2 and leaves done false because a
  // third remains. The second call replaces the vector's contents with person 3 alone and sets
  // done.
  ASSERT_EQ(source->readPersons(&pos, 2, &persons, &done), 0);
  EXPECT_FALSE(done);
  ASSERT_EQ(persons.size(), 2u);
  EXPECT_EQ(persons[0].address, "10000,1");
  ASSERT_EQ(source->readPersons(&pos, 2, &persons, &done), 0);
  EXPECT_TRUE(done);
  ASSERT_EQ(persons.size(), 1u);
  EXPECT_EQ(persons[0].lastName, "Last3");

  // February to March, newest first; January stays out.
  std::vector<MessageParties> range;
  pos = 0;
  // Both range ends are inclusive, so the February and March messages qualify; the limit of 10
  // exceeds the two results, so one call finishes the range.
  ASSERT_EQ(source->readDateRange(dateSerial(1, 2, 1999), dateSerial(1, 3, 1999), &pos, 10, &range, &done), 0);
  EXPECT_TRUE(done);
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(range[0].from, 700003u);
  EXPECT_EQ(range[1].from, 700002u);

  std::vector<uint32_t> linked;
  ASSERT_EQ(source->messagesOfTopic(900, &linked), 0);
  EXPECT_EQ(linked, std::vector<uint32_t>{102});
  MessageParties p;
  // Message 101 is the February message, so its sender is 700002; an unknown number such as 555
  // gives a nonzero result.
  ASSERT_EQ(source->partiesOf(101, &p), 0);
  EXPECT_EQ(p.from, 700002u);
  EXPECT_NE(source->partiesOf(555, &p), 0);
}

}  // namespace
}  // namespace vn::exporting
