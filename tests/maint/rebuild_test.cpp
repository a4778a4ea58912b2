// The rebuild of the catalogue from the database directories, and the
// delete of a whole database that a kill cannot leave half done.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/date_serial.h"
#include "maint/database_delete.h"
#include "maint/rebuild.h"
#include "maint_fixture.h"

namespace vn::maint::test {
namespace {

namespace fs = std::filesystem;
using namespace store::file;

TEST(KindTest, FilesPresentDecideTheKind) {
  struct Case {
    KindFiles files;
    DiskKind kind;
  };
  //                 msgNmbr threads mail  msgString person
  const Case cases[] = {
      {{false, false, true, false, true}, DiskKind::Mail},
      {{false, true, true, true, true}, DiskKind::Mail},  // only MsgNmbr rules Mail out
      {{true, true, false, true, true}, DiskKind::Newsgroup},
      {{true, true, false, false, true}, DiskKind::Forum},
      {{false, false, false, false, true}, DiskKind::Empty},
      {{true, false, true, false, true}, DiskKind::Unrecognisable},
      {{true, false, false, false, true}, DiskKind::Unrecognisable},
      {{true, true, true, false, false}, DiskKind::Unrecognisable},
      {{false, false, false, false, false}, DiskKind::Unrecognisable},
  };
  for (const Case& c : cases) EXPECT_EQ(classify(c.files), c.kind);
}

class RebuildTest : public MaintFixture {
 protected:
  void importSome() {
    addForumDatabase("IBMPRO");
    addMailDatabase("My Mail");
    TableMessage f;
    f.kind = Kind::Forum;
    f.target = "IBMPRO";
    f.number = 5;
    f.section = 3;
    f.sectionName = "Hardware";
    f.heading = "Disks";
    f.fromName = "Ann";
    f.fromAddress = "1234,5";
    f.date = dateSerial(1, 2, 2003);
    f.text = "a forum message";
    TableMessage m = f;
    m.kind = Kind::Mail;
    m.target = "My Mail";
    m.fromName = "Jane Doe";
    m.fromAddress = "jane@example.com";
    m.toName = "Archive Owner";
    m.toAddress = "owner@example.com";
    m.text = "a mail";
    (*table)["x"] = {f, m};
    ASSERT_EQ(run({"x"}).imported, 2u);
  }

  RebuildResult rebuild(std::vector<std::string>* log = nullptr) {
    struct Log : RebuildListener {
      std::vector<std::string>* out;
      void logLine(const std::string& l) override {
        if (out) out->push_back(l);
      }
    } listener;
    listener.out = log;
    Rebuild r(archive(), false, &listener);
    return r.runToEnd();
  }

  void removeEntry(const std::string& name) {
    const uint32_t id = databaseId(name);
    DatabaseFiles f(archive(), store::DatabaseInfo{});
    std::string error;
    ASSERT_TRUE(f.open({kForums}, false, &error)) << error;
    store::ForumsRecord k, r;
    k.id = id;
    ASSERT_EQ(f.file(kForums)->get(store::ForumsRecord::kForumKey, &k, &r), 0);
    ASSERT_EQ(f.file(kForums)->remove(), 0);
  }

  std::string databaseDir(uint32_t n) { return archive().fileDir + "/F" + std::to_string(n); }

  /// Creates directory F<n> with empty record files `numbers`.
  void makeDirectory(const std::string& name, std::initializer_list<int> numbers) {
    fs::create_directories(archive().fileDir + "/" + name);
    for (int n : numbers) {
      const store::FileDesc* d = store::findFile(n);
      char file[16];
      std::snprintf(file, sizeof file, "/IDX%03d.TPS", n);
      std::string text;
      ASSERT_EQ(archive().engine().create(*d, archive().fileDir + "/" + name + file, &text), 0) << text;
    }
  }

  std::vector<store::DatabaseInfo> catalogueList() {
    std::vector<store::DatabaseInfo> dbs;
    EXPECT_TRUE(store::listDatabases(archive(), &dbs));
    return dbs;
  }
};

TEST_F(RebuildTest, ADatabaseRemovedFromTheListIsAttachedAgainWithItsMessages) {
  importSome();
  const store::ForumsRecord before = catalogue("IBMPRO");
  removeEntry("IBMPRO");
  ASSERT_EQ(databaseId("IBMPRO"), 0u);
  const RebuildResult r = rebuild();
  ASSERT_EQ(r.outcome, RebuildOutcome::Completed) << r.error;
  EXPECT_EQ(r.attached, 1u);
  const store::ForumsRecord after = catalogue("IBMPRO");
  EXPECT_EQ(after.dirNumber, before.dirNumber);
  EXPECT_EQ(vn::KindOf(after.type), vn::DatabaseKind::Forum);
  EXPECT_EQ(after.msgCount, 1u);
  ASSERT_EQ(messages("IBMPRO").size(), 1u);
  EXPECT_EQ(text("IBMPRO", 5), "a forum message");
  EXPECT_GT(r.nextId, after.id);
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(RebuildTest, ALostCatalogueIsRebuiltFromTheRefRecords) {
  importSome();
  const uint32_t mailDir = catalogue("My Mail").dirNumber;
  const int32_t owner = catalogue("My Mail").personId;
  closeArchive();
  fs::remove(dir / "data/CFG/IDX002.TPS");
  openArchive();
  ASSERT_TRUE(catalogueList().empty());
  ASSERT_EQ(rebuild().outcome, RebuildOutcome::Completed);
  EXPECT_EQ(catalogueList().size(), 2u);
  EXPECT_EQ(catalogue("My Mail").dirNumber, mailDir);
  EXPECT_EQ(vn::KindOf(catalogue("My Mail").type), vn::DatabaseKind::Mail);
  EXPECT_EQ(catalogue("My Mail").personId, owner);
  EXPECT_EQ(mails("My Mail").size(), 1u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(RebuildTest, DirectoriesAreAttachedByTheirShape) {
  importSome();
  makeDirectory("F12", {kPerson});
  makeDirectory("F7", {kMail, kMsgNmbr, kPerson});
  makeDirectory("F0", {kPerson});
  makeDirectory("FX", {kPerson});
  // A record in each file of F7, so they do not count as stray empty files.
  store::DatabaseInfo f7;
  f7.dirNumber = 7;
  {
    DatabaseFiles files(archive(), f7);
    std::string error;
    ASSERT_TRUE(files.open({kMail, kMsgNmbr}, false, &error)) << error;
    store::MailRecord m;
    m.mailId = 1;
    store::MsgNmbrRecord n;
    n.msgNumber = 1;
    ASSERT_EQ(files.file(kMail)->add(&m), 0);
    ASSERT_EQ(files.file(kMsgNmbr)->add(&n), 0);
  }
  std::vector<std::string> log;
  const RebuildResult r = rebuild(&log);
  ASSERT_EQ(r.outcome, RebuildOutcome::Completed) << r.error;
  EXPECT_EQ(r.attached, 1u);
  std::set<uint32_t> dirs;
  for (const auto& d : catalogueList()) dirs.insert(d.dirNumber);
  EXPECT_TRUE(dirs.contains(12));
  EXPECT_FALSE(dirs.contains(7));
  EXPECT_FALSE(dirs.contains(0));
  for (const auto& d : catalogueList())
    if (d.dirNumber == 12) {
      EXPECT_EQ(d.description, "Unknown:12");
    }
  auto logged = [&](const std::string& l) { return std::find(log.begin(), log.end(), l) != log.end(); };
  EXPECT_TRUE(logged("Invalid DB F 7"));
  EXPECT_TRUE(logged("Error .. Database type not recognizable"));
  EXPECT_TRUE(logged(".. " + databaseDir(7) + "/IDX003.TPS exists"));
  EXPECT_TRUE(logged(".. " + databaseDir(7) + "/IDX007.TPS does not exist"));
  EXPECT_TRUE(logged(".. " + databaseDir(7) + "/IDX013.TPS exists"));
  EXPECT_TRUE(logged("3. A Newsgroup database should never contain idx013.tps."));
  EXPECT_TRUE(user.sawText("is not a recognizable current version Varnolt database"));
  EXPECT_EQ(vn::test::readFile(dir / "data/CFG/TestDB.Txt").find(std::string(53, '-')), 0u);
  EXPECT_TRUE(fs::exists(databaseDir(7)));  // left as it is
}

TEST_F(RebuildTest, EmptyFilesOfAStrayOpenNeverDropAnEntry) {
  importSome();
  const uint32_t mailDir = catalogue("My Mail").dirNumber;
  makeDirectory("F" + std::to_string(mailDir), {kMsgNmbr, kThreads});
  std::vector<std::string> log;
  const RebuildResult r = rebuild(&log);
  ASSERT_EQ(r.outcome, RebuildOutcome::Completed) << r.error;
  EXPECT_EQ(r.removed, 0u);
  EXPECT_EQ(vn::KindOf(catalogue("My Mail").type), vn::DatabaseKind::Mail);
  EXPECT_EQ(mails("My Mail").size(), 1u);
}

TEST_F(RebuildTest, AMissingDirectoryIsRemovedOnlyWhenTheUserSaysOk) {
  importSome();
  const std::string forumDir = databaseDir(catalogue("IBMPRO").dirNumber);
  fs::rename(forumDir, dir / "elsewhere");
  EXPECT_EQ(rebuild().outcome, RebuildOutcome::Aborted);  // Cancel is the default
  EXPECT_TRUE(user.sawText("does not exist! If you press OK this database definition will be removed."));
  EXPECT_NE(databaseId("IBMPRO"), 0u);
  user.answers.push_back(Button::Ok);
  const RebuildResult r = rebuild();
  EXPECT_EQ(r.outcome, RebuildOutcome::Completed);
  EXPECT_EQ(r.removed, 1u);
  EXPECT_EQ(databaseId("IBMPRO"), 0u);
  EXPECT_NE(databaseId("My Mail"), 0u);
}

TEST_F(RebuildTest, AMendedKindTakesTheNameFromRef) {
  importSome();
  // The catalogue says Mail for the forum's directory: the files and the Ref
  // record say Forum.
  const uint32_t id = databaseId("IBMPRO");
  edit("IBMPRO", {kForums}, [&](DatabaseFiles& f) {
    store::ForumsRecord k, r;
    k.id = id;
    ASSERT_EQ(f.file(kForums)->get(store::ForumsRecord::kForumKey, &k, &r), 0);
    r.type = vn::StoredKind(vn::DatabaseKind::Mail);
    r.description = "Wrong name";
    ASSERT_EQ(f.file(kForums)->put(&r), 0);
  });
  const RebuildResult r = rebuild();
  ASSERT_EQ(r.outcome, RebuildOutcome::Completed);
  EXPECT_EQ(r.mended, 1u);
  EXPECT_EQ(vn::KindOf(catalogue("IBMPRO").type), vn::DatabaseKind::Forum);
}

TEST_F(RebuildTest, DeletingADatabaseIsWholeOrUndoneAfterAKill) {
  importSome();
  const uint32_t id = databaseId("IBMPRO");
  const uint32_t n = catalogue("IBMPRO").dirNumber;
  const std::string live = databaseDir(n), pending = archive().fileDir + "/.F" + std::to_string(n) + ".deleting";

  // Killed after the rename, before the catalogue entry went: undone.
  fs::rename(live, pending);
  EXPECT_EQ(finishPendingDeletes(archive()), 1);
  EXPECT_TRUE(fs::exists(live));
  EXPECT_FALSE(fs::exists(pending));
  EXPECT_EQ(messages("IBMPRO").size(), 1u);

  // The whole delete.
  std::string error;
  ASSERT_TRUE(deleteDatabase(archive(), id, &error)) << error;
  EXPECT_EQ(databaseId("IBMPRO"), 0u);
  EXPECT_FALSE(fs::exists(live));
  EXPECT_FALSE(fs::exists(pending));

  // Killed after the catalogue entry went, before the files: finished, and
  // a rebuild does not bring the database back.
  const uint32_t mailDir = catalogue("My Mail").dirNumber;
  const std::string mailLive = databaseDir(mailDir);
  const std::string mailPending = archive().fileDir + "/.F" + std::to_string(mailDir) + ".deleting";
  fs::rename(mailLive, mailPending);
  removeEntry("My Mail");
  const RebuildResult r = rebuild();
  EXPECT_EQ(r.attached, 0u);
  EXPECT_FALSE(fs::exists(mailPending));
  EXPECT_EQ(databaseId("My Mail"), 0u);
}

}  // namespace
}  // namespace vn::maint::test
