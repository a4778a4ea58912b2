// A purge keeps the word index true: counts equal the master-index entries,
// no entry is left for a purged message, and a search finds what a fresh
// full index of the remaining messages finds. And a purge killed at any
// moment leaves an archive the check finds sound.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>

#include "base/date_serial.h"
#include "maint/word_index_check.h"
#include "maint_fixture.h"

namespace vn::maint::test {
namespace {

using browse::StatusTarget;
namespace mark = store::mark;

class PurgeIndex : public MaintFixture {
 protected:
  /// `n` forum messages in a few threads, with words shared by many, by
  /// some and by one message each.
  void importForum(uint32_t n) {
    addForumDatabase("IBMPRO");
    std::vector<TableMessage> list;
    for (uint32_t i = 1; i <= n; ++i) {
      TableMessage m;
      m.kind = Kind::Forum;
      m.target = "IBMPRO";
      m.number = i;
      m.ref = i % 10 == 1 ? 0 : i - 1;
      m.section = 3;
      m.sectionName = "Hardware";
      m.heading = "Thread " + std::to_string((i - 1) / 10);
      m.fromName = "Writer " + std::string(1, char('A' + i % 5));
      m.fromAddress = "1234," + std::to_string(i % 5);
      m.date = dateSerial(1, 2, 2003) + int32_t(i);
      m.text = "common words here; group" + std::to_string(i % 7) + " tag" + std::to_string(i % 3) + " single" +
               std::to_string(i) + "\r\nsecond line of the text";
      list.push_back(m);
    }
    (*table)["f"] = list;
    ASSERT_EQ(run({"f"}).imported, n);
    ASSERT_EQ(cli("index --full IBMPRO"), 0) << err;
  }

  std::vector<std::string> indexProblems() {
    store::DatabaseInfo db;
    EXPECT_TRUE(store::findDatabase(archive(), databaseId("IBMPRO"), &db));
    std::vector<std::string> out;
    checkWordIndex(archive(), db, &out);
    return out;
  }
};

TEST_F(PurgeIndex, WordIndexStaysTrueAndSearchesMatchAFreshIndex) {
  importForum(60);
  ASSERT_EQ(indexProblems(), std::vector<std::string>{});
  for (uint32_t i : {3u, 9u, 14u, 27u, 38u, 55u}) mark("IBMPRO", StatusTarget::Message, i, mark::kDelete);
  for (const auto& m : messages("IBMPRO"))
    if (m.msgNumber == 41) mark("IBMPRO", StatusTarget::Thread, m.threadNumber, mark::kDelete);
  ASSERT_EQ(runJob(MaintRequest::Purge, "IBMPRO").outcome, MaintOutcome::Completed);
  ASSERT_EQ(messages("IBMPRO").size(), 44u);
  EXPECT_EQ(indexProblems(), std::vector<std::string>{});
  EXPECT_EQ(problems(), std::vector<std::string>{});
  ASSERT_EQ(cli("check"), 0) << out << err;

  const std::string copy = dir / "copy";
  ASSERT_EQ(std::system(("cp -a '" + (dir / "data") + "' '" + copy + "'").c_str()), 0);
  ASSERT_EQ(cli("--yes index --full IBMPRO", copy), 0) << err;
  const std::vector<std::string> queries = {"--and COMMON",         "--and SINGLE3",  "--and SINGLE4",
                                            "--or GROUP1 GROUP2",   "--and TAG0 --not GROUP3",
                                            "--and SINGLE41",       "--phrase 'second line'"};
  for (const std::string& q : queries) {
    const int rc = cli("search IBMPRO " + q);
    const std::string purged = out;
    EXPECT_EQ(cli("search IBMPRO " + q, copy), rc) << q;
    EXPECT_EQ(out, purged) << q;
  }
  ASSERT_EQ(cli("search IBMPRO --and COMMON"), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 44);
  // Words of purged messages only are gone from the word list.
  EXPECT_EQ(cli("search IBMPRO --and SINGLE3"), 1);
}

// Kills a purge at spread-out moments (kill -9 from outside, so inside
// transactions and between them) and checks the archive each time: no
// damage, the word index true, and a second purge finishes the work.
TEST_F(PurgeIndex, AKilledPurgeLeavesASoundArchiveThatASecondRunCompletes) {
  importForum(200);
  for (uint32_t i = 1; i <= 200; i += 2) mark("IBMPRO", StatusTarget::Message, i, mark::kDelete);
  closeArchive();
  const std::string prepared = dir / "prepared";
  ASSERT_EQ(std::system(("cp -a '" + (dir / "data") + "' '" + prepared + "'").c_str()), 0);

  // One full run measures how long a purge takes here.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(cli("purge IBMPRO"), 0) << err;
  const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

  std::mt19937 random(18);
  std::uniform_int_distribution<int64_t> when(0, full.count());
  int killedEarly = 0;
  for (int round = 0; round < 8; ++round) {
    ASSERT_EQ(std::system(("rm -rf '" + (dir / "data") + "' && cp -a '" + prepared + "' '" + (dir / "data") + "'").c_str()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::execl(VN_CLI, VN_CLI, "--data", (dir / "data").c_str(), "purge", "IBMPRO", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::usleep(useconds_t(when(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ++killedEarly;
    // Sound apart from counts marked out of date (the count mends those).
    if (cli("check") != 0) {
      std::istringstream lines(out);
      for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find("marked out of date"), std::string::npos) << "round " << round << ": " << line;
    }
    ASSERT_EQ(cli("purge IBMPRO"), 0) << err;
    ASSERT_EQ(cli("check"), 0) << "round " << round << ": " << out;
    openArchive();
    EXPECT_EQ(messages("IBMPRO").size(), 100u);
    closeArchive();
  }
  EXPECT_GT(killedEarly, 0);
}

}  // namespace
}  // namespace vn::maint::test
