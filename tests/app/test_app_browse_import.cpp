// End to end: a Unix News mailbox imported into a Newsgroup database, the
// message browse opened from the frame's "Browse Messages", every view
// walked, the reply followed to the message it answers, the thread tree
// opened from the browse to jump back to the reply, and the find dialog and
// the tree closed with the browse.

#include <QTabBar>
#include <QtTest>

#include "app/browse_windows.h"
#include "app/find_windows.h"
#include "app/message_browse_window.h"
#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "app/thread_tree_window.h"
#include "browse_fixture.h"
#include "browse_import.h"

using namespace vn::app;
namespace store = vn::store;

class TestBrowseImport : public QObject {
  Q_OBJECT
 private slots:
  void browseAnImportedNewsgroup() {
    vn::test::BrowseArchive f;
    QCOMPARE(vn::test::importFixture(f.archive, 28, "unix_news.mbox"), 2u);  // the two news articles
    std::vector<store::DatabaseInfo> dbs;
    QVERIFY(store::listDatabases(f.archive, &dbs));
    QCOMPARE(dbs.size(), std::size_t(1));
    QCOMPARE(int(dbs[0].type), int(vn::DatabaseKind::Newsgroup));
    QVERIFY(store::selectDatabase(f.archive, dbs[0].id));
    f.frame->refresh();

    registerBrowseWindows(*f.frame, f.session);
    registerFindWindows(*f.frame, f.session);
    f.frame->choose(20);  // Browse Messages
    QTRY_VERIFY(f.frame->registry()->getId("BrowseMsgNmbr") != 0);
    auto* w = qobject_cast<MessageBrowseWindow*>(
        f.frame->registry()->window(f.frame->registry()->getId("BrowseMsgNmbr")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(),
             " Newsgroup database: " + QString::fromStdString(dbs[0].description) + " Messages [2]");
    QVERIFY(!w->hasSectionColumn());

    // Every view: the keyed ones list both articles, the filters none yet.
    for (int v = 1; v <= w->tabs()->count(); ++v) {
      w->tabs()->setCurrentIndex(v - 1);
      QCOMPARE(w->currentView(), v);
      const int expected = v <= 6 ? 2 : 0;
      QCOMPARE(w->model()->rowCount(), expected);
      for (int row = 0; row < expected; ++row) {
        w->list()->goToRow(row);
        QVERIFY(!w->model()->data(w->model()->index(row, 1)).toString().isEmpty());  // thread heading
        QVERIFY(!w->model()->data(w->model()->index(row, 2)).toString().isEmpty());  // sender
        QVERIFY(w->shownSubject().find("Pointer arithmetic") != std::string::npos);
        QVERIFY(!w->shownText().empty());
      }
    }

    // The reply answers the first article: follow it there.
    w->setView(1);
    store::MsgNmbrRecord reply, parent;
    int replyRow = -1;
    for (int row = 0; row < 2; ++row)
      if (w->model()->recordAt(row, &reply) && reply.refNumber != 0) replyRow = row;
    QVERIFY(replyRow >= 0);
    w->model()->recordAt(replyRow, &reply);
    w->list()->goToRow(replyRow);
    QVERIFY(w->shownText().find("soft break") != std::string::npos);
    QVERIFY(w->findMessageNumber(reply.refNumber));
    QVERIFY(w->currentRecord(&parent));
    QCOMPARE(parent.msgNumber, reply.refNumber);
    QVERIFY(w->shownText().find("one past") != std::string::npos);
    // Both articles are one thread: the limited thread view holds them.
    w->setView(2);
    w->setLimited(true);
    QCOMPARE(w->model()->rowCount(), 2);

    // "Show Thread Tree": the tree opens on the highlighted article; choosing
    // the reply there makes the browse show the reply.
    f.frame->choose(33);
    QTRY_VERIFY(f.frame->registry()->getId("ThreadTree") != 0);
    auto* tree = qobject_cast<ThreadTreeWindow*>(
        f.frame->registry()->window(f.frame->registry()->getId("ThreadTree")));
    QVERIFY(tree);
    tree->choose(reply.msgNumber);
    QTRY_COMPARE((w->currentRecord(&parent), parent.msgNumber), reply.msgNumber);
    QVERIFY(w->shownText().find("soft break") != std::string::npos);
    // "Standard Search" opens the find dialog of the message browse.
    f.frame->choose(23);
    QTRY_VERIFY(f.frame->registry()->getId("FindText") != 0);
    // Closing the browse closes the find dialog and the tree first.
    closeAsUser(w);
    QTRY_COMPARE(f.frame->registry()->getId("BrowseMsgNmbr"), 0u);
    QCOMPARE(f.frame->registry()->getId("ThreadTree"), 0u);
    QCOMPARE(f.frame->registry()->getId("FindText"), 0u);
  }
};

QTEST_MAIN(TestBrowseImport)
#include "test_app_browse_import.moc"
