// The identifier generator: start value, the import counter, two processes,
// and the identifier reset.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "store/access/access.h"
#include "store/access_fixture.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "store/sqlite/sqlite_factory.h"

namespace vn::store {
namespace {

using test::ArchiveTest;
using test::ArchiveUnderTest;

TEST(NextNr, FreshInstallationStartsAt250000OnceSettingsAreLoaded) {
  test::TempDir dir;
  ArchiveUnderTest before(dir.path(), false);
  std::filesystem::create_directories(dir / "CFG");
  EXPECT_EQ(nextNr(*before), 1u) << before.channel.dump();
  EXPECT_EQ(nextNr(*before), 2u);

  ASSERT_TRUE(konfig(*before, konfig_op::kLoadGeneral, 0, nullptr));
  EXPECT_EQ(nextNr(*before), 250'000u);
  EXPECT_EQ(nextNr(*before), 250'001u);

  test::TempDir fresh;
  ArchiveUnderTest started(fresh.path());
  EXPECT_EQ(nextNr(*started), 250'000u);
}

TEST_F(ArchiveTest, ImportCounterHandsOutAndWritesBack) {
  const uint32_t first = nextNr(a);
  ASSERT_TRUE(takeIdCounter(a));
  EXPECT_EQ(drawId(a), first + 1);
  EXPECT_EQ(nextNr(a), first + 2) << "while the counter is taken, nextNr draws from it";
  EXPECT_EQ(drawId(a), first + 3);
  ASSERT_TRUE(releaseIdCounter(a));
  EXPECT_EQ(drawId(a), 0u);
  EXPECT_EQ(nextNr(a), first + 4);
  EXPECT_EQ(a.file(file::kControl), nullptr) << "the control file is released";
}

TEST_F(ArchiveTest, GeneratorWaitsForAnImportAndReportsWhenItGivesUp) {
  // Another copy of the program holds the import counter (the whole-file
  // lock) longer than this one waits.
  ArchiveUnderTest other(dir.path());
  ASSERT_TRUE(takeIdCounter(*other));
  const uint32_t taken = drawId(*other);
  a.generatorWait = 0;
  EXPECT_EQ(nextNr(a), 0u);
  ASSERT_EQ(channel.entries.size(), 1u) << channel.dump();
  EXPECT_EQ(channel.entries[0].caption, "Control File Error");
  EXPECT_TRUE(channel.entries[0].text.ends_with("\r\nNext ID cannot be generated!")) << channel.dump();
  EXPECT_FALSE(takeIdCounter(a, 0));

  ASSERT_TRUE(releaseIdCounter(*other));
  EXPECT_EQ(nextNr(a), taken + 1) << "identifiers drawn by the import are not handed out again";
}

TEST_F(ArchiveTest, TwoProcessesNeverShareAnIdentifier) {
  constexpr int kEach = 25;
  int fds[2][2];
  pid_t pids[2];
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(pipe(fds[p]), 0);
    pids[p] = fork();
    ASSERT_GE(pids[p], 0);
    if (pids[p] == 0) {
      close(fds[p][0]);
      test::RecordingChannel ch;
      Archive child(ch, makeSqliteEngine, dir.path());
      konfig(child, konfig_op::kLoadGeneral, 0, nullptr);
      for (int i = 0; i < kEach; ++i) {
        const uint32_t id = nextNr(child);
        if (write(fds[p][1], &id, sizeof id) != sizeof id) _exit(2);
      }
      _exit(0);
    }
    close(fds[p][1]);
  }
  std::vector<uint32_t> ids;
  for (int p = 0; p < 2; ++p) {
    uint32_t id;
    while (read(fds[p][0], &id, sizeof id) == sizeof id) ids.push_back(id);
    close(fds[p][0]);
    int status = 0;
    waitpid(pids[p], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(ids.size(), 2u * kEach);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
  EXPECT_EQ(std::set<uint32_t>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(nextNr(a), *std::max_element(ids.begin(), ids.end()) + 1);
}

// Writes one record of struct R into the current database.
template <class R>
void put(Archive& a, const R& r) {
  opClose(a, open_mode::kShared, {R::kFile});
  ASSERT_TRUE(writeRecord(a, RecordOp::Add, r, Report::Show));
  opClose(a, open_mode::kRelease, {R::kFile});
}

TEST_F(ArchiveTest, ResetFindsTheHighestIdentifierOfEveryDatabase) {
  NewDatabase forum;
  forum.description = "Forum A";
  const uint32_t forumId = registerDatabase(a, forum);
  ASSERT_NE(forumId, 0u) << channel.dump();
  MsgNmbrRecord msg;
  msg.msgNumber = 700'000;
  put(a, msg);
  msg.msgNumber = 700'001;
  put(a, msg);
  ThreadsRecord thr;
  thr.threadNumber = 710'000;
  put(a, thr);

  NewDatabase mail;
  mail.type = vn::DatabaseKind::Mail;
  mail.description = "My mail";
  mail.mailAddress = "me@example.org";
  ASSERT_NE(registerDatabase(a, mail), 0u) << channel.dump();
  MailRecord m;
  m.mailId = 720'000;
  put(a, m);
  PersonRecord p;
  p.personId = 730'000;
  p.personString = "X Y";
  put(a, p);

  NewDatabase doomed;
  doomed.description = "To remove";
  const uint32_t doomedId = registerDatabase(a, doomed);
  CodesRecord code;
  code.id = 990'000;  // in a database marked for removal: not counted
  put(a, code);
  opClose(a, open_mode::kShared, {file::kForums});
  ForumsRecord key;
  key.id = doomedId;
  ForumsRecord entry;
  ASSERT_EQ(a.file(file::kForums)->get(ForumsRecord::kForumKey, &key, &entry), err::kNone);
  entry.dummy = mark::kDelete;
  ASSERT_TRUE(writeRecord(a, RecordOp::Put, entry, Report::Show));
  opClose(a, open_mode::kRelease, {file::kForums});

  const std::string dirBefore = a.dirName;
  EXPECT_EQ(resetIdentifiers(a), 730'001u) << channel.dump();
  EXPECT_EQ(nextNr(a), 730'001u);
  EXPECT_EQ(a.dirName, dirBefore) << "the current database is restored";
  EXPECT_EQ(generalSetting(a, 5), todaySerial());

  std::vector<DatabaseInfo> dbs;
  ASSERT_TRUE(listDatabases(a, &dbs));
  ASSERT_EQ(dbs.size(), 2u);
  EXPECT_EQ(dbs[0].id, forumId);
  EXPECT_EQ(dbs[0].msgCount, 2u) << "the count is refreshed on the way";
  EXPECT_EQ(dbs[1].msgCount, 1u);
}

TEST_F(ArchiveTest, ResetNeverGoesBelowTheFirstIdentifier) {
  EXPECT_EQ(resetIdentifiers(a), kFirstIdentifier);
  EXPECT_EQ(nextNr(a), kFirstIdentifier);
}

}  // namespace
}  // namespace vn::store
