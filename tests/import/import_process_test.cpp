// The import processing end to end with the table reader: duplicates,
// threads, newsgroup numbers, re-import, excluded databases, counts and the
// messages of the import window.
#include "import/import_process.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "import/reader.h"
#include "import_fixture.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/temp_dir.h"

namespace vn::import::test {
namespace {

// One fixed date for every message the builders make, so that two built messages differ only in
// the fields a test sets or changes.
const int32_t kDate = dateSerial(14, 3, 1999);

// Builds a forum message for section 3 "Hardware" of IBMPRO, addressed to "All". Its text is
// derived from heading and number, so forum(101, 100, "Printer drivers", "Jane Doe") carries
// "Printer drivers text of 101", and two calls with the same arguments give identical messages.
TableMessage forum(uint32_t number, uint32_t ref, const std::string& heading, const std::string& from,
                   uint32_t section = 3, const std::string& target = "IBMPRO") {
  TableMessage m;
  m.kind = Kind::Forum;
  m.target = target;
  m.number = number;
  m.ref = ref;
  m.section = section;
  m.sectionName = "Hardware";
  m.heading = heading;
  m.fromName = from;
  // Each sender name gets a fixed address: "Jane Doe" always "12345,678", any other name
  // "76543,21". This keeps one person record per name across runs.
  m.fromAddress = from == "Jane Doe" ? "12345,678" : "76543,21";
  m.toName = "All";
  m.date = kDate;
  m.text = heading + " text of " + std::to_string(number);
  return m;
}

// Builds a newsgroup article whose body is "body of " plus its identifier string. An empty `id`
// makes an article without an identifier string, which the store must recognise by its other
// fields.
TableMessage news(const std::string& id, const std::string& refId, const std::string& heading,
                  const std::string& from, const std::string& group = "comp.lang.c") {
  TableMessage m;
  m.kind = Kind::News;
  m.target = group;
  m.idString = id;
  m.refIdString = refId;
  m.heading = heading;
  m.fromName = from;
  m.fromAddress = "x@example.com";
  m.date = kDate;
  m.text = "body of " + id;
  return m;
}

// Type 1 is in-box mail from Jane Doe to the owner, and type 2 is out-box mail from the owner to
// Jane Doe. The owner's name and address match those that addMailDatabase registers. The time
// 10:15:42 carries seconds, and the store cuts them away.
TableMessage mail(const std::string& subject, const std::string& text, uint8_t type = 1) {
  TableMessage m;
  m.kind = Kind::Mail;
  m.target = "My Mail";
  m.heading = subject;
  m.fromName = type == 1 ? "Jane Doe" : "Archive Owner";
  m.fromAddress = type == 1 ? "jane@example.com" : "owner@example.com";
  m.toName = type == 1 ? "Archive Owner" : "Jane Doe";
  m.toAddress = type == 1 ? "owner@example.com" : "jane@example.com";
  m.mailType = type;
  m.date = kDate;
  m.time = timeSerial(10, 15, 42);
  m.text = text;
  return m;
}

// gtest builds a new fixture object for each test, so every test starts with its own temporary
// installation and an empty table.
class ImportProcessTest : public ::testing::Test {
 protected:
  ImportFixture fx;
};

TEST_F(ImportProcessTest, TheReportTracesEveryMessageToItsFile) {
  const uint32_t box = fx.addMailDatabase("My Mail");
  ImportJob job = fx.job();
  job.targetMail = box;
  (*fx.table)["a.mbx"] = {mail("One", "first"), mail("Two", "second", 2)};
  (*fx.table)["b.mbx"] = {mail("Three", "third")};
  ImportResult r = fx.run({"a.mbx", "b.mbx"}, job);
  // The report holds one entry per file read, in the order given.
  ASSERT_EQ(r.report.files().size(), 2u);
  // A rerun brings a third file; the first two are duplicates now.
  (*fx.table)["c.mbx"] = {mail("Four", "fourth"), mail("One", "first")};
  r = fx.run({"a.mbx", "b.mbx", "c.mbx"}, job);
  const auto& files = r.report.files();
  ASSERT_EQ(files.size(), 3u);
  struct Want {
    uint64_t found, imported, duplicates;
  };
  // The expected counts per file: a.mbx found 2 and both are duplicates, b.mbx found 1 duplicate,
  // and c.mbx found 2, of which 1 is imported and 1 is a duplicate.
  const Want want[] = {{2, 0, 2}, {1, 0, 1}, {2, 1, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(files[i].path);
    EXPECT_EQ(files[i].found, want[i].found);
    EXPECT_EQ(files[i].imported, want[i].imported);
    EXPECT_EQ(files[i].duplicates, want[i].duplicates);
    // Every message found falls into exactly one of the four outcomes, so the per-file counts
    // always add up to the number found.
    EXPECT_EQ(files[i].found, files[i].imported + files[i].duplicates + files[i].malformed + files[i].notTaken);
  }
  // The report's totals must agree with the result's counters, and duplicates are what the result
  // counts as skipped.
  EXPECT_EQ(r.report.total().imported, r.imported);
  EXPECT_EQ(r.report.total().duplicates, r.skipped);
}

TEST_F(ImportProcessTest, IdenticalMailIsSkippedButLongerTextIsImported) {
  const uint32_t box = fx.addMailDatabase("My Mail");
  const std::string text = "Dear owner,\r\nsee you tomorrow.";
  (*fx.table)["a.mbx"] = {mail("Meeting", text), mail("Lunch", "Soup?", 2)};
  ImportJob job = fx.job();
  job.targetMail = box;
  // Both the in-box mail and the out-box mail are new, so the run completes with two imported.
  ImportResult r = fx.run({"a.mbx"}, job);
  EXPECT_EQ(r.outcome, ImportOutcome::Completed) << fx.user.dump();
  EXPECT_EQ(r.imported, 2u);
  EXPECT_EQ(r.status, "The import process has finished!");

  // Of the three variants, only `again` matches the stored "Meeting" and is skipped. `longer` has
  // 20 more characters of text, and `otherMinute` falls in another minute, so both are imported: 2
  // imported, 1 skipped.
  auto again = mail("MEETING", text + std::string(19, ' ') + "");  // letter case and blanks only
  auto longer = mail("Meeting", text + std::string(20, '!'));
  auto otherMinute = mail("Meeting", text);
  // The stored mail keeps 10:15 once the seconds are cut, so 10:16 is a different mail.
  otherMinute.time = timeSerial(10, 16, 0);
  (*fx.table)["b.mbx"] = {again, longer, otherMinute};
  r = fx.run({"b.mbx"}, job);
  EXPECT_EQ(r.imported, 2u);
  EXPECT_EQ(r.skipped, 1u);

  // The four mails are Meeting, Lunch, the longer Meeting and the 10:16 Meeting; index 0 is the
  // first Meeting.
  const auto mails = fx.mails("My Mail");
  ASSERT_EQ(mails.size(), 4u);
  EXPECT_EQ(mails[0].time, timeSerial(10, 15, 0));  // cut to the minute
  EXPECT_EQ(mails[0].subject, "Meeting");
  // The text is stored unchanged, with its CR LF line break.
  EXPECT_EQ(fx.text("My Mail", mails[0].mailId), text);
  // The owner is the receiver of in-box mail and the sender of out-box mail;
  // the other party is the pair.
  EXPECT_EQ(mails[0].toId, mails[1].fromId);
  // In-box mail has the sender as its pair, and out-box mail has the receiver, so both pairs here
  // point to Jane Doe.
  EXPECT_EQ(mails[0].pairId, mails[0].fromId);
  EXPECT_EQ(mails[1].pairId, mails[1].toId);
  const auto jane = fx.person("My Mail", mails[0].fromId);
  // The person string is the upper-cased name and address joined by a blank.
  EXPECT_EQ(jane.personString, "JANE DOE JANE@EXAMPLE.COM");
  EXPECT_EQ(jane.fromCount, 3u);  // three in-box mails were imported
  // The one out-box mail, "Lunch", went to Jane Doe.
  EXPECT_EQ(jane.toCount, 1u);
  // Two imports stored 2 + 2 mails. A countFlag of 0 means that the counts are current after a
  // completed import.
  EXPECT_EQ(fx.catalogue("My Mail").msgCount, 4u);
  EXPECT_EQ(fx.catalogue("My Mail").countFlag, 0);

  // With the completion message switched on (setting 32) the time is shown.
  EXPECT_FALSE(fx.user.sawText("The time for completion was: "));
  int32_t on = 1;
  // Writes the value 1 to display setting 32 through the archive's settings.
  ASSERT_TRUE(store::konfig(fx.archive(), store::konfig_op::kSetDisplay, 32, &on));
  r = fx.run({"b.mbx"}, job);
  // All three mails of b.mbx are in the archive now, so each is skipped, and the completion
  // message still appears with the run's seconds.
  EXPECT_EQ(r.skipped, 3u);
  EXPECT_TRUE(fx.user.saw(" Import Processing ",
                          "The time for completion was: " + std::to_string(r.seconds) + " seconds"))
      << fx.user.dump();
}

TEST_F(ImportProcessTest, CarbonCopiesAndMailTopic) {
  const uint32_t box = fx.addMailDatabase("My Mail");
  auto m = mail("Party", "Come along");
  // One copy goes to an outside reader and one to the owner's own address, which the store drops.
  m.carbonCopies = {{"Bob", "bob@example.com"}, {"Me", "owner@example.com"}};
  (*fx.table)["a.mbx"] = {m, mail("No copies", "x")};
  ImportJob job = fx.job();
  job.targetMail = box;
  // Every mail imported by this job gets a topic link with this id.
  job.mailTopic = 777;
  ASSERT_EQ(fx.run({"a.mbx"}, job).imported, 2u) << fx.user.dump();
  const auto mails = fx.mails("My Mail");
  const auto copies = fx.carbonCopies("My Mail");
  ASSERT_EQ(copies.size(), 1u);  // the owner's own address is not kept as a copy
  EXPECT_EQ(copies[0].rName, "Bob");
  EXPECT_EQ(copies[0].mailId, mails[0].mailId);
  // The ccr field marks mails that have at least one kept copy.
  EXPECT_EQ(mails[0].ccr, 1);
  EXPECT_EQ(mails[1].ccr, 0);
  const auto links = fx.topicLinks("My Mail");
  ASSERT_EQ(links.size(), 2u);  // every imported mail carries the topic
  EXPECT_EQ(links[0].id, 777u);

  // The same mails again: skipped, and neither copies nor topic links doubled.
  EXPECT_EQ(fx.run({"a.mbx"}, job).skipped, 2u);
  EXPECT_EQ(fx.carbonCopies("My Mail").size(), 1u);
  EXPECT_EQ(fx.topicLinks("My Mail").size(), 2u);
}

TEST_F(ImportProcessTest, ForumThreadsByParentAndHeading) {
  (*fx.table)["1.msg"] = {
      forum(101, 100, "Printer drivers", "Jane Doe"),   // reply before its parent
      forum(102, 0, "Printer problems", "John Roe"),    // shares 10 characters, another thread
      forum(103, 102, "Re: whatever", "Jane Doe"),      // joins its parent's thread
      forum(104, 0, "Printer drivers", "John Roe", 4),  // same heading, other section
  };
  // The default job reads every file of the input directory, here only 1.msg.
  ImportResult r = fx.run({"1.msg"});
  ASSERT_EQ(r.outcome, ImportOutcome::Completed) << fx.user.dump();
  EXPECT_EQ(r.imported, 4u);
  // Messages come back in number order: 101, 102, 103, 104.
  auto msgs = fx.messages("IBMPRO");
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_NE(msgs[0].threadNumber, msgs[1].threadNumber);
  // Message 103 names 102 as its parent, so it joins 102's thread in spite of its own heading, and
  // keeps 102 as its reference.
  EXPECT_EQ(msgs[2].threadNumber, msgs[1].threadNumber);
  EXPECT_EQ(msgs[2].refNumber, 102u);
  // Message 104 has the same heading as 101 but is in section 4, so threads are also told apart by
  // section.
  EXPECT_NE(msgs[3].threadNumber, msgs[0].threadNumber);
  // The thread's alphabetic key is the first 10 characters of the heading, here "Printer dr" from
  // "Printer drivers".
  EXPECT_EQ(msgs[0].threadAlpha, "Printer dr");
  // The three threads are {101}, {102, 103} and {104}; the two sections are 3 and 4.
  EXPECT_EQ(fx.threads("IBMPRO").size(), 3u);
  EXPECT_EQ(fx.sections("IBMPRO").size(), 2u);

  // The parent arrives later: it joins the reply's thread by its heading,
  // and the reply stays where it is.
  const uint32_t replyThread = msgs[0].threadNumber;
  (*fx.table)["2.msg"] = {forum(100, 0, "Printer drivers", "John Roe")};
  ASSERT_EQ(fx.run({"2.msg"}).imported, 1u);
  msgs = fx.messages("IBMPRO");
  ASSERT_EQ(msgs.size(), 5u);
  // The new message 100 sorts first, and 101 moves to index 1.
  EXPECT_EQ(msgs[0].msgNumber, 100u);
  EXPECT_EQ(msgs[0].threadNumber, replyThread);
  EXPECT_EQ(msgs[1].threadNumber, replyThread);
}

TEST_F(ImportProcessTest, CountsPerPersonThreadSectionAndDatabaseOverSeveralTargets) {
  (*fx.table)["1.msg"] = {forum(1, 0, "Alpha", "Jane Doe"), forum(2, 1, "Re: Alpha", "John Roe"),
                          forum(3, 0, "Beta", "Jane Doe", 5),
                          forum(7, 0, "Gamma", "Jane Doe", 3, "OTHERFORUM")};
  // Three messages go to IBMPRO. The fourth names OTHERFORUM, which does not exist yet, and the
  // import creates it.
  ASSERT_EQ(fx.run({"1.msg"}).imported, 4u) << fx.user.dump();
  // Counts are kept per database. Jane Doe sent messages 1 and 3 to IBMPRO, John Roe sent message
  // 2, and "All" received all three; Jane's OTHERFORUM message is not counted here.
  for (const auto& p : fx.persons("IBMPRO")) {
    const std::string who(p.personString.view());
    if (who.starts_with("JANE DOE")) {
      EXPECT_EQ(p.fromCount, 2u);
    } else if (who.starts_with("JOHN ROE")) {
      EXPECT_EQ(p.fromCount, 1u);
    } else if (who.starts_with("ALL")) {
      EXPECT_EQ(p.toCount, 3u);
    }
  }
  // "Re: Alpha" joins Alpha's thread through its reference to message 1, so Alpha holds 2 messages
  // and Beta holds 1.
  for (const auto& t : fx.threads("IBMPRO")) EXPECT_EQ(t.msgCount, t.heading() == "Alpha" ? 2u : 1u);
  // Section 3 holds messages 1 and 2, and section 5 holds message 3.
  for (const auto& s : fx.sections("IBMPRO")) EXPECT_EQ(s.msgCount, s.sectionNumber == 3 ? 2u : 1u);
  EXPECT_EQ(fx.catalogue("IBMPRO").msgCount, 3u);
  EXPECT_EQ(fx.catalogue("OTHERFORUM").msgCount, 1u);
  // A database created by the import is a Forum database dated today, with its word list index
  // marked for update and its own directory.
  const store::ForumsRecord created = fx.catalogue("OTHERFORUM");
  EXPECT_EQ(vn::KindOf(created.type), vn::DatabaseKind::Forum);
  EXPECT_EQ(created.created, todaySerial());
  EXPECT_EQ(created.wordListIndexNeedsUpdate, 1);
  EXPECT_EQ(created.indexType, 1);
  EXPECT_NE(created.dirNumber, fx.catalogue("IBMPRO").dirNumber);
  // The new database's directory holds its Ref record.
  store::Archive& a = fx.archive();
  // Selects the new database and opens its Ref file shared, then reads the first record in
  // physical order; each call returns 0 on success. The file is released afterwards.
  ASSERT_TRUE(store::selectDatabase(a, created.id));
  store::opClose(a, store::open_mode::kShared, {store::file::kRef});
  store::RefRecord ref;
  ASSERT_EQ(a.file(store::file::kRef)->setStart(store::kPhysicalOrder), 0);
  ASSERT_EQ(a.file(store::file::kRef)->next(&ref), 0);
  EXPECT_EQ(ref.description, "OTHERFORUM");
  EXPECT_EQ(vn::KindOf(ref.type), vn::DatabaseKind::Forum);
  store::opClose(a, store::open_mode::kRelease, {store::file::kRef});
  EXPECT_EQ(fx.persons("OTHERFORUM").size(), 2u);  // persons belong to their database
}

TEST_F(ImportProcessTest, RegisterSkipsKnownForumMessagesAndReimportOverwritesWithoutCounting) {
  (*fx.table)["1.msg"] = {forum(1, 0, "Alpha", "Jane Doe")};
  ASSERT_EQ(fx.run({"1.msg"}).imported, 1u);
  (*fx.table)["2.msg"] = {forum(1, 0, "Alpha", "Jane Doe")};
  (*fx.table)["2.msg"][0].text = "corrected text";
  // Without re-import the number is already in the register. The message is skipped, and since
  // nothing is left to import the user gets the warning.
  ImportResult r = fx.run({"2.msg"});
  EXPECT_EQ(r.imported, 0u);
  EXPECT_EQ(r.skipped, 1u);
  EXPECT_EQ(r.status, "No messages to import!");
  EXPECT_TRUE(fx.user.saw("Warning!", "No messages found in selected file(s)!\r\nImport unsuccessful!"));

  ImportJob job = fx.job();
  // With re-import allowed, the known number is stored again and its text replaced.
  job.allowReimport = true;
  r = fx.run({"2.msg"}, job);
  EXPECT_EQ(r.imported, 1u);
  EXPECT_EQ(fx.text("IBMPRO", 1), "corrected text");
  // The overwrite keeps a single header, and the thread, section and person counts stay at 1
  // instead of being raised again.
  EXPECT_EQ(fx.messages("IBMPRO").size(), 1u);
  EXPECT_EQ(fx.threads("IBMPRO")[0].msgCount, 1u);
  EXPECT_EQ(fx.sections("IBMPRO")[0].msgCount, 1u);
  for (const auto& p : fx.persons("IBMPRO")) {
    if (p.personString.view().starts_with("JANE")) {
      EXPECT_EQ(p.fromCount, 1u);
    }
  }
}

TEST_F(ImportProcessTest, DatabaseWithImportSwitchedOffCountsItsMessagesAsSkipped) {
  // The database exists before the import, with imports into it switched off.
  fx.addForumDatabase("CLOSED", true);
  (*fx.table)["1.msg"] = {forum(1, 0, "A", "Jane Doe", 3, "CLOSED"),
                          forum(2, 0, "B", "Jane Doe", 3, "CLOSED"), forum(3, 0, "C", "Jane Doe", 3, "OPEN")};
  const ImportResult r = fx.run({"1.msg"});
  // OPEN does not exist and is created, so only its message is imported; the two CLOSED messages
  // are skipped.
  EXPECT_EQ(r.imported, 1u);
  EXPECT_EQ(r.skipped, 2u);
  EXPECT_TRUE(fx.messages("CLOSED").empty());
}

TEST_F(ImportProcessTest, NewsgroupReplyBeforeParentReservesTheParentsNumber) {
  (*fx.table)["1.nch"] = {news("<r1@x>", "<p1@x>", "Re: pointers", "Ann Reply"),
                          news("<r2@x>", "<p1@x>", "Re: pointers", "Bob Reply")};
  // Both replies name <p1@x>, which is not in the archive yet.
  ImportResult r = fx.run({"1.nch"});
  ASSERT_EQ(r.imported, 2u) << fx.user.dump();
  auto msgs = fx.messages("comp.lang.c");
  ASSERT_EQ(msgs.size(), 2u);
  // The store reserves a message number for the missing parent and writes it as the reply's
  // reference.
  const uint32_t reserved = msgs[0].refNumber;
  EXPECT_NE(reserved, 0u);
  EXPECT_EQ(msgs[1].refNumber, reserved);                 // both replies name the same reserved number
  EXPECT_EQ(msgs[0].threadNumber, msgs[1].threadNumber);  // same heading, same thread
  // A newsgroup has a single section, and both its number and its system id are the database id.
  const auto sections = fx.sections("comp.lang.c");
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].secSysId, fx.databaseId("comp.lang.c"));
  EXPECT_EQ(sections[0].sectionNumber, sections[0].secSysId);
  EXPECT_EQ(sections[0].msgCount, 0u);  // no section count pass for newsgroups
  // The thread count is kept even though the section count is not.
  EXPECT_EQ(fx.threads("comp.lang.c")[0].msgCount, 2u);

  (*fx.table)["2.nch"] = {news("<p1@x>", "", "pointers", "Carl Parent"),
                          news("<r1@x>", "<p1@x>", "Re", "Ann")};
  r = fx.run({"2.nch"});
  EXPECT_EQ(r.imported, 1u);
  EXPECT_EQ(r.skipped, 1u);  // the known reply is a duplicate
  msgs = fx.messages("comp.lang.c");
  ASSERT_EQ(msgs.size(), 3u);
  // The parent is stored under the number reserved for it earlier, and it holds the parent's own
  // body.
  const auto parent =
      std::find_if(msgs.begin(), msgs.end(), [&](const auto& m) { return m.msgNumber == reserved; });
  ASSERT_NE(parent, msgs.end());
  const store::MsgNmbrRecord parentRecord = *parent;
  EXPECT_EQ(fx.text("comp.lang.c", reserved), "body of <p1@x>");
  // A reply whose parent is in the archive is addressed to the parent's sender.
  (*fx.table)["3.nch"] = {news("<r3@x>", "<p1@x>", "Re: pointers", "Dora")};
  ASSERT_EQ(fx.run({"3.nch"}).imported, 1u);
  msgs = fx.messages("comp.lang.c");
  // Dora's reply is addressed to the parent's sender and joins the parent's thread.
  EXPECT_EQ(msgs.back().toId, parentRecord.fromId);
  EXPECT_EQ(msgs.back().threadNumber, parentRecord.threadNumber);
}

TEST_F(ImportProcessTest, NoMessagesAndStopQuestions) {
  (*fx.table)["empty.msg"] = {};
  ImportResult r = fx.run({"empty.msg"});
  EXPECT_EQ(r.outcome, ImportOutcome::NothingFound);
  EXPECT_EQ(r.status, "No messages to import!");

  // Stop while moving asks first; No goes on, Yes ends the import.
  std::vector<TableMessage> many;
  // 200 messages spread over 7 headings ("Topic 0" to "Topic 6"), so the move takes several steps.
  for (uint32_t n = 1; n <= 200; ++n)
    many.push_back(forum(n, 0, "Topic " + std::to_string(n % 7), "Jane Doe"));
  (*fx.table)["many.msg"] = many;
  // The table reader takes its messages from the table entry of the same name, so the file only
  // needs to exist in the input directory.
  vn::test::writeFile(fx.input + "/many.msg", "x");
  // Removes the file left by the first run, so that only many.msg is read.
  std::remove((fx.input + "/empty.msg").c_str());
  // The process is driven step by step to reach the Move state and to call stop there.
  ImportProcess p(fx.archive(), fx.job());
  while (p.step() && p.state() != ImportState::Move) {
  }
  ASSERT_EQ(p.state(), ImportState::Move);
  // The channel hands out the answers in order: No to the first question, Yes to the second.
  fx.user.answers = {Button::No, Button::Yes};
  // Answering No means stop returns false and the import goes on.
  EXPECT_FALSE(p.stop());
  EXPECT_TRUE(
      fx.user.saw("Import process interrupted",
                  "Stopping at this stage will cause message counts \r\nper section, thread and person to be "
                  "incorrect.\r\nIf you do quit, please run the Count Messages process to correct the "
                  "numbers! Are you sure you want to quit?"));
  p.step();
  EXPECT_TRUE(p.stop());
  EXPECT_EQ(p.result().outcome, ImportOutcome::Cancelled);
  EXPECT_EQ(fx.catalogue("IBMPRO").countFlag, 1);  // counts are out of date

  // Before the move, Stop ends at once without a question.
  const std::size_t asked = fx.user.entries.size();
  ImportProcess q(fx.archive(), fx.job());
  q.step();
  EXPECT_TRUE(q.stop());
  EXPECT_EQ(fx.user.entries.size(), asked);
}

TEST_F(ImportProcessTest, LowFreeSpaceAsksAndCancelKeepsWhatIsDone) {
  std::vector<TableMessage> many;
  // 120 messages, enough for more than two ticks of the move.
  for (uint32_t n = 1; n <= 120; ++n) many.push_back(forum(n, 0, "Topic", "Jane Doe"));
  (*fx.table)["many.msg"] = many;
  vn::test::writeFile(fx.input + "/many.msg", "x");
  const std::string tempDir = fx.archive().tempDir, fileDir = fx.archive().fileDir;
  // Each run gets a free-space probe that reports 4,999,999 bytes for the one directory named and
  // 10^12 bytes for any other, so the warning appears only for that directory.
  auto runWith = [&](const std::string& lowPath) {
    ImportProcess p(fx.archive(), fx.job());
    p.setFreeSpaceProbe([&](const std::string& path) {
      return std::optional<uint64_t>(path == lowPath ? 4'999'999 : 1'000'000'000'000);
    });
    while (p.step()) {
    }
    return p.result();
  };
  const std::string tail =
      " This may be too little to allow import. Running out of diskspace may corrupt the currently accessed "
      "data "
      "file(s).Press OK if you want to continue and Cancel if you want to abort the import!";

  // While reading: Cancel ends the import before anything is moved.
  fx.user.answers = {Button::Cancel};
  // Low space in the temporary directory is noticed while reading, before the move.
  ImportResult r = runWith(tempDir);
  EXPECT_EQ(r.outcome, ImportOutcome::Cancelled);
  EXPECT_TRUE(
      fx.user.saw("Warning", "You have only 4,999,999 bytes free on disk  " + tempDir +
                                 " This may be too little for the temporary importfile. Running out of "
                                 "diskspace may corrupt the currently accessed data file(s).Press OK if you "
                                 "want to continue and Cancel if you want to abort the import!"))
      << fx.user.dump();
  // IBMPRO was never created, so nothing reached the archive.
  EXPECT_EQ(fx.databaseId("IBMPRO"), 0u);

  // While moving: OK goes on, Cancel keeps the messages moved so far.
  fx.user.answers = {Button::Ok, Button::Cancel};
  r = runWith(fileDir);
  EXPECT_EQ(r.outcome, ImportOutcome::Cancelled);
  EXPECT_TRUE(fx.user.saw("Warning", "You have only 4,999,999 bytes free on disk  " + fileDir + tail));
  EXPECT_EQ(r.imported, 2 * 50u);  // two ticks of the default quantum
  EXPECT_EQ(fx.messages("IBMPRO").size(), 100u);
  // Cancelling during the move leaves the counts marked as out of date.
  EXPECT_EQ(fx.catalogue("IBMPRO").countFlag, 1);

  // Unattended, the import ends at once without a question.
  const std::size_t shown = fx.user.entries.size();
  // With an unattended channel the low-space check cancels without a question, so no entry is
  // added.
  fx.user.setUnattended(true);
  r = runWith(fileDir);
  EXPECT_EQ(r.outcome, ImportOutcome::Cancelled);
  EXPECT_EQ(fx.user.entries.size(), shown);
}

// Chosen files that are missing, or are no regular files (a named pipe or a
// device would wait for ever), are skipped with a message.
TEST_F(ImportProcessTest, ChosenFilesThatCannotBeReadAreSkippedWithAWarning) {
  (*fx.table)["one.msg"] = {forum(1, 0, "Alpha", "Jane Doe")};
  // Only one.msg exists as a readable file.
  vn::test::writeFile(fx.input + "/one.msg", "x");
  // A named pipe in the input directory; opening it for reading would block until a writer
  // appears.
  ASSERT_EQ(::mkfifo((fx.input + "/pipe").c_str(), 0600), 0);
  ImportJob job = fx.job();
  job.method = SelectionMethod::Files;
  // The list is split at semicolons. Relative names are taken from the input directory, as the
  // warning for missing.msg shows, and /dev/null is used as given.
  job.chosenList = "missing.msg;pipe;/dev/null;one.msg";
  ImportProcess p(fx.archive(), job);
  while (p.step()) {
  }
  // The three other names are skipped with a warning each, and one.msg is still imported.
  EXPECT_EQ(p.result().imported, 1u);
  EXPECT_TRUE(fx.user.saw("Warning!", fx.input +
                                          "/missing.msg cannot be opened\r\nNo such file or directory\r\n" +
                                          "This file will be skipped!"))
      << fx.user.dump();
  EXPECT_TRUE(fx.user.sawText(fx.input + "/pipe is not a regular file (a named pipe, socket or device)"))
      << fx.user.dump();
  EXPECT_TRUE(fx.user.sawText("/dev/null is not a regular file")) << fx.user.dump();
}

// Articles without an identifier string are known by sender, date, subject
// and text, like mail: a second import of the same file stores nothing, yet
// an article that differs in any of them is stored.
TEST_F(ImportProcessTest, NewsWithoutMessageIdIsNotStoredTwice) {
  // Same sender, subject and date as the first article, but with another body.
  TableMessage changed = news("", "", "No id", "Ann Poster");
  changed.text = "another body";
  (*fx.table)["1.nch"] = {news("", "", "No id", "Ann Poster"), news("", "", "No id", "Bob Poster"),
                          news("<a@x>", "", "With id", "Ann Poster")};
  // The two articles without an identifier differ by sender, so both are stored, together with the
  // one that has an identifier.
  ASSERT_EQ(fx.run({"1.nch"}).imported, 3u) << fx.user.dump();
  (*fx.table)["2.nch"] = {news("", "", "No id", "Ann Poster"), news("", "", "No id", "Bob Poster"),
                          news("<a@x>", "", "With id", "Ann Poster"), changed};
  // The first three articles of 2.nch match stored ones, so only `changed` is new.
  const ImportResult again = fx.run({"2.nch"});
  EXPECT_EQ(again.imported, 1u) << fx.user.dump();
  EXPECT_EQ(fx.messages("comp.lang.c").size(), 4u);
}

TEST_F(ImportProcessTest, SecondImportOfTheInstallationDoesNotStartWhileOneRuns) {
  std::vector<TableMessage> many;
  for (uint32_t n = 1; n <= 120; ++n) many.push_back(forum(n, 0, "Topic", "Jane Doe"));
  (*fx.table)["many.msg"] = many;
  vn::test::writeFile(fx.input + "/many.msg", "x");
  // Leaves the first import in the middle of its move, holding the installation's import.
  ImportProcess first(fx.archive(), fx.job());
  while (first.step() && first.state() != ImportState::Move) {
  }
  ASSERT_EQ(first.state(), ImportState::Move);

  vn::test::RecordingChannel otherUser;
  // A second archive over the same data directory, with its own channel, acts as another program.
  store::Archive other(otherUser, store::makeSqliteEngine, fx.dir / "data");
  store::startArchive(other);
  ImportProcess second(other, fx.job());
  while (second.step()) {
  }
  EXPECT_EQ(second.result().outcome, ImportOutcome::Failed);
  EXPECT_TRUE(otherUser.saw("Warning!",
                            "Another import is running in this installation.\r\nImport will not proceed!"))
      << otherUser.dump();

  // Finishing the first import shows that the refused second one left its files alone.
  while (first.step()) {
  }
  EXPECT_EQ(first.result().imported, 120u);  // the first import's files were left alone
  // All 120 messages are in the register now, so a fresh import finds nothing to take.
  ImportProcess third(other, fx.job());
  while (third.step()) {
  }
  EXPECT_EQ(third.result().outcome, ImportOutcome::NothingFound);  // all in the register now
}

TEST_F(ImportProcessTest, FormatWithoutReaderEndsBeforeReading) {
  ImportJob job = fx.job();
  job.formatCode = 40;
  // registerReader returns the factory it replaces, and an empty factory leaves the format without
  // a reader. The saved factory is put back afterwards for later tests.
  const ReaderFactory saved = registerReader(40, {});  // the format loses its reader for this test
  const ImportResult r = fx.run({}, job);
  registerReader(40, saved);
  EXPECT_EQ(r.outcome, ImportOutcome::Failed);
  EXPECT_TRUE(fx.user.sawText("No reader for the format TheBat"));
}

}  // namespace
}  // namespace vn::import::test
