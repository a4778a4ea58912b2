// Start-up over a real installation and the database catalogue windows:
// first start, upgrade message, a lost root directory, the choice of the
// database at start, and the selection, mail database and properties windows.

#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <QApplication>
#include <QTimer>

#include "app/add_forum_dialog.h"
#include "app/catalogue_windows.h"
#include "app/database_kind_dialog.h"
#include "app/database_properties_window.h"
#include "app/database_selection_window.h"
#include "app/forum_lookup.h"
#include "app/help_window.h"
#include "app/mail_database_dialog.h"
#include "app/mail_database_list_window.h"
#include "app/main_window.h"
#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "app/session.h"
#include "app/start_page.h"
#include "app/startup.h"
#include "frame_fixture.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "store/settings/window_layout.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace store = vn::store;

namespace {

const QString kProduct = " Varnolt Mail, Forum & Newsgroup Message Archiver ";

// One installation in a temporary directory with the real record store.
struct Installation {
  vn::test::TempDir dir;
  vn::test::RecordingChannel channel;
  std::unique_ptr<store::Archive> archive;
  std::unique_ptr<Session> session;
  std::vector<std::pair<int, QString>> asked;  // NewPath requests
  std::optional<QString> answer;               // NewPath answer

  Installation() { reopen(); }
  // A new program run over the same directory.
  void reopen() {
    session.reset();
    archive = std::make_unique<store::Archive>(channel, store::makeSqliteEngine, dir.path());
    session = std::make_unique<Session>(*archive);
  }
  StartupResult start() {
    return runStartup(*archive, *session, [this](int which, const QString& current) {
      asked.emplace_back(which, current);
      return answer;
    });
  }
  uint32_t add(const std::string& name, vn::DatabaseKind type = vn::DatabaseKind::Forum) {
    store::NewDatabase db;
    db.type = type;
    db.description = name;
    return store::registerDatabase(*archive, db);
  }
  int32_t catalogueSize() {
    std::vector<store::DatabaseInfo> rows;
    store::listDatabases(*archive, &rows);
    return static_cast<int32_t>(rows.size());
  }
};

}  // namespace

class TestCatalogue : public QObject {
  Q_OBJECT
 private slots:
  void firstStartWithEmptyCatalogue() {
    Installation inst;
    const StartupResult r = inst.start();
    QVERIFY(r.proceed);
    QVERIFY(r.firstStart);
    QVERIFY(!r.upgraded);
    QCOMPARE(store::generalSetting(*inst.archive, 11), kProgramVersion);
    QVERIFY(!chooseDatabaseAtStart(*inst.archive));

    MainWindow frame(inst.session.get(), &inst.channel);
    vn::test::registerStandIns(frame);  // the windows of later work
    registerCatalogueWindows(frame);
    frame.refresh();
    QCOMPARE(frame.windowTitle(), kProduct + "[No Active Database]");
    QVERIFY(frame.action(2)->isEnabled());
    QVERIFY(!frame.action(1)->isEnabled());
    QVERIFY(!frame.action(20)->isEnabled());
    QVERIFY(!frame.action(4)->isEnabled());

    // The start page stands in for the empty desk; its buttons open the
    // dialogs of the first steps.
    frame.show();
    QVERIFY(frame.startPageShown());
    auto answerModal = [](auto check) {
      QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        check(modal);
      });
    };
    answerModal([](QWidget* modal) {
      auto* dialog = qobject_cast<AddForumDialog*>(modal);
      QVERIFY(dialog);
      QVERIFY(dialog->width() >= dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()));
      dialog->reject();
    });
    frame.startPage()->addForumButton()->click();
    QVERIFY(frame.startPageShown());  // cancelled: still nothing in the archive
    frame.startPage()->importButton()->click();  // the import wizard (a stand-in here)
    QTRY_VERIFY(frame.registry()->getId("ImportMeny") != 0);
    closeAsUser(frame.registry()->window(frame.registry()->getId("ImportMeny")));
    QTRY_COMPARE(frame.registry()->getId("ImportMeny"), 0u);
    QTRY_VERIFY(frame.startPageShown());
    frame.startPage()->helpButton()->click();
    auto* help = frame.findChild<HelpWindow*>();
    QVERIFY(help && help->isVisible());
    help->close();
    answerModal([](QWidget* modal) {
      auto* dialog = qobject_cast<MailDatabaseDialog*>(modal);
      QVERIFY(dialog);
      dialog->nameEdit()->setText("Home Mail");
      dialog->ownerEdit()->setText("Ada Example");
      dialog->addressEdit()->setText("ada@example.org");
      dialog->acceptButton()->click();
    });
    frame.startPage()->addMailButton()->click();
    QCOMPARE(inst.catalogueSize(), 1);
    QVERIFY(!frame.startPageShown());
    QTRY_COMPARE(frame.windowTitle(), kProduct + "[Home Mail]");  // the first database becomes active
    QCOMPARE(store::generalSetting(*inst.archive, 6), static_cast<int32_t>(inst.archive->forumNumber));

    inst.reopen();
    const StartupResult again = inst.start();
    QVERIFY(again.proceed && !again.firstStart && !again.upgraded);
    QVERIFY(inst.channel.entries.empty());
  }

  void windowsReopenWhereTheyWereClosed() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    QRect closedAt, frameAt;
    for (int run = 0; run < 2; ++run) {  // the second run is a new program over the same store
      if (run == 1) {
        inst.reopen();
        QVERIFY(inst.start().proceed);
      }
      MainWindow frame(inst.session.get(), &inst.channel);
      frame.resize(900, 700);
      frame.registerWindow("ShowLog", [&frame](int) {
        auto* w = new ThreadWindow(frame.registry(), {}, "ShowLog");
        auto* list = new QTableView(w);
        auto* model = new QStandardItemModel(2, 3, list);
        list->setModel(model);
        w->resize(240, 160);
        return w;
      });
      frame.show();
      QVERIFY(frame.startWindow("ShowLog"));
      QMdiSubWindow* sub = frame.desk()->subWindowList().value(0);
      QVERIFY(sub);
      auto* list = sub->widget()->findChild<QTableView*>();
      if (run == 0) {
        QVERIFY(sub->geometry() != QRect(30, 40, 320, 210));
        sub->setGeometry(30, 40, 320, 210);
        list->horizontalHeader()->resizeSection(1, 77);
        closedAt = sub->geometry();
      } else {
        QCOMPARE(sub->geometry(), closedAt);
        QCOMPARE(list->horizontalHeader()->sectionSize(1), 77);
      }
      sub->close();
      QCoreApplication::processEvents();
      // The frame itself opens where it was left.
      if (run == 0) {
        frame.setGeometry(40, 30, 700, 480);  // within the 800x600 offscreen screen
        frameAt = frame.geometry();
      } else {
        frame.restorePlace();
        QCOMPARE(frame.geometry(), frameAt);
      }
      frame.close();
    }
  }

  void olderVersionShowsTheUpgradeMessageOnce() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    QVERIFY(store::setGeneralSetting(*inst.archive, 11, 420));
    QVERIFY(store::saveWindowPlace(*inst.archive, 3, {10, 10, 200, 100}));
    QVERIFY(store::saveColumnWidths(*inst.archive, 0, {50}));
    inst.reopen();
    const StartupResult r = inst.start();
    QVERIFY(r.upgraded && !r.firstStart);
    QVERIFY(!store::loadWindowPlace(*inst.archive, 3).saved());
    QCOMPARE(store::loadColumnWidths(*inst.archive, 0)[0], int16_t{0});
    QVERIFY(
        inst.channel.saw("Upgrading to version 4.70",
                         "This new version needs new default values! All window positions, window sizes and "
                         "list box column widths will be reset to default!"));
    QCOMPARE(store::generalSetting(*inst.archive, 11), kProgramVersion);
    inst.channel.entries.clear();
    inst.reopen();
    QVERIFY(!inst.start().upgraded);
    QVERIFY(inst.channel.entries.empty());
  }

  void lostDatabaseRootAsksForANewOne() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    std::string gone = inst.dir / "gone";
    QVERIFY(store::autoPath(*inst.archive, 2, 18, &gone));
    QVERIFY(store::autoPath(*inst.archive, 4, 0, nullptr));

    inst.reopen();
    inst.answer = std::nullopt;  // "Exit Varnolt"
    QVERIFY(!inst.start().proceed);
    QVERIFY(inst.channel.saw(
        "Path not found!",
        "The path to your data files cannot be found!\r\nUpdate file path on next screen\r\n"));
    QCOMPARE(inst.asked.size(), std::size_t(1));
    QCOMPARE(inst.asked[0].first, 1);
    QCOMPARE(inst.asked[0].second, QString::fromStdString(gone));

    inst.reopen();
    inst.answer = QString::fromStdString(inst.dir / "archive");
    QVERIFY(inst.start().proceed);
    QCOMPARE(inst.archive->fileDir, inst.dir / "archive");
    QVERIFY(QDir(QString::fromStdString(inst.dir / "archive")).exists());
    inst.reopen();
    inst.asked.clear();
    QVERIFY(inst.start().proceed);  // the new root was saved
    QVERIFY(inst.asked.empty());
    QCOMPARE(inst.archive->fileDir, inst.dir / "archive");
  }

  void databaseWithMissingDirectoryIsSkipped() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    const uint32_t a = inst.add("Alpha"), b = inst.add("Beta"), c = inst.add("Gamma");
    QVERIFY(a && b && c && a < b && b < c);
    QVERIFY(store::setGeneralSetting(*inst.archive, 6, static_cast<int32_t>(a)));
    store::DatabaseInfo alpha;
    QVERIFY(store::findDatabase(*inst.archive, a, &alpha));
    QVERIFY(QDir(QString::fromStdString(inst.archive->fileDir + "/F" + std::to_string(alpha.dirNumber)))
                .removeRecursively());

    inst.reopen();
    QVERIFY(inst.start().proceed);
    QVERIFY(chooseDatabaseAtStart(*inst.archive));
    QCOMPARE(inst.archive->forumNumber, b);
    QCOMPARE(inst.archive->description, std::string("Beta"));

    MainWindow frame(inst.session.get(), &inst.channel);
    QCOMPARE(frame.windowTitle(), kProduct + "[Beta]");
  }

  void selectionListChoosesRenamesAndSwitchesImport() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    inst.add("Zulu");
    const uint32_t mail = inst.add("Mail box", vn::DatabaseKind::Mail);
    inst.add("Alpha");
    clearCurrentDatabase(*inst.archive);
    MainWindow frame(inst.session.get(), &inst.channel);
    registerCatalogueWindows(frame);
    frame.show();
    frame.choose(1);  // deferred: opens on its event
    QTRY_VERIFY(frame.registry()->getId("ChangeForum") != 0);
    auto* w = qobject_cast<DatabaseSelectionWindow*>(
        frame.registry()->window(frame.registry()->getId("ChangeForum")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString(" Database Selection [3]"));
    auto cell = [w](int row, int col) { return w->model()->data(w->model()->index(row, col)).toString(); };
    QCOMPARE(cell(0, 0), QString("Alpha"));
    QCOMPARE(cell(1, 0), QString("Mail box"));
    QCOMPARE(cell(1, 1), QString("Mail"));
    w->setOrder(DatabaseSelectionWindow::Order::Directory);
    QCOMPARE(cell(0, 0), QString("Zulu"));
    w->setOrder(DatabaseSelectionWindow::Order::Name);

    QCOMPARE(cell(2, 5), QString("Yes"));
    QVERIFY(w->setImportAllowed(2, false));
    QCOMPARE(cell(2, 5), QString("No"));
    store::DatabaseInfo zulu;
    QVERIFY(store::findDatabaseByName(*inst.archive, "Zulu", &zulu));
    QVERIFY(zulu.noImport);

    QVERIFY(!w->rename(0, "Zulu"));  // the name is taken
    QCOMPARE(cell(0, 0), QString("Alpha"));
    QVERIFY(w->rename(0, "Aardvark"));
    QCOMPARE(cell(0, 0), QString("Aardvark"));
    QCOMPARE(inst.catalogueSize(), 3);

    QVERIFY(w->chooseRow(w->rowOf("Mail box")));
    QCOMPARE(inst.archive->forumNumber, mail);
    QCOMPARE(store::generalSetting(*inst.archive, 6), static_cast<int32_t>(mail));
    QTRY_COMPARE(frame.windowTitle(), kProduct + "[Mail box]");
    QTRY_COMPARE(frame.registry()->getId("ChangeForum"), 0u);
    QCOMPARE(frame.action(15)->text(), QString("Mail &Partners"));
    // Opened again, the list starts on the active database.
    frame.choose(1);
    QTRY_VERIFY(frame.registry()->getId("ChangeForum") != 0);
    auto* again = qobject_cast<DatabaseSelectionWindow*>(
        frame.registry()->window(frame.registry()->getId("ChangeForum")));
    QCOMPARE(again->list()->currentRow(), again->rowOf("Mail box"));
  }

  void mailDatabaseNeedsNameAndDefaultAddress() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    MailDatabaseDialog add(*inst.archive, 0);
    QCOMPARE(add.acceptButton()->text(), QString("Accept new Mail Database"));
    add.nameEdit()->setText("Private");
    QVERIFY(!add.save());  // blank default address: refused, nothing created
    QCOMPARE(inst.catalogueSize(), 0);
    QVERIFY(add.problemLabel()->isVisibleTo(&add));  // the form says which field is wrong
    QVERIFY(add.problemLabel()->text().contains("default mail address"));
    add.nameEdit()->clear();
    QVERIFY(!add.save());
    QVERIFY(add.problemLabel()->text().contains("name is empty"));
    add.nameEdit()->setText("Private");
    add.addressEdit()->setText("me@example.org");
    add.altEdit(0)->setText("old@example.org");
    QVERIFY(add.save());
    const uint32_t id = add.databaseId();
    store::DatabaseInfo db;
    QVERIFY(store::findDatabase(*inst.archive, id, &db));
    QCOMPARE(db.type, vn::DatabaseKind::Mail);
    QCOMPARE(db.mailAddress, std::string("me@example.org"));
    QCOMPARE(db.altAddresses[0], std::string("old@example.org"));
    QVERIFY(db.personId != 0);

    clearCurrentDatabase(*inst.archive);
    MailDatabaseDialog update(*inst.archive, id);
    QCOMPARE(update.acceptButton()->text(), QString("Accept updated Mail Database"));
    QCOMPARE(update.addressEdit()->text(), QString("me@example.org"));
    update.altEdit(1)->setText("work@example.org");
    QVERIFY(update.save());
    QVERIFY(store::findDatabase(*inst.archive, id, &db));
    QCOMPARE(db.altAddresses[1], std::string("work@example.org"));
    QCOMPARE(inst.archive->forumNumber, 0u);  // the frame's choice is untouched

    WindowRegistry registry;
    QObject frame;
    MailDatabaseListWindow list(*inst.session, &registry, &frame);
    QCOMPARE(list.windowTitle(), QString(" Mail Databases [1]"));
    QCOMPARE(list.idAt(0), id);
  }

  void addForumRefusesBlankAndTakenNames() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    inst.add("Practice");
    AddForumDialog d(*inst.archive);
    QVERIFY(!d.save());  // blank
    d.nameEdit()->setText("Practice");
    QVERIFY(!d.save());  // taken
    QVERIFY(inst.channel.sawText("already exists"));
    QCOMPARE(inst.catalogueSize(), 1);
    d.nameEdit()->setText("Second Forum");
    QVERIFY(d.save());
    store::DatabaseInfo db;
    QVERIFY(store::findDatabase(*inst.archive, d.databaseId(), &db));
    QCOMPARE(db.type, vn::DatabaseKind::Forum);
    QCOMPARE(db.dirNumber, 2u);
  }

  void kindSelectionListsOneKind() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    inst.add("Beta Forum");
    const uint32_t alpha = inst.add("Alpha Forum");
    const uint32_t mail = inst.add("Mail", vn::DatabaseKind::Mail);
    DatabaseKindDialog forums(*inst.archive, vn::DatabaseKind::Forum, alpha);
    QCOMPARE(forums.windowTitle(), QString(" Forum Database Selection "));
    QCOMPARE(forums.model()->rowCount(), 2);
    QCOMPARE(forums.model()->data(forums.model()->index(0, 0)).toString(), QString("Alpha Forum"));
    QCOMPARE(forums.selectedId(), alpha);
    DatabaseKindDialog mails(*inst.archive, vn::DatabaseKind::Mail, 0);
    QCOMPARE(mails.model()->rowCount(), 1);
    QCOMPARE(mails.selectedId(), mail);
  }

  void forumLookupFindsTheFirstNameStartingWithTheText() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    inst.add("apricot");
    const uint32_t apple = inst.add("Apple Users");
    inst.add("Ap mail", vn::DatabaseKind::Mail);
    inst.add("Banana");
    store::DatabaseInfo found;
    QVERIFY(forumLookup(*inst.archive, "AP", &found));
    QCOMPARE(found.id, apple);
    QVERIFY(forumLookup(*inst.archive, "apr", &found));
    QCOMPARE(found.description, std::string("apricot"));
    QVERIFY(!forumLookup(*inst.archive, "Cherry", &found));
    QVERIFY(!forumLookup(*inst.archive, "  ", &found));
  }

  void propertiesSwitchAutoIndexing() {
    Installation inst;
    QVERIFY(inst.start().proceed);
    QVERIFY(inst.add("Forum One"));  // registering makes it current
    WindowRegistry registry;
    QObject frame;
    DatabasePropertiesWindow w(*inst.session, &registry, &frame);
    QCOMPARE(w.indexState()->text(), QString("The database is not word indexed"));
    QCOMPARE(w.autoState()->text(), QString("Auto indexing (in Task Manager) is deactivated"));
    QVERIFY(w.toggleAutoIndexing());
    QCOMPARE(w.autoState()->text(), QString("Auto indexing (in Task Manager) is activated"));
    QCOMPARE(w.autoButton()->text(), QString(" Deactivate auto word indexing (in Task Manager)"));
    QVERIFY(!QFileInfo::exists(QString::fromStdString(inst.archive->fullName(store::file::kMasIdx))));
  }
};

QTEST_MAIN(TestCatalogue)
#include "test_app_catalogue.moc"
