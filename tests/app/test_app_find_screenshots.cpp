// Screenshots of the find dialog (after a hit, with the hit marked in the
// browse's text pane) and of the thread tree beside the message browse, on
// the offscreen platform. With VN_SCREENSHOT_DIR set the PNG files are
// written there (docs/screenshots in the repository), otherwise into a
// temporary directory.

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/browse_windows.h"
#include "app/find_dialog.h"
#include "app/find_windows.h"
#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/session.h"
#include "app/startup.h"
#include "browse_import.h"
#include "store/catalogue.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace store = vn::store;

class TestFindScreenshots : public QObject {
  Q_OBJECT
 private slots:
  void findDialogAndThreadTree() {
    vn::test::TempDir tmp;
    const QByteArray target = qgetenv("VN_SCREENSHOT_DIR");
    const QString outDir =
        target.isEmpty() ? QString::fromStdString(tmp.path()) : QString::fromLocal8Bit(target);
    QVERIFY(QDir().mkpath(outDir));

    vn::test::RecordingChannel channel;
    store::Archive archive(channel, store::makeSqliteEngine(), tmp / "archive");
    Session session(archive);
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    session.dateFormat = 10;
    QCOMPARE(vn::test::importFixture(archive, 28, "unix_news.mbox"), 2u);
    std::vector<store::DatabaseInfo> news;
    QVERIFY(store::listDatabases(archive, &news) && news.size() == 1);
    QVERIFY(store::selectDatabase(archive, news[0].id));

    MainWindow frame(&session, &channel);
    registerBrowseWindows(frame, session);
    registerFindWindows(frame, session);
    frame.resize(1100, 700);
    frame.refresh();
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    WindowRegistry& reg = *frame.registry();
    QVERIFY(frame.startWindow("BrowseMsgNmbr"));
    QWidget* browse = reg.window(reg.getId("BrowseMsgNmbr"));
    QVERIFY(browse);
    browse->parentWidget()->setGeometry(10, 10, 680, 600);

    // The find dialog after a hit in a text.
    QVERIFY(frame.startWindow("FindText"));
    auto* find = qobject_cast<FindDialog*>(reg.window(reg.getId("FindText")));
    QVERIFY(find);
    find->parentWidget()->move(700, 10);
    for (QPushButton* b : find->findChildren<QPushButton*>())
      if (b->toolTip() == "Show search options") b->click();
    find->textEdit()->setText("past");
    find->startSearch();
    QTRY_VERIFY(!find->running());
    QVERIFY2(channel.entries.empty(), channel.dump().c_str());  // a hit, not the end of the view
    QTest::qWait(50);
    save(frame.grab(), outDir, "find_dialog.png");
    QVERIFY(closeAsUser(find));
    QTRY_COMPARE(reg.getId("FindText"), 0u);

    // The thread tree, opened through the browse as the frame's command does.
    QVERIFY(reg.post(reg.getId("BrowseMsgNmbr"), ev::kThreadTree));
    QTRY_VERIFY(reg.getId("ThreadTree") != 0);
    QWidget* tree = reg.window(reg.getId("ThreadTree"));
    tree->parentWidget()->setGeometry(700, 10, 360, 320);
    QTest::qWait(50);
    save(frame.grab(), outDir, "thread_tree.png");
  }

 private:
  // Each shot must show something: more than a handful of colours.
  void save(const QPixmap& shot, const QString& dir, const QString& name) {
    const QImage img = shot.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 7)
      for (int x = 0; x < img.width(); x += 7) colours.insert(img.pixel(x, y));
    QVERIFY2(colours.size() > 8, qPrintable(name));
    QVERIFY(img.save(QDir(dir).filePath(name)));
  }
};

QTEST_MAIN(TestFindScreenshots)
#include "test_app_find_screenshots.moc"
