// Imports that meet a full disk part way (the engine refuses every write
// once its budget is spent), followed by a re-run after space was freed: the
// archive stays consistent after the fault, every message ends up stored
// exactly once, and the counts are right after a recount.
#include <gtest/gtest.h>

#include <set>

#include "import_fixture.h"
#include "store/access/archive_check.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "support/faulty_engine.h"

namespace vn::import::test {
namespace {

const int32_t kDate = dateSerial(2, 5, 2004);

// Forum messages with threads and two sections, newsgroup articles with and
// without identifier strings, and in- and out-box mail, spread over files.
void fill(MessageTable& table, int perKind) {
  for (int i = 0; i < perKind; ++i) {
    const std::string file = std::to_string(i % 7) + ".msg";
    const std::string n = std::to_string(i);
    TableMessage f;
    f.kind = Kind::Forum;
    f.target = "IBMPRO";
    f.number = uint32_t(i + 1);
    f.ref = i % 3 == 0 ? 0 : uint32_t(i);
    f.section = uint32_t(1 + i % 2);
    f.sectionName = "Section " + std::to_string(f.section);
    f.heading = "Topic " + std::to_string(i / 3);
    f.fromName = "Writer " + std::to_string(i % 13);
    f.fromAddress = std::to_string(70000 + i % 13) + ",1";
    f.toName = "All";
    f.date = kDate + i % 5;
    f.text = "forum text " + n;
    table[file].push_back(f);

    TableMessage a;
    a.kind = Kind::News;
    a.target = "comp.test";
    a.idString = i % 4 == 0 ? "" : "<" + n + "@example.net>";
    a.refIdString = i % 4 == 1 ? "<" + std::to_string(i - 1) + "@example.net>" : "";
    a.heading = "Article " + std::to_string(i / 2);
    a.fromName = "Poster " + std::to_string(i % 11);
    a.fromAddress = "p" + std::to_string(i % 11) + "@example.net";
    a.date = kDate + i % 3;
    a.text = "article body " + n;
    table[file].push_back(a);

    TableMessage m;
    m.kind = Kind::Mail;
    m.target = "My Mail";
    m.mailType = i % 2 == 0 ? 1 : 2;
    m.heading = "Mail " + n;
    const std::string other = "Friend " + std::to_string(i % 17);
    const std::string otherAddress = "f" + std::to_string(i % 17) + "@example.org";
    m.fromName = m.mailType == 1 ? other : "Archive Owner";
    m.fromAddress = m.mailType == 1 ? otherAddress : "owner@example.com";
    m.toName = m.mailType == 1 ? "Archive Owner" : other;
    m.toAddress = m.mailType == 1 ? "owner@example.com" : otherAddress;
    m.date = kDate;
    m.time = timeSerial(8, i % 60, 0);
    m.text = "mail text " + n;
    table[file].push_back(m);
  }
}

std::vector<std::string> files(const MessageTable& table) {
  std::vector<std::string> names;
  for (const auto& [name, unused] : table) names.push_back(name);
  return names;
}

struct Case {
  int64_t budget;  // writes and commits before the disk is full
};

class DiskFull : public ::testing::TestWithParam<Case> {};

TEST_P(DiskFull, ImportStopsCleanlyAndARerunCompletesIt) {
  constexpr int kPerKind = 150;
  ImportFixture fx;
  auto budget = std::make_shared<vn::test::WriteBudget>();
  fx.engine = [budget] { return vn::test::makeFaultyEngine(budget); };
  fx.openArchive();
  fx.addMailDatabase("My Mail");
  fill(*fx.table, kPerKind);
  const std::vector<std::string> names = files(*fx.table);

  budget->left = GetParam().budget;
  ImportResult failed;
  bool halted = false;  // a file that could not be created ends the program
  try {
    failed = fx.run(names);
  } catch (const vn::Halt& h) {
    halted = true;
    EXPECT_NE(h.text.find("is full"), std::string::npos) << h.text;
  }
  const bool hitFull = budget->refused > 0;
  budget->left = -1;  // space freed
  if (halted) fx.openArchive();  // started again
  if (hitFull && !halted) {
    EXPECT_EQ(failed.outcome, ImportOutcome::Failed) << fx.user.dump();
    EXPECT_TRUE(fx.user.sawText("is full")) << fx.user.dump();
  }

  // After the fault: consistent apart from counts marked out of date, and
  // every message the import reported as imported is stored.
  store::CheckReport after = store::checkArchive(fx.archive());
  for (const std::string& p : after.problems) EXPECT_NE(p.find("out of date"), std::string::npos) << p;
  uint64_t stored = 0;
  for (const std::string db : {"IBMPRO", "comp.test"})
    if (fx.databaseId(db) != 0) stored += fx.messages(db).size();
  stored += fx.mails("My Mail").size();
  if (!halted) {
    EXPECT_EQ(stored, failed.imported);
  }

  const ImportResult rerun = fx.run(names);
  EXPECT_EQ(rerun.outcome, ImportOutcome::Completed) << fx.user.dump();
  EXPECT_EQ(fx.messages("IBMPRO").size(), size_t(kPerKind));
  EXPECT_EQ(fx.messages("comp.test").size(), size_t(kPerKind));
  EXPECT_EQ(fx.mails("My Mail").size(), size_t(kPerKind));
  EXPECT_EQ(failed.imported + rerun.imported, 3u * kPerKind);

  std::vector<store::DatabaseInfo> dbs;
  ASSERT_TRUE(store::listDatabases(fx.archive(), &dbs));
  for (const auto& db : dbs) {
    std::string error;
    ASSERT_TRUE(store::recountDatabase(fx.archive(), db, &error)) << error;
  }
  const store::CheckReport sound = store::checkArchive(fx.archive());
  for (const std::string& p : sound.problems) ADD_FAILURE() << p;
  EXPECT_EQ(sound.messages, 3u * kPerKind);
}

// From the first write (the reading half) through the moves of each kind to
// the count passes and the catalogue updates at the end.
INSTANTIATE_TEST_SUITE_P(Budgets, DiskFull,
                         ::testing::Values(Case{0}, Case{40}, Case{700}, Case{1000}, Case{1300}, Case{1500},
                                           Case{1700}, Case{2000}, Case{2200}, Case{2600}, Case{3000},
                                           Case{4400}),
                         [](const auto& info) { return "after" + std::to_string(info.param.budget); });

// The flag that marks counts out of date survives a later successful import
// (whose passes count only its own messages) until a recount ran.
TEST(StaleCounts, StayMarkedUntilARecount) {
  ImportFixture fx;
  auto budget = std::make_shared<vn::test::WriteBudget>();
  fx.engine = [budget] { return vn::test::makeFaultyEngine(budget); };
  fx.openArchive();
  fx.addMailDatabase("My Mail");
  fill(*fx.table, 150);
  const std::vector<std::string> names = files(*fx.table);
  // Budgets growing until a run fails after some forum messages were stored.
  ImportResult r;
  for (int64_t step = 300;; step += 300) {
    budget->left = step;
    r = fx.run(names);
    budget->left = -1;
    ASSERT_EQ(r.outcome, ImportOutcome::Failed) << "no budget stopped the forum move part way";
    if (fx.databaseId("IBMPRO") != 0 && !fx.messages("IBMPRO").empty()) break;
  }
  ASSERT_EQ(fx.catalogue("IBMPRO").countFlag, 1);

  fx.run(names);
  EXPECT_EQ(fx.catalogue("IBMPRO").countFlag, 1) << "a later import must not hide the stale counts";
  store::CheckReport report = store::checkArchive(fx.archive());
  EXPECT_TRUE(report.staleCounts);
  EXPECT_FALSE(report.sound());

  store::DatabaseInfo db;
  ASSERT_TRUE(store::findDatabaseByName(fx.archive(), "IBMPRO", &db));
  std::string error;
  ASSERT_TRUE(store::recountDatabase(fx.archive(), db, &error)) << error;
  EXPECT_EQ(fx.catalogue("IBMPRO").countFlag, 0);
  EXPECT_EQ(fx.catalogue("IBMPRO").msgCount, 150u);
}

}  // namespace
}  // namespace vn::import::test
