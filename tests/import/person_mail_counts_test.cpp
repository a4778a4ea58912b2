#include "import/person_mail_counts.h"

#include <gtest/gtest.h>

#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::import {
namespace {

using store::MailRecord;
using store::PersonRecord;

class PersonMailCountsTest : public ::testing::Test {
 protected:
  PersonMailCountsTest() : a(user, store::makeSqliteEngine, dir.path()) {
    store::startArchive(a);
    store::NewDatabase db;
    db.type = vn::DatabaseKind::Mail;
    db.description = "Mail";
    db.mailAddress = "owner@example.com";
    EXPECT_NE(store::registerDatabase(a, db), 0u);
    mails = store::currentDatabase(a).table<MailRecord>();
  }

  void addMail(uint32_t id, uint32_t fromId, const char* fromAlpha, uint32_t toId, const char* toAlpha,
               int32_t date) {
    MailRecord m;
    m.mailId = id;
    m.fromId = fromId;
    m.fromAlpha = fromAlpha;
    m.toId = toId;
    m.toAlpha = toAlpha;
    m.date = date;
    ASSERT_TRUE(mails.add(m));
  }
  static PersonRecord person(uint32_t id, const char* lastName, uint32_t from, uint32_t to) {
    PersonRecord p;
    p.personId = id;
    p.lastName = lastName;
    p.fromCount = from;
    p.toCount = to;
    return p;
  }

  test::TempDir dir;
  test::RecordingChannel user;
  store::Archive a;
  store::Table<MailRecord> mails;
};

TEST_F(PersonMailCountsTest, CountsSentAndReceivedMailsOfThePersonOnly) {
  // Person 7 "Miller" sent two mails and received one; a namesake with
  // another identifier and a neighbouring alpha key must not be counted.
  addMail(1, 7, "Miller", 9, "Owner", 70000);
  addMail(2, 7, "Miller", 9, "Owner", 70100);
  addMail(3, 9, "Owner", 7, "Miller", 70050);
  addMail(4, 8, "Miller", 9, "Owner", 70200);
  addMail(5, 6, "Millerson", 7, "Miller", 70300);
  addMail(6, 7, "Milles", 9, "Owner", 70400);

  PersonRecord p = person(7, "Miller", 0, 0);
  EXPECT_EQ(cFromToMail(mails, p, NoMail::Report), mail_counts::kChanged);
  EXPECT_EQ(p.fromCount, 2u);
  EXPECT_EQ(p.toCount, 2u);
  EXPECT_EQ(cFromToMail(mails, p, NoMail::Report), mail_counts::kUnchanged);
}

TEST_F(PersonMailCountsTest, PersonWithoutMailByMode) {
  addMail(1, 8, "Other", 9, "Owner", 70000);
  struct Case {
    NoMail mode;
    int result;
    uint32_t fromAfter, toAfter;
  } cases[] = {
      {NoMail::Report, mail_counts::kNoMail, 4, 5},
      {NoMail::StoreZero, mail_counts::kChanged, 0, 0},
      {NoMail::Keep, mail_counts::kUnchanged, 4, 5},
  };
  for (const Case& c : cases) {
    PersonRecord p = person(7, "Miller", 4, 5);
    EXPECT_EQ(cFromToMail(mails, p, c.mode), c.result) << "case " << int(c.mode);
    EXPECT_EQ(p.fromCount, c.fromAfter) << "case " << int(c.mode);
    EXPECT_EQ(p.toCount, c.toAfter) << "case " << int(c.mode);
  }
}

}  // namespace
}  // namespace vn::import
