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
#include "app/browse_windows.h"
#include "app/catalogue_windows.h"
#include "app/import_processing_window.h"
#include "app/import_windows.h"
#include "app/import_wizard.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/startup.h"
#include "browse_import.h"
#include "import/reader.h"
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

  void importWizardSteps() {
    vn::test::RecordingChannel channel;
    store::Archive archive(channel, store::makeSqliteEngine(), tmp_ / "wizard");
    Session session(archive);
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    store::NewDatabase mail;
    mail.type = store::dbkind::kMail;
    mail.description = "Private Mail";
    mail.ownerName = "Private Mail";
    mail.mailAddress = "me@example.org";
    const uint32_t id = store::registerDatabase(archive, mail);
    store::NewDatabase forum;
    forum.description = "CompuServe Practice Forum";
    QVERIFY(id && store::registerDatabase(archive, forum));

    WindowRegistry registry;
    QObject frame;
    ImportWizard w(session, &registry, &frame, [](const vn::import::ImportJob&) { return true; });
    w.chooseFormat(1);  // AUTOSIG: every step, the forum name included
    w.setDirectory("/home/me/autosig");
    w.setMailDatabase(id);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const char* names[] = {"import_wizard_1_format.png", "import_wizard_2_directory.png",
                           "import_wizard_3_forum.png", "import_wizard_4_targets.png"};
    for (const char* name : names) {
      QTest::qWait(20);
      save(w.grab(), name);
      w.goNext();
    }

    // A finished import of a small mailbox into the Mail database.
    QVERIFY(vn::import::hasReader(35));
    ImportProcessingWindow p(session, &registry, &frame);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    vn::import::ImportJob job;
    vn::import::chooseFormat(job, 35);
    job.method = vn::import::SelectionMethod::Files;
    job.importDir = VN_TEST_DATA "/app";
    job.chosenList = "three_mails.mbox";
    job.importMail = true;
    job.targetMail = id;
    p.enqueue(job);
    QTRY_COMPARE_WITH_TIMEOUT(p.finishedImports(), 1, 20000);
    save(p.grab(), "import_processing.png");
  }

  // The message browse on an imported newsgroup and the mail browse on an
  // imported mailbox, each inside the frame.
  void messageAndMailBrowse() {
    vn::test::RecordingChannel channel;
    store::Archive archive(channel, store::makeSqliteEngine(), tmp_ / "browse");
    Session session(archive);
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    session.dateFormat = 10;
    session.timeFormat = 1;
    QCOMPARE(vn::test::importFixture(archive, 28, "unix_news.mbox"), 2u);
    std::vector<store::DatabaseInfo> news;
    QVERIFY(store::listDatabases(archive, &news) && news.size() == 1);
    store::NewDatabase mail;
    mail.type = store::dbkind::kMail;
    mail.description = "Private Mail";
    mail.ownerName = "Me Myself";
    mail.mailAddress = "me@example.com";
    const uint32_t mailId = store::registerDatabase(archive, mail);
    QVERIFY(mailId);
    QVERIFY(vn::test::importFixture(archive, 35, "generic_mail_2.mbx", mailId) > 0);

    MainWindow frame(&session, &channel);
    registerBrowseWindows(frame, session);
    frame.resize(1100, 700);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    for (auto [db, thread, name] : {std::tuple{news[0].id, "BrowseMsgNmbr", "message_browse.png"},
                                    std::tuple{mailId, "BrowseMail", "mail_browse.png"}}) {
      QVERIFY(store::selectDatabase(archive, db));
      frame.refresh();
      QVERIFY(frame.startWindow(thread));
      QWidget* w = frame.registry()->window(frame.registry()->getId(thread));
      QVERIFY(w);
      w->parentWidget()->resize(1000, 560);
      w->parentWidget()->move(10, 10);
      QTest::qWait(50);
      save(frame.grab(), name);
      QVERIFY(closeAsUser(w));
      QTRY_COMPARE(frame.registry()->getId(thread), 0u);
    }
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
