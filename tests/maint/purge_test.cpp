// The purge and count runs: what is marked for deletion goes with everything
// that hangs on it, what is marked keep stays, and the counts, the topic
// links and the word index agree with what is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/date_serial.h"
#include "maint_fixture.h"

namespace vn::maint::test {
namespace {

using browse::StatusTarget;
using namespace store::file;
namespace mark = store::mark;

TableMessage forum(uint32_t number, uint32_t ref, uint32_t section, const std::string& heading,
                   const std::string& from, int32_t date = dateSerial(1, 2, 2003)) {
  TableMessage m;
  m.kind = Kind::Forum;
  m.target = "IBMPRO";
  m.number = number;
  m.ref = ref;
  m.section = section;
  m.sectionName = section == 3 ? "Hardware" : "Software";
  m.heading = heading;
  m.fromName = from;
  m.fromAddress = "1234," + std::to_string(from.size());
  m.toName = "All";
  m.date = date;
  m.text = "text of message " + std::to_string(number);
  return m;
}

TableMessage mail(const std::string& subject, const std::string& from, int32_t day) {
  TableMessage m;
  m.kind = Kind::Mail;
  m.target = "My Mail";
  m.heading = subject;
  m.fromName = from;
  m.fromAddress = from.substr(0, from.find(' ')) + "@example.com";
  m.toName = "Archive Owner";
  m.toAddress = "owner@example.com";
  m.date = dateSerial(day, 2, 2003);
  m.time = timeSerial(9, 30, 0);
  m.text = "mail about " + subject;
  return m;
}

template <class R>
std::set<uint32_t> ids(const std::vector<R>& rs, uint32_t R::*field) {
  std::set<uint32_t> out;
  for (const R& r : rs) out.insert(r.*field);
  return out;
}

class Purge : public MaintFixture {};

TEST_F(Purge, ForumMarksDecideWhatGoesAndCountsFollow) {
  addForumDatabase("IBMPRO");
  (*table)["f"] = {forum(1, 0, 3, "Disks", "Ann"),     forum(2, 1, 3, "Disks", "Bob"),
                   forum(3, 1, 3, "Disks", "Cy"),      forum(10, 0, 3, "Memory", "Ann"),
                   forum(11, 10, 3, "Memory", "Dee"),  forum(20, 0, 4, "Editors", "Eve")};
  ASSERT_EQ(run({"f"}).imported, 6u);
  auto threadOf = [&](uint32_t msg) {
    for (const auto& m : messages("IBMPRO"))
      if (m.msgNumber == msg) return m.threadNumber;
    return 0u;
  };
  const uint32_t disks = threadOf(1), memory = threadOf(10), editors = threadOf(20);
  uint32_t software = 0;
  for (const auto& s : sections("IBMPRO"))
    if (s.description.str() == "Software") software = s.secSysId;
  mark("IBMPRO", StatusTarget::Message, 11, mark::kDelete);   // one answer
  mark("IBMPRO", StatusTarget::Thread, disks, mark::kDelete);  // a thread ...
  mark("IBMPRO", StatusTarget::Message, 3, mark::kKeep);       // ... with one message kept
  mark("IBMPRO", StatusTarget::Section, software, mark::kDelete);

  MaintProgress p;
  const MaintResult r = runJob(MaintRequest::Purge, "IBMPRO", 0, 0, 0, &p);
  ASSERT_EQ(r.outcome, MaintOutcome::Completed) << r.error;
  EXPECT_EQ(p.messagesBefore, 6u);
  EXPECT_EQ(p.deleted, 4u);
  EXPECT_EQ(p.messagesAfter, 2u);
  EXPECT_EQ(ids(messages("IBMPRO"), &store::MsgNmbrRecord::msgNumber), (std::set<uint32_t>{3, 10}));
  for (uint32_t gone : {1u, 2u, 11u, 20u}) EXPECT_EQ(text("IBMPRO", gone), "<none>") << gone;
  EXPECT_EQ(text("IBMPRO", 3), "text of message 3");
  // The kept message keeps its thread; the empty section and thread are gone.
  std::map<uint32_t, uint32_t> threadCounts;
  for (const auto& t : threads("IBMPRO")) threadCounts[t.threadNumber] = t.msgCount;
  EXPECT_EQ(threadCounts, (std::map<uint32_t, uint32_t>{{disks, 1}, {memory, 1}}));
  EXPECT_FALSE(threadCounts.contains(editors));
  ASSERT_EQ(sections("IBMPRO").size(), 1u);
  EXPECT_EQ(sections("IBMPRO")[0].msgCount, 2u);
  // Persons without messages left are gone: Bob, Dee, Eve.
  std::set<std::string> names;
  for (const auto& per : persons("IBMPRO")) names.insert(per.lastName.str());
  EXPECT_EQ(names.count("Bob") + names.count("Dee") + names.count("Eve"), 0u);
  EXPECT_EQ(catalogue("IBMPRO").msgCount, 2u);
  EXPECT_EQ(catalogue("IBMPRO").countFlag, 0);
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(Purge, DatabaseMarkedForDeletionLosesEverySectionNotKept) {
  addForumDatabase("IBMPRO");
  (*table)["f"] = {forum(1, 0, 3, "Disks", "Ann"), forum(20, 0, 4, "Editors", "Eve")};
  ASSERT_EQ(run({"f"}).imported, 2u);
  uint32_t hardware = 0;
  for (const auto& s : sections("IBMPRO"))
    if (s.description.str() == "Hardware") hardware = s.secSysId;
  mark("IBMPRO", StatusTarget::Section, hardware, mark::kKeep);
  mark("IBMPRO", StatusTarget::Database, 0, mark::kDelete);
  ASSERT_EQ(runJob(MaintRequest::Purge, "IBMPRO").outcome, MaintOutcome::Completed);
  EXPECT_EQ(ids(messages("IBMPRO"), &store::MsgNmbrRecord::msgNumber), (std::set<uint32_t>{1}));
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(Purge, RemovingOneSectionTakesOnlyItsMessages) {
  addForumDatabase("IBMPRO");
  (*table)["f"] = {forum(1, 0, 3, "Disks", "Ann"), forum(2, 1, 3, "Disks", "Bob"), forum(20, 0, 4, "Editors", "Eve")};
  ASSERT_EQ(run({"f"}).imported, 3u);
  uint32_t hardware = 0;
  for (const auto& s : sections("IBMPRO"))
    if (s.description.str() == "Hardware") hardware = s.secSysId;
  ASSERT_EQ(runJob(MaintRequest::RemoveSection, "IBMPRO", 0, 0, hardware).outcome, MaintOutcome::Completed);
  EXPECT_EQ(ids(messages("IBMPRO"), &store::MsgNmbrRecord::msgNumber), (std::set<uint32_t>{20}));
  EXPECT_EQ(sections("IBMPRO").size(), 1u);
  EXPECT_EQ(threads("IBMPRO").size(), 1u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(Purge, PersonMarkedForDeletionKeepsAMailMarkedKeepAndTheOwnerAlwaysStays) {
  addMailDatabase("My Mail");
  (*table)["m"] = {mail("one", "Jane Doe", 1), mail("two", "Jane Doe", 2), mail("three", "Bob Roe", 3)};
  ASSERT_EQ(run({"m"}).imported, 3u);
  uint32_t jane = 0, bob = 0, kept = 0;
  for (const auto& p : persons("My Mail")) {
    if (p.lastName.str() == "Doe") jane = p.personId;
    if (p.lastName.str() == "Roe") bob = p.personId;
  }
  for (const auto& m : mails("My Mail"))
    if (m.subject.str() == "one") kept = m.mailId;
  mark("My Mail", StatusTarget::Person, jane, mark::kDelete);
  mark("My Mail", StatusTarget::Person, bob, mark::kDelete);
  mark("My Mail", StatusTarget::Mail, kept, mark::kKeep);

  ASSERT_EQ(runJob(MaintRequest::Purge, "My Mail").outcome, MaintOutcome::Completed);
  EXPECT_EQ(ids(mails("My Mail"), &store::MailRecord::mailId), (std::set<uint32_t>{kept}));
  const auto left = ids(persons("My Mail"), &store::PersonRecord::personId);
  EXPECT_TRUE(left.contains(jane));
  EXPECT_FALSE(left.contains(bob));
  EXPECT_EQ(problems(), std::vector<std::string>{});

  // Now the last mail goes: the owner has no mail left and still stays.
  mark("My Mail", StatusTarget::Mail, kept, mark::kDelete);
  ASSERT_EQ(runJob(MaintRequest::Purge, "My Mail").outcome, MaintOutcome::Completed);
  EXPECT_TRUE(mails("My Mail").empty());
  const store::ForumsRecord entry = catalogue("My Mail");
  EXPECT_EQ(ids(persons("My Mail"), &store::PersonRecord::personId),
            (std::set<uint32_t>{uint32_t(entry.personId)}));
  EXPECT_EQ(entry.msgCount, 0u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(Purge, AgedThreadsAreMarkedByTheirNewestMessage) {
  addForumDatabase("IBMPRO");
  const int32_t today = dateSerial(1, 6, 2010);
  const int32_t old = today - 7 * 10 - 1, cutoff = today - 7 * 10, recent = today - 3;
  (*table)["f"] = {forum(1, 0, 3, "Old", "Ann", old),          forum(2, 1, 3, "Old", "Bob", cutoff),
                   forum(10, 0, 3, "Alive", "Ann", old),       forum(11, 10, 3, "Alive", "Bob", recent),
                   forum(20, 0, 4, "Kept", "Eve", old),        forum(30, 0, 4, "Undated", "Eve", 0)};
  ASSERT_EQ(run({"f"}).imported, 6u);
  for (const auto& m : messages("IBMPRO"))
    if (m.msgNumber == 20) mark("IBMPRO", StatusTarget::Thread, m.threadNumber, mark::kKeep);

  MaintProgress p;
  ASSERT_EQ(runJob(MaintRequest::AgeThreads, "IBMPRO", 10, today, 0, &p).outcome, MaintOutcome::Completed);
  EXPECT_EQ(p.marked, 1u);
  EXPECT_EQ(ids(messages("IBMPRO"), &store::MsgNmbrRecord::msgNumber), (std::set<uint32_t>{10, 11, 20, 30}));
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(Purge, CountGivesAnAnswerTheSenderOfItsParentAsReceiver) {
  addForumDatabase("IBMPRO");
  (*table)["f"] = {forum(1, 0, 3, "Disks", "Ann"), forum(2, 1, 3, "Disks", "Bob"), forum(3, 0, 3, "Other", "Cy")};
  ASSERT_EQ(run({"f"}).imported, 3u);
  // The parent's sender changes (as a person merge would do it).
  uint32_t cy = 0;
  for (const auto& m : messages("IBMPRO"))
    if (m.msgNumber == 3) cy = m.fromId;
  edit("IBMPRO", {kMsgNmbr}, [&](DatabaseFiles& f) {
    store::MsgNmbrRecord k, r;
    k.msgNumber = 1;
    ASSERT_EQ(f.file(kMsgNmbr)->get(store::MsgNmbrRecord::kIdKey, &k, &r), 0);
    r.fromId = cy;
    r.fromAlpha = "Cy";
    ASSERT_EQ(f.file(kMsgNmbr)->put(&r), 0);
  });
  ASSERT_EQ(runJob(MaintRequest::Count, "IBMPRO").outcome, MaintOutcome::Completed);
  for (const auto& m : messages("IBMPRO"))
    if (m.msgNumber == 2) {
      EXPECT_EQ(m.toId, cy);
      EXPECT_EQ(m.toAlpha.str(), "Cy");
    }
  // Ann sent nothing any more and received nothing: the count removed her.
  for (const auto& per : persons("IBMPRO")) EXPECT_NE(per.lastName.str(), "Ann");
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(Purge, DuplicateMailsAreMarkedOnlyWhenPartiesAndTextAgree) {
  addMailDatabase("My Mail");
  (*table)["m"] = {mail("Hello", "Jane Doe", 1)};
  ASSERT_EQ(run({"m"}).imported, 1u);
  const store::MailRecord original = mails("My Mail")[0];
  // Copies the import would have refused: same subject (other letter case),
  // date and time; one with the same text, one with another text, one from
  // another sender.
  struct Copy {
    uint32_t id;
    const char* subject;
    const char* text;
    uint32_t from;
  };
  const std::vector<Copy> copies = {{900001, "HELLO", "mail about Hello", original.fromId},
                                    {900002, "hello", "a different mail", original.fromId},
                                    {900003, "Hello", "mail about Hello", original.toId}};
  edit("My Mail", {kMail, kMsgText}, [&](DatabaseFiles& f) {
    for (const Copy& c : copies) {
      store::MailRecord m = original;
      m.mailId = c.id;
      m.subject = c.subject;
      m.fromId = c.from;
      ASSERT_EQ(f.file(kMail)->add(&m), 0);
      store::MsgTextRecord t;
      t.msgNumber = c.id;
      const std::string body = c.text;
      ASSERT_EQ(f.file(kMsgText)->add(&t, &body), 0);
    }
  });
  MaintProgress p;
  ASSERT_EQ(runJob(MaintRequest::MarkDuplicates, "My Mail", 0, 0, 0, &p).outcome, MaintOutcome::Completed);
  EXPECT_EQ(p.marked, 1u);
  for (const auto& m : mails("My Mail")) EXPECT_EQ(m.dummy, m.mailId == 900001 ? mark::kDelete : mark::kNormal);
}

TEST_F(Purge, TopicLinksAndKeyWordCountsFollowThePurge) {
  addForumDatabase("IBMPRO");
  (*table)["f"] = {forum(1, 0, 3, "Disks", "Ann"), forum(2, 1, 3, "Disks", "Bob")};
  ASSERT_EQ(run({"f"}).imported, 2u);
  edit("IBMPRO", {kCodes, kSIndex}, [&](DatabaseFiles& f) {
    store::CodesRecord c;
    c.type = 1;
    c.index = "DISK";
    c.id = 777;
    c.count = 2;
    ASSERT_EQ(f.file(kCodes)->add(&c), 0);
    for (uint32_t msg : {1u, 2u}) {
      store::SIndexRecord s;
      s.id = 777;
      s.msgNumber = msg;
      ASSERT_EQ(f.file(kSIndex)->add(&s), 0);
    }
    store::SIndexRecord stray;  // a link to a topic that no longer exists
    stray.id = 778;
    stray.msgNumber = 1;
    ASSERT_EQ(f.file(kSIndex)->add(&stray), 0);
  });
  mark("IBMPRO", StatusTarget::Message, 2, mark::kDelete);
  ASSERT_EQ(runJob(MaintRequest::Purge, "IBMPRO").outcome, MaintOutcome::Completed);
  const auto links = topicLinks("IBMPRO");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].id, 777u);
  EXPECT_EQ(links[0].msgNumber, 1u);
  edit("IBMPRO", {kCodes}, [&](DatabaseFiles& f) {
    store::CodesRecord k, c;
    k.type = 1;
    k.index = "DISK";
    ASSERT_EQ(f.file(kCodes)->get(store::CodesRecord::kClassKey, &k, &c), 0);
    EXPECT_EQ(c.count, 1u);
  });
}

TEST_F(Purge, NothingMarkedChangesNothingButTheCounts) {
  addForumDatabase("IBMPRO");
  (*table)["f"] = {forum(1, 0, 3, "Disks", "Ann"), forum(2, 1, 3, "Disks", "Bob")};
  ASSERT_EQ(run({"f"}).imported, 2u);
  MaintProgress p;
  ASSERT_EQ(runJob(MaintRequest::Purge, "IBMPRO", 0, 0, 0, &p).outcome, MaintOutcome::Completed);
  EXPECT_EQ(p.deleted, 0u);
  EXPECT_EQ(messages("IBMPRO").size(), 2u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(Purge, RequestsThatDoNotFitTheKindFailAndSaySo) {
  addForumDatabase("IBMPRO");
  addMailDatabase("My Mail");
  EXPECT_EQ(runJob(MaintRequest::MarkDuplicates, "IBMPRO").outcome, MaintOutcome::Failed);
  EXPECT_EQ(runJob(MaintRequest::AgeThreads, "My Mail", 4).outcome, MaintOutcome::Failed);
  // An empty database is counted without complaint.
  EXPECT_EQ(runJob(MaintRequest::Count, "IBMPRO").outcome, MaintOutcome::Completed);
  EXPECT_EQ(runJob(MaintRequest::Purge, "My Mail").outcome, MaintOutcome::Completed);
}

}  // namespace
}  // namespace vn::maint::test
