// Screenshots of the main windows on the offscreen platform. Each shot must
// show something (not one flat colour). With VN_SCREENSHOT_DIR set the PNG
// files are written there (docs/screenshots in the repository), otherwise
// into a temporary directory.

#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include "app/about_window.h"
#include "app/catalogue_windows.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/startup.h"
#include "store/catalogue.h"
#include "store/records.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace store = vn::store;

namespace {

// True when the image holds more than a handful of colours.
bool showsSomething(const QImage& img) {
  QSet<QRgb> colours;
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7) colours.insert(img.pixel(x, y));
  return colours.size() > 8;
}

}  // namespace

class TestScreenshots : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    const QByteArray target = qgetenv("VN_SCREENSHOT_DIR");
    outDir_ = target.isEmpty() ? QString::fromStdString(tmp_.path()) : QString::fromLocal8Bit(target);
    QVERIFY(QDir().mkpath(outDir_));
  }

  void frameWithMailDatabase() {
    vn::test::RecordingChannel channel;
    store::Archive archive(channel, store::makeSqliteEngine(), tmp_ / "archive");
    Session session(archive);
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    for (const char* name : {"comp.lang.c++", "CompuServe Practice Forum"}) {
      store::NewDatabase db;
      db.description = name;
      db.type = store::dbkind::kForum;
      QVERIFY(store::registerDatabase(archive, db));
    }
    store::NewDatabase mail;
    mail.type = store::dbkind::kMail;
    mail.description = "Private Mail";
    mail.ownerName = "Private Mail";
    mail.mailAddress = "me@example.org";
    const uint32_t id = store::registerDatabase(archive, mail);
    QVERIFY(id);
    QVERIFY(store::selectDatabase(archive, id));
    session.dateFormat = 10;
    session.timeFormat = 1;

    MainWindow frame(&session, &channel);
    registerAboutWindow(frame);
    registerCatalogueWindows(frame);
    frame.refresh();
    frame.resize(1100, 680);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(frame.startWindow("BrowseBox"));
    QVERIFY(frame.startWindow("ChangeForum"));
    const auto subs = frame.desk()->subWindowList();
    QCOMPARE(subs.size(), 2);
    subs[0]->move(20, 20);
    subs[1]->move(240, 250);
    QTest::qWait(50);
    save(frame.grab(), "frame_mail_database.png");
  }

 private:
  void save(const QPixmap& shot, const QString& name) {
    const QImage img = shot.toImage();
    QVERIFY2(showsSomething(img), qPrintable(name));
    QVERIFY(img.save(QDir(outDir_).filePath(name)));
  }

  vn::test::TempDir tmp_;
  QString outDir_;
};

QTEST_MAIN(TestScreenshots)
#include "test_app_screenshots.moc"
