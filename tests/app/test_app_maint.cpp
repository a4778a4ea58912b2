// The maintenance windows from the frame: Count Messages and Purge Deleted
// Messages run in their window step by step and show their figures; the
// rebuild utility writes its log as it goes.

#include <QtTest>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/main_window.h"
#include "app/maint_windows.h"
#include "app/numbered_event.h"
#include "app/session.h"
#include "app/startup.h"
#include "browse/status_marks.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace store = vn::store;
namespace file = vn::store::file;

namespace {

// Holds what a maintenance test needs. Members are built in declaration order, so the temp dir and
// channel exist before the archive that uses them, and the frame is destroyed before the session
// and archive it points to.
struct Desk {
  vn::test::TempDir dir;
  vn::test::RecordingChannel channel;
  store::Archive archive{channel, store::makeSqliteEngine, dir.path()};
  Session session{archive};
  std::unique_ptr<MainWindow> frame;
  uint32_t id = 0;

  bool open() {
    // Startup answers every prompt with nullopt; when it does not proceed, no frame is made and
    // open() fails.
    if (!runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed) return false;
    frame = std::make_unique<MainWindow>(&session, &channel);
    registerMaintWindows(*frame);
    store::NewDatabase db;
    db.description = "Counted Forum";
    id = store::registerDatabase(archive, db);
    // A zero id means the registration failed, which open() reports as false.
    return id != 0;
  }

  /// Two messages stored without the count pass, as a killed import leaves them.
  void addUncountedMessages() {
    // The two files are opened shared for the writes and released afterwards; add returns 0 on
    // success.
    store::opClose(archive, store::open_mode::kShared, {file::kMsgNmbr, file::kMsgText});
    for (uint32_t n : {7u, 8u}) {
      store::MsgNmbrRecord m;
      m.msgNumber = n;
      QCOMPARE(archive.file(file::kMsgNmbr)->add(&m), 0);
      store::MsgTextRecord t;
      t.msgNumber = n;
      const std::string text = "text";
      QCOMPARE(archive.file(file::kMsgText)->add(&t, &text), 0);
    }
    store::opClose(archive, store::open_mode::kRelease, {file::kMsgNmbr, file::kMsgText});
  }

  // Both counting and purging run in the window registered as "PurgeMess"; tests poll this until
  // it is non-null.
  MaintWindow* purgeWindow() {
    WindowRegistry* reg = frame->registry();
    return qobject_cast<MaintWindow*>(reg->window(reg->getId("PurgeMess")));
  }
};

}  // namespace

class TestMaintWindows : public QObject {
  Q_OBJECT
 private slots:
  void countMessagesMendsTheCatalogueCount() {
    Desk d;
    QVERIFY(d.open());
    d.addUncountedMessages();
    // refresh() makes the frame see the new messages so action 21 is enabled; if it is not, the
    // failure prints its tooltip, which carries the reason.
    d.frame->refresh();
    QAction* count = d.frame->action(21);
    QVERIFY(count);
    QVERIFY2(count->isEnabled(), qPrintable(count->toolTip()));
    count->trigger();
    // Triggering opens the window at once, so it is looked up right away.
    MaintWindow* w = d.purgeWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString(" Message Counting [Counted Forum]"));
    QCOMPARE(w->figureCaption(2)->text(), QString("Number of Forum members in database"));
    QTRY_VERIFY(!w->running());
    // Figure 0 shows the two messages counted, and the catalogue entry must hold the same count
    // with its stale flag cleared.
    QCOMPARE(w->figure(0)->text(), QString("2"));
    store::DatabaseInfo after;
    QVERIFY(store::findDatabase(d.archive, d.id, &after));
    QCOMPARE(after.msgCount, 2u);
    QVERIFY(!after.countsStale);
    QVERIFY(d.channel.sawText("The time for completion was: "));
  }

  void purgeShowsWhatWentAndGivesSpaceBack() {
    Desk d;
    QVERIFY(d.open());
    d.addUncountedMessages();
    QVERIFY(store::selectDatabase(d.archive, d.id));
    store::opClose(d.archive, store::open_mode::kShared, {file::kMsgNmbr});
    // Message 7 is marked for deletion, so purging must remove it and keep message 8.
    QVERIFY(vn::browse::setStatus(d.archive, vn::browse::StatusTarget::Message, 7, store::mark::kDelete));
    store::opClose(d.archive, store::open_mode::kRelease, {file::kMsgNmbr});
    d.frame->refresh();
    // choose() defers purging, hence the QTRY_ wait for the window.
    d.frame->choose(22);  // deferred: runs when the event arrives
    QTRY_VERIFY(d.purgeWindow());
    MaintWindow* w = d.purgeWindow();
    QCOMPARE(w->windowTitle(), QString(" Message Purging [Counted Forum]"));
    QTRY_VERIFY(!w->running());
    QCOMPARE(w->lastResult().outcome, vn::maint::MaintOutcome::Completed);
    // After purging one of two messages the figures read 2, 1 and 1.
    QCOMPARE(w->figure(0)->text(), QString("2"));
    QCOMPARE(w->figure(1)->text(), QString("1"));
    QCOMPARE(w->figure(2)->text(), QString("1"));
    // The channel must show the purge result's own status text.
    QVERIFY(d.channel.saw(" Obsolete Message Purging ", w->lastResult().status));
  }

  // The deletion event must remove the catalogue entry and the folder fileDir/dirName of the
  // active database.
  void aDeletedDatabaseGoesWithItsFolderAndEntry() {
    Desk d;
    QVERIFY(d.open());
    d.addUncountedMessages();
    QVERIFY(store::selectDatabase(d.archive, d.id));
    const QString folder = QString::fromStdString(d.archive.fileDir + "/" + d.archive.dirName);
    QVERIFY(QDir(folder).exists());
    d.frame->refresh();
    postNumbered(d.frame.get(), ev::kDatabaseDeleted);
    QTRY_COMPARE(d.archive.forumNumber, 0u);
    store::DatabaseInfo gone;
    QVERIFY(!store::findDatabase(d.archive, d.id, &gone));
    QVERIFY(!QDir(folder).exists());
  }

  void rebuildWritesItsLogAndAttachesAFolder() {
    Desk d;
    QVERIFY(d.open());
    // F77 holding a person file IDX005.TPS is a database folder the catalogue does not know;
    // rebuild must attach it as "Unknown:77".
    QDir().mkpath(QString::fromStdString(d.archive.fileDir + "/F77"));
    std::string text;
    QCOMPARE(d.archive.engine().create(*store::findFile(file::kPerson), d.archive.fileDir + "/F77/IDX005.TPS", &text),
             0);
    RebuildWindow w(d.session, d.frame->registry(), nullptr);
    w.rebuildButton()->click();
    // The button stays disabled while the rebuild runs and is enabled again when it ends.
    QVERIFY(!w.rebuildButton()->isEnabled());
    QTRY_VERIFY(!w.running());
    const QString log = w.log()->toPlainText();
    // The log must list both the databases recorded in the catalogue and those that were not.
    QVERIFY2(log.contains(" Databases recorded in the IDX002.TPS file"), qPrintable(log));
    QVERIFY2(log.contains(" Databases not recorded in the IDX002.TPS file"), qPrintable(log));
    QVERIFY(w.rebuildButton()->isEnabled());
    store::DatabaseInfo db;
    QVERIFY(store::findDatabaseByName(d.archive, "Unknown:77", &db));
  }
};

QTEST_MAIN(TestMaintWindows)
#include "test_app_maint.moc"
