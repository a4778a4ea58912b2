// The browse-list layer: paging through a record file without loading it,
// ranges and filters, refreshes, and the row actions of the list control.

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "fake_record_file.h"

using namespace vn::app;
using vn::test::FakeRec;
using vn::test::FakeRecordFile;

namespace {

QVariant formatFake(const void* rec, int column, int role) {
  if (role != Qt::DisplayRole) return {};
  const auto* r = static_cast<const FakeRec*>(rec);
  if (column == 0) return r->id;
  return QString::fromLatin1(r->name, sizeof r->name).trimmed();
}

// Records with identifiers 2, 4, ..., 2n added in reverse, so key order
// differs from physical order.
void fill(FakeRecordFile& f, int n) {
  for (int i = n; i >= 1; --i) f.addRec(static_cast<uint32_t>(2 * i), "Name " + std::to_string(i));
}

uint32_t idAt(RecordListModel& m, int row) {
  return m.data(m.index(row, 0)).toUInt();
}

}  // namespace

Q_DECLARE_METATYPE(vn::app::ListAction)

class TestRecordList : public QObject {
  Q_OBJECT
 private slots:
  void largeListReadsOnlyWhatIsShown() {
    FakeRecordFile f;
    fill(f, 100000);
    RecordListModel m;
    m.setSource(&f, 0, {"Id", "Name"}, formatFake);
    QCOMPARE(m.rowCount(), 100000);
    QCOMPARE(f.nextCalls, 0);  // counting asked the store, read nothing

    QCOMPARE(idAt(m, 0), 2u);
    QCOMPARE(idAt(m, 50000), 100002u);
    QCOMPARE(idAt(m, 99999), 200000u);
    QCOMPARE(m.data(m.index(99999, 1)).toString(), QString("Name 100000"));
    QVERIFY(f.nextCalls <= 3 * 64);

    // A page once read is found again from its remembered start, even after
    // it has left the cache.
    for (int row = 0; row < 40 * 64; row += 64) idAt(m, row);
    const long skippedBefore = f.skipped;
    QCOMPARE(idAt(m, 50000), 100002u);
    QCOMPARE(f.skipped, skippedBefore);
  }

  void scrollingAViewOfAHundredThousandRows() {
    FakeRecordFile f;
    fill(f, 100000);
    RecordListModel m;
    m.setSource(&f, 0, {"Id", "Name"}, formatFake);
    RecordListView view;
    view.setListModel(&m);
    view.resize(400, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar* bar = view.verticalScrollBar();
    QCOMPARE(bar->maximum() + bar->pageStep() > 90000, true);
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step < 200; ++step) {
      bar->setValue(bar->value() + bar->pageStep());
      view.viewport()->repaint();
    }
    bar->setValue(bar->maximum());
    view.viewport()->repaint();
    // Only the rows passed over were read, and the end came from a skip.
    QVERIFY2(f.nextCalls < 20000, qPrintable(QString::number(f.nextCalls)));
    QCOMPARE(idAt(m, view.rowAt(view.viewport()->height() - 2)), 200000u);
    qInfo("200 page scrolls and a jump to the end: %lld ms, %d records read", clock.elapsed(), f.nextCalls);
  }

  void rangeAndFilterLimitTheRows() {
    FakeRecordFile f;
    fill(f, 100);  // ids 2..200
    RecordListModel m;
    m.setSource(&f, 0, {"Id", "Name"}, formatFake);
    std::vector<char> low(sizeof(FakeRec), 0);
    reinterpret_cast<FakeRec*>(low.data())->id = 51;
    m.setRange(low, [](const void* r) { return static_cast<const FakeRec*>(r)->id <= 80; });
    QCOMPARE(m.rowCount(), 15);  // 52..80
    QCOMPARE(idAt(m, 0), 52u);
    QCOMPARE(idAt(m, 14), 80u);
    m.setFilter([](const void* r) { return static_cast<const FakeRec*>(r)->id % 4 == 0; });
    QCOMPARE(m.rowCount(), 8);  // 52, 56, ..., 80
    QCOMPARE(idAt(m, 1), 56u);
    FakeRec rec{};
    QVERIFY(m.recordAt(7, &rec));
    QCOMPARE(rec.id, 80u);
    QVERIFY(!m.recordAt(8, &rec));
    QVERIFY(m.data(m.index(8, 0)).isNull());
  }

  void refreshFollowsTheFile() {
    FakeRecordFile f;
    RecordListModel m;
    QSignalSpy changed(&m, &RecordListModel::contentsChanged);
    m.setSource(&f, vn::store::kPhysicalOrder, {"Id", "Name"}, formatFake);
    QCOMPARE(changed.last().at(0).toBool(), false);
    QCOMPARE(m.rowCount(), 0);
    f.addRec(7, "Seven");
    f.addRec(3, "Three");
    m.refresh(RecordListModel::Refresh::WholeList);
    QCOMPARE(changed.last().at(0).toBool(), true);
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(idAt(m, 0), 7u);  // physical order
  }

  void keysBecomeRowActions() {
    FakeRecordFile f;
    fill(f, 5);
    RecordListModel m;
    m.setSource(&f, 0, {"Id", "Name"}, formatFake);
    RecordListView view;
    view.setListModel(&m);
    view.show();
    qRegisterMetaType<ListAction>();
    QSignalSpy actions(&view, &RecordListView::rowAction);
    view.goToRow(2);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Delete);
    QTest::keyClick(&view, Qt::Key_Insert);
    QTest::keyClick(&view, Qt::Key_Escape);
    QCOMPARE(actions.count(), 4);
    const ListAction expected[] = {ListAction::Change, ListAction::Delete, ListAction::Insert,
                                   ListAction::Close};
    for (int i = 0; i < 4; ++i) QCOMPARE(actions.at(i).at(0).value<ListAction>(), expected[i]);
    QCOMPARE(actions.at(0).at(1).toInt(), 2);
  }
};

QTEST_MAIN(TestRecordList)
#include "test_app_record_list.moc"
