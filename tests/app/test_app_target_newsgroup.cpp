// The target newsgroup dialog over a real installation: adding a target
// database, refusing blank and taken names, and renaming it.

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "app/session.h"
#include "app/startup.h"
#include "app/target_newsgroup_dialog.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace store = vn::store;

namespace {

// One started installation in a temporary directory with the real store.
struct Installation {
  // The members are built in declaration order, so the directory exists before the archive is
  // given its path, and the channel exists before the archive takes it; destruction runs in
  // reverse, so the session goes before the archive it refers to.
  vn::test::TempDir dir;
  vn::test::RecordingChannel channel;
  std::unique_ptr<store::Archive> archive =
      std::make_unique<store::Archive>(channel, store::makeSqliteEngine, dir.path());
  std::unique_ptr<Session> session = std::make_unique<Session>(*archive);

  // Startup is answered through a callback that returns an empty optional for every prompt; only
  // the proceed flag of its result is reported.
  bool start() {
    return runStartup(*archive, *session, [](int, const QString&) { return std::optional<QString>(); })
        .proceed;
  }
};

// The name kept in the Ref record of database `id`.
std::string refName(store::Archive& a, uint32_t id) {
  // The selected database is remembered here and selected again at the end, so reading another
  // database's Ref record leaves the archive's selection as it was.
  const uint32_t current = a.forumNumber;
  // If `id` cannot be selected, an empty string comes back and the selection is never switched.
  if (!store::selectDatabase(a, id)) return {};
  // The Ref file is opened shared only for this read and released before the earlier database is
  // selected again.
  store::opClose(a, store::open_mode::kShared, {store::file::kRef});
  store::RecordFile* f = a.file(store::file::kRef);
  store::RefRecord r;
  // Only the first record in physical order is read; `read` is true only when both the positioning
  // and that read succeed.
  const bool read =
      f->setStart(store::kPhysicalOrder) == store::err::kNone && f->next(&r) == store::err::kNone;
  store::opClose(a, store::open_mode::kRelease, {store::file::kRef});
  // The earlier selection comes back whether or not the read worked.
  store::selectDatabase(a, current);
  return read ? r.description.str() : std::string();
}

}  // namespace

class TestTargetNewsgroup : public QObject {
  Q_OBJECT
 private slots:
  void dialogAddsAndUpdatesATarget() {
    Installation inst;
    QVERIFY(inst.start());
    store::NewDatabase forum;
    forum.description = "Forum";
    QVERIFY(store::registerDatabase(*inst.archive, forum) != 0);

    // An id of 0 opens the dialog in add mode, as the title checked next shows.
    TargetNewsgroupDialog add(*inst.archive, 0);
    QCOMPARE(add.windowTitle(), QString(" Add Target Newsgroup Database"));
    QCOMPARE(add.findChild<QLabel*>()->text(), QString(" Target database name "));
    QVERIFY(!add.save());  // blank
    add.nameEdit()->setText("Forum");
    QVERIFY(!add.save());  // taken
    QVERIFY(inst.channel.sawText("A database named Forum already exists!"));
    add.nameEdit()->setText("All Linux Groups");
    QVERIFY(add.save());
    // After a successful save in add mode, databaseId() holds the id of the newly registered
    // database, which the store lookups below use.
    const uint32_t id = add.databaseId();
    store::DatabaseInfo db;
    QVERIFY(store::findDatabase(*inst.archive, id, &db));
    QCOMPARE(db.type, vn::DatabaseKind::Newsgroup);
    QCOMPARE(refName(*inst.archive, id), std::string("All Linux Groups"));

    // Passing an existing id opens update mode, with the name field filled from that database's
    // Ref record.
    TargetNewsgroupDialog update(*inst.archive, id);
    QCOMPARE(update.windowTitle(), QString(" Update Target Newsgroup Database"));
    QCOMPARE(update.nameEdit()->text(), QString("All Linux Groups"));
    update.nameEdit()->setText("Forum");
    // A name held by another database is refused in update mode as well.
    QVERIFY(!update.save());  // taken
    update.nameEdit()->setText("Linux Groups");
    QVERIFY(update.save());
    QCOMPARE(update.databaseId(), id);
    QVERIFY(store::findDatabase(*inst.archive, id, &db));
    QCOMPARE(db.description, std::string("Linux Groups"));
    QCOMPARE(refName(*inst.archive, id), std::string("Linux Groups"));
  }
};

QTEST_MAIN(TestTargetNewsgroup)
#include "test_app_target_newsgroup.moc"
