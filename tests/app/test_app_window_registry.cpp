// The window registry: lookup by thread name and group, group queries, and
// closing a group as the user would.

#include <QtTest>

#include "app/numbered_event.h"
#include "app/thread_window.h"
#include "app/window_registry.h"

using namespace vn::app;

class TestWindowRegistry : public QObject {
  Q_OBJECT
 private slots:
  void lookupByNameAndGroup() {
    WindowRegistry reg;
    // Each ThreadWindow registers itself with `reg` under its group and thread name, getting a
    // nonzero id that differs from every other window's.
    auto* a = new ThreadWindow(&reg, kNotToolsGroup, "BrowseMail");
    auto* b = new ThreadWindow(&reg, kImportGroup, "ImportMeny");
    QVERIFY(a->threadId() != 0 && b->threadId() != 0 && a->threadId() != b->threadId());
    QCOMPARE(reg.getId("BrowseMail"), a->threadId());
    QCOMPARE(reg.getId("BrowseMail", kNotToolsGroup), a->threadId());
    // A name looked up in the wrong group gives 0, just like an unknown name.
    QCOMPARE(reg.getId("BrowseMail", kImportGroup), 0u);
    QCOMPARE(reg.getId("Nothing"), 0u);
    QCOMPARE(reg.query(kImportGroup), QList<WindowRegistry::Id>{b->threadId()});
    QVERIFY(reg.query(kFindGroup).isEmpty());
    // Deleting a window removes it from the registry, so the size drops to 0.
    delete a;
    delete b;
    QCOMPARE(reg.size(), 0);
  }

  void closedWindowIsGone() {
    WindowRegistry reg;
    auto* w = new ThreadWindow(&reg, kNotToolsGroup, "BrowseTopics");
    // With WA_DeleteOnClose, deletion comes later from the event loop, so the test waits for
    // window(id) to become null.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    const WindowRegistry::Id id = w->threadId();
    QVERIFY(w->close());
    QCOMPARE(reg.getId("BrowseTopics"), 0u);  // at once, not only after deletion
    // Posting to the id of a closed window fails.
    QVERIFY(!reg.post(id, ev::kRestore));
    QTRY_VERIFY(reg.window(id) == nullptr);
  }

  void destroyGroupClosesOnlyThatGroup() {
    WindowRegistry reg;
    // A QPointer turns null once its window is deleted, which lets the test see the deferred
    // deletions.
    QPointer<ThreadWindow> a = new ThreadWindow(&reg, kNotToolsGroup, "BrowseMail");
    QPointer<ThreadWindow> b = new ThreadWindow(&reg, kNotToolsGroup, "BrowsePerson");
    QPointer<ThreadWindow> c = new ThreadWindow(&reg, kImportGroup, "ImportMeny");
    for (ThreadWindow* w : {a.data(), b.data(), c.data()}) {
      w->setAttribute(Qt::WA_DeleteOnClose);
      w->show();
    }
    // Only the windows of the not-tools group are closed; the import window survives and is
    // deleted by hand.
    QVERIFY(reg.destroyGroup(kNotToolsGroup));
    QVERIFY(reg.query(kNotToolsGroup).isEmpty());
    QCOMPARE(reg.query(kImportGroup).size(), 1);
    QTRY_VERIFY(!a && !b);
    QVERIFY(c);
    delete c;
  }

  void postedEventsArriveLater() {
    WindowRegistry reg;
    ThreadWindow w(&reg, {}, "About");
    QSignalSpy got(&w, &ThreadWindow::numberedEventReceived);
    // A post is queued rather than delivered at once: the spy sees nothing right away, then one
    // event carrying 1400 and 7.
    QVERIFY(reg.post(w.threadId(), 1400, 7));
    QCOMPARE(got.count(), 0);
    QTRY_COMPARE(got.count(), 1);
    QCOMPARE(got.at(0).at(0).toInt(), 1400);
    QCOMPARE(got.at(0).at(1).toInt(), 7);
  }
};

QTEST_MAIN(TestWindowRegistry)
#include "test_app_window_registry.moc"
