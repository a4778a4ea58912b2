// Count Messages from the frame: the counts of the active database are made
// again from its records, and the user is told the result.

#include <QtTest>

#include "app/main_window.h"
#include "app/session.h"
#include "app/startup.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace store = vn::store;
namespace file = vn::store::file;

class TestCountMessages : public QObject {
  Q_OBJECT
 private slots:
  void countMessagesMendsTheCatalogueCount() {
    vn::test::TempDir dir;
    vn::test::RecordingChannel channel;
    store::Archive archive(channel, store::makeSqliteEngine, dir.path());
    Session session(archive);
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    MainWindow frame(&session, &channel);
    store::NewDatabase db;
    db.description = "Counted Forum";
    const uint32_t id = store::registerDatabase(archive, db);
    QVERIFY(id);
    // Two messages stored without the count pass, as a killed import leaves them.
    store::opClose(archive, store::open_mode::kShared, {file::kMsgNmbr});
    for (uint32_t n : {7u, 8u}) {
      store::MsgNmbrRecord m;
      m.msgNumber = n;
      QCOMPARE(archive.file(file::kMsgNmbr)->add(&m), 0);
    }
    store::opClose(archive, store::open_mode::kRelease, {file::kMsgNmbr});
    store::DatabaseInfo before;
    QVERIFY(store::findDatabase(archive, id, &before));
    QCOMPARE(before.msgCount, 0u);

    frame.refresh();
    QAction* count = frame.action(21);
    QVERIFY(count);
    QVERIFY2(count->isEnabled(), qPrintable(count->toolTip()));
    count->trigger();

    store::DatabaseInfo after;
    QVERIFY(store::findDatabase(archive, id, &after));
    QCOMPARE(after.msgCount, 2u);
    QVERIFY(!after.countsStale);
    QVERIFY(channel.saw("Count Messages", "The messages of \"Counted Forum\" have been counted: 2."));
  }
};

QTEST_MAIN(TestCountMessages)
#include "test_app_count_messages.moc"
