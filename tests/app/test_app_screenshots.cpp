// Screenshots of the main windows on the offscreen platform. Each shot must
// show something (not one flat colour). With VN_SCREENSHOT_DIR set the PNG
// files are written there (docs/screenshots in the repository), otherwise
// into a temporary directory.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLineEdit>
#include <QtTest>

#include "app/about_window.h"
#include "app/address_export_window.h"
#include "app/browse_window.h"
#include "app/browse_windows.h"
#include "app/catalogue_windows.h"
#include "app/find_dialog.h"
#include "app/find_windows.h"
#include "app/import_processing_window.h"
#include "app/import_windows.h"
#include "app/import_wizard.h"
#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/topic_windows.h"
#include "browse_import.h"
#include "import/reader.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/memory_address_source.h"
#include "support/memory_code_files.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace store = vn::store;

namespace {

// True when the image holds more than a handful of colours.
bool showsSomething(const QImage& img) {
  // Samples every seventh pixel in each direction, so a 1100x680 grab gives 158 x 98 samples. The
  // set keeps one entry per distinct RGB value, so more than 8 entries means a picture rather than
  // a flat or nearly flat fill.
  QSet<QRgb> colours;
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7) colours.insert(img.pixel(x, y));
  return colours.size() > 8;
}

}  // namespace

// Each slot builds its own archive in its own subdirectory of tmp_, so no shot depends on another
// slot's data. Every image goes through save, which checks it before writing it to outDir_.
class TestScreenshots : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs initTestCase before any other slot, so outDir_ is set before the first save. An
  // unset or empty VN_SCREENSHOT_DIR falls back to the temporary directory. mkpath creates missing
  // parent folders and also succeeds when the folder already exists.
  void initTestCase() {
    const QByteArray target = qgetenv("VN_SCREENSHOT_DIR");
    outDir_ = target.isEmpty() ? QString::fromStdString(tmp_.path()) : QString::fromLocal8Bit(target);
    QVERIFY(QDir().mkpath(outDir_));
  }

  void frameWithMailDatabase() {
    vn::test::RecordingChannel channel;
    store::Archive archive(channel, store::makeSqliteEngine, tmp_ / "archive");
    Session session(archive);
    // The prompt callback returns std::nullopt for every call, so startup has to proceed without
    // any answer.
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    for (const char* name : {"comp.lang.c++", "CompuServe Practice Forum"}) {
      store::NewDatabase db;
      db.description = name;
      db.type = vn::DatabaseKind::Forum;
      QVERIFY(store::registerDatabase(archive, db));
    }
    store::NewDatabase mail;
    mail.type = vn::DatabaseKind::Mail;
    mail.description = "Private Mail";
    mail.ownerName = "Private Mail";
    mail.mailAddress = "me@example.org";
    // The returned id must be nonzero to count as registered, and it is reused to select this
    // database as the current one.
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
    // Both windows are opened by name, and exactly two MDI subwindows must then exist. They are
    // moved to fixed positions so each run produces the same layout, and the short wait lets
    // pending paints finish before the grab.
    QVERIFY(frame.startWindow("BrowseBox"));
    QVERIFY(frame.startWindow("ChangeForum"));
    const auto subs = frame.desk()->subWindowList();
    QCOMPARE(subs.size(), 2);
    subs[0]->move(20, 20);
    subs[1]->move(240, 250);
    QTest::qWait(50);
    save(frame.grab(), "frame_mail_database.png");
  }

  // A plain QObject serves as the frame, and the job callback accepts every job by returning true.
  void importWizardSteps() {
    vn::test::RecordingChannel channel;
    store::Archive archive(channel, store::makeSqliteEngine, tmp_ / "wizard");
    Session session(archive);
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    store::NewDatabase mail;
    mail.type = vn::DatabaseKind::Mail;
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
    // Each pass grabs the page currently shown and then advances, so the four names match the four
    // steps in order. The 20 ms wait lets the new page repaint before it is grabbed.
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
    // The import runs while the event loop turns, so this polls for up to 20000 ms until one
    // import has finished.
    QTRY_COMPARE_WITH_TIMEOUT(p.finishedImports(), 1, 20000);
    save(p.grab(), "import_processing.png");
  }

  // The browses, the find dialog and the thread tree inside the frame: a
  // newsgroup imported from a Unix News file with a few threads, and a real
  // mailing-list archive imported into a Mail database.
  void browseFindAndThreadTree() {
    vn::test::RecordingChannel channel;
    store::Archive archive(channel, store::makeSqliteEngine, tmp_ / "browse");
    Session session(archive);
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    session.dateFormat = 10;
    session.timeFormat = 1;
    // The Unix News fixture must yield 12 records and exactly one database, whose id news[0]
    // selects further down.
    QCOMPARE(vn::test::importFixture(archive, 28, "comp_lang_c.mbox", 0, VN_TEST_DATA "/app"), 12u);
    std::vector<store::DatabaseInfo> news;
    QVERIFY(store::listDatabases(archive, &news) && news.size() == 1);
    store::NewDatabase mail;
    mail.type = vn::DatabaseKind::Mail;
    mail.description = "Handy Board list";
    mail.ownerName = "Me Myself";
    mail.mailAddress = "handyboard@media.mit.edu";
    const uint32_t mailId = store::registerDatabase(archive, mail);
    QVERIFY(mailId);
    // The mailing-list archive of the shared corpora where they are at hand,
    // else the small mailbox fixture.
    const std::string corpus = VN_CORPORA "/mbox/mail-mbox-messageparser";
    // With the corpus present, the import must bring in more than 10 messages; the small fallback
    // mailbox only needs at least one.
    if (QFileInfo::exists(QString::fromStdString(corpus + "/mailarc-1.txt")))
      QVERIFY(vn::test::importFixture(archive, 35, "mailarc-1.txt", mailId, corpus) > 10);
    else
      QVERIFY(vn::test::importFixture(archive, 35, "generic_mail_2.mbx", mailId) > 0);

    MainWindow frame(&session, &channel);
    registerBrowseWindows(frame, session);
    registerFindWindows(frame, session);
    frame.resize(1100, 700);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // getId returns 0 once no window of that name is open, and the QTRY_COMPARE checks after each
    // close wait for exactly that.
    WindowRegistry& reg = *frame.registry();

    // The message browse in thread order on a reply.
    QVERIFY(store::selectDatabase(archive, news[0].id));
    frame.refresh();
    QVERIFY(frame.startWindow("BrowseMsgNmbr"));
    // qobject_cast yields null if the registered window is not a BrowseWindow, and the QVERIFY
    // below catches that.
    auto* browse = qobject_cast<BrowseWindow*>(reg.window(reg.getId("BrowseMsgNmbr")));
    QVERIFY(browse);
    // parentWidget is the MDI subwindow that holds the browse, so geometry is set on that frame
    // and not on the browse itself.
    browse->parentWidget()->setGeometry(10, 10, 1000, 560);
    browse->setView(2);
    store::MsgNmbrRecord reply;
    // replyNumber returns 0 when no reply exists, which would leave nothing to position on.
    reply.msgNumber = replyNumber(archive);
    QVERIFY(reply.msgNumber != 0);
    QVERIFY(browse->positionOn(&reply));
    QTest::qWait(50);
    save(frame.grab(), "message_browse.png");

    // The thread tree of that message beside a narrower browse.
    browse->parentWidget()->setGeometry(10, 10, 680, 600);
    // The thread tree opens in response to the posted event, so its id only appears after the
    // event loop runs; hence QTRY_VERIFY.
    QVERIFY(reg.post(reg.getId("BrowseMsgNmbr"), ev::kThreadTree));
    QTRY_VERIFY(reg.getId("ThreadTree") != 0);
    reg.window(reg.getId("ThreadTree"))->parentWidget()->setGeometry(700, 10, 380, 320);
    QTest::qWait(50);
    save(frame.grab(), "thread_tree.png");
    QVERIFY(closeAsUser(reg.window(reg.getId("ThreadTree"))));
    QTRY_COMPARE(reg.getId("ThreadTree"), 0u);

    // The find dialog after a hit, the hit marked in the text pane.
    browse->setView(1);
    QVERIFY(frame.startWindow("FindText"));
    auto* find = qobject_cast<FindDialog*>(reg.window(reg.getId("FindText")));
    QVERIFY(find);
    find->parentWidget()->move(700, 10);
    // Clicks each button carrying this tooltip, so the shot shows the search options panel.
    for (QPushButton* b : find->findChildren<QPushButton*>())
      if (b->toolTip() == "Show search options") b->click();
    find->textEdit()->setText("unsigned");
    find->startSearch();
    QTRY_VERIFY(!find->running());
    QVERIFY2(channel.entries.empty(), channel.dump().c_str());  // a hit, not the end of the view
    QTest::qWait(50);
    save(frame.grab(), "find_dialog.png");
    QVERIFY(closeAsUser(find));
    QVERIFY(closeAsUser(browse));
    QTRY_COMPARE(reg.getId("BrowseMsgNmbr"), 0u);

    // The mail browse.
    QVERIFY(store::selectDatabase(archive, mailId));
    frame.refresh();
    QVERIFY(frame.startWindow("BrowseMail"));
    QWidget* mailBrowse = reg.window(reg.getId("BrowseMail"));
    QVERIFY(mailBrowse);
    mailBrowse->parentWidget()->setGeometry(10, 10, 1000, 560);
    QTest::qWait(50);
    save(frame.grab(), "mail_browse.png");

    // Topics of the mail database: the classification tree beside a
    // narrower browse (started by the browse, as Attach Topics does), then
    // the topics list with its counts.
    registerTopicWindows(frame, session);
    {
      auto codes = currentCodeFiles(session);
      QVERIFY(codes);
      store::MailRecord current;
      QVERIFY(qobject_cast<BrowseWindow*>(mailBrowse)->currentRecord(&current));
      for (const char* name : {"Batteries", "Motors", "Sensors", "Servo control", "Wiring"}) {
        vn::browse::Code t{2, name};
        QVERIFY2(vn::browse::addCode(*codes, channel, &t), channel.dump().c_str());
        if (t.name == "Motors" || t.name == "Sensors")
          QVERIFY(vn::browse::setTopic(*codes, channel, &t, current.mailId, vn::browse::LinkChange::Attach));
      }
    }
    mailBrowse->parentWidget()->setGeometry(10, 10, 760, 600);
    // The browse opens ClassifyTopics itself in response to the posted event, so the test waits
    // for its id and then for all 5 lines to load.
    QVERIFY(reg.post(reg.getId("BrowseMail"), ev::kAttachTopics));
    QTRY_VERIFY(reg.getId("ClassifyTopics") != 0);
    auto* classify = qobject_cast<ClassifyWindow*>(reg.window(reg.getId("ClassifyTopics")));
    QVERIFY(classify);
    classify->parentWidget()->setGeometry(780, 10, 300, 320);
    QTRY_COMPARE(classify->lines().size(), std::size_t{5});
    QVERIFY(classify->lines()[1].classified && classify->lines()[2].classified);
    QTest::qWait(50);
    save(frame.grab(), "classify_topics.png");
    QVERIFY(frame.startWindow("BrowseTopics"));
    QWidget* topics = reg.window(reg.getId("BrowseTopics"));
    QVERIFY(topics);
    topics->parentWidget()->setGeometry(780, 340, 300, 300);
    QTest::qWait(50);
    save(frame.grab(), "topics_list.png");
    // Windows are closed in turn, and each close that matters is awaited, so no window of this
    // slot is still open when the slot ends.
    QVERIFY(closeAsUser(topics));
    QVERIFY(closeAsUser(classify));
    QTRY_COMPARE(reg.getId("ClassifyTopics"), 0u);
    QVERIFY(closeAsUser(mailBrowse));
    QTRY_COMPARE(reg.getId("BrowseMail"), 0u);
  }

  // The topic form and the address export window of a small Mail database.
  void topicFormAndAddressExport() {
    vn::test::RecordingChannel channel;
    // A default EngineFactory is used and startup is skipped. The fields the two windows show are
    // set directly, and their data comes from in-memory sources.
    store::Archive archive(channel, store::EngineFactory{}, tmp_ / "topics");
    archive.forumType = vn::StoredKind(vn::DatabaseKind::Mail);
    archive.description = "Handy Board list";
    archive.tempDir = "/home/ann/.local/share/varnolt/TEMP";  // shown only; nothing is written
    Session session(archive);
    WindowRegistry registry;
    vn::test::MemoryCodeFiles formFiles;
    // The Code returned by add is the record the form opens in Change mode.
    vn::browse::Code motors = formFiles.add(2, "Motors", 12);
    CodeForm form(formFiles, channel, vn::browse::CodeRequest::Change, motors);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    save(form.grab(), "topic_form.png");

    auto source = std::make_unique<vn::test::MemoryAddressSource>();
    source->persons = {{1, "Ann", "Lee", "ann@example.org"}};
    auto topics = std::make_unique<vn::test::MemoryCodeFiles>();
    topics->add(2, "Motors");
    // The window takes over the person source and the topic list through the moved unique_ptrs, so
    // neither may be used here afterwards.
    AddressExportWindow address(session, &registry, std::move(source), std::move(topics));
    address.show();
    QVERIFY(QTest::qWaitForWindowExposed(&address));
    save(address.grab(), "address_export.png");
  }

 private:
  // A message of the news database that answers another one.
  static uint32_t replyNumber(store::Archive& a) {
    // The file is opened shared before reading and released afterwards; the two calls are a pair.
    // The scan walks kIdKey order and stops at the first record whose refNumber is nonzero,
    // differs from its own number and whose threadAlpha is "Undefined". It returns 0 if setStart
    // fails or nothing matches.
    store::opClose(a, store::open_mode::kShared, {store::file::kMsgNmbr});
    store::RecordFile* f = a.file(store::file::kMsgNmbr);
    store::MsgNmbrRecord m;
    uint32_t found = 0;
    if (f->setStart(store::MsgNmbrRecord::kIdKey) == 0)
      while (!found && f->next(&m) == 0)
        if (m.refNumber != 0 && m.refNumber != m.msgNumber && m.threadAlpha == "Undefined") found = m.msgNumber;
    store::opClose(a, store::open_mode::kRelease, {store::file::kMsgNmbr});
    return found;
  }

  // A failed QVERIFY here returns from save only. The slot then keeps running, but the test has
  // already been marked failed.
  void save(const QPixmap& shot, const QString& name) {
    const QImage img = shot.toImage();
    QVERIFY2(showsSomething(img), qPrintable(name));
    QVERIFY(img.save(QDir(outDir_).filePath(name)));
  }

  // tmp_ lives as long as the test object, so every slot's archive directory and the default
  // outDir_ share one temporary tree.
  vn::test::TempDir tmp_;
  QString outDir_;
};

QTEST_MAIN(TestScreenshots)
#include "test_app_screenshots.moc"
