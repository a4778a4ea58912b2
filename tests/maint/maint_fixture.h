#pragma once
// An archive with imported messages for the maintenance tests: marks set the
// way the browse sets them, runs of the purge and count to their end, direct
// reads and writes of a database's records, and the command-line program.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "browse/status_marks.h"
#include "import_fixture.h"
#include "maint/database_files.h"
#include "maint/maint_process.h"
#include "store/access/access.h"
#include "store/access/archive_check.h"
#include "store/catalogue/catalogue.h"
#include "support/temp_dir.h"

namespace vn::maint::test {

using import::test::Kind;
using import::test::TableMessage;

class MaintFixture : public ::testing::Test, public import::test::ImportFixture {
 public:
  /// Sets the status of a record of database `db` as the browse does.
  void mark(const std::string& db, browse::StatusTarget target, uint32_t id, uint8_t m) {
    store::Archive& a = archive();
    ASSERT_TRUE(store::selectDatabase(a, databaseId(db)));
    using namespace store::file;
    const bool mailDb = vn::KindOf(a.forumType) == vn::DatabaseKind::Mail;
    if (mailDb)
      store::opClose(a, store::open_mode::kShared, {kMail, kPerson, kForums});
    else
      store::opClose(a, store::open_mode::kShared, {kMsgNmbr, kThreads, kSections, kPerson, kForums});
    EXPECT_TRUE(browse::setStatus(a, target, id, m));
    if (mailDb)
      store::opClose(a, store::open_mode::kRelease, {kMail, kPerson, kForums});
    else
      store::opClose(a, store::open_mode::kRelease, {kMsgNmbr, kThreads, kSections, kPerson, kForums});
  }

  MaintResult runJob(MaintRequest request, const std::string& db, int weeks = 0, int32_t today = 0,
                     uint32_t section = 0, MaintProgress* progress = nullptr) {
    MaintJob job;
    job.request = request;
    job.databaseId = databaseId(db);
    job.weeks = weeks;
    job.today = today;
    job.sectionId = section;
    MaintHooks hooks;
    hooks.freeSpace = [](const std::string&) { return std::optional<uint64_t>(uint64_t(1) << 40); };
    MaintProcess p(archive(), job, nullptr, hooks);
    MaintResult r = p.runToEnd();
    if (progress) *progress = p.progress();
    return r;
  }

  /// Problems the consistency check finds (empty: sound).
  std::vector<std::string> problems() { return store::checkArchive(archive()).problems; }

  /// Runs `f` on the open files of database `db` inside one committed
  /// transaction over `numbers`.
  void edit(const std::string& db, std::initializer_list<int> numbers, const std::function<void(DatabaseFiles&)>& f) {
    store::DatabaseInfo info;
    ASSERT_TRUE(store::findDatabase(archive(), databaseId(db), &info));
    DatabaseFiles files(archive(), info);
    std::string error;
    ASSERT_TRUE(files.open(numbers, true, &error)) << error;
    std::vector<store::RecordFile*> set;
    for (int n : numbers) set.push_back(files.file(n));
    ASSERT_EQ(files.engine().begin(5, set), 0);
    f(files);
    ASSERT_EQ(files.engine().commit(), 0);
  }

  /// Runs vrnolt-cli on `data` (default: the fixture's root); keeps stdout and stderr.
  int cli(const std::string& args, const std::string& data = {}) {
    const std::string root = data.empty() ? std::string(dir / "data") : data;
    const std::string cmd = "timeout 120 " + std::string(VN_CLI) + " --data '" + root + "' " + args + " >'" +
                            (dir / "out") + "' 2>'" + (dir / "err") + "' </dev/null";
    const int status = std::system(cmd.c_str());
    out = vn::test::readFile(dir / "out");
    err = vn::test::readFile(dir / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string out, err;
};

}  // namespace vn::maint::test
