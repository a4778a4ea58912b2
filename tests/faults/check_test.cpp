// The consistency check finds each kind of damage it names, and the recount
// mends what it can.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "import_fixture.h"
#include "store/access/access.h"
#include "store/access/archive_check.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"

namespace vn::import::test {
namespace {

using namespace store::file;

// Builds a forum message in section 3 of IBMPRO; the heading and text include the number, so each
// message is distinct.
TableMessage forum(uint32_t number, const std::string& from) {
  TableMessage m;
  m.kind = Kind::Forum;
  m.target = "IBMPRO";
  m.number = number;
  m.section = 3;
  m.sectionName = "Hardware";
  m.heading = "Heading " + std::to_string(number);
  m.fromName = from;
  m.fromAddress = "1234,5";
  m.date = dateSerial(1, 2, 2003);
  m.text = "text " + std::to_string(number);
  return m;
}

// Builds a mail message with no number set; the subject tells mails apart.
TableMessage mail(const std::string& subject) {
  TableMessage m;
  m.kind = Kind::Mail;
  m.target = "My Mail";
  m.heading = subject;
  m.fromName = "Jane Doe";
  m.fromAddress = "jane@example.com";
  m.toName = "Archive Owner";
  m.toAddress = "owner@example.com";
  m.date = dateSerial(1, 2, 2003);
  m.time = timeSerial(9, 30, 0);
  m.text = "mail about " + subject;
  return m;
}

// Runs `change` on the files of database `db`, opened for writing.
void damage(store::Archive& a, uint32_t db, std::initializer_list<int> files, const std::function<void()>& change) {
  // Selects the database, opens the listed files in shared mode, runs the change and releases the
  // files again.
  ASSERT_TRUE(store::selectDatabase(a, db));
  store::opClose(a, store::open_mode::kShared, files);
  change();
  store::opClose(a, store::open_mode::kRelease, files);
}

// Reads the first record of R's file in physical order, which also makes it the current record for
// a following erase; next must return 0.
template <class R>
R first(store::Archive& a) {
  R rec;
  a.file(R::kFile)->setStart(store::kPhysicalOrder);
  EXPECT_EQ(a.file(R::kFile)->next(&rec), 0);
  return rec;
}

// Each case gives a test name, a fragment the report must contain, and a function that damages the
// archive given the forum and mail database ids.
struct Damage {
  const char* name;
  const char* finding;  // a fragment of the reported problem
  std::function<void(store::Archive&, uint32_t forum, uint32_t mail)> apply;
};

class Check : public ::testing::TestWithParam<Damage> {};

TEST_P(Check, FindsTheDamage) {
  ImportFixture fx;
  fx.addMailDatabase("My Mail");
  (*fx.table)["1.msg"] = {forum(1, "Jane Doe"), forum(2, "John Roe"), mail("one"), mail("two")};
  ASSERT_EQ(fx.run({"1.msg"}).imported, 4u) << fx.user.dump();
  store::Archive& a = fx.archive();
  // The archive must be sound before the damage, so any finding comes from the damage.
  ASSERT_TRUE(store::checkArchive(a).sound());

  GetParam().apply(a, fx.databaseId("IBMPRO"), fx.databaseId("My Mail"));
  const store::CheckReport report = store::checkArchive(a);
  ASSERT_FALSE(report.sound());
  std::string all;
  // All problems are joined so the fragment can match any one of them.
  for (const auto& p : report.problems) all += p + "\n";
  EXPECT_NE(all.find(GetParam().finding), std::string::npos) << all;
}

const Damage kDamages[] = {
    {"TextMissing", "has no text",
     [](store::Archive& a, uint32_t forumDb, uint32_t) {
       damage(a, forumDb, {kMsgText}, [&] {
         (void)first<store::MsgTextRecord>(a);
         ASSERT_TRUE(store::eraseRecord(a, kMsgText, store::Report::Show));
       });
     }},
    {"TextWithoutHeader", "has no message",
     [](store::Archive& a, uint32_t, uint32_t mailDb) {
       damage(a, mailDb, {kMsgText}, [&] {
         store::MsgTextRecord t;
         // Text for message number 999, which no message header has.
         t.msgNumber = 999;
         ASSERT_TRUE(store::writeRecord(a, store::RecordOp::Add, t, store::Report::Show));
       });
     }},
    {"PersonMissing", "names the missing sender",
     [](store::Archive& a, uint32_t forumDb, uint32_t) {
       damage(a, forumDb, {kMsgNmbr, kPerson}, [&] {
         const store::MsgNmbrRecord m = first<store::MsgNmbrRecord>(a);
         store::PersonRecord key, p;
         // Looks up the sender's person record by the message's fromId, then erases it.
         key.personId = m.fromId;
         ASSERT_EQ(a.file(kPerson)->get(store::PersonRecord::kPersonKey, &key, &p), 0);
         ASSERT_TRUE(store::eraseRecord(a, kPerson, store::Report::Show));
       });
     }},
    {"ThreadMissing", "names the missing thread",
     [](store::Archive& a, uint32_t forumDb, uint32_t) {
       damage(a, forumDb, {kThreads}, [&] {
         (void)first<store::ThreadsRecord>(a);
         ASSERT_TRUE(store::eraseRecord(a, kThreads, store::Report::Show));
       });
     }},
    {"IdentifierNotBelowTheCounter", "is not below the next identifier",
     [](store::Archive& a, uint32_t, uint32_t mailDb) {
       damage(a, mailDb, {kPerson}, [&] {
         store::PersonRecord p;
         // An id far above what the archive has handed out, which the check reports.
         p.personId = 4'000'000'000u;
         p.personString = "SOMEONE X@Y";
         ASSERT_TRUE(store::writeRecord(a, store::RecordOp::Add, p, store::Report::Show));
       });
     }},
    {"MailStoredTwice", "is stored twice",
     [](store::Archive& a, uint32_t, uint32_t mailDb) {
       damage(a, mailDb, {kMail, kMsgText}, [&] {
         store::MailRecord m = first<store::MailRecord>(a);
         store::MsgTextRecord key, t;
         key.msgNumber = m.mailId;
         std::string text;
         ASSERT_EQ(a.file(kMsgText)->get(store::MsgTextRecord::kIdKey, &key, &t, &text), 0);
         // The copy gets the new id 260000, and so does its text, so the same mail is stored under
         // two ids.
         m.mailId = t.msgNumber = 260'000;
         ASSERT_TRUE(store::writeRecord(a, store::RecordOp::Add, m, store::Report::Show));
         ASSERT_TRUE(store::writeRecord(a, store::RecordOp::Add, t, store::Report::Show, &text));
       });
     }},
    {"WrongPersonCount", "received, the messages say",
     [](store::Archive& a, uint32_t forumDb, uint32_t) {
       damage(a, forumDb, {kPerson}, [&] {
         store::PersonRecord p = first<store::PersonRecord>(a);
         // Adds 5 to the sender's count so it no longer matches the messages.
         p.fromCount += 5;
         ASSERT_TRUE(store::writeRecord(a, store::RecordOp::Put, p, store::Report::Show));
       });
     }},
    {"FolderMissing", "is missing",
     [](store::Archive& a, uint32_t forumDb, uint32_t) {
       store::DatabaseInfo db;
       ASSERT_TRUE(store::findDatabase(a, forumDb, &db));
       // Deletes the database's folder, F followed by its directory number.
       std::filesystem::remove_all(a.fileDir + "/F" + std::to_string(db.dirNumber));
     }},
};

INSTANTIATE_TEST_SUITE_P(Damages, Check, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Recount, MendsWrongCounts) {
  ImportFixture fx;
  (*fx.table)["1.msg"] = {forum(1, "Jane Doe"), forum(2, "Jane Doe"), forum(3, "John Roe")};
  ASSERT_EQ(fx.run({"1.msg"}).imported, 3u);
  store::Archive& a = fx.archive();
  damage(a, fx.databaseId("IBMPRO"), {kPerson, kThreads, kSections}, [&] {
    for (int file : {kPerson, kThreads, kSections}) {
      store::RecordFile* f = a.file(file);
      f->setStart(store::kPhysicalOrder);
      // A raw buffer of the file's record size, filled with its first record. Only the count field
      // is changed before the record is written back.
      std::vector<std::byte> rec(a.desc(file).recordSize);
      ASSERT_EQ(f->next(rec.data()), 0);
      if (file == kPerson) reinterpret_cast<store::PersonRecord*>(rec.data())->toCount = 77;
      if (file == kThreads) reinterpret_cast<store::ThreadsRecord*>(rec.data())->msgCount = 77;
      if (file == kSections) reinterpret_cast<store::SectionsRecord*>(rec.data())->msgCount = 77;
      ASSERT_TRUE(store::writeRecord(a, file, store::RecordOp::Put, rec.data(), nullptr, store::Report::Show));
    }
  });
  // Each of the three altered files gives exactly one problem.
  EXPECT_EQ(store::checkArchive(a).problems.size(), 3u);
  store::DatabaseInfo db;
  ASSERT_TRUE(store::findDatabaseByName(a, "IBMPRO", &db));
  std::string error;
  ASSERT_TRUE(store::recountDatabase(a, db, &error)) << error;
  const store::CheckReport after = store::checkArchive(a);
  for (const auto& p : after.problems) ADD_FAILURE() << p;
  for (const auto& p : fx.persons("IBMPRO")) {
    // Person strings are stored in upper case, so the sender of two messages is found by the
    // "JANE" prefix.
    if (p.personString.view().starts_with("JANE")) {
      EXPECT_EQ(p.fromCount, 2u);
    }
  }
}

}  // namespace
}  // namespace vn::import::test
