// The thread tree window over a small Forum database: the tree of the
// browse's message, following the browse, jumping to a message in views
// that show it and in views that do not, cursor keys passed on, closing.

#include <QTreeWidget>
#include <QtTest>

#include "app/thread_tree_window.h"
#include "find_archive_fixture.h"

using namespace vn::app;
namespace store = vn::store;
namespace browse = vn::browse;

namespace {

constexpr uint32_t kFruit = 500001, kVeg = 500002;

struct Forum : vn::test::FindArchive {
  Forum() {
    addThread(kFruit, "Fruit talk");
    addThread(kVeg, "Vegetables");
    addPerson(700001, "Ann", "Archer");
    addPerson(700002, "Bob", "Baker");
    m[1] = addMessage(1001, kFruit, 70001, 700001, 0, "");
    m[2] = addMessage(1002, kFruit, 70002, 700002, 1001, "");
    m[3] = addMessage(1003, kFruit, 70003, 700001, 1002, "");
    m[4] = addMessage(1004, kFruit, 70004, 700099, 999, "");  // orphan reply, unknown sender
    m[5] = addMessage(2001, kVeg, 70005, 700002, 0, "");
    show(browse::MessageView::Date, m[2]);
  }
  void show(browse::MessageView v, const store::MsgNmbrRecord& row) {
    browse::MessageContext ctx;
    ctx.view = v;
    ctx.row = row;
    session.contexts.store(ctx);
  }
  store::MsgNmbrRecord m[6];
};

uint32_t numberOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, Qt::UserRole).toUInt() : 0;
}

}  // namespace

class TestThreadTree : public QObject {
  Q_OBJECT
 private slots:
  void showsTheThreadOfTheBrowsesMessage() {
    Forum f;
    ThreadTreeWindow w(f.session, &f.registry);
    QCOMPARE(f.registry.getId("ThreadTree", kFindGroup), w.threadId());
    QTreeWidget* t = w.tree();
    QCOMPARE(t->topLevelItemCount(), 2);
    QTreeWidgetItem* root = t->topLevelItem(0);
    QCOMPARE(root->text(0), QString("Ann Archer 1001"));  // tree label setting 2: name and number
    QCOMPARE(root->childCount(), 1);
    QTreeWidgetItem* reply = root->child(0);
    QCOMPARE(reply->text(0), QString("Bob Baker 1002"));
    QCOMPARE(numberOf(reply->child(0)), 1003u);
    QCOMPARE(numberOf(t->topLevelItem(1)), 1004u);
    QCOMPARE(t->topLevelItem(1)->text(0), QString(" 1004"));  // blank name
    QCOMPARE(numberOf(t->currentItem()), 1002u);
    // Roots and replies carry different icons, both loaded.
    const QImage rootIcon = root->icon(0).pixmap(16).toImage();
    const QImage replyIcon = reply->icon(0).pixmap(16).toImage();
    QVERIFY(!rootIcon.isNull() && !replyIcon.isNull());
    QVERIFY(rootIcon != replyIcon);
    QCOMPARE(t->topLevelItem(1)->icon(0).pixmap(16).toImage(), rootIcon);
  }

  void followsTheBrowse() {
    Forum f;
    ThreadTreeWindow w(f.session, &f.registry);
    QTreeWidget* t = w.tree();
    f.show(browse::MessageView::Date, f.m[3]);
    postNumbered(&w, ev::kThreadTree);
    QTRY_COMPARE(numberOf(t->currentItem()), 1003u);
    QCOMPARE(t->topLevelItemCount(), 2);  // same thread: not rebuilt

    f.show(browse::MessageView::Date, f.m[5]);
    postNumbered(&w, ev::kThreadTree);
    QTRY_COMPARE(t->topLevelItemCount(), 1);
    QCOMPARE(numberOf(t->currentItem()), 2001u);

    // An unchanged context changes nothing, not even a selection made meanwhile.
    t->setCurrentItem(nullptr);
    postNumbered(&w, ev::kThreadTree);
    QTest::qWait(20);
    QVERIFY(t->currentItem() == nullptr);
  }

  void choosingARowMovesTheBrowse() {
    Forum f;
    vn::test::StandInBrowse b(&f.registry, "BrowseMsgNmbr");
    ThreadTreeWindow w(f.session, &f.registry);
    // The date view shows every message: the browse just moves to it.
    w.choose(1003);
    QTRY_VERIFY(b.received(ev::kShowContextRow));
    QCOMPARE(f.session.contexts.loadMessage().row.msgNumber, 1003u);
    QCOMPARE(f.session.contexts.loadMessage().view, browse::MessageView::Date);

    // A sender view does not: the browse switches to the thread view.
    f.show(browse::MessageView::Sender, f.m[1]);
    b.events.clear();
    w.choose(1004);
    QTRY_VERIFY(b.received(ev::kLoadContext));
    QVERIFY(!b.received(ev::kShowContextRow));
    QCOMPARE(f.session.contexts.loadMessage().row.msgNumber, 1004u);
    QCOMPARE(f.session.contexts.loadMessage().view, browse::MessageView::Thread);
  }

  void cursorKeysGoToTheBrowseAndClosingIsReported() {
    Forum f;
    vn::test::StandInBrowse b(&f.registry, "BrowseMsgNmbr");
    ThreadTreeWindow w(f.session, &f.registry);
    const std::pair<Qt::Key, ListKey> keys[] = {
        {Qt::Key_Up, ListKey::Previous},   {Qt::Key_Down, ListKey::Next},
        {Qt::Key_PageUp, ListKey::PageUp}, {Qt::Key_PageDown, ListKey::PageDown},
        {Qt::Key_Home, ListKey::First},    {Qt::Key_End, ListKey::Last}};
    for (auto [key, listKey] : keys) {
      QTest::keyClick(w.tree(), key);
      QTRY_VERIFY(b.received(ev::kListKey, static_cast<int>(listKey)));
    }
    QCOMPARE(numberOf(w.tree()->currentItem()), 1002u);  // the tree itself did not move
    w.close();
    QTRY_VERIFY(b.received(ev::kThreadTreeClosed));
  }
};

QTEST_MAIN(TestThreadTree)
#include "test_app_thread_tree.moc"
