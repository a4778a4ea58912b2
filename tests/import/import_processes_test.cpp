// Imports and other processes: an import killed at random moments of its
// move leaves whole messages only and unique identifiers, and the next import
// completes the archive without duplicates; an import does not start while
// another program holds the identifier counter.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "import/import_process.h"
#include "import_fixture.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"

namespace vn::import::test {
namespace {

// Message counts per kind, used both to fill the table and to check the totals after the re-run.
constexpr uint32_t kForum = 500, kNews = 300, kMail = 300;

// Forum messages alternate between IBMPRO (odd numbers) and MACPRO (even numbers), and News goes
// to comp.lang.c unless n is a multiple of 3. Mail alternates between in-box (odd) and out-box
// (even).
void fillTable(MessageTable& table) {
  auto& forum = table["forum.msg"];
  for (uint32_t n = 1; n <= kForum; ++n) {
    TableMessage m;
    m.kind = Kind::Forum;
    m.target = n % 2 ? "IBMPRO" : "MACPRO";
    m.number = n;
    // From 12 on, every multiple of 3 names the message 7 before it as its parent; for example, 12
    // refers to 5.
    m.ref = n > 10 && n % 3 == 0 ? n - 7 : 0;
    m.section = n % 5;
    m.sectionName = "Section " + std::to_string(n % 5);
    m.heading = "Topic " + std::to_string(n % 40);
    m.fromName = "Writer " + std::to_string(n % 37);
    m.fromAddress = std::to_string(70000 + n % 37) + ",1";
    m.date = dateSerial(1, 1 + n % 12, 1998);
    m.text = "forum text " + std::to_string(n);
    forum.push_back(m);
  }
  auto& news = table["news.nch"];
  for (uint32_t n = 1; n <= kNews; ++n) {
    TableMessage m;
    m.kind = Kind::News;
    m.target = n % 3 ? "comp.lang.c" : "alt.test";
    m.idString = "<" + std::to_string(n) + "@news>";
    // Toward the end the named parent lies beyond kNews; for example, 296 names <305@news>, which
    // never arrives.
    if (n % 4 == 0) m.refIdString = "<" + std::to_string(n + 9) + "@news>";  // parents come later
    m.heading = "Thread " + std::to_string(n % 25);
    m.fromName = "Poster " + std::to_string(n % 29);
    m.fromAddress = "p" + std::to_string(n % 29) + "@example.com";
    m.date = dateSerial(2, 2, 2001);
    m.text = "news text " + std::to_string(n);
    news.push_back(m);
  }
  auto& mail = table["mail.mbx"];
  for (uint32_t n = 1; n <= kMail; ++n) {
    TableMessage m;
    m.kind = Kind::Mail;
    m.target = "My Mail";
    m.heading = "Subject " + std::to_string(n);
    m.mailType = n % 2 ? 1 : 2;
    const std::string other = "Friend " + std::to_string(n % 31);
    const std::string otherAddress = "f" + std::to_string(n % 31) + "@example.com";
    m.fromName = m.mailType == 1 ? other : "Archive Owner";
    m.fromAddress = m.mailType == 1 ? otherAddress : "owner@example.com";
    m.toName = m.mailType == 1 ? "Archive Owner" : other;
    m.toAddress = m.mailType == 1 ? "owner@example.com" : otherAddress;
    m.date = dateSerial(3, 3, 2002);
    m.time = timeSerial(n % 24, n % 60, 0);
    m.text = "mail text " + std::to_string(n);
    // Every tenth mail has one copy, which makes 30 in all.
    if (n % 10 == 0) m.carbonCopies = {{"Copy Reader", "copy@example.com"}};
    mail.push_back(m);
  }
}

// Checks what a reader of the archive relies on: every message header has its
// text, and the identifiers of the generator are unique and below it.
void checkArchive(ImportFixture& fx, const std::string& when) {
  // A single set holds the identifiers of every kind and every database, so a clash between kinds
  // is also caught.
  std::set<uint32_t> ids;
  auto unique = [&](uint32_t id, const char* what) {
    EXPECT_TRUE(ids.insert(id).second) << when << ": " << what << " " << id << " used twice";
  };
  // The generator's next value is read before the scan; every identifier found must lie below it.
  const uint32_t next = fx.nextIdentifier();
  for (const char* db : {"IBMPRO", "MACPRO", "comp.lang.c", "alt.test", "My Mail"}) {
    const uint32_t dbId = fx.databaseId(db);
    // An id of 0 means the database has not been created yet, which can happen after an early
    // kill.
    if (dbId == 0) continue;
    unique(dbId, "database");
    for (const auto& p : fx.persons(db)) unique(p.personId, "person");
    // Newsgroup names contain a dot; no other database name checked here has one.
    const bool isNews = std::string(db).find('.') != std::string::npos;
    if (std::string(db) == "My Mail") {
      for (const auto& m : fx.mails(db)) {
        unique(m.mailId, "mail");
        EXPECT_NE(fx.text(db, m.mailId), "<none>") << when << ": mail " << m.mailId << " without text";
      }
      continue;
    }
    for (const auto& t : fx.threads(db)) unique(t.threadNumber, "thread");
    // A newsgroup's section id equals its database id, so it is left out to avoid a false clash.
    if (!isNews)
      for (const auto& s : fx.sections(db)) unique(s.secSysId, "section");
    for (const auto& m : fx.messages(db)) {
      // Forum message numbers come from the source and may repeat across databases, so only
      // newsgroup numbers, which the store assigns, are checked.
      if (isNews) unique(m.msgNumber, "newsgroup message");
      EXPECT_NE(fx.text(db, m.msgNumber), "<none>") << when << ": message " << m.msgNumber << " without text";
    }
  }
  for (uint32_t id : ids) EXPECT_LT(id, next) << when << ": identifier above the generator";
}

TEST(ImportCrash, KilledDuringTheMoveLosesWholeMessagesOnlyAndARerunCompletes) {
  ImportFixture fx;
  const uint32_t box = fx.addMailDatabase("My Mail");
  fillTable(*fx.table);
  const std::vector<std::string> files{"forum.msg", "news.nch", "mail.mbx"};
  ImportJob job = fx.job();
  job.targetMail = box;

  // One message per database first, so that the kills fall on the move into
  // existing record files (a kill while the engine creates a file is a case
  // of its own).
  MessageTable& t = *fx.table;
  // Copies of five messages with new numbers, identifiers and a new heading, so each is distinct
  // from the later ones and adds to the totals: 2 forum, 2 news, 1 mail.
  t["first.msg"] = {t["forum.msg"][0], t["forum.msg"][1], t["news.nch"][0], t["news.nch"][2],
                    t["mail.mbx"][0]};
  t["first.msg"][0].number = 9001;
  t["first.msg"][1].number = 9002;
  t["first.msg"][2].idString = "<first-1>";
  t["first.msg"][3].idString = "<first-2>";
  t["first.msg"][4].heading = "First mail";
  ASSERT_EQ(fx.run({"first.msg"}, job).imported, 5u) << fx.user.dump();
  // Leaves only the three big files in the input directory for the killed imports and the re-run.
  std::remove((fx.input + "/first.msg").c_str());
  for (const auto& f : files) vn::test::writeFile(fx.input + "/" + f, "x");

  std::random_device rd;
  // The random start is printed in the trace, so a failing round can be replayed.
  const unsigned randomStart = rd();
  std::mt19937 rng(randomStart);
  SCOPED_TRACE("random delays from " + std::to_string(randomStart));
  for (int round = 0; round < 3; ++round) {
    // The child opens its own archive, and the parent reopens after the kill.
    fx.closeArchive();
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFd[0]);
      vn::test::RecordingChannel quiet;
      // Unattended, so that no question can hold the child.
      quiet.setUnattended(true);
      store::Archive a(quiet, store::makeSqliteEngine, fx.dir / "data");
      store::startArchive(a);
      ImportProcess p(a, job);
      bool told = false;
      while (p.step()) {
        if (!told && p.state() == ImportState::Move) {
          // Tells the parent once when the move has begun.
          told = ::write(pipeFd[1], "m", 1) == 1;
        }
      }
      ::_exit(0);
    }
    ::close(pipeFd[1]);
    char c;
    // The parent's write end is closed, so if the child exits without writing, read returns 0 and
    // `moving` is false.
    const bool moving = ::read(pipeFd[0], &c, 1) == 1;
    ::close(pipeFd[0]);
    // Kills at a random moment between 0 and 400 ms into the move.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(moving) << "round " << round << ": the move never started";
    fx.openArchive();
    checkArchive(fx, "after kill " + std::to_string(round));
  }

  // The re-run must finish the work of the killed imports without storing anything twice.
  const ImportResult r = fx.run(files, job);
  EXPECT_EQ(r.outcome, ImportOutcome::Completed) << fx.user.dump();
  checkArchive(fx, "after the re-run");
  // The two extra messages come from first.msg.
  EXPECT_EQ(fx.messages("IBMPRO").size() + fx.messages("MACPRO").size(), kForum + 2);
  EXPECT_EQ(fx.messages("comp.lang.c").size() + fx.messages("alt.test").size(), kNews + 2);
  EXPECT_EQ(fx.mails("My Mail").size(), kMail + 1);
  EXPECT_EQ(fx.carbonCopies("My Mail").size(), kMail / 10);
}

}  // namespace
}  // namespace vn::import::test

namespace vn::import::test {
namespace {

TEST(ImportControlFile, AnImportWhileAnotherHoldsTheCounterDoesNotStart) {
  ImportFixture fx;
  (*fx.table)["a.msg"] = {TableMessage{}};
  fx.closeArchive();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    vn::test::RecordingChannel quiet;
    store::Archive a(quiet, store::makeSqliteEngine, fx.dir / "data");
    store::startArchive(a);
    // The child takes the identifier counter and reports 't' or 'f' through the pipe.
    const bool taken = store::takeIdCounter(a);
    if (::write(ready[1], taken ? "t" : "f", 1) != 1) ::_exit(1);
    ::pause();  // holds the control file until killed
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child holds the counter.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 't');
  fx.openArchive();
  const ImportResult r = fx.run({"a.msg"});
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(r.outcome, ImportOutcome::Failed);
  EXPECT_TRUE(fx.user.saw("Warning!", "No access to Control File!\r\nImport will not proceed!"))
      << fx.user.dump();
  // Once the other program is gone, the import runs.
  (*fx.table)["a.msg"][0].target = "IBMPRO";
  (*fx.table)["a.msg"][0].number = 1;
  EXPECT_EQ(fx.run({"a.msg"}).imported, 1u);
}

}  // namespace
}  // namespace vn::import::test
