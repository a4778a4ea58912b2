// One archive, both backends: the command-line program imports, indexes,
// searches, lists and checks an archive kept in local files and one kept on
// the test PostgreSQL server; two processes keep the same rules on both (a
// held control file refuses an import with the same text, a client killed
// mid-transaction leaves a sound archive); and a copy files -> server ->
// files gives back the same records.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "store/access/access.h"
#include "store/backends/data_root.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "support/pg_server.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vn::test::readFile;
using vn::test::writeFile;

const char* const kMbox =
    "From ann@example.net Mon Mar  1 10:00:00 2004\n"
    "From: Ann Writer <ann@example.net>\n"
    "To: Archive Owner <owner@example.com>\n"
    "Subject: Harbour report\n"
    "Date: Mon, 1 Mar 2004 10:00:00 +0000\n"
    "Message-ID: <1@example.net>\n"
    "\n"
    "The lighthouse keeper counted seventeen gulls.\n"
    "\n"
    "From bob@example.net Tue Mar  2 11:00:00 2004\n"
    "From: Bob Sender <bob@example.net>\n"
    "To: Archive Owner <owner@example.com>\n"
    "Subject: Garden\n"
    "Date: Tue, 2 Mar 2004 11:00:00 +0000\n"
    "Message-ID: <2@example.net>\n"
    "\n"
    "Tomatoes and one lighthouse-shaped pumpkin.\n";

enum class Backend { Files, Postgres };

class ServerArchive : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // Server archives keep their local folders below the state directory.
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    if (GetParam() == Backend::Postgres) {
      if (vn::test::pgServerUri().empty()) GTEST_SKIP() << vn::test::kNoPgServer;
      server = std::make_unique<vn::test::PgScratchDatabase>();
      ASSERT_TRUE(server->ok()) << server->error();
      root = server->uri();
    } else {
      root = dir / "data";
    }
    ASSERT_EQ(run("init"), 0) << err;
    ASSERT_EQ(run("add-mail 'My Mail' --address owner@example.com --owner 'Archive Owner'"), 0) << err;
    writeFile(dir / "in.mbx", kMbox);
  }

  int run(const std::string& args, const std::string& data = {}) {
    const std::string cmd = "timeout 120 " + std::string(VN_CLI) + " --data '" + (data.empty() ? root : data) +
                            "' " + args + " >'" + (dir / "out") + "' 2>'" + (dir / "err") + "' </dev/null";
    const int status = std::system(cmd.c_str());
    out = readFile(dir / "out");
    err = readFile(dir / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string importArgs() { return "import --format 'Generic Mail Type 2' --mail-db 'My Mail' '" + (dir / "in.mbx") + "'"; }

  /// The archive opened in this process, as the programs open it.
  std::unique_ptr<vn::store::Archive> openHere() {
    const vn::store::DataRoot chosen = vn::store::chooseDataRoot(root);
    EXPECT_EQ(chosen.error, "");
    auto a = std::make_unique<vn::store::Archive>(channel, chosen.factory, chosen.localRoot);
    vn::store::startArchive(*a);
    return a;
  }

  vn::test::TempDir dir;
  std::unique_ptr<vn::test::PgScratchDatabase> server;
  std::string root;
  std::string out, err;
  vn::test::RecordingChannel channel;
};

TEST_P(ServerArchive, ImportIndexSearchListAndCheck) {
  ASSERT_EQ(run(importArgs()), 0) << err;
  EXPECT_NE(out.find("imported: 2"), std::string::npos) << out;
  ASSERT_EQ(run(importArgs()), 0) << err;  // known already: nothing twice
  EXPECT_NE(out.find("imported: 0"), std::string::npos) << out;
  ASSERT_EQ(run("index 'My Mail'"), 0) << out << err;
  ASSERT_EQ(run("search 'My Mail' --and lighthouse"), 0) << err;
  EXPECT_NE(out.find("Harbour report"), std::string::npos) << out;
  ASSERT_EQ(run("search 'My Mail' --and gulls"), 0) << err;
  EXPECT_NE(out.find("Harbour report"), std::string::npos) << out;
  EXPECT_EQ(out.find("Garden"), std::string::npos) << out;
  ASSERT_EQ(run("list"), 0) << err;
  EXPECT_NE(out.find("\t2\timport-on\tMy Mail"), std::string::npos) << out;
  EXPECT_EQ(run("check"), 0) << out << err;
}

// The control file held by another process (an import's reading half)
// refuses a second import with the text the file archive gives.
TEST_P(ServerArchive, ASecondImportIsRefusedWhileTheControlFileIsHeld) {
  auto a = openHere();
  ASSERT_TRUE(vn::store::takeIdCounter(*a)) << channel.dump();
  EXPECT_EQ(run(importArgs()), 1);
  EXPECT_NE(err.find("No access to Control File!"), std::string::npos) << err;
  EXPECT_NE(err.find("Import will not proceed!"), std::string::npos) << err;
  ASSERT_TRUE(vn::store::releaseIdCounter(*a));
  EXPECT_EQ(run(importArgs()), 0) << err;
  EXPECT_NE(out.find("imported: 2"), std::string::npos) << out;
}

// A client killed in the middle of a transaction leaves neither its writes
// nor its locks behind.
TEST_P(ServerArchive, AClientKilledMidTransactionLeavesTheArchiveSound) {
  ASSERT_EQ(run(importArgs()), 0) << err;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child never returns into the test framework.
    try {
      ::close(ready[0]);
      vn::test::RecordingChannel quiet;
      const vn::store::DataRoot chosen = vn::store::chooseDataRoot(root);
      vn::store::Archive a(quiet, chosen.factory, chosen.localRoot);
      vn::store::startArchive(a);
      using namespace vn::store;
      DatabaseInfo db;
      if (!findDatabaseByName(a, "My Mail", &db)) ::_exit(2);
      Database mail = openDatabase(a, db.id);
      Table<PersonRecord> persons = mail.table<PersonRecord>();
      Transaction tx(a, {&persons});
      if (!tx) ::_exit(3);
      for (uint32_t i = 0; i < 200; ++i) {
        PersonRecord p{};
        p.personId = 900000 + i;
        p.personString = "HALF WRITTEN " + std::to_string(i);
        if (!persons.add(p)) ::_exit(4);
      }
      persons.file().lock(1);  // a lock that must not outlive the process either
      (void)!::write(ready[1], "x", 1);
      ::pause();
    } catch (...) {
      ::_exit(5);
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  char c = 0;
  const bool reached = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(reached) << "the child did not reach its transaction (exit " << WEXITSTATUS(status) << ")";

  EXPECT_EQ(run("check"), 0) << out << err;
  auto a = openHere();
  using namespace vn::store;
  DatabaseInfo db;
  ASSERT_TRUE(findDatabaseByName(*a, "My Mail", &db) && selectDatabase(*a, db.id));
  opClose(*a, open_mode::kShared, {file::kPerson});
  RecordFile* persons = a->file(file::kPerson);
  PersonRecord p;
  uint64_t half = 0;
  persons->setStart(kPhysicalOrder);
  while (persons->next(&p) == 0) half += p.personId >= 900000 ? 1 : 0;
  EXPECT_EQ(half, 0u);
  EXPECT_EQ(persons->lock(2), 0) << "the killed client's lock outlived it";
  persons->unlock();
  opClose(*a, open_mode::kRelease, {file::kPerson});
  a.reset();
  EXPECT_EQ(run(importArgs()), 0) << err;  // and the archive takes more
}

// files -> this backend -> files: the same records come back, every file
// compared record by record; a target that holds records is refused.
TEST_P(ServerArchive, ACopyThereAndBackGivesTheSameRecords) {
  const std::string origin = dir / "origin";
  ASSERT_EQ(run("init", origin), 0) << err;
  ASSERT_EQ(run("add-mail 'My Mail' --address owner@example.com --owner 'Archive Owner'", origin), 0) << err;
  ASSERT_EQ(run(importArgs(), origin), 0) << err;
  ASSERT_EQ(run("index 'My Mail'", origin), 0) << err;

  // The middle archive (this backend) was made by SetUp: not empty.
  EXPECT_EQ(run("copy --to '" + root + "'", origin), 1);
  EXPECT_NE(err.find("not empty"), std::string::npos) << err;
  const std::string middle = GetParam() == Backend::Files ? std::string(dir / "middle") : [&] {
    server.reset();
    server = std::make_unique<vn::test::PgScratchDatabase>();
    return server->uri();
  }();
  ASSERT_EQ(run("copy --to '" + middle + "'", origin), 0) << err;
  EXPECT_NE(out.find("verified"), std::string::npos) << out;
  EXPECT_EQ(run("check", middle), 0) << out << err;
  ASSERT_EQ(run("search 'My Mail' --and gulls", middle), 0) << err;
  EXPECT_NE(out.find("Harbour report"), std::string::npos) << out;

  const std::string back = dir / "back";
  ASSERT_EQ(run("copy --from '" + middle + "'", back), 0) << err;
  EXPECT_EQ(run("check", back), 0) << out << err;

  // Every record file of the origin has its twin, record for record.
  std::size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(origin)) {
    const std::string name = entry.path().filename().string();
    const bool recordFile = name.size() == 10 && name.rfind("IDX", 0) == 0 &&
                            (name.ends_with(".TPS") || name.ends_with(".DAT"));
    if (!entry.is_regular_file() || !recordFile) continue;
    const vn::store::FileDesc* desc = vn::store::findFile(std::atoi(name.substr(3, 3).c_str()));
    if (!desc || desc->dir == vn::store::DirClass::Temp) continue;
    const std::string twin = back + entry.path().string().substr(origin.size());
    SCOPED_TRACE(twin);
    auto e = vn::store::chooseDataRoot(origin).factory();
    int code = 0;
    std::string text;
    auto x = e->open(*desc, entry.path().string(), vn::store::Access::ReadOnly, vn::store::Sharing::Shared, &code, &text);
    auto y = e->open(*desc, twin, vn::store::Access::ReadOnly, vn::store::Sharing::Shared, &code, &text);
    ASSERT_TRUE(x && y) << text;
    std::vector<char> rx(desc->recordSize), ry(desc->recordSize);
    std::string mx, my;
    x->setStart(vn::store::kPhysicalOrder);
    y->setStart(vn::store::kPhysicalOrder);
    for (;;) {
      const int a = x->next(rx.data(), &mx), b = y->next(ry.data(), &my);
      ASSERT_EQ(a, b);
      if (a != 0) break;
      // The word index's resume point is a position, mapped to the same record.
      if (desc->number != vn::store::file::kForums) {
        EXPECT_EQ(std::memcmp(rx.data(), ry.data(), rx.size()), 0);
      }
      EXPECT_EQ(mx, my);
    }
    ++compared;
  }
  EXPECT_GT(compared, 10u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerArchive, ::testing::Values(Backend::Files, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return std::string(info.param == Backend::Files ? "Files" : "Postgres");
                         });

}  // namespace
