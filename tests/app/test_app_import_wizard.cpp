// The import wizard and the import processing window: steps, default masks,
// the refusals of Start, and a whole import of a small Unix mailbox through
// both windows into a Mail database.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include "app/help_window.h"
#include "app/import_processing_window.h"
#include "app/import_windows.h"
#include "app/import_wizard.h"
#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/outlook_folder_dialog.h"
#include "app/session.h"
#include "app/startup.h"
#include "import/file_selection.h"
#include "import/formats.h"
#include "import/reader.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace store = vn::store;
namespace import = vn::import;

namespace {

// Passed to chooseFormat and the import as a format code; the whole-import test first checks that
// a reader exists for it.
constexpr uint8_t kGenericMail2 = 35;  // Unix-style mailboxes

// Members are built in declaration order, and that order is needed: the archive uses the directory
// and channel, and the session uses the archive.
struct Fixture {
  vn::test::TempDir dir;
  vn::test::RecordingChannel channel;
  store::Archive archive{channel, store::makeSqliteEngine, dir.path()};
  Session session{archive};
  Fixture() {
    // The start-up callback answers std::nullopt to every question, so start-up runs without a
    // user; the fixture fails the test if it does not proceed.
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
  }
  // Registers a Mail database owned by the given name and returns its id; the tests treat an id of
  // 0 as failure.
  uint32_t addMail(const std::string& name, const std::string& address) {
    store::NewDatabase db;
    db.type = vn::DatabaseKind::Mail;
    db.description = name;
    db.ownerName = name;
    db.mailAddress = address;
    return store::registerDatabase(archive, db);
  }
};

}  // namespace

class TestImportWizard : public QObject {
  Q_OBJECT
 private slots:
  void stepsFollowTheFormat() {
    Fixture f;
    WindowRegistry registry;
    QObject frame;
    ImportWizard w(f.session, &registry, &frame, nullptr);
    // The default format has no reader here: the first format offered is chosen.
    QVERIFY(!import::hasReader(import::kDefaultFormat));
    // The job's format code is compared with the code stored under Qt::UserRole in the first row
    // of the format list.
    QCOMPARE(int(w.job().formatCode), w.formatList()->item(0)->data(Qt::UserRole).toInt());
    QVERIFY(!w.startButton()->isEnabled());  // no processing given
    w.setDirectory(QString::fromStdString(f.dir.path()));

    w.chooseFormat(16);  // VirtualAccess: files without an extension
    // Choosing a format also sets the job's default mask: "*." for files without an extension
    // here, "*.MBX" for Eudora below.
    QCOMPARE(w.job().maskList, std::string("*."));
    w.chooseFormat(6);  // Eudora: no forum name step
    QCOMPARE(w.job().maskList, std::string("*.MBX"));
    // Eudora sets only the mail kind, so the wizard goes from the directory step straight to the
    // target step.
    QVERIFY(w.job().importMail && !w.job().importForum && !w.job().importNewsgroup);
    QCOMPARE(w.step(), ImportWizard::FormatStep);
    // At the first step Back is disabled; at the target step Next is disabled, since there is no
    // step after it.
    QVERIFY(!w.backButton()->isEnabled());
    w.goNext();
    QCOMPARE(w.step(), ImportWizard::DirectoryStep);
    w.goNext();
    QCOMPARE(w.step(), ImportWizard::TargetStep);
    QVERIFY(!w.nextButton()->isEnabled());
    w.goBack();
    QCOMPARE(w.step(), ImportWizard::DirectoryStep);

    w.chooseFormat(1);  // AUTOSIG files do not name their forum
    w.goNext();
    // With AUTOSIG the same Next from the directory step lands on the forum step instead of the
    // target step.
    QCOMPARE(w.step(), ImportWizard::ForumStep);

    // "Outlook Mail": the mail folders of a personal folder file, picked in the folder window.
    w.chooseFormat(import::kOutlookMail);
    QCOMPARE(w.job().formatCode, import::kOutlookMail);
    QVERIFY(w.job().method == import::SelectionMethod::Files);
    // An empty file with a .pst name cannot be opened as a personal folder file: setOutlookFile
    // returns false and the channel receives the message.
    const std::string bad = f.dir / "not-a.pst";
    QVERIFY(QFile(QString::fromStdString(bad)).open(QIODevice::WriteOnly));
    QVERIFY(!w.setOutlookFile(QString::fromStdString(bad)));
    QVERIFY(f.channel.sawText("cannot be read as a personal folder file"));
    const QString pst = QString(VN_TEST_DATA) + "/readers/outlook/sample1.pst";
    QVERIFY(w.setOutlookFile(pst));
    // The folder dialog lists the one folder of the sample file with its message count in
    // parentheses, and starts with nothing checked.
    OutlookFolderDialog folders(pst, w.outlookFolders(), {});
    QCOMPARE(folders.list()->count(), 1);
    QCOMPARE(folders.list()->item(0)->text(), QString("Top of Outlook data file::Sample1  (1)"));
    QVERIFY(folders.chosenFolders().isEmpty());
    folders.list()->item(0)->setCheckState(Qt::Checked);
    // The checked folders become the job's chosen list, while importDir holds the .pst path itself
    // rather than a directory.
    w.setChosenFiles(folders.chosenFolders());
    QCOMPARE(w.job().chosenList, std::string("Top of Outlook data file::Sample1"));
    QCOMPARE(w.job().importDir, pst.toStdString());
    w.goNext();
    QCOMPARE(w.step(), ImportWizard::TargetStep);
    w.chooseFormat(1);  // back to files: the folders are gone
    QVERIFY(w.job().chosenList.empty());
    w.goBack();
    QCOMPARE(w.step(), ImportWizard::ForumStep);

    w.showHelp();  // the page of the step
    auto* help = w.findChild<HelpWindow*>();
    // The help window is found as a child of the wizard and must show the wizard's page.
    QVERIFY(help && help->browser()->source().toString().endsWith("Import_Wizard.html"));
  }

  void formatListOffersReadableFormatsByName() {
    Fixture f;
    WindowRegistry registry;
    QObject frame;
    ImportWizard w(f.session, &registry, &frame, nullptr);
    QListWidget* list = w.formatList();
    int readable = 0;
    // The list must hold exactly the formats that have a reader, counted over the whole format
    // table.
    for (const import::Format& format : import::formats()) readable += import::hasReader(format.code) ? 1 : 0;
    QCOMPARE(list->count(), readable);
    QString previous;
    for (int row = 0; row < list->count(); ++row) {
      const auto code = static_cast<uint8_t>(list->item(row)->data(Qt::UserRole).toInt());
      QVERIFY(import::hasReader(code));
      const QString name = QString::fromLatin1(import::formatName(code).data());
      // The comparison is strict, so the names must be in case-insensitive order with no two
      // equal; the empty first value of previous lets row 0 pass.
      QVERIFY2(previous.compare(name, Qt::CaseInsensitive) < 0, qPrintable(previous + " / " + name));
      previous = name;
      // Name and the line on who writes it and what the files look like.
      const QString text = list->item(row)->text();
      // Each row's text begins with the format name and contains an em dash followed by a space
      // and the word "file".
      QVERIFY2(text.startsWith(name) && text.contains(QString::fromUtf8("\u2014 ")) && text.contains("file"),
               qPrintable(text));
    }
    const QStringList buttons{w.backButton()->text(), w.nextButton()->text(), w.startButton()->text()};
    w.show();
    // Sizes are compared only after the window is exposed, since the layout sets button widths
    // only when it is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (QPushButton* b : {w.backButton(), w.nextButton(), w.startButton(), w.quitButton()})
      QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));  // texts shown whole
  }

  void directoryStepNeedsADirectoryAndFiles() {
    Fixture f;
    WindowRegistry registry;
    QObject frame;
    ImportWizard w(f.session, &registry, &frame, nullptr);
    // The Unix mailbox format is mail only, so an accepted directory step leads straight to the
    // target step.
    w.chooseFormat(kGenericMail2);
    using M = import::SelectionMethod;
    struct Case {
      const char* name;
      M method;
      QString dir;
      QStringList files;
      const char* refusal;  // fragment of the message; empty: the wizard goes on
    };
    const QString root = QString::fromStdString(f.dir.path());
    const QString missing = root + "/no-such-directory";
    // Three cases must be refused (missing directory, no directory, Files method with no file
    // chosen) and two must pass.
    const Case cases[] = {
        {"missing directory", M::Directory, missing, {}, "does not exist"},
        {"no directory", M::Tree, "", {}, "Choose the directory"},
        {"no file chosen", M::Files, VN_TEST_DATA "/app", {}, "at least one message file"},
        {"files chosen", M::Files, VN_TEST_DATA "/app", {"three_mails.mbox"}, ""},
        {"directory and masks", M::Directory, VN_TEST_DATA "/app", {}, ""},
    };
    // Two steps back then one forward lands on the directory step whether the previous case was
    // refused there or went on to the target step, and clearing the channel keeps earlier messages
    // from matching.
    for (const Case& c : cases) {
      f.channel.entries.clear();
      w.goBack();
      w.goBack();
      w.goNext();
      QCOMPARE(w.step(), ImportWizard::DirectoryStep);
      w.setMethod(c.method);
      w.setDirectory(c.dir);
      w.setChosenFiles(c.files);
      w.goNext();
      // An empty refusal fragment means the wizard must leave the directory step; otherwise it
      // must stay and the channel must hold the fragment.
      const bool refused = *c.refusal != 0;
      QVERIFY2((w.step() == ImportWizard::DirectoryStep) == refused, c.name);
      QVERIFY2(!refused || f.channel.sawText(c.refusal), c.name);
    }

    // Typed names in the file-name field are the chosen files; typing in the
    // directory field replaces the path.
    w.goBack();
    w.setMethod(M::Files);
    QLineEdit* dirField = w.directoryEdit();
    // selectAll first, so the typed keys replace the whole field; the job's importDir follows the
    // text as it is typed.
    dirField->selectAll();
    QTest::keyClicks(dirField, root);
    QCOMPARE(QString::fromStdString(w.job().importDir), root);
    QLineEdit* names = w.namesEdit();
    names->clear();
    // Names typed with "; " between them are stored as the list joinList builds from the two
    // names, and the directory field is left unchanged.
    QTest::keyClicks(names, "a.mbox; b.mbox");
    QCOMPARE(w.job().chosenList, import::joinList({"a.mbox", "b.mbox"}));
    QCOMPARE(dirField->text(), root);
  }

  void startRefusesIncompleteJobs() {
    Fixture f;
    const uint32_t mail = f.addMail("Private", "me@example.org");
    store::NewDatabase forum;
    forum.description = "Practice Forum";
    const uint32_t forumId = store::registerDatabase(f.archive, forum);
    QVERIFY(mail && forumId);
    WindowRegistry registry;
    QObject frame;
    std::vector<import::ImportJob> started;
    // The start callback records every job handed to it and accepts it; refused starts must never
    // reach it.
    ImportWizard w(f.session, &registry, &frame, [&](const import::ImportJob& j) {
      started.push_back(j);
      return true;
    });
    w.chooseFormat(1);  // AUTOSIG: forum messages and mail, no forum name in the files
    // A database id of 0 leaves the wizard without a mail target.
    w.setMailDatabase(0);

    struct Case {
      bool mail, forum;
      uint32_t mailDb, forumDb;
      const char* caption;  // empty: accepted
      int textEntry;        // text-store entry of the refusal's text
    };
    // The first case sets both databases but no kind, and is refused for the kind; the next two
    // refuse a missing database for a kind that is set.
    const Case cases[] = {
        {false, false, mail, forumId, "No message type selected", 30},
        {true, false, 0, forumId, "No mail database selected", 32},
        {false, true, mail, 0, "No forum database selected", 34},
        {true, true, mail, forumId, "", 0},
    };
    for (const Case& c : cases) {
      f.channel.entries.clear();
      w.setMessageKinds(c.mail, c.forum, false);
      w.setMailDatabase(c.mailDb);
      w.setForumDatabase(c.forumDb);
      const bool ok = w.startImport();
      QCOMPARE(ok, std::string(c.caption).empty());
      // Each refusal adds exactly one channel entry, whose caption is the case's and whose text is
      // the text-store entry read back with callNeo.
      if (!ok) {
        QCOMPARE(f.channel.entries.size(), std::size_t(1));
        QCOMPARE(f.channel.entries[0].caption, std::string(c.caption));
        QCOMPARE(f.channel.entries[0].text, store::callNeo(f.archive, c.textEntry));
      }
    }
    // Only the complete fourth case started a job.
    QCOMPARE(started.size(), std::size_t(1));

    // A database registered meanwhile is offered once the wizard hears of it.
    const uint32_t later = f.addMail("Later", "later@example.org");
    // The wizard does not list the new database yet, so choosing it leaves targetMail at 0.
    w.setMailDatabase(later);
    QCOMPARE(w.job().targetMail, 0u);
    // The catalogue-change event is handled later by the event loop, so the choice is retried
    // until the wizard accepts the new id.
    registry.post(w.threadId(), ev::kCatalogueChanged);
    QTRY_VERIFY((w.setMailDatabase(later), w.job().targetMail == later));
    // The job recorded at start keeps the targets it had then, whatever the wizard was set to
    // afterwards.
    QCOMPARE(started[0].targetMail, mail);
    QCOMPARE(started[0].targetForum, forumId);
  }

  void wholeImportOfAUnixMailbox() {
    QVERIFY(import::hasReader(kGenericMail2));
    Fixture f;
    const uint32_t mail = f.addMail("Private", "me@example.org");
    store::NewDatabase forumDb;
    forumDb.description = "Active Forum";
    const uint32_t forum = store::registerDatabase(f.archive, forumDb);
    QVERIFY(mail && forum && store::selectDatabase(f.archive, forum));
    // A real main window is the frame here, so the wizard and the processing window are opened and
    // found through its registry by name.
    MainWindow frame(&f.session, &f.channel);
    registerImportWindows(frame);
    frame.show();

    frame.choose(2);  // Import Wizard
    QTRY_VERIFY(frame.registry()->getId("ImportMeny") != 0);
    auto* w = qobject_cast<ImportWizard*>(frame.registry()->window(frame.registry()->getId("ImportMeny")));
    w->chooseFormat(kGenericMail2);
    w->setMethod(import::SelectionMethod::Files);
    w->setDirectory(VN_TEST_DATA "/app");
    w->setChosenFiles({"three_mails.mbox"});
    w->setMailDatabase(mail);
    // Two steps reach the target step, where the mail database is already set and Start is
    // enabled.
    w->goNext();
    w->goNext();
    QVERIFY(w->startButton()->isEnabled());
    w->startButton()->click();

    QTRY_VERIFY(frame.registry()->getId("ImportProcess") != 0);
    auto* p = qobject_cast<ImportProcessingWindow*>(
        frame.registry()->window(frame.registry()->getId("ImportProcess")));
    QCOMPARE(p->windowTitle(), QString("Generic Mail Type 2 Import Processing"));
    // finishedImports counts runs that ended; the import runs outside the test's own code, so the
    // check waits up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(p->finishedImports(), 1, 20000);
    QCOMPARE(int(p->lastResult().outcome), int(import::ImportOutcome::Completed));
    QCOMPARE(p->lastResult().imported, 3u);
    QCOMPARE(p->stateLine()->text(), QString("The import process has finished!"));
    QCOMPARE(p->importedCount()->text(), QString("3"));
    QCOMPARE(p->foundCount()->text(), QString("3"));
    QTRY_COMPARE(f.archive.forumNumber, forum);  // the active database stays the user's
    QVERIFY(!p->stopButton()->isEnabled());
    QCOMPARE(p->reportLine()->text(), QString("found 3, imported 3, duplicates 0, malformed 0, not taken 0"));
    QVERIFY(p->logButton()->isEnabled());  // the log was written
    store::DatabaseInfo db;
    QVERIFY(store::findDatabase(f.archive, mail, &db));
    // The catalogue's message count for the mail database must agree with the three imported
    // mails.
    QCOMPARE(db.msgCount, 3u);

    // The same file again: every mail is a duplicate.
    w->startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(p->finishedImports(), 2, 20000);
    QCOMPARE(p->lastResult().skipped, 3u);
    QCOMPARE(p->reportLine()->text(), QString("found 3, imported 0, duplicates 3, malformed 0, not taken 0"));
    // Found = imported + skipped, as the window shows them.
    QCOMPARE(p->foundCount()->text().toInt(),
             p->importedCount()->text().toInt() + p->skippedCount()->text().toInt());
    QCOMPARE(p->foundCount()->text(), QString("3"));
    QVERIFY(store::findDatabase(f.archive, mail, &db));
    QCOMPARE(db.msgCount, 3u);
  }
};

QTEST_MAIN(TestImportWizard)
#include "test_app_import_wizard.moc"
