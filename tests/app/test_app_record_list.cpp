// The browse-list layer: paging through a record file without loading it,
// ranges and filters, refreshes, and the row actions of the list control.

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "fake_record_file.h"
#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/temp_dir.h"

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

  void pagesOverTheRecordStore() {
    // The same paging over the SQLite engine: the model relies on
    // setByPosition + skip + next meaning what the fake above does.
    vn::test::TempDir dir;
    auto engine = vn::store::makeSqliteEngine();
    const vn::store::FileDesc& desc = vn::store::fileDesc<vn::store::ForumsRecord>();
    const std::string path = dir / "IDX002.TPS";
    std::string text;
    QCOMPARE(engine->create(desc, path, &text), 0);
    int error = 0;
    auto file =
        engine->open(desc, path, vn::store::Access::ReadWrite, vn::store::Sharing::Exclusive, &error, &text);
    QVERIFY(file);
    constexpr int kRows = 5000;
    QCOMPARE(file->setBuffered(true), 0);  // one write at the end, not one per record
    for (int i = 0; i < kRows; ++i) {
      vn::store::ForumsRecord r;
      r.id = static_cast<uint32_t>(kRows - i);  // physical order is the reverse of key order
      r.description = "Database " + std::to_string(100000 + kRows - i);
      r.dirNumber = r.id;
      QCOMPARE(file->append(&r), 0);
    }
    QCOMPARE(file->buildKeys(), 0);
    QCOMPARE(file->flush(), 0);

    RecordListModel m;
    m.setPageSize(50);
    m.setSource(file.get(), vn::store::ForumsRecord::kForumKey, {"Id"}, [](const void* p, int, int role) {
      return role == Qt::DisplayRole ? QVariant(static_cast<const vn::store::ForumsRecord*>(p)->id)
                                     : QVariant();
    });
    QCOMPARE(m.rowCount(), kRows);
    // Jumps forward, back to pages read before, and into pages between them.
    for (int row : {0, 4999, 2500, 49, 50, 2549, 1234, 4950, 3000, 0, 4999})
      QCOMPARE(idAt(m, row), static_cast<uint32_t>(row + 1));
    vn::store::ForumsRecord low;
    low.id = 4001;
    m.setRange(std::vector<char>(reinterpret_cast<const char*>(&low),
                                 reinterpret_cast<const char*>(&low) + sizeof low),
               [](const void* p) { return static_cast<const vn::store::ForumsRecord*>(p)->id <= 4100; });
    QCOMPARE(m.rowCount(), 100);
    QCOMPARE(idAt(m, 99), 4100u);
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

    // Home and End go to the first and last line from any column.
    view.setCurrentIndex(m.index(2, 1));
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.currentRow(), 4);
    QTest::keyClick(&view, Qt::Key_Home);
    QCOMPARE(view.currentRow(), 0);
  }
};

QTEST_MAIN(TestRecordList)
#include "test_app_record_list.moc"
